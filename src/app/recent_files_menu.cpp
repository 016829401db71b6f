/*
 * Keeps a block of recent-file actions inside a menu owned elsewhere, in step with a stored list.
 * Changes to the list, the menu, the insert index or the callback lead to RebuildMenu, which drops
 * the previous actions and creates new ones from the current entries. Until a menu is set, a
 * rebuild creates nothing. A chosen action hands its file name to the callback.
 */
#include "app/recent_files_menu.h"

#include <QAction>
#include <QMenu>

namespace kestrane {

TFileMenuOpens::TFileMenuOpens(std::filesystem::path settingsFile, QObject *parent, int instance)
    : QObject(parent), m_list(std::move(settingsFile), instance)
{
    setObjectName(QStringLiteral("FileMenuOpens1"));
}

Expected<void> TFileMenuOpens::SetNumbers(int v)
{
    // The menu is rebuilt even when this holds an error, which then goes to the caller.
    Expected<void> done = m_list.SetNumbers(v);
    RebuildMenu();
    return done;
}

void TFileMenuOpens::SetMenuIndex(int index)
{
    m_menuIndex = index;
    RebuildMenu();
}

void TFileMenuOpens::SetMenus(QMenu *menu)
{
    // The items under the old menu go with it.
    for (const QPointer<QAction> &a : m_items)
        delete a.data();
    m_items.clear();
    m_menus = menu;
    RebuildMenu();
}

void TFileMenuOpens::SetOnAction(std::function<void(const QString &)> action)
{
    m_onAction = std::move(action);
    RebuildMenu();
}

Expected<void> TFileMenuOpens::AddFile(const QString &fileName)
{
    const Expected<bool> added = m_list.AddFile(fileName.toStdString());
    if (!added)
        return Unexpected(added.error());
    if (*added)
        RebuildMenu();
    return {};
}

void TFileMenuOpens::RebuildMenu()
{
    // The item that was chosen may still be delivering its signal: taken out now, freed later.
    for (const QPointer<QAction> &a : m_items) {
        // The pointer is null once the action has been destroyed, for instance along with its
        // parent menu.
        if (!a)
            continue;
        if (m_menus)
            m_menus->removeAction(a);
        // Until its deferred deletion the action stays a child of the menu, so under its old name
        // the findChild below would find it and skip the new entry.
        a->setObjectName(QString());
        a->deleteLater();
    }
    m_items.clear();
    if (!m_menus)
        return;
    const std::vector<std::string> entries = m_list.entries();
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string &name = entries[k];
        if (!RecentFileExists(name))
            continue;
        // Numbered by place in the list, not in the menu: if the second of three files is missing,
        // the names end in 1 and 3.
        const QString itemName =
            QStringLiteral("FileOpen%1%2")
                .arg(QString::fromStdString(m_list.suffix()))
                .arg(k + 1);
        if (m_menus->findChild<QAction *>(itemName, Qt::FindDirectChildrenOnly))
            continue;
        const QList<QAction *> present = m_menus->actions();
        // Counts only items made so far, so skipped entries leave no gap: with index 2, the first
        // two items land at 2 and 3.
        const int position = m_menuIndex + int(m_items.size());
        if (position < 0 || position > present.size())
            continue;
        const QString file = QString::fromStdString(name);
        auto *item = new QAction(m_menus);
        item->setObjectName(itemName);
        // "&" would mark a mnemonic: doubled, it shows as it stands.
        item->setText(QString(file).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(file);
        connect(item, &QAction::triggered, this, [this, file] {
            if (m_onAction)
                m_onAction(file);
        });
        // A null "before" action appends, as when position equals the number of actions present.
        m_menus->insertAction(position < present.size() ? present[position] : nullptr, item);
        m_items.emplace_back(item);
    }
}

std::vector<QAction *> TFileMenuOpens::items() const
{
    std::vector<QAction *> out;
    for (const QPointer<QAction> &a : m_items)
        if (a)
            out.push_back(a.data());
    return out;
}

} // namespace kestrane
