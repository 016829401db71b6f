#pragma once
// The second half of the project stream: the line records (geometry, mesh, polygon and layered
// models, comments, boreholes, soundings, model states, Euler solutions), the closing settings and
// the station labels.

#include <string>

#include "io/project_file.h"
#include "project_layout.h"
#include "project_stream.h"

namespace kestrane {

// Thrown by the line readers for a line whose stored mesh (its own or a model state's) could
// never be installed: more nodes on an axis than a mesh may have, or cells beyond the memory a
// model may take. The open is refused naming the line.
struct ProjectMeshRefused {
    std::string line;  // the line's caption
    std::string cause; // MeshSizeCause's text
};

void WriteProjectLines(ProjectWriter &w, const ProjectFile &f, bool calculated,
                       const ProjectGates &g);
void WriteProjectClosing(ProjectWriter &w, const ProjectFile &f, const ProjectGates &g);

void ReadProjectLines(ProjectReader &r, const ProjectGates &g, ProjectFile &f);
void ReadProjectClosing(ProjectReader &r, const ProjectGates &g, ProjectFile &f);
// The lines of a version-1234 file: geometry, mesh and the polygon model only.
void ReadOldProjectLines(ProjectReader &r, std::vector<tlinesd> &lines);

} // namespace kestrane
