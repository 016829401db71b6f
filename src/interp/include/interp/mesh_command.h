#pragma once
// "Mesh constructor": the active line's mesh settings shown in the mesh constructor dialog, and on
// "Apply" a new mesh for the line. The line's polygon and layered models, made on the old mesh,
// are emptied; the polygon chart's frame follows the new mesh when its nodes fit it. Whatever the
// dialog's result, the sensitivity matrix is dropped and the field calculated again.

#include <functional>

#include "interp/forward_service.h"
#include "interp/line_state.h"
#include "interp/main_window_state.h"
#include "numerics/expected.h"

namespace kestrane {

class MeshConstructorCommand
{
public:
    MeshConstructorCommand(MainWindowState &state, MainWindowParts &parts, ForwardService &forward,
                           LineStateStore &lines);

    // The mode the main window is in decides what the command shows: the layered model's
    // constructor in the layered mode, the polygon model's box in the polygonal mode.
    struct Mode {
        bool layered = false;
        bool polygonal = false;
    };
    std::function<void()> layeredConstructor;
    std::function<void()> polygonModelBox;
    // The dialog the command shows; null: the parts' one, else the nodes as they are.
    MeshConstructorDialog *dialog = nullptr;

    // Nothing before a forward calculation has run since the data were loaded. The result is the
    // forward calculation's, or why the settings gave no mesh (the line then keeps its own).
    Expected<void> Newmodel2Click(Mode mode);

private:
    void applyMesh(MeshConstructor &maker);

    MainWindowState &m_state;
    MainWindowParts &m_parts;
    ForwardService &m_forward;
    LineStateStore &m_lines;
    HeadlessMeshConstructor m_headless;
};

} // namespace kestrane
