#pragma once
// Mouse gestures made with the Alt key held. Many Linux window managers take Alt with the mouse
// for moving and resizing windows, so Ctrl and Shift held together count as Alt for these
// gestures. A gesture that tests Ctrl on its own must therefore not fire while Shift is held too.

#include <Qt>

namespace kestrane {

inline bool AltGesture(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testFlag(Qt::AltModifier)
        || (modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::ShiftModifier));
}

} // namespace kestrane
