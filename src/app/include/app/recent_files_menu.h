#pragma once
// The recent-files list under a menu ("Recent" of the File menu): one item per entry that names
// an existing file, most recent first, captioned with the full file name ("&" shown as it is),
// named "FileOpen" + the list's suffix + its key number. The items are made again whenever the
// list or a property that matters changes; choosing one hands its file name to OnAction.

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

#include "app/core/recent_files.h"


namespace kestrane {

class TFileMenuOpens : public QObject
{
    Q_OBJECT

public:
    TFileMenuOpens(std::filesystem::path settingsFile, QObject *parent = nullptr, int instance = 1);

    int Numbers() const { return m_list.Numbers(); }
    Expected<void> SetNumbers(int v);
    int MenuIndex() const { return m_menuIndex; }
    void SetMenuIndex(int index);
    QMenu *Menus() const { return m_menus; }
    void SetMenus(QMenu *menu);
    void SetOnAction(std::function<void(const QString &fileName)> action);

    // Puts an existing file at the top of the list (nothing for a file already listed) and
    // makes the items again.
    Expected<void> AddFile(const QString &fileName);

    // Removes the items made last time and makes one per shown entry.
    void RebuildMenu();

    // The items made by the last rebuild, in menu order.
    std::vector<QAction *> items() const;
    RecentFilesList &list() { return m_list; }

private:
    RecentFilesList m_list;
    QPointer<QMenu> m_menus;
    int m_menuIndex = 0;
    std::function<void(const QString &)> m_onAction;
    std::vector<QPointer<QAction>> m_items;
};

} // namespace kestrane
