#pragma once
// The project stream as a file of an older version holds it: the groups gated above `version`
// left out. The program writes only the newest version; this makes the older files that the
// readers' gates are tested with.

#include <algorithm>
#include <cmath>
#include <string>

#include "io/project_file.h"
#include "project_stream.h"

namespace kestrane {

// The version compared with the gates: a newer file is read as the newest layout. The writer
// takes the same gates, so that tests can make the files of older versions.
class ProjectGates {
public:
    explicit ProjectGates(double version) : m_version(std::min(version, kProjectFileVersion)) {}
    bool at(double gate) const { return m_version >= gate; }

private:
    double m_version;
};

// A version the reader can take: a whole number from the oldest format's on (a newer one reads
// as the newest layout). Zeros, which a power loss can leave, and what is no number are not.
inline bool ReadableProjectVersion(double version)
{
    return std::isfinite(version) && version == std::floor(version)
        && version >= kOldProjectFileVersion;
}

std::string ProjectFileBytesAt(const ProjectFile &project, bool calculated, double version);

// The fields of a project from its version on, by the version's layout, taking no byte after
// the last field. Throws ProjectCorrupt at a value that cannot be (a version among them) and
// ProjectMeshRefused; `version` is the file's.
ProjectFile ReadProjectFields(ProjectReader &r, const InversionSettings &current, double &version);

} // namespace kestrane
