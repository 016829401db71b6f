/*
 * Keeps the recent-files list in the settings file and not in memory: the object holds only the
 * path, the section name and the length. AddFile reads the whole list, shifts it and saves, while
 * shownFiles filters what entries reads. The length itself is not stored, so a new object starts
 * at kDefaultNumbers and SetNumbers has to come before reads that want another length.
 */
#include "app/core/recent_files.h"

#include <algorithm>
#include <system_error>

#include "app/core/settings.h"
#include "numerics/ini_file.h"

namespace kestrane {

bool RecentFileExists(const std::string &fileName)
{
    if (fileName.empty())
        return false;
    // With an error code, a path that cannot be examined gives false where the other overload
    // would throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(fileName), ec);
}

// m_section is built from the corrected m_instance, which relies on m_instance being declared
// before it.
RecentFilesList::RecentFilesList(std::filesystem::path settingsFile, int instance)
    : m_file(std::move(settingsFile)), m_instance(std::max(instance, 1)),
      m_section(RecentFilesSection(m_instance))
{
}

std::string RecentFilesList::suffix() const
{
    return m_instance <= 1 ? std::string() : std::to_string(m_instance);
}

Expected<void> RecentFilesList::SetNumbers(int v)
{
    v = std::max(v, 1);
    const int old = m_numbers;
    m_numbers = v;
    if (old == v)
        return {};
    // A missing key reads as an empty entry, and the next addition writes every key: growing
    // writes nothing, so the settings file is not touched before the program closes.
    if (v > old)
        return {};
    IniFile ini(m_file);
    if (!ini.sectionExists(m_section))
        return {};
    // Going from 5 to 3 deletes keys 4 and 5.
    for (int k = v + 1; k <= old; ++k)
        ini.deleteKey(m_section, RecentFilesKey(k));
    return ini.save();
}

std::vector<std::string> RecentFilesList::entries() const
{
    const IniFile ini(m_file);
    std::vector<std::string> out;
    out.reserve(std::size_t(m_numbers));
    for (int k = 1; k <= m_numbers; ++k)
        out.push_back(ini.readString(m_section, RecentFilesKey(k)));
    return out;
}

std::vector<std::string> RecentFilesList::shownFiles() const
{
    std::vector<std::string> out;
    for (std::string &name : entries())
        if (RecentFileExists(name))
            out.push_back(std::move(name));
    return out;
}

Expected<bool> RecentFilesList::AddFile(const std::string &fileName)
{
    if (!RecentFileExists(fileName))
        return false;
    IniFile ini(m_file);
    std::vector<std::string> list;
    for (int k = 1; k <= m_numbers; ++k)
        list.push_back(ini.readString(m_section, RecentFilesKey(k)));
    // fileName is not empty here, so unused entries cannot match it.
    if (std::find(list.begin(), list.end(), fileName) != list.end())
        return false;
    // Every entry one key down; the last one drops out.
    for (int k = m_numbers; k >= 2; --k)
        ini.writeString(m_section, RecentFilesKey(k), list[std::size_t(k - 2)]);
    // With A, B, C, D stored and E added, keys 1 to 4 become E, A, B, C. At length 1 the loop does
    // not run and this line alone replaces the entry.
    ini.writeString(m_section, RecentFilesKey(1), fileName);
    if (auto saved = ini.save(); !saved)
        return Unexpected(saved.error());
    return true;
}

} // namespace kestrane
