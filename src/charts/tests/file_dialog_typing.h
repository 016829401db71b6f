#pragma once
// A file dialog answered as its user answers it. The program proposes a name with selectFile()
// while it sets the dialog up; once the dialog is active its name field has the keyboard, and
// selectFile() leaves such a field alone (it never overwrites what the user may be typing). A
// test that chose its file with selectFile() therefore got the proposed name whenever the
// dialog became active first, by chance. The user waits for the dialog, then types.

#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace kestrane::test {

// Waits until the dialog is the active window, as a user waits for it to appear. (The offscreen
// platform activates a window it shows, but later, through its event queue.)
[[nodiscard]] inline bool WaitUntilActive(QWidget &dialog)
{
    return QTest::qWaitFor([&dialog] { return dialog.isActiveWindow(); }, 5000);
}

// Types `file` (a name or a whole path) over the name in the dialog's name field, the keyboard
// in that field, so the dialog's list follows the typed name.
[[nodiscard]] inline bool TypeFileName(QFileDialog &d, const QString &file)
{
    auto *name = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!name || !WaitUntilActive(d))
        return false;
    name->setFocus(Qt::OtherFocusReason);
    if (!name->hasFocus())
        return false;
    name->setText(file);
    return true;
}

} // namespace kestrane::test
