/*
 * Centres a window on its owner's window the first time it is shown. An event filter waits for the
 * show event, computes the position from both frames and the screen's available area, then removes
 * itself. It has to be installed before that first show.
 */
#include "charts/window_placement.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kestrane {

namespace {

// Owned by the window, so it is destroyed with a window that is never shown.
class FirstShowPlacement final : public QObject
{
public:
    explicit FirstShowPlacement(QWidget &window) : QObject(&window), m_window(window) { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show event comes before the window is mapped: the move shows no jump.
        if (watched != &m_window || event->type() != QEvent::Show)
            return false;
        const QWidget *owner = m_window.parentWidget() ? m_window.parentWidget()->window() : nullptr;
        // Qt sets WA_Moved once a position was given explicitly; that position is kept.
        if (owner && !m_window.testAttribute(Qt::WA_Moved)) {
            const QScreen *screen = owner->screen();
            const QRect area = screen ? screen->availableGeometry() : QRect();
            m_window.move(CentredPosition(m_window.frameGeometry().size(), owner->frameGeometry(), area));
        }
        m_window.removeEventFilter(this);
        // Deleted later because its own eventFilter() is still running.
        deleteLater();
        return false;
    }

private:
    QWidget &m_window;
};

int fitInto(int start, int length, int areaStart, int areaLength)
{
    if (areaLength <= 0)
        return start;
    if (length >= areaLength)
        return areaStart; // its title bar stays reachable
    // The case above keeps the upper bound from falling below the lower, which std::clamp
    // requires. In an area from 0 to 1000, a length of 300 turns a start of 900 into 700.
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

QPoint CentredPosition(QSize size, const QRect &anchor, const QRect &area)
{
    const int x = anchor.x() + (anchor.width() - size.width()) / 2;
    const int y = anchor.y() + (anchor.height() - size.height()) / 2;
    if (!area.isValid())
        return {x, y};
    return {fitInto(x, size.width(), area.left(), area.width()),
            fitInto(y, size.height(), area.top(), area.height())};
}

void CentreOnOwnerWhenFirstShown(QWidget &window)
{
    window.installEventFilter(new FirstShowPlacement(window));
}

} // namespace kestrane
