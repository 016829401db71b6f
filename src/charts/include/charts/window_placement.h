#pragma once
// Where the tool windows open: the first time a window is shown it is centred on the window that
// owns it (the main window), kept on that window's screen, so it never covers the menu and the
// tool bar from the screen's corner. Later showings keep the place the user left it at. A window
// placed by its own code before its first showing keeps that place.

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace kestrane {

// The top-left corner that centres a window of `size` on `anchor`, moved into `area` as far as
// the window fits there.
QPoint CentredPosition(QSize size, const QRect &anchor, const QRect &area);

// Centres `window` on its parent's window the first time it is shown.
void CentreOnOwnerWhenFirstShown(QWidget &window);

} // namespace kestrane
