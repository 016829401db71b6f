#pragma once
// What the main window does with a key, decided before the focused control sees it: Escape asks
// long calculations to stop, Space runs the forward problem, other keys go to the block section
// or, on the polygon chart with Ctrl, press a node tool; Ctrl+A, Ctrl+R and Ctrl+Z are the
// window's own shortcuts. Keys are not taken from the focused control, except the three shortcuts.
//
// A text field with the focus keeps its keys: Space types a blank there without a forward
// calculation, and Ctrl+A, Ctrl+R and Ctrl+Z select, undo or whatever the field does with them.

#include <Qt>

class QWidget;

namespace kestrane {

enum class KeyCommand {
    None,
    Stop, // Escape: a stop request of the Escape key
    Forward, // Space: "Forward problem"
    SectionKey, // the block section's own key handling
    AddNode, // Ctrl+F on the polygon chart
    DeleteNode, // Ctrl+D
    MoveNode, // Ctrl+S
};

struct KeyContext {
    bool textFieldFocused = false;
    bool blockSectionVisible = true;
    bool polygonChartVisible = false;
};

KeyCommand KeyDownCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext &context);

enum class ShortcutCommand {
    None,
    ToggleZoom, // Ctrl+A: the block section's zoom (and panning) allowed or not
    Repaint, // Ctrl+R: the sections repainted
    Undo, // Ctrl+Z: as the undo button
};

ShortcutCommand ShortcutCommandFor(int key, Qt::KeyboardModifiers modifiers,
                                   bool textFieldFocused);

// A control that takes typed text: line and text edits, spin boxes, editable combo boxes.
bool IsTextField(const QWidget *widget);

} // namespace kestrane
