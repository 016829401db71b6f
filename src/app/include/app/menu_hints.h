#pragma once
// Two things that make the main menu more than a list of commands. A right click on a menu item
// asks for its hint (its long explanation) instead of running it. Option items (tag 999) are
// clicked in place, on the mouse button going down or on Enter, and the menu stays open, so that
// several options can be set in one visit. And the Alt key alone does not put the keyboard focus
// into the menu bar.

#include <QObject>
#include <QPointer>
#include <QProxyStyle>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;

namespace kestrane {

// The design tag of the option items.
inline constexpr int kOptionItemTag = 999;
// The dynamic property that carries an item's tag.
inline constexpr const char *kTagProperty = "tag";

// A hint as one line: every "|" and "!" becomes a blank, and runs of blanks shrink to one.
QString NormaliseHint(const QString &hint);
// A caption as a message names it: its first line (a tool button's hint goes on with how to use
// it), without the marks of its accelerator keys ("&&" shows as "&") and the blanks around it.
QString PlainCaption(const QString &caption);

// Clears `pass` exactly for the option items (tag 999): those are clicked in place.
void TrackMenuItemClick(QMenu *menu, QAction *item, bool &pass);

// Watches the menus given to it. Option items are clicked in place while tracking is on; a right
// click on an item (or on a menu-bar title) emits hintRequested and changes nothing else.
class MenuTracker : public QObject
{
    Q_OBJECT

public:
    explicit MenuTracker(QObject *parent = nullptr) : QObject(parent) { }

    bool TrackEnabled = false;
    // Asked before an item is clicked in place: (menu, item, pass); pass left true keeps the
    // ordinary behaviour (the item runs on release and the menu closes).
    std::function<void(QMenu *, QAction *, bool &)> OnTrackItem;

    void track(QMenu *menu);
    void track(QMenuBar *bar);

Q_SIGNALS:
    void hintRequested(QAction *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The item is clicked in place rather than in the ordinary way.
    bool clicksInPlace(QMenu *menu, QAction *item) const;
    bool menuEvent(QMenu *menu, QEvent *event);

    // The item clicked in place last and when: the rest of a double click on it is not a click
    // of its own.
    QPointer<QAction> m_lastItem;
    quint64 m_lastPress = 0;
};

// The style of the menu bar: everything as the application's style, except that Alt pressed and
// released alone leaves the keyboard focus where it is.
class NoAltMenuStyle : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
};

} // namespace kestrane
