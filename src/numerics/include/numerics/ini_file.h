#pragma once
// Settings files in the Windows INI form, read and written the way the Windows profile functions
// do, so files move between both systems unchanged:
// - "[section]" lines open sections, "key=value" lines hold values; section names are kept
//   verbatim ("\Software\Kestrane\ModelSection" included) and looked up case-insensitively, as
//   are keys; the first of two equal sections or keys wins;
// - blanks and tabs around keys and values are not part of them; values are not quoted;
// - the file is bytes in Windows-1251, CR LF or LF; strings are UTF-8 inside the program;
// - a write changes only the line of its key (or adds one), so every other line keeps its bytes;
//   new lines take the line ending of the file (CR LF for a new file).
//
// An IniFile is a snapshot of the file taken when it is opened. Writes change the snapshot and are
// remembered; save() reads the file again, applies the remembered writes to what is on disk now
// and replaces the file through a temporary file and a rename. So two holders of the same file do
// not undo each other's writes, and a failed save leaves the old file as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numerics/expected.h"

namespace kestrane {

// A real in the general form: the shortest text of up to 15 significant digits, "." as the
// decimal separator, the scientific form ("1E-6", "1.5E20") below 0.00001 and from 1E15 up.
std::string FloatToGeneralText(double value);

class IniFile
{
public:
    // Reads the file; a missing or unreadable file reads as an empty one.
    explicit IniFile(std::filesystem::path path);

    const std::filesystem::path &path() const { return m_path; }

    // Readers: a missing key gives the default; so does a value that does not convert.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    // Decimal, optional sign, within 32 bits.
    int readInteger(std::string_view section, std::string_view key, int def) const;
    // An integer; any other than 0 is true.
    bool readBool(std::string_view section, std::string_view key, bool def) const;
    // A number of the program's number text (a decimal comma is accepted).
    double readFloat(std::string_view section, std::string_view key, double def) const;

    bool sectionExists(std::string_view section) const;
    bool valueExists(std::string_view section, std::string_view key) const;
    // Names as they stand in the file, in file order, each once.
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(std::string_view section) const;

    // Writers: kept in memory until save(). Line breaks in a value become blanks, so a value can
    // never start a line of its own (a section or a key).
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);
    void writeFloat(std::string_view section, std::string_view key, double value);
    void deleteKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

    // True while writes wait for save().
    bool modified() const { return !m_pending.empty(); }
    // Writes the remembered changes into the file as it is on disk now (creating its folder when
    // missing). Nothing to write is success. On failure the file is untouched and the changes stay
    // pending; the error names the file.
    Expected<void> save();
    // Takes a new snapshot of the file, keeping the writes not yet saved: for holders that keep
    // one IniFile open while others write the same file.
    void reload();

    // The file's bytes as save() would write them.
    std::string text() const;

private:
    struct Line {
        std::string bytes; // without the line ending
        std::string eol; // "\r\n", "\n", or empty on an unterminated last line
    };
    enum class Op { Write, DeleteKey, EraseSection };
    struct Change {
        Op op;
        std::string section; // Windows-1251
        std::string key;
        std::string value;
    };

    static std::vector<Line> parse(std::string_view bytes);
    // Lines [first, second) of the first section of the name (Windows-1251), from its header;
    // first is the line count when there is none.
    std::pair<std::size_t, std::size_t> findSection(std::string_view section) const;
    std::optional<std::string> rawValue(std::string_view section, std::string_view key) const;
    void apply(const Change &c);
    void remember(Change c);

    std::filesystem::path m_path;
    std::vector<Line> m_lines;
    std::vector<Change> m_pending;
};

} // namespace kestrane
