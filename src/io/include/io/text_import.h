#pragma once
// Observed data from an arbitrary table: the table as the "Import text data" dialog shows it
// (each column tagged with a role and a unit, a first and last data row and a row step), the
// text-table loader, and the writer of the tagged rows as a gravity/magnetic data file, with
// units and geographic coordinates converted to UTM metres on the way.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

// The column roles, index = role number: 0 "None" … 12 "m_elev".
enum ImportRole {
    kRoleNone = 0,
    kRoleProfPos,
    kRoleX,
    kRoleY,
    kRoleZ,
    kRoleGrav,
    kRoleMag,
    kRoleLine,
    kRoleGHeight,
    kRoleMHeight,
    kRoleMComp,
    kRoleGComp,
    kRoleMElev,
    kImportRoleCount
};

// The role texts (`coltypes`).
const std::array<std::string_view, kImportRoleCount> &ImportRoleTexts();
// The units of a role (`colunits`), the first the default; none for "None" or a bad role.
std::vector<std::string_view> ImportUnitTexts(int role);
// The role of a text; -1 when it is none of them.
int ImportRoleOf(std::string_view text);

// The `utmzone` value that lets the longitude choose the zone.
inline constexpr int kZoneFromLongitude = -10000;

// The table of the dialog. Grid rows 0 and 1 are the roles and the units, data row i is grid row
// i + 2; grid column 0 holds the captions, data column j is grid column j + 1.
struct ImportTable {
    std::vector<std::string> roles; // per data column
    std::vector<std::string> units; // per data column
    std::vector<std::vector<std::string>> rows; // data rows, each as long as it came
    int startrow = -1; // grid rows; -1 until a table is loaded
    int endrow = -1;
    int every = 1; // "Read every" (1 … 20)

    int columnCount() const { return int(roles.size()); }
    int gridRowCount() const { return int(rows.size()) + 2; }
    // The data cell at a grid row and data column; empty outside the row.
    std::string_view cell(int gridRow, int column) const;
    // A role chosen for a column: its first unit becomes the column's unit (none for "None").
    void setRole(int column, std::string_view role);
};

// A table of words: roles "None", no units, `startrow` 2 and `endrow` the last grid row (both -1
// without rows). Shorter rows are kept as they came.
ImportTable TableOfCells(std::vector<std::vector<std::string>> rows);

// `LoadTextFile` on a file's bytes: lines split into words at blanks and tabs (a line of one
// word split again at its commas, each comma ending a field, so an empty field stays an empty
// cell); lines with fewer than two words are left out; an empty table when no line holds a
// number.
ImportTable LoadTextTable(std::string_view text);
// The same of a file; a file that cannot be read, is too large or gives no table (no row of
// two or more fields with a number in the file) gives an error naming it.
Expected<ImportTable> LoadTextFileTable(const std::string &file);

// Degrees to UTM metres on WGS84: (easting, northing). The zone comes from the longitude (with
// the Norway and Svalbard zones) while `utmzone` is kZoneFromLongitude, else it is |utmzone|;
// `utmzone` becomes the zone used, negative in the southern hemisphere.
complexM GeoToUtm(double latitude, double longitude, int &utmzone);

// A latitude and a longitude as texts: decimal numbers, or degrees, minutes and seconds
// separated by ':', blanks or the first two '.' ("55:45:30", "37.36.12"). Both kMissing when
// the texts cannot be read as one kind.
complexM ParseGeoPair(std::string_view latitude, std::string_view longitude, int &utmzone);

// `WriteImportedData`: the text of the data file the tagged rows make, or nothing when the
// roles are unusable (no field column, no position, X and Y in different units) or no row lies
// in the range. `currentRow` stands in for an unset `startrow`. `utmzone` takes the zone of the
// first geographic point and keeps its value when the import converts none. Numbers are written
// as the shortest text that reads back as the value imported, a missing one as "*"; a value in
// another unit is the decimal product of the cell and the unit's factor (38.2 uGal is 0.0382).
std::optional<std::string> ImportedDataText(const ImportTable &table, int currentRow,
                                            int &utmzone);

// ---------------------------------------------------------------------------------------------
// Spreadsheets: the first sheet of an Office Open XML workbook (.xlsx).

// The cells of the workbook's first sheet, row by row; empty cells keep their place (as empty
// texts); numbers as their stored text, strings from the shared or inline strings, formulas as
// their stored results. A file that is not a readable workbook (also a folder, a pipe or a
// device), or goes beyond the reader's caps (256 MB of file among them), gives an error naming it.
Expected<std::vector<std::vector<std::string>>> ReadXlsxFirstSheet(const std::string &file);

// Spreadsheets: the first sheet of a binary Excel workbook (.xls, BIFF 2-8), read through FreeXL.

// What a binary workbook may take: beyond a cap it is refused rather than read without bound.
// The caps are those of the .xlsx reader; `textBytes` counts the texts of all cells (a string
// may be stored once and shown in many cells). The library reads in a child process, which is
// ended after `patience` (a number shown as a far date costs it seconds).
struct XlsLimits {
    int rows = 1048576;
    int columns = 16384;
    std::size_t cells = 20'000'000;
    std::size_t textBytes = std::size_t(256) << 20;
    std::uintmax_t fileBytes = std::uintmax_t(256) << 20; // the workbook file
    std::chrono::milliseconds patience {30000};
};

// The cells of the workbook's first sheet in the form ReadXlsxFirstSheet gives: text cells as
// their text, numbers as their shortest text (fixed from 1e-4 to 1e16, else with an exponent),
// dates and times as their serial numbers (days since the workbook's epoch), formulas as the
// results the workbook stores with them. A file that is not a readable workbook (also one that
// crashes the library, a folder, a pipe or a device), is protected by a password, holds a formula
// whose result cannot be read (the error names its cells), passes a cap or the patience gives an
// error naming it.
Expected<std::vector<std::vector<std::string>>> ReadXlsFirstSheet(const std::string &file,
                                                                  const XlsLimits &limits = {});

// The table of a spreadsheet: a binary workbook (an OLE2 file, or a name ending in ".xls") as
// ReadXlsFirstSheet reads it, anything else as ReadXlsxFirstSheet does.
Expected<ImportTable> LoadSpreadsheetTable(const std::string &file);

// True when the file name's extension, in any letter case, is ".xls" or ".xlsx".
bool IsSpreadsheetName(std::string_view file);

} // namespace kestrane
