/*
 * Writes and reads the 2D model text and places its grids on a mesh, and supplies the line, number
 * and resampling helpers that the other model texts share. A model is read by loadmodeltextformat
 * into a Mod2dReading with the file's own mesh; ConvertModelUnits and CheckModelMesh work on that
 * reading and belong before its grids are used. ModelGridOnMesh then resamples each column in
 * depth and interpolates across the line, and the loading functions copy the result into grids of
 * matching size. Parameters are numbered from 1 in the text and from 0 in memory.
 */
#include "io/model_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "model_text_common.h"
#include "numerics/data_file.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "numerics/translatable.h"
#include "survey/list_routines.h"

namespace kestrane {

// ---------------------------------------------------------------------------------------------
// Shared.

std::string ExpText(double v)
{
    // The widening to long double is exact, so the text is formed from precisely the stored value.
    return ExtendedToStr(static_cast<long double>(v));
}

std::string LowerLine(std::string_view line)
{
    std::string s(line);
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> LowerLines(std::string_view text)
{
    // Keywords are searched in lower case afterwards, so "minmaxCS" in a file is found as
    // "minmaxcs". Names and units come out in lower case too.
    std::vector<std::string> out;
    for (std::string_view l : TextLines(text))
        out.push_back(LowerLine(l));
    return out;
}

Error DamagedModelLine(std::size_t index)
{
    // The macro only marks the text for translation. The index is counted from 0, the message from
    // 1.
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The model file is damaged at line %1: the model keeps its "
                                   "values."),
                 {std::to_string(index + 1)}, 0);
}

arofdoubleM ResampleCellColumn(const arofdoubleM &values, const arofdoubleM &tops,
                               arofdoubleM &nodes)
{
    // Computes a thickness-weighted mean of the column for each target cell. The column and the
    // nodes are cut at each other's depths, and each piece is then added to a cell. Tops and nodes
    // must ascend. With nodes 0, 10, 20 and values 2 and 7 from depths 0 and 4, the first cell
    // gets (4 * 2 + 6 * 7) / 10 = 5 and the second 7.
    const std::size_t cells = nodes.size() < 2 ? 0 : nodes.size() - 1;
    arofdoubleM result(cells, 0.0);
    const std::size_t n = std::min(values.size(), tops.size());
    if (cells == 0 || n == 0)
        return result;
    arofdoubleM V(values.begin(), values.begin() + std::ptrdiff_t(n));
    arofdoubleM F(tops.begin(), tops.begin() + std::ptrdiff_t(n));
    arofdoubleM M = nodes;
    // The column's depths join the target nodes (a near-equal node takes the depth exactly).
    for (double f : F) {
        const int same = IndexOfValue(M, f);
        if (same >= 0) {
            M[std::size_t(same)] = f;
            if (std::size_t(same) < nodes.size())
                nodes[std::size_t(same)] = f;
            continue;
        }
        // The depth goes in behind the last smaller node, which keeps the list ascending. A depth
        // above the first node is not inserted.
        std::ptrdiff_t after = -1;
        for (std::size_t k = 0; k < M.size(); ++k)
            if (M[k] < f)
                after = std::ptrdiff_t(k);
        if (after >= 0)
            M.insert(M.begin() + after + 1, f);
    }
    // The target nodes split the column's cells.
    for (double m : M) {
        if (IndexOfValue(F, m) >= 0)
            continue;
        // A node above the column's first depth cuts nothing. A node below its last depth
        // lengthens the column, which is how the bottom value reaches the end of the mesh.
        std::ptrdiff_t j = -1;
        for (std::size_t k = 0; k < F.size(); ++k)
            if (F[k] < m)
                j = std::ptrdiff_t(k);
        if (j < 0)
            continue;
        // The new piece inherits the value of the cell being cut, so F and V keep equal lengths
        // and matching indices.
        const double v = V[std::min(std::size_t(j), V.size() - 1)];
        F.insert(F.begin() + j + 1, m);
        V.insert(V.begin() + j + 1, v);
    }
    arofdoubleM sum(cells, 0.0), weight(cells, 0.0);
    std::ptrdiff_t deepest = -1;
    for (std::size_t i = 0; i + 1 < F.size(); ++i) {
        const double a = F[i], b = F[i + 1];
        const double t = b - a;
        std::ptrdiff_t target = -1;
        for (std::size_t c = 0; c < cells; ++c)
            if (a >= nodes[c] - 1e-5 && b <= nodes[c + 1] + 1e-5) {
                target = std::ptrdiff_t(c);
                break;
            }
        // A piece that no cell contains, such as one below the last node, is added to the deepest
        // cell reached so far. Before a cell has been reached there is nowhere to put it, and it
        // is dropped.
        if (target < 0)
            target = deepest;
        if (target < 0)
            continue;
        deepest = std::max(deepest, target);
        sum[std::size_t(target)] += t * V[i];
        weight[std::size_t(target)] += t;
    }
    for (std::size_t c = 0; c < cells; ++c) {
        if (weight[c] > 0.0) {
            result[c] = sum[c] / weight[c];
            continue;
        }
        // No part of the column (a cell above it, or one without thickness): the column's cell
        // at the cell's top.
        std::size_t k = 0;
        // Searches the original tops, not the cut ones, for the last one at or above the cell's
        // top. With none, k stays 0 and the first value is used.
        for (std::size_t q = 0; q < n; ++q)
            if (tops[q] <= nodes[c] + 1e-5)
                k = q;
        result[c] = values[k];
    }
    return result;
}

std::filesystem::path WithExtension(std::filesystem::path chosen, std::string_view extension)
{
    // An existing extension is replaced, not extended: "model.dat" with "txt" becomes "model.txt",
    // and in "line.5" the ".5" counts as the extension.
    chosen.replace_extension(std::string(extension));
    return chosen;
}

Expected<std::string> ReadModelTextBytes(const std::filesystem::path &file)
{
    // The limit is 512 * 2^20 = 536,870,912 bytes.
    return ReadTextFileBytes(file, 512u << 20,
                             QT_TRANSLATE_NOOP("kestrane::Messages",
                                               "The file \"%1\" is too large for a model file."));
}

// ---------------------------------------------------------------------------------------------
// MOD2D writer.

namespace {

void appendNumbers(std::string &out, const arofdoubleM &values)
{
    for (double v : values) {
        out += ExpText(v);
        out += ' ';
    }
    // An empty list still ends its line, which matters because the reader takes the line after the
    // keyword as the values.
    out += "\r\n";
}

void appendGrid(std::string &out, const ararofdoubleM &grid, std::size_t columns, std::size_t rows)
{
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            // Cells the grid does not have are written as missing, so the text always holds the
            // full number of lines and values that the reader counts on.
            const double v = c < grid.size() && r < grid[c].size() ? grid[c][r] : kMissing;
            out += ExpText(v);
            out += ' ';
        }
        out += "\r\n";
    }
}

void appendLimits(std::string &out, const ararofcomplexM &limits, std::size_t columns,
                  std::size_t rows, bool upper)
{
    for (std::size_t c = 0; c < columns; ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            double v = kMissing;
            // The real part is the lower limit of a cell and the imaginary part the upper one; the
            // flag chooses which to write.
            if (c < limits.size() && r < limits[c].size())
                v = upper ? limits[c][r].im : limits[c][r].re;
            out += ExpText(v);
            out += ' ';
        }
        out += "\r\n";
    }
}

} // namespace

std::string Mod2dText(const Mod2dWriteInput &in)
{
    std::string out;
    out += "software: Kestrane\r\n";
    out += "units: m\r\n";
    // A single point defines no line in plan, so the entry is left out; the reader ignores fewer
    // than two pairs as well.
    if (in.geocoords.size() >= 2) {
        out += "geocoord: ";
        bool first = true;
        for (const complexM &p : in.geocoords)
            for (double v : {p.re, p.im}) {
                if (!first)
                    out += ' ';
                out += ValueToStr(v, 1, true);
                first = false;
            }
        out += "\r\n";
    }
    out += "topoc: " + ExpText(in.topocoef) + "\r\n";
    out += "x_grid: \r\n";
    appendNumbers(out, in.xnodes);
    out += "z_grid: \r\n";
    appendNumbers(out, in.znodes);
    out += "topo_grid: \r\n";
    arofdoubleM relief = in.relief;
    // Padded or cut to one relief value per x node, the size CheckModelMesh demands.
    relief.resize(in.xnodes.size(), 0.0);
    appendNumbers(out, relief);
    out += "topo_shift: " + ExpText(in.topoShift) + "\r\n";
    // The method numbers, 0 for gravity and 1 for magnetics, index the ranges, grids and limits.
    // The numbers in the text count only what is written, so magnetics alone appears as parameter
    // 1.
    std::vector<int> methods;
    if (in.hasgrav)
        methods.push_back(0);
    if (in.hasmag)
        methods.push_back(1);
    out += "paramnumb: " + std::to_string(methods.size()) + "\r\n";
    const std::size_t columns = in.xnodes.size() < 2 ? 0 : in.xnodes.size() - 1;
    const std::size_t rows = in.znodes.size() < 2 ? 0 : in.znodes.size() - 1;
    int k = 0;
    for (int m : methods) {
        const std::string n = std::to_string(++k);
        out += "paramname " + n + (m == 0 ? " : grav" : " : mag") + "\r\n";
        out += "islog " + n + " : no\r\n";
        out += "minmaxCS " + n + " : " + ExpText(in.ranges[std::size_t(m)].re) + " "
            + ExpText(in.ranges[std::size_t(m)].im) + "\r\n";
        out += "paramvalues " + n + " : \r\n";
        appendGrid(out, in.grids[std::size_t(m)], columns, rows);
        out += "parammin " + n + " : \r\n";
        appendLimits(out, in.limits[std::size_t(m)], columns, rows, false);
        out += "parammax " + n + " : \r\n";
        appendLimits(out, in.limits[std::size_t(m)], columns, rows, true);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// MOD2D reader.

namespace {

bool has(const std::string &line, std::string_view key)
{
    return line.find(key) != std::string::npos;
}

// The parameter number of a numbered keyword line, checked against the count.
Expected<std::size_t> parameterOf(const std::string &line, std::size_t index, int count)
{
    const arofdoubleM numbers = ParseDoubleLine(line);
    // Only a whole number from 1 to the count passes, which makes the result a valid index into
    // the lists sized by that count. With a count of 0 each numbered line is rejected.
    if (numbers.empty() || numbers[0] != std::floor(numbers[0]) || numbers[0] < 1
        || numbers[0] > count)
        return fail(DamagedModelLine(index));
    return std::size_t(numbers[0]) - 1;
}

} // namespace

Expected<void> loadmodeltextformat(std::string_view text, Mod2dReading &out)
{
    const std::vector<std::string> lines = LowerLines(text);
    // All work is done on a copy that replaces the caller's reading at the very end, so a failure
    // leaves it as it was. Geometry the text does not mention keeps the values passed in.
    Mod2dReading r = out;
    // 1. Units: the last word of the first "units" line that is not the file's last.
    r.units = "m";
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (has(lines[i], "units")) {
            if (i + 1 < lines.size()) {
                const arofstrM words = ParseWordLine(lines[i]);
                if (!words.empty())
                    r.units = words.back();
            }
            break;
        }
    // 2. Parameter count. Every parameter needs a line of its own, which bounds the count.
    r.paramCount = 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (has(lines[i], "paramnumb")) {
            const arofdoubleM numbers = ParseDoubleLine(lines[i]);
            // Checked before the conversion to int, so a huge count can neither overflow nor cause
            // a huge allocation; the negated form catches NaN too.
            if (numbers.empty() || !(std::abs(numbers.back()) <= double(lines.size())))
                return fail(DamagedModelLine(i));
            r.paramCount = std::max(0, int(roundHalfEven(numbers.back())));
            break;
        }
    // The lists are sized here, before the numbered lines are read, because parameterOf checks
    // those numbers against this count. The separate passes let keywords appear in a different
    // order in the text.
    const std::size_t count = std::size_t(r.paramCount);
    r.names.assign(count, std::string());
    r.islog.assign(count, false);
    r.ranges.assign(count, complexM {0.0, 0.0});
    r.grids.assign(count, ararofdoubleM());
    // 3. Names, log flags, colour ranges.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (has(l, "islog")) {
            auto k = parameterOf(l, i, r.paramCount);
            if (!k)
                return fail(k.error());
            r.islog[*k] = has(l, "yes");
        } else if (has(l, "paramname")) {
            auto k = parameterOf(l, i, r.paramCount);
            if (!k)
                return fail(k.error());
            r.names[*k] = ParseWordLine(l).back();
        } else if (has(l, "minmaxcs")) {
            auto k = parameterOf(l, i, r.paramCount);
            if (!k)
                return fail(k.error());
            const arofdoubleM numbers = ParseDoubleLine(l);
            // The first number on the line is the parameter's own number, so the two limits need
            // three numbers in total.
            if (numbers.size() < 3)
                return fail(DamagedModelLine(i));
            r.ranges[*k] = {numbers[1], numbers[2]};
        }
    }
    // 4. Geometry.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        const auto first = [&](double &target) -> bool {
            const arofdoubleM numbers = ParseDoubleLine(l);
            if (numbers.empty())
                return false;
            target = numbers[0];
            return true;
        };
        // Advances the loop as well, so the values line is not searched for keywords afterwards.
        // It fails only when the text ends; an empty list is accepted here and caught by
        // CheckModelMesh.
        const auto nextLine = [&](arofdoubleM &target) -> bool {
            if (i + 1 >= lines.size())
                return false;
            ++i;
            target = ParseDoubleLine(lines[i]);
            return true;
        };
        bool ok = true;
        if (has(l, "geocoord")) {
            const arofcomplexM pairs = ParseComplexLine(l);
            if (pairs.size() >= 2)
                r.geocoords = pairs;
        } else if (has(l, "topoc")) {
            ok = first(r.topocoef);
        } else if (has(l, "cutting")) {
            r.cutting = ParseComplexLine(l);
        } else if (has(l, "topo_shift")) {
            ok = first(r.topoShift);
        } else if (has(l, "x_grid")) {
            ok = nextLine(r.xnodes);
        } else if (has(l, "z_grid")) {
            ok = nextLine(r.znodes);
        } else if (has(l, "topo_grid")) {
            ok = nextLine(r.relief);
        }
        if (!ok)
            return fail(DamagedModelLine(i));
    }
    // 5. Grids: one line per column, each with a value per cell of the file's mesh.
    const std::size_t columns = r.xnodes.size() < 2 ? 0 : r.xnodes.size() - 1;
    const std::size_t rows = r.znodes.size() < 2 ? 0 : r.znodes.size() - 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!has(lines[i], "paramvalues"))
            continue;
        auto k = parameterOf(lines[i], i, r.paramCount);
        if (!k)
            return fail(k.error());
        ararofdoubleM grid;
        grid.reserve(columns);
        for (std::size_t c = 0; c < columns; ++c) {
            if (i + 1 >= lines.size())
                return fail(DamagedModelLine(i));
            ++i;
            arofdoubleM column = ParseDoubleLine(lines[i]);
            // Surplus values in a line are cut off, while too few are an error, since the missing
            // cells could not be told apart.
            if (column.size() < rows)
                return fail(DamagedModelLine(i));
            column.resize(rows);
            grid.push_back(std::move(column));
        }
        // If a parameter has two blocks of values, the later one stays.
        r.grids[*k] = std::move(grid);
    }
    out = std::move(r);
    return {};
}

void ConvertModelUnits(Mod2dReading &r)
{
    // The units word is left at "km" after the conversion, so a second call would scale again;
    // call this once per reading. Parameter values and topocoef are not lengths to this function
    // and stay as they are.
    if (r.units != "km")
        return;
    for (double &v : r.xnodes)
        v *= 1000.0;
    for (double &v : r.znodes)
        v *= 1000.0;
    for (double &v : r.relief)
        v *= 1000.0;
    r.topoShift *= 1000.0;
    for (complexM &p : r.geocoords)
        p = {p.re * 1000.0, p.im * 1000.0};
    for (complexM &p : r.cutting)
        p = {p.re * 1000.0, p.im * 1000.0};
}

// ---------------------------------------------------------------------------------------------
// Loading into a mesh.

ararofdoubleM ModelGridOnMesh(const Mod2dReading &r, int index, const arofdoubleM &meshX,
                              const arofdoubleM &meshZ)
{
    // An empty grid is the sign of failure here, and the callers detect it through fitsMesh.
    if (index < 0 || std::size_t(index) >= r.grids.size() || r.xnodes.size() < 2
        || r.znodes.size() < 2 || meshX.size() < 2 || meshZ.size() < 2)
        return {};
    const ararofdoubleM &grid = r.grids[std::size_t(index)];
    const std::size_t columns = r.xnodes.size() - 1;
    if (grid.size() != columns)
        return {};
    // The last z node is only the bottom of the deepest cell, so it is not a top. The resampling
    // therefore carries the deepest value on to the bottom of the mesh.
    const arofdoubleM tops(r.znodes.begin(), r.znodes.end() - 1);
    // A copy, since the resampling may change the nodes; the same copy serves the columns one
    // after another.
    arofdoubleM nodes = meshZ;
    arofdoubleM centres(columns);
    ararofdoubleM resampled(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        centres[c] = (r.xnodes[c] + r.xnodes[c + 1]) / 2.0;
        resampled[c] = ResampleCellColumn(grid[c], tops, nodes);
    }
    const std::size_t meshColumns = meshX.size() - 1;
    const std::size_t meshRows = meshZ.size() - 1;
    ararofdoubleM out(meshColumns, arofdoubleM(meshRows, 0.0));
    for (std::size_t h = 0; h < meshColumns; ++h) {
        const double xc = (meshX[h] + meshX[h + 1]) / 2.0;
        std::ptrdiff_t i1 = -1, i0 = -1;
        for (std::size_t c = 0; c < columns; ++c) {
            // Finds the file columns whose centres enclose the mesh column's centre. Ascending x
            // nodes are required for them to be neighbours.
            if (i1 < 0 && centres[c] >= xc)
                i1 = std::ptrdiff_t(c);
            if (centres[c] < xc)
                i0 = std::ptrdiff_t(c);
        }
        // Beyond the first or last centre the outermost column is used on both sides, so values
        // are held constant instead of extrapolated.
        if (i1 < 0)
            i1 = i0;
        if (i0 < 0)
            i0 = i1;
        const double cL = centres[std::size_t(i0)], cR = centres[std::size_t(i1)];
        for (std::size_t row = 0; row < meshRows; ++row) {
            const double vL = resampled[std::size_t(i0)][row];
            const double vR = resampled[std::size_t(i1)][row];
            // With centres 50 and 150 and a mesh centre at 75, the right column contributes a
            // quarter.
            out[h][row] = cL == cR ? vL : vL + (xc - cL) / (cR - cL) * (vR - vL);
        }
    }
    return out;
}

int LastParameterNamed(const Mod2dReading &r, std::string_view part)
{
    int found = -1;
    // Matches part of a name, and a later match replaces an earlier one. Names from the reader are
    // in lower case, so the part searched for must be too.
    for (std::size_t k = 0; k < r.names.size(); ++k)
        if (r.names[k].find(part) != std::string::npos)
            found = int(k);
    return found;
}

namespace {

bool fitsMesh(const ararofdoubleM &grid, const MeshModel &mesh)
{
    // The row count is taken from the first column alone. An empty grid fails, which covers both a
    // failed resampling and an absent parameter.
    return !grid.empty() && mesh.xnodes.size() == grid.size() + 1
        && mesh.znodes.size() == grid[0].size() + 1;
}

void placeInto(ararofdoubleM &target, const ararofdoubleM &values)
{
    if (target.size() != values.size())
        return;
    // Compares column by column, so a column of another length keeps its old values while the rest
    // are replaced.
    for (std::size_t c = 0; c < values.size(); ++c)
        if (target[c].size() == values[c].size())
            target[c] = values[c];
}

} // namespace

bool Load12dModel(const Mod2dReading &r, MeshModel &mesh, int method)
{
    const int grav = LastParameterNamed(r, "grav");
    const int mag = LastParameterNamed(r, "mag");
    // Gravity is required; a model with magnetics alone is refused before anything in the mesh
    // changes.
    if (grav < 0 || mesh.grids.empty())
        return false;
    const ararofdoubleM g = ModelGridOnMesh(r, grav, mesh.xnodes, mesh.znodes);
    if (!fitsMesh(g, mesh))
        return false;
    ararofdoubleM m;
    if (mag >= 0)
        m = ModelGridOnMesh(r, mag, mesh.xnodes, mesh.znodes);
    const bool magnetic = fitsMesh(m, mesh);
    // The active method owns the first grid and the other one goes to secondgrid, if the mesh has
    // it. Magnetics that are absent or do not fit are skipped without making the call fail.
    if (method == 0) {
        placeInto(mesh.grids[0], g);
        if (magnetic && !mesh.secondgrid.empty())
            placeInto(mesh.secondgrid, m);
    } else {
        if (!mesh.secondgrid.empty())
            placeInto(mesh.secondgrid, g);
        if (magnetic)
            placeInto(mesh.grids[0], m);
    }
    return true;
}

std::optional<ararofdoubleM> FocusGridFromModel(const Mod2dReading &r, int chosen,
                                                const MeshModel &mesh)
{
    if (chosen < 0 || std::size_t(chosen) >= r.grids.size() || mesh.grids.empty())
        return std::nullopt;
    // The logarithm is taken on a copy and before the resampling, so averaging and interpolation
    // work on the logarithms and the caller's reading keeps its values.
    Mod2dReading own = r;
    const std::string &name = own.names[std::size_t(chosen)];
    // Both spellings are needed, because "rho" does not contain "ro".
    if (name.find("ro") != std::string::npos || name.find("rho") != std::string::npos)
        for (arofdoubleM &column : own.grids[std::size_t(chosen)])
            for (double &v : column)
                v = std::log(v);
    const ararofdoubleM values = ModelGridOnMesh(own, chosen, mesh.xnodes, mesh.znodes);
    if (!fitsMesh(values, mesh))
        return std::nullopt;
    // Starting from the mesh's own first grid gives the result its shape; the mesh itself is not
    // changed.
    ararofdoubleM out = mesh.grids[0];
    placeInto(out, values);
    return out;
}

Expected<void> CheckModelMesh(const Mod2dReading &r)
{
    const auto ascending = [](const arofdoubleM &v) {
        if (v.size() < 2)
            return false;
        for (std::size_t i = 1; i < v.size(); ++i)
            if (!(v[i] > v[i - 1]) || !std::isfinite(v[i]))
                return false;
        return std::isfinite(v[0]);
    };
    // Run this before relying on the geometry: the reader accepts empty or unordered node lists,
    // whereas cell widths and interpolation need ascending ones.
    if (!ascending(r.xnodes) || !ascending(r.znodes) || r.relief.size() != r.xnodes.size())
        return fail(Error(
            QT_TRANSLATE_NOOP("kestrane::Messages",
                              "The model file holds no usable mesh: the model keeps its values.")));
    return {};
}

} // namespace kestrane
