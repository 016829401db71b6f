#pragma once
// The second half of the project stream: the line records (geometry, mesh, polygon and layered
// models, comments, boreholes, soundings, model states, Euler solutions), the closing settings and
// the station labels.

#include "io/project_file.h"
#include "project_layout.h"
#include "project_stream.h"

namespace kestrane {

void WriteProjectLines(ProjectWriter &w, const ProjectFile &f, bool calculated,
                       const ProjectGates &g);
void WriteProjectClosing(ProjectWriter &w, const ProjectFile &f, const ProjectGates &g);

void ReadProjectLines(ProjectReader &r, const ProjectGates &g, ProjectFile &f);
void ReadProjectClosing(ProjectReader &r, const ProjectGates &g, ProjectFile &f);

} // namespace kestrane
