/*
 * Turns the text of a logging file into depth-value curves, by way of a table the caller can
 * adjust in between. LoadImportTable splits the text into word cells under two heading rows,
 * SetColumnRole marks which columns hold depth and parameters, and BuildCurves reads the marked
 * columns into samples. LasNullValue works on the text separately, and its result is handed to
 * BuildCurves to drop empty readings. TextCurveRows is a shorter path that needs no table or
 * roles. Nothing is kept between calls; the table carries all the choices.
 */
#include "boreholes/las_import.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "numerics/codepage.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"

namespace kestrane {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes
    // above 127 give where char is signed.
    for (char &c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The order here is the order of the curves BuildCurves returns.
const arofstrM kParams = {"par1", "par2", "par3"};

} // namespace

double LasNullValue(std::string_view text)
{
    for (std::string_view line : TextLines(text)) {
        const std::string l = lower(line);
        if (l.find("null") != std::string::npos) {
            const arofdoubleM n = ParseDoubleLine(l);
            // A "null" line without a number does not end the search; the next lines are still
            // tried.
            if (!n.empty())
                return n[0];
        }
        if (l.find("~a") != std::string::npos)
            break;
    }
    return kMissing;
}

ImportTable ClearImportTable()
{
    ImportTable t;
    t.cells.assign(2, arofstrM(3));
    t.cells[0][0] = "N";
    return t;
}

ImportTable LoadImportTable(std::string_view bytes)
{
    ImportTable t = ClearImportTable();
    const std::string text = cp1251ToUtf8(bytes);
    const auto lines = TextLines(text);
    bool anyNumber = false;
    for (std::string_view line : lines) {
        // Commas become blanks only for this test; the cells below are split from the unchanged
        // line.
        std::string blanks(line);
        std::replace(blanks.begin(), blanks.end(), ',', ' ');
        if (!ParseDoubleLine(blanks).empty()) {
            anyNumber = true;
            break;
        }
    }
    if (!anyNumber)
        return t;
    std::vector<arofstrM> rows;
    std::size_t width = 0;
    int lasData = -1;
    for (std::string_view line : lines) {
        arofstrM words = ParseWordLine(line);
        if (words.empty())
            continue;
        // Taken before the row is pushed, so rows.size() + 2 is this line's own table row: with
        // three rows before it, row 5, and the data starts at row 6.
        if (lasData < 0 && lower(words[0]).find("~a") != std::string::npos)
            lasData = int(rows.size()) + 2;
        width = std::max(width, words.size());
        rows.push_back(std::move(words));
    }
    const std::size_t columns = width + 1;
    t.cells.assign(2 + rows.size(), arofstrM(columns));
    t.cells[0][0] = "Type";
    t.cells[1][0] = "Units";
    for (std::size_t c = 1; c < columns; ++c)
        t.cells[0][c] = "None";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Counts the kept lines only, since lines without words were dropped above.
        t.cells[r + 2][0] = std::to_string(r + 1);
        std::copy(rows[r].begin(), rows[r].end(), t.cells[r + 2].begin() + 1);
    }
    t.startRow = lasData >= 0 ? lasData + 1 : 2;
    t.endRow = t.rowCount() - 1;
    return t;
}

const std::vector<std::string> &ImportRoles()
{
    static const std::vector<std::string> roles = {"None", "par1", "par2", "par3", "Z"};
    return roles;
}

std::vector<std::string> UnitChoices(std::string_view role)
{
    if (role == "Z")
        return {"m", "km", "ft"};
    if (role == "par1" || role == "par2" || role == "par3")
        return {"lin", "log"};
    return {};
}

void SetColumnRole(ImportTable &t, int column, const std::string &role)
{
    // Column 0 is refused because it holds the line numbers.
    if (t.rowCount() < 2 || column < 1 || column >= t.columnCount())
        return;
    t.cells[0][std::size_t(column)] = role;
    const auto choices = UnitChoices(role);
    t.cells[1][std::size_t(column)] = choices.empty() ? std::string() : choices[0];
}

double DepthUnitFactor(std::string_view depthUnit, LengthUnit unit)
{
    // Any unit other than "km" and "ft" counts as metres.
    double metres = 1.0;
    if (depthUnit == "km")
        metres = 1000.0;
    else if (depthUnit == "ft")
        metres = 0.3048;
    return unit == LengthUnit::Kilometres ? metres / 1000.0 : metres;
}

std::vector<ImportedCurve> BuildCurves(const ImportTable &t, double nullValue, int selectedRow,
                                       LengthUnit unit)
{
    std::vector<ImportedCurve> curves;
    if (t.rowCount() < 2)
        return curves;
    // The last column of each role.
    auto columnOf = [&t](std::string_view role) {
        int found = -1;
        for (int c = 1; c < t.columnCount(); ++c)
            if (t.cells[0][std::size_t(c)] == role)
                found = c;
        return found;
    };
    const int z = columnOf("Z");
    std::vector<int> params;
    for (const auto &role : kParams) {
        const int c = columnOf(role);
        if (c < 0)
            continue;
        params.push_back(c);
        // Pushed together with params, so index k below means the same parameter in both.
        curves.push_back({role, t.cells[1][std::size_t(c)] == "log", {}});
    }
    if (z < 0 || params.empty())
        return {};
    const double factor = DepthUnitFactor(t.cells[1][std::size_t(z)], unit);
    // Never below 2, so the role and unit rows are not read as data.
    const int start = std::max(2, t.startRow >= 0 ? t.startRow : selectedRow);
    const int end = std::min(t.rowCount() - 1, t.endRow >= 0 ? t.endRow : t.rowCount() - 1);
    for (int r = start; r <= end; ++r) {
        const arofstrM &row = t.cells[std::size_t(r)];
        const double depth = StrToValue(row[std::size_t(z)]);
        if (isMissing(depth))
            continue;
        for (std::size_t k = 0; k < params.size(); ++k) {
            const double v = StrToValue(row[std::size_t(params[k])]);
            // Skips this curve's sample only, so curves can differ in length. With a null value of
            // -999.25, -999.245 is dropped and -999.2 kept.
            if (isMissing(v) || v == -9999.0 || std::fabs(v - nullValue) <= 0.01)
                continue;
            // The sign of the depth is dropped: -100 in feet becomes 30.48 in metres.
            curves[k].samples.push_back({std::fabs(depth) * factor, v});
        }
    }
    return curves;
}

std::optional<arofcomplexM> TextCurveRows(std::string_view bytes)
{
    arofcomplexM rows;
    for (std::string_view line : TextLines(bytes)) {
        const arofdoubleM n = ParseDoubleLine(line);
        // Numbers after the second are ignored.
        if (n.size() >= 2)
            rows.push_back({n[0], n[1]});
    }
    if (rows.size() < 4)
        return std::nullopt;
    return rows;
}

int ImportedCurveColor(int index)
{
    // Blue is the high byte, so 0xFF0000 is blue; an index outside 0 to 2 gives black.
    static const int colors[] = {0x000000, 0xFF0000, 0x0000FF};
    return index >= 0 && index < 3 ? colors[index] : 0;
}

} // namespace kestrane
