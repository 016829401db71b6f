#include "app/menu_hints.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStyleHints>

namespace kestrane {

QString NormaliseHint(const QString &hint)
{
    QString line;
    line.reserve(hint.size());
    for (qsizetype i = 0; i < hint.size(); ++i) {
        QChar c = hint[i];
        if (c == u'|' || c == u'!')
            c = u' ';
        // The first character always stays; a blank after a blank does not.
        if (i > 0 && c == u' ' && line.endsWith(u' '))
            continue;
        line += c;
    }
    return line;
}

QString PlainCaption(const QString &caption)
{
    const QString line = caption.section(u'\n', 0, 0);
    QString plain;
    plain.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'&') {
            if (i + 1 < line.size() && line[i + 1] == u'&')
                plain += line[++i];
            continue;
        }
        plain += line[i];
    }
    return plain.trimmed();
}

void TrackMenuItemClick(QMenu *, QAction *item, bool &pass)
{
    pass = !(item && item->property(kTagProperty).toInt() == kOptionItemTag);
}

void MenuTracker::track(QMenu *menu)
{
    menu->installEventFilter(this);
}

void MenuTracker::track(QMenuBar *bar)
{
    bar->installEventFilter(this);
}

bool MenuTracker::clicksInPlace(QMenu *menu, QAction *item) const
{
    if (!TrackEnabled || !item || item->isSeparator() || item->menu() || !item->isEnabled()
        || !item->isVisible())
        return false;
    bool pass = true;
    if (OnTrackItem)
        OnTrackItem(menu, item, pass);
    return !pass;
}

bool MenuTracker::menuEvent(QMenu *menu, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *me = static_cast<QMouseEvent *>(event);
        QAction *item = menu->actionAt(me->position().toPoint());
        if (me->button() == Qt::RightButton) {
            // Outside the items the menu handles the click (it closes); on an item the release
            // shows the hint and nothing runs.
            if (!item || item->isSeparator())
                return false;
            if (event->type() == QEvent::MouseButtonRelease)
                Q_EMIT hintRequested(item);
            return true;
        }
        if (me->button() != Qt::LeftButton || !clicksInPlace(menu, item))
            return false;
        // Clicked when the button goes down; the release (which would close the menu) is
        // swallowed. A double click arrives as a press, a release, a second press and the
        // double click itself (or, from some sources, as the double click alone): whatever of
        // it follows the first click on the same item within the double-click time is
        // swallowed, so a double click toggles once.
        if (event->type() == QEvent::MouseButtonRelease)
            return true;
        const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        if (item == m_lastItem && me->timestamp() - m_lastPress < interval)
            return true;
        m_lastItem = item;
        m_lastPress = me->timestamp();
        item->trigger();
        menu->update();
        return true;
    }
    case QEvent::KeyPress: {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
            return false;
        QAction *item = menu->activeAction();
        if (!clicksInPlace(menu, item))
            return false;
        item->trigger();
        menu->update();
        return true;
    }
    default:
        return false;
    }
}

bool MenuTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (auto *menu = qobject_cast<QMenu *>(watched))
        return menuEvent(menu, event);
    if (auto *bar = qobject_cast<QMenuBar *>(watched)) {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::RightButton)
            return false;
        if (QAction *item = bar->actionAt(me->position().toPoint())) {
            Q_EMIT hintRequested(item);
            return true;
        }
    }
    return false;
}

int NoAltMenuStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                              QStyleHintReturn *returnData) const
{
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace kestrane
