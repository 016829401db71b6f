/*
 * Builds the main menu bar, the popup menus and the tool bar from tables of rows, and files what
 * it creates in maps keyed by the rows' names. The three builders run in the constructor and share
 * those maps, so an action group named in several tables is one group. Plain commands start
 * disabled; wire() later finds an action by name, connects a function to it and enables it, and a
 * guard, when set, stands between the click and that function. The main window's part creates the
 * menus, sets up the tracker for clicks and hints, and wires the first commands.
 */
#include "app/main_menu.h"
#include "app/inversion_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QUrl>

#include <set>

#include "app/help_window.h"
#include "app/main_form.h"

namespace kestrane {

namespace {

QString translated(const char *text)
{
    // The English text is itself the lookup key, so without a loaded translation the same text
    // comes back.
    return QCoreApplication::translate(kMenuContext, text);
}

template <class T>
T *lookUp(const std::map<std::string_view, T *> &items, std::string_view name)
{
    // The keys are views that own no characters: the table text behind a name must outlive the
    // map.
    const auto it = items.find(name);
    return it == items.end() ? nullptr : it->second;
}

QString qname(std::string_view name)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Pictures of the tool buttons, drawn here so that they look the same everywhere.
QIcon toolPicture(std::string_view name)
{
    // The coordinates below are laid out in this square, which is also the icon size buildToolBar
    // sets.
    constexpr int kSize = 24;
    QPixmap pixmap(kSize, kSize);
    // A new pixmap holds undefined pixels; without this fill they would show around the shape.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen outline(QColor(40, 40, 40), 1.2);
    p.setPen(outline);
    if (name == "SpeedButton1") { // open: a folder
        QPainterPath folder;
        folder.moveTo(2, 6);
        folder.lineTo(9, 6);
        folder.lineTo(11, 8);
        folder.lineTo(21, 8);
        folder.lineTo(21, 19);
        folder.lineTo(2, 19);
        folder.closeSubpath();
        p.setBrush(QColor(240, 200, 80));
        p.drawPath(folder);
    } else if (name == "SpeedButton2") { // save: a disk
        p.setBrush(QColor(60, 100, 180));
        p.drawRect(QRectF(3, 3, 18, 18));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 7));
        p.drawRect(QRectF(6, 14, 12, 7));
    } else if (name == "SpeedButton20") { // mesh mode: cells
        const QColor cells[] = {QColor(70, 110, 220), QColor(90, 190, 90), QColor(240, 200, 60),
                                QColor(220, 80, 60)};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                // The colour follows the diagonal: cell i = 3, j = 2 takes cells[5 % 4], the
                // second colour. The modulo also keeps the index inside the four colours.
                p.setBrush(cells[(i + j) % 4]);
                p.drawRect(QRectF(2 + i * 5, 4 + j * 5.5, 5, 5.5));
            }
    } else if (name == "SpeedButton9") { // polygonal mode: a body with its nodes
        const QPolygonF body({QPointF(4, 18), QPointF(8, 6), QPointF(17, 4), QPointF(21, 14),
                              QPointF(13, 20)});
        p.setBrush(QColor(230, 140, 60));
        p.drawPolygon(body);
        p.setBrush(Qt::black);
        for (const QPointF &node : body)
            p.drawEllipse(node, 1.5, 1.5);
    } else if (name == "SpeedButton21") { // layered mode: bands
        const QColor bands[] = {QColor(240, 210, 120), QColor(150, 190, 110),
                                QColor(120, 140, 200)};
        for (int i = 0; i < 3; ++i) {
            QPainterPath band;
            // The tops are at 3, 9 and 15. A band's lower curve runs back along the next band's
            // upper curve (both join height top + 7 on the left to top + 6 on the right), so the
            // bands meet without gaps. Changing the step means changing both curves.
            const double top = 3 + i * 6.0;
            band.moveTo(2, top + 1);
            band.cubicTo(8, top - 2, 14, top + 4, 22, top);
            band.lineTo(22, top + 6);
            band.cubicTo(14, top + 10, 8, top + 4, 2, top + 7);
            band.closeSubpath();
            p.setBrush(bands[i]);
            p.drawPath(band);
        }
    } else if (name == "SpeedButton4") { // setup: sliders
        for (int i = 0; i < 3; ++i) {
            const double y = 6 + i * 6.0;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            p.setBrush(QColor(200, 200, 200));
            // The knobs sit at x = 6, 13 and 12 from top to bottom.
            p.drawRect(QRectF(i == 1 ? 13 : 6 + i * 3, y - 2.5, 4, 5));
        }
    } else if (name == "SpeedButton6") { // forward problem: the field over a body
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(8, 15, 8, 5));
        QPainterPath curve;
        curve.moveTo(2, 12);
        curve.cubicTo(8, 12, 9, 3, 12, 3);
        curve.cubicTo(15, 3, 16, 12, 22, 12);
        p.setPen(QPen(QColor(210, 40, 40), 2));
        // The grey brush of the body is still set here; it would fill the area under the open
        // curve.
        p.setBrush(Qt::NoBrush);
        p.drawPath(curve);
    } else if (name == "abcToolbarButton1") { // run inversion
        p.setBrush(QColor(40, 160, 60));
        p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(20, 12), QPointF(6, 20)}));
    } else if (name == "SpeedButton24") { // fast transformation: a field turned into a section
        QPainterPath curve;
        curve.moveTo(2, 8);
        curve.cubicTo(7, 1, 10, 14, 15, 6);
        p.setPen(QPen(QColor(60, 60, 200), 1.8));
        p.drawPath(curve);
        // The curve changed the pen, so the common outline is put back for the arrowhead.
        p.setPen(outline);
        p.setBrush(QColor(240, 200, 60));
        p.drawPolygon(QPolygonF({QPointF(15, 11), QPointF(21, 11), QPointF(18, 21)}));
    } else if (name == "SpeedButton8") { // undo and redo: a turning arrow
        QPainterPath arrow;
        arrow.moveTo(19, 18);
        arrow.cubicTo(21, 8, 12, 4, 6, 10);
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arrow);
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(9, 13), QPointF(3, 14)}));
    } else {
        // A name with no picture gives a null icon, not a blank one.
        return {};
    }
    return QIcon(pixmap);
}

} // namespace

// The window owns this object. The tracker is made in the initialiser list because buildMainMenu
// already hands it the bar and the submenus.
MainMenus::MainMenus(QMainWindow *window, const std::array<QString, 2> &serverHosts)
    : QObject(window), m_tracker(new MenuTracker(this))
{
    setObjectName(qname(kMainMenuName));
    buildMainMenu(window, serverHosts);
    buildPopupMenus(window);
    buildToolBar(window);
}

// Makes one item from its row, for the menu bar and for popups alike. The container owns it, and
// the maps keep plain pointers for lookup by name.
QAction *MainMenus::addItem(QWidget *container, const MenuItemRow &row, bool opensMenu)
{
    QAction *item;
    if (opensMenu) {
        // A submenu is handled through its menuAction(), so the naming, hiding and grouping below
        // work for both kinds. Its entry in m_menus is what lets later rows name it as their
        // parent.
        auto *submenu = new QMenu(translated(row.caption), container);
        submenu->setObjectName(qname(row.name));
        item = submenu->menuAction();
        m_menus.emplace(row.name, submenu);
    } else {
        item = new QAction(translated(row.caption), container);
        // A command connects later; until then the item says it cannot run.
        item->setEnabled(row.has(kMenuToggle));
    }
    item->setObjectName(qname(row.name));
    // The first character is read directly, so a row without a hint needs an empty text, not a
    // null pointer. Such an item has no "What's this" text, and ShowMenuHint then stays silent.
    if (*row.hint)
        item->setWhatsThis(translated(row.hint));
    // The checked flag counts only on a row that is checkable too.
    if (row.has(kMenuCheckable)) {
        item->setCheckable(true);
        item->setChecked(row.has(kMenuChecked));
    }
    if (row.has(kMenuKeepOpen))
        item->setProperty(kTagProperty, kOptionItemTag);
    if (!row.group.empty()) {
        // The reference is to the map's own slot: an unknown name creates a null slot, and the
        // assignment below fills it. The next item with this group name then finds the group
        // ready.
        QActionGroup *&group = m_groups[row.group];
        if (!group) {
            group = new QActionGroup(this);
            group->setObjectName(qname(row.group));
            // This is also Qt's default, so a group first made in buildToolBar is exclusive as
            // well.
            group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        }
        group->addAction(item);
    }
    item->setVisible(!row.has(kMenuHidden));
    container->addAction(item);
    // emplace keeps an existing entry, so if a name came twice, lookups would go on finding the
    // first item.
    m_actions.emplace(row.name, item);
    // The untranslated caption is kept as a pointer into the table; wire() passes it to the guard.
    m_captions.emplace(row.name, row.caption);
    return item;
}

void MainMenus::buildMainMenu(QMainWindow *window, const std::array<QString, 2> &serverHosts)
{
    QMenuBar *bar = window->menuBar();
    bar->setObjectName(qname(kMainMenuName));
    // Our own bar, so that right clicks and the Alt key behave the same on every desktop.
    bar->setNativeMenuBar(false);
    // QWidget::setStyle does not take ownership, so the bar is made the style's parent to have it
    // deleted with the bar.
    auto *style = new NoAltMenuStyle;
    style->setParent(bar);
    bar->setStyle(style);
    m_tracker->track(bar);

    const std::span<const MenuItemRow> rows = MainMenuTable();
    // A first pass collects the names used as parents. An item that has children thus becomes a
    // submenu even if its row lacks the submenu flag.
    std::set<std::string_view> parents;
    for (const MenuItemRow &row : rows)
        parents.insert(row.parent);

    // Counts the hosts handed out: the first two rows under "Server1", in table order, get
    // serverHosts[0] and [1]; a further one would keep its table caption.
    int server = 0;
    for (const MenuItemRow &row : rows) {
        // at() throws for an unknown parent, so a submenu's row must stand before the rows of its
        // children.
        QWidget *container = row.parent == kMainMenuName
                                 ? static_cast<QWidget *>(bar)
                                 : static_cast<QWidget *>(m_menus.at(row.parent));
        // The cast below holds only for a submenu: a separator row must not have the bar itself as
        // its parent.
        if (row.separator()) {
            static_cast<QMenu *>(container)->addSeparator();
            continue;
        }
        // The flag serves a submenu that has no rows of its own in the table and would otherwise
        // become a plain command.
        const bool opensMenu = row.has(kMenuSubmenu) || parents.count(row.name) > 0;
        QAction *item = addItem(container, row, opensMenu);
        if (opensMenu)
            m_tracker->track(m_menus.at(row.name));
        // The "Server" items show the host names of the two servers.
        if (row.parent == "Server1" && server < 2)
            item->setText(serverHosts[std::size_t(server++)]);
    }
}

void MainMenus::buildPopupMenus(QMainWindow *window)
{
    // The popups are all made before their rows are read, so the rows may come in any order
    // between popups; a row naming an unlisted popup throws in at().
    for (const std::string_view name : PopupMenuNames()) {
        auto *popup = new QMenu(window);
        popup->setObjectName(qname(name));
        m_menus.emplace(name, popup);
    }
    // Popup items are passed with opensMenu false, so these menus have one level.
    for (const MenuItemRow &row : PopupMenuTable()) {
        QMenu *popup = m_menus.at(row.parent);
        if (row.separator())
            popup->addSeparator();
        else
            addItem(popup, row, false);
    }
}

void MainMenus::buildToolBar(QMainWindow *window)
{
    ToolBar1 = new QToolBar(window);
    ToolBar1->setObjectName(qname(kToolBarName));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    window->addToolBar(Qt::TopToolBarArea, ToolBar1);

    for (const ToolRow &tool : ToolBarTable()) {
        QAction *item;
        if (tool.kind == ToolKind::ComboBox) {
            auto *combo = new QComboBox(ToolBar1);
            combo->setObjectName(qname(tool.name));
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            if (*tool.hint)
                combo->setToolTip(translated(tool.hint));
            // Only this box is filled here; the others start empty.
            if (tool.name == "ComboBox2")
                for (const char *layout : DataLayoutItems())
                    combo->addItem(translated(layout));
            // The tool bar wraps the box in an action. Visibility is set on that action further
            // down, because hiding the widget itself has no lasting effect in a tool bar.
            item = ToolBar1->addWidget(combo);
            m_combos.emplace(tool.name, combo);
        } else {
            item = new QAction(ToolBar1);
            // A button with a caption gets no icon and shows its text despite the icon-only style.
            // The others get a picture, and their hint serves as the text.
            if (*tool.caption) {
                item->setText(translated(tool.caption));
            } else {
                item->setIcon(toolPicture(tool.name));
                item->setText(translated(tool.hint));
            }
            item->setToolTip(translated(tool.hint));
            // Unlike menu items, checkable buttons are disabled here too, until they are wired.
            item->setEnabled(false);
            if (tool.has(kMenuCheckable)) {
                item->setCheckable(true);
                item->setChecked(tool.has(kMenuChecked));
            }
            if (!tool.group.empty()) {
                // This is the same map that addItem uses: a button and a menu item with one group
                // name exclude each other.
                QActionGroup *&group = m_groups[tool.group];
                if (!group) {
                    group = new QActionGroup(this);
                    group->setObjectName(qname(tool.group));
                }
                group->addAction(item);
            }
            ToolBar1->addAction(item);
            // The button exists only once addAction has run, so it cannot be named earlier.
            if (QWidget *button = ToolBar1->widgetForAction(item))
                button->setObjectName(qname(tool.name));
        }
        item->setObjectName(qname(tool.name));
        item->setVisible(!tool.has(kMenuHidden));
        m_actions.emplace(tool.name, item);
        // A button is known by its tool tip ("G" is "Gravity mode").
        m_captions.emplace(tool.name, *tool.hint ? tool.hint : tool.caption);
    }
}

// Returns null for an unknown name, as do the three lookups below; wire() throws instead.
QAction *MainMenus::action(std::string_view name) const
{
    return lookUp(m_actions, name);
}

QMenu *MainMenus::menu(std::string_view name) const
{
    return lookUp(m_menus, name);
}

QComboBox *MainMenus::comboBox(std::string_view name) const
{
    return lookUp(m_combos, name);
}

QActionGroup *MainMenus::group(std::string_view name) const
{
    return lookUp(m_groups, name);
}

// Throws std::out_of_range if no item has this name, so a misspelt name shows at start-up. Wiring
// a name twice connects both commands, and one click would run both.
void MainMenus::wire(std::string_view name, std::function<void()> command)
{
    QAction *item = m_actions.at(name);
    const char *caption = m_captions.at(name);
    // The guard is looked up at each click, so one set after wiring still applies. It receives the
    // command and decides whether to run it.
    connect(item, &QAction::triggered, this, [this, caption, command = std::move(command)] {
        if (m_guard)
            m_guard(caption, command);
        else
            command();
    });
    item->setProperty(kWiredProperty, true);
    item->setEnabled(true);
}

// --- the main window's side --------------------------------------------------------------------

void TMainForm::CreateMenus()
{
    // The "Server" items name the two servers the deployment configures.
    const auto host = [](const std::string &address) {
        // Keeps only the host, dropping scheme, port and path. Text without a scheme parses as a
        // path and gives an empty host.
        return QUrl(QString::fromStdString(address)).host();
    };
    // The menus must exist before anything below, which reaches them through m_views.
    m_views.menus = new MainMenus(this, {host(DefaultServerAddress()), host(SecondServerAddress())});

    // Option items are clicked in place; a right click shows an item's hint.
    MenuTracker &tracker = m_views.menus->tracker();
    tracker.TrackEnabled = true;
    tracker.OnTrackItem = TrackMenuItemClick;
    connect(&tracker, &MenuTracker::hintRequested, this, &TMainForm::ShowMenuHint);

    // The commands that exist so far.
    m_views.menus->wire("ERRORDefaultsettings1", [this] { resetSettings(); });
    m_views.menus->wire("Bingmapsaipkey1", [this] { editMapServiceKey(); });
    m_views.menus->wire("Exit1", [this] { close(); });
    // The inversion menus' marks are views of the inversion settings; the reference model's four
    // marks have no other command.
    BindInversionMenus(*m_views.menus, m_state.inversion);
    for (const std::string_view item : {"Median1", "N01", "Startmodel1", "Previous1"})
        if (QAction *a = m_views.menus->action(item)) {
            // There is no function to pass to wire(), so its two final steps are done by hand.
            a->setProperty(kWiredProperty, true);
            a->setEnabled(true);
        }
}

void TMainForm::ShowMenuHint(QAction *item)
{
    // A null item counts as one without a hint; in both cases the help window is left alone.
    const QString hint = item ? item->whatsThis() : QString();
    if (hint.isEmpty())
        return;
    m_dialogs.get<HelpWindow>().showHint(NormaliseHint(hint));
}

} // namespace kestrane
