#pragma once
// The recent-files list as the settings file keeps it: section "FileOpen" (then "FileOpen2", …
// for further lists of one run), keys "1" (the most recent) to the list's length, each a full
// file name or empty. A file opened again keeps its place; names are compared exactly, so two
// names that differ only in letter case are two entries. Entries naming files that no longer
// exist stay in the file but are not shown; they leave only when they move past the last key.
//
// Every operation reads the file as it is on disk and writes its change back at once, so other
// writers of the settings file (the main window at close) keep what this list wrote.

#include <filesystem>
#include <string>
#include <vector>

#include "numerics/expected.h"

namespace kestrane {

class RecentFilesList
{
public:
    static constexpr int kDefaultNumbers = 4;

    // The list `instance` of this run (1 the first: section "FileOpen") in the settings file.
    RecentFilesList(std::filesystem::path settingsFile, int instance = 1);

    int Numbers() const { return m_numbers; }
    // Shrinking deletes the keys v + 1 .. old; growing reads the new keys as empty entries until
    // the next addition writes them. Values below 1 count as 1.
    Expected<void> SetNumbers(int v);

    // Puts an existing file at the top; true when the list changed. Nothing for a file that does
    // not exist or a name already in the list (the order stays).
    Expected<bool> AddFile(const std::string &fileName);

    // Keys 1 .. Numbers as stored (empty for a missing key).
    std::vector<std::string> entries() const;
    // The entries a menu shows, most recent first: not empty, naming an existing file.
    std::vector<std::string> shownFiles() const;

    // "FileOpen" + suffix; the suffix is empty for the first list, the instance number after.
    const std::string &section() const { return m_section; }
    std::string suffix() const;

private:
    std::filesystem::path m_file;
    int m_instance = 1;
    std::string m_section;
    int m_numbers = kDefaultNumbers;
};

// A file of that name exists (a folder does not count).
bool RecentFileExists(const std::string &fileName);

} // namespace kestrane
