#pragma once
// Contour level files: the Surfer level file ".lvl" ("LVL2"), written and read, and the colour
// file ".clr", read. A level set is the levels in their order with a flag, a line colour and a
// fill colour each; colours are 0x00BBGGRR values.
//
// The writer puts "1" in the "Flags" column of the first level and "0" in the others, and each
// level's flag in its line style ("Solid" shown, "Invisible" hidden), so other readers of the file
// see what they always saw. The reader takes the flag from the line style, so the flags survive a
// save and a load.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

struct LevelColorName {
    const char *name;
    int red, green, blue;
};

// The 99 colour names of the level format.
inline constexpr int kLevelColorNameCount = 99;
extern const std::array<LevelColorName, kLevelColorNameCount> LevelColorNames;

// Levels beyond this many are not read (the contour section keeps no more).
inline constexpr int kMaxFileLevels = 1000;

struct LevelSet {
    arofdoubleM levels;
    arofboolM flags;      // one per level
    arofintM lineColors;  // one per level
    arofintM fillColors;  // fillColors[i] is the band below level i; after a read one more, the
                          // band above the last level, equal to the one below it
};

enum class LevelFileKind { Lvl, Clr, Unknown };

// By the lower-cased extension: containing "lvl", else containing "clr"; anything else (".lev"
// too) is a kind the program does not read.
LevelFileKind LevelFileKindOf(const std::filesystem::path &file);

// A colour word of a level file: one of the names, or the first three numbers of the word, every
// character that is not a digit counting as a blank ("R255 G0 B0"). False when it gives neither or
// a component is above 255.
bool ParseLevelColor(std::string_view word, int &color);

// The bytes of a level file, CR LF line ends. Fill colours beyond the levels are not written.
std::string LevelFileText(const LevelSet &set);
Expected<void> SaveLevelFile(const std::filesystem::path &file, const LevelSet &set);

struct LevelFileReading {
    LevelSet set;
    int skippedLines = 0;   // lines left out: a level that is no number, a flag that is no integer
    bool truncated = false; // the file ends inside a level line
    bool tooMany = false;   // levels after the first kMaxFileLevels were not read
};

// Reads the text of a file of the given kind (Unknown reads nothing). Lines whose colours cannot
// be read, and ".clr" lines of fewer than four numbers, are left out without a note.
LevelFileReading ParseLevelFile(std::string_view text, LevelFileKind kind);
// Reads a file by its extension; fails only when the file cannot be read.
Expected<LevelFileReading> ReadLevelFile(const std::filesystem::path &file);

} // namespace kestrane
