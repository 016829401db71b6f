/*
 * Turns a mesh model or a layer model into a table of ready-made text cells and writes such a
 * table as an xlsx workbook. MeshSheet and LayerSheet fill a SheetTable through set, which grows
 * the table on demand, so neither works out its size beforehand. WriteSheetXlsx then walks the
 * rows, leaves empty cells unwritten and stores the rest as strings. The workbook passes through a
 * scratch file in the temporary folder, and its bytes reach the target through
 * ReplaceFileContents.
 */
#include "views/model_sheet.h"

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include <xlsxwriter.h>

#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

// Surface positions closer than this count as one.
constexpr double kSamePosition = 0.00001;
// Parameters written per layer point.
constexpr int kSheetParams = 5;

std::string mesh2(double v) { return ValueToStr(v, 2, true); }
std::string layer1(double v) { return ValueToStr(v, 1, true); }

} // namespace

// Grows the table until the cell exists. Rows may differ in length, and a skipped cell is an empty
// string: setting column 4 of row 2 in an empty table makes three rows, of which only the last has
// cells.
void SheetTable::set(std::size_t column, std::size_t row, std::string text)
{
    if (rows.size() <= row)
        rows.resize(row + 1);
    if (rows[row].size() <= column)
        rows[row].resize(column + 1);
    rows[row][column] = std::move(text);
}

// A cell outside the table reads as empty text; the static string gives the returned reference
// something that outlives the call.
const std::string &SheetTable::at(std::size_t column, std::size_t row) const
{
    static const std::string empty;
    if (row >= rows.size() || column >= rows[row].size())
        return empty;
    return rows[row][column];
}

// Row 0 stays empty, row 1 holds the X nodes from column 2 on, row 2 the surface, and cell row r
// goes to sheet row r + 3. A value stands under the left X node of its cell and beside the lower Z
// node: Z nodes 0, 5, 10 give Z1 with 5 and Z2 with 10, and the last X column has no cell values.
SheetTable MeshSheet(const MeshModel &mesh, const std::vector<std::vector<double>> &grid,
                     double displayOffset, double displayFactor)
{
    SheetTable t;
    const std::vector<double> &x = mesh.xnodes;
    const std::vector<double> &z = mesh.znodes;
    t.set(1, 1, "X");
    t.set(1, 2, "Elev");
    for (std::size_t i = 0; i < x.size(); ++i) {
        t.set(i + 2, 1, mesh2(x[i]));
        const double relief = i < mesh.relief.size() ? mesh.relief[i] : 0.0;
        t.set(i + 2, 2, mesh2((relief + displayOffset) * displayFactor));
    }
    // Every row of the mesh is written: the table grows with the model.
    for (std::size_t r = 0; r + 1 < z.size(); ++r) {
        t.set(0, r + 3, "Z" + std::to_string(r + 1));
        t.set(1, r + 3, mesh2(z[r + 1]));
        for (std::size_t c = 0; c + 1 < x.size() && c < grid.size(); ++c)
            if (r < grid[c].size())
                t.set(c + 2, r + 3, mesh2(grid[c][r]));
    }
    return t;
}

SheetTable LayerSheet(const MeshModel &mesh, const alayers &layers,
                      const std::vector<std::string> &parameterNames, double displayOffset)
{
    SheetTable t;
    for (const char *head : {"#", "X", "Z", "lay"})
        t.set(t.rows.empty() ? 0 : t.rows[0].size(), 0, head);
    for (std::size_t k = 0; k < parameterNames.size(); ++k)
        t.set(4 + k, 0, parameterNames[k]);

    const arofcomplexM none;
    // The second layer's boundary supplies the X positions for all layers below the first.
    const arofcomplexM &second = layers.size() > 1 ? layers[1].boundary : none;

    std::vector<double> surface;
    for (const complexM &p : second)
        if (!isMissing(p.re) && std::isfinite(p.re))
            surface.push_back(p.re);
    const std::vector<double> &relief = mesh.relief;
    // An empty relief counts as flat, because all_of does not call the test on an empty range.
    const bool flat =
        std::all_of(relief.begin(), relief.end(), [&](double r) { return r == relief.front(); });
    // Without a second layer the surface is drawn through the X nodes.
    if (!flat || surface.empty())
        surface.insert(surface.end(), mesh.xnodes.begin(), mesh.xnodes.end());
    std::sort(surface.begin(), surface.end());
    std::vector<double> distinct;
    // Each position is compared with the last one kept, which needs the sorted order: 10,
    // 10.000004 and 10.5 leave 10 and 10.5.
    for (double x : surface)
        if (distinct.empty() || std::fabs(x - distinct.back()) >= kSamePosition)
            distinct.push_back(x);

    // Row 0 holds the headings. The lambdas below capture this counter by reference; only the
    // loops advance it.
    std::size_t row = 1;
    const auto params = [&](const layer &l, double x) {
        for (int k = 0; k < kSheetParams; ++k)
            t.set(4 + std::size_t(k), row, layer1(LayerParamAt(mesh, l.params[std::size_t(k)], x)));
    };
    const auto head = [&](double x, double z, std::size_t lay) {
        t.set(0, row, std::to_string(row));
        t.set(1, row, layer1(x));
        t.set(2, row, layer1(z));
        t.set(3, row, std::to_string(lay));
    };
    if (!layers.empty()) {
        for (double x : distinct) {
            head(x, -(mesh.ReliefDepthAt(x) + displayOffset), 1);
            params(layers[0], x);
            ++row;
        }
    }
    for (std::size_t i = 1; i < layers.size(); ++i) {
        const arofcomplexM &own = layers[i].boundary;
        for (std::size_t j = 0; j < second.size(); ++j) {
            const double x = second[j].re;
            // A boundary with other nodes than the second layer's is read at that layer's X.
            const double z = own.size() == second.size() ? own[j].im : InterpPoints(own, x);
            head(x, -(displayOffset + z), i + 1);
            params(layers[i], x);
            ++row;
        }
    }
    return t;
}

Expected<void> WriteSheetXlsx(const std::filesystem::path &file, const SheetTable &table)
{
    const auto cannot = [&] {
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                        {file.string()});
    };
    // The workbook is made in a private scratch file and then put in its place whole.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrane_sheet_XXXXXX").string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return cannot();
    ::close(fd);
    // mkstemp has already created the file and so reserved its name; the workbook opens it again
    // by path.
    const std::filesystem::path scratch = pattern;
    lxw_workbook *wb = workbook_new(scratch.string().c_str());
    std::error_code ec;
    if (!wb) {
        std::filesystem::remove(scratch, ec);
        return cannot();
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    bool ok = ws != nullptr;
    for (std::size_t r = 0; ok && r < table.rows.size(); ++r)
        for (std::size_t c = 0; ok && c < table.rows[r].size(); ++c)
            if (!table.rows[r][c].empty())
                ok = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                            table.rows[r][c].c_str(), nullptr)
                    == LXW_NO_ERROR;
    // workbook_close writes the file and frees the workbook, so it also runs after a failed cell,
    // and wb must not be used after it.
    const bool closed = workbook_close(wb) == LXW_NO_ERROR;
    if (!ok || !closed) {
        std::filesystem::remove(scratch, ec);
        return cannot();
    }
    std::ifstream in(scratch, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(scratch, ec);
    // Nothing could be read back from the scratch file; the target has not been touched at this
    // point.
    if (bytes.empty())
        return cannot();
    return ReplaceFileContents(file, bytes);
}

} // namespace kestrane
