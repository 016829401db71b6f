#pragma once
// Logging curves from text: the LAS null value, the import table of a text or LAS file (one row
// per line, one column per word, the column roles chosen by the user), the curves built from the
// table, and the plain two-column text file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boreholes/crt_file.h"
#include "numerics/arrays.h"

namespace kestrane {

// The null value named before a LAS file's data section: the first number of the first line
// holding "null" (any case), looked for up to the line holding "~a"; missing without one.
double LasNullValue(std::string_view text);

// The import table: row 0 the roles ("None", "par1", "par2", "par3", "Z"), row 1 the units
// ("lin"/"log" for a parameter, "m"/"km"/"ft" for Z, empty for None), rows 2 on the file's lines
// with their line number in column 0 and one word per cell from column 1.
struct ImportTable {
    std::vector<arofstrM> cells; // [row][column]; every row as wide as the table
    int startRow = -1;           // unset: the selected row
    int endRow = -1;             // unset: the last row
    int columnCount() const { return cells.empty() ? 0 : int(cells[0].size()); }
    int rowCount() const { return int(cells.size()); }
};

// The cleared table: 2 rows, 3 columns, "N" in the corner.
ImportTable ClearImportTable();
// The table of a file's text: empty (cleared) when no line holds a number. The start row is the
// row after the first whose first word contains "~a", else row 2; the end row the last row.
ImportTable LoadImportTable(std::string_view text);

// The roles and a role's unit choices.
const std::vector<std::string> &ImportRoles();
std::vector<std::string> UnitChoices(std::string_view role);
// Sets a column's role and its unit cell to the role's first choice (empty for "None").
void SetColumnRole(ImportTable &table, int column, const std::string &role);

struct ImportedCurve {
    std::string role; // "par1", "par2" or "par3"
    bool logscale = false;
    arofcomplexM samples; // (depth in the program's unit, value)
};

// The curves of the table, one per parameter role present in the order par1, par2, par3; none
// without a Z column or without a parameter. Rows from the start row (unset: `selectedRow`) to the
// end row; a pair is taken when both cells are numbers, the value is not -9999 and lies more than
// 0.01 from the null value. Depths |Z| converted from the Z column's unit to `unit`.
std::vector<ImportedCurve> BuildCurves(const ImportTable &table, double nullValue,
                                       int selectedRow, LengthUnit unit);

// The rows of a plain text file with at least two numbers (depth, value); nothing with fewer
// than four such rows.
std::optional<arofcomplexM> TextCurveRows(std::string_view text);

// The factor from "m", "km" or "ft" to the program's length unit.
double DepthUnitFactor(std::string_view depthUnit, LengthUnit unit);

// A curve borehole's colour by its index among the curves of one import: black, blue, red.
int ImportedCurveColor(int index);

} // namespace kestrane
