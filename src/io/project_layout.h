#pragma once
// The project stream as a file of an older version holds it: the groups gated above `version`
// left out. The program writes only the newest version; this makes the older files that the
// readers' gates are tested with.

#include <string>

#include "io/project_file.h"

namespace kestrane {

std::string ProjectFileBytesAt(const ProjectFile &project, bool calculated, double version);

} // namespace kestrane
