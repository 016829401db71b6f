/*
 * Turns key presses into commands without acting on them: the functions depend only on their
 * arguments and keep no state. IsTextField judges the focused widget, and the caller passes that
 * answer to the other two, which sort the Ctrl shortcuts and the stop, forward, section and
 * polygon keys.
 */
#include "app/key_commands.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kestrane {

KeyCommand KeyDownCommand(int key, Qt::KeyboardModifiers modifiers, const KeyContext &context)
{
    // Escape is tested before everything else, so a stop request gets through even from a text
    // field.
    if (key == Qt::Key_Escape)
        return KeyCommand::Stop;
    if (key == Qt::Key_Space)
        return context.textFieldFocused ? KeyCommand::None : KeyCommand::Forward;
    // While the block section shows it gets the remaining keys, so Ctrl with F, D or S means a
    // node tool only when that section is hidden.
    if (context.blockSectionVisible)
        return KeyCommand::SectionKey;
    if (context.polygonChartVisible && (modifiers & Qt::ControlModifier)) {
        switch (key) {
        case Qt::Key_F:
            return KeyCommand::AddNode;
        case Qt::Key_D:
            return KeyCommand::DeleteNode;
        case Qt::Key_S:
            return KeyCommand::MoveNode;
        default:
            break;
        }
    }
    return KeyCommand::None;
}

ShortcutCommand ShortcutCommandFor(int key, Qt::KeyboardModifiers modifiers,
                                   bool textFieldFocused)
{
    // Only the Ctrl bit is tested, so Ctrl+Shift+Z is an undo too.
    if (textFieldFocused || !(modifiers & Qt::ControlModifier))
        return ShortcutCommand::None;
    switch (key) {
    case Qt::Key_A:
        return ShortcutCommand::ToggleZoom;
    case Qt::Key_R:
        return ShortcutCommand::Repaint;
    case Qt::Key_Z:
        return ShortcutCommand::Undo;
    default:
        return ShortcutCommand::None;
    }
}

bool IsTextField(const QWidget *widget)
{
    if (!widget)
        return false;
    // Read-only text only scrolls: the window's keys work over it.
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    // The cast gives null for other widgets, which then count as no text field.
    const auto *combo = qobject_cast<const QComboBox *>(widget);
    return combo && combo->isEditable();
}

} // namespace kestrane
