#include "survey/scattered_section.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "delaunay.h"
#include "numerics/color_values.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

constexpr double kSettingsMarker = -999.0;

// Colours of the default scales: blue, green, yellow, red for the bands; blue, red for the lines.
const arofintM kDefaultBandKeys = {0xFF0000, 0x008000, 0x00FFFF, 0x0000FF};
const arofintM kDefaultLineKeys = {0xFF0000, 0x0000FF};

double powerOfTen(int d)
{
    static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    return kPowers[std::abs(d)];
}

// x rounded to the nearest multiple of 10^d, halves to even; |d| <= 10.
double roundToPower(double x, int d)
{
    const double p = powerOfTen(d);
    return d >= 0 ? roundHalfEven(x / p) * p : roundHalfEven(x * p) / p;
}

std::string flagText(bool b) { return b ? "1" : "0"; }

// A settings text read into numbers by position; "*" and words that are not numbers are kMissing.
class SettingsItems
{
public:
    explicit SettingsItems(std::string_view text)
    {
        for (const auto &w : ParseWordLine(text))
            m_items.push_back(StrToValue(w));
    }
    std::size_t size() const { return m_items.size(); }
    bool has(std::size_t i) const { return i < m_items.size(); }
    double at(std::size_t i) const { return m_items[i]; }
    // An integer item within [lo, hi]; nothing when it is absent, missing, not finite or out of
    // range.
    std::optional<int> integer(std::size_t i, double lo = std::numeric_limits<int>::min(),
                               double hi = std::numeric_limits<int>::max()) const
    {
        if (!has(i) || isMissing(m_items[i]) || !std::isfinite(m_items[i]))
            return std::nullopt;
        const double r = roundHalfEven(m_items[i]);
        if (r < lo || r > hi)
            return std::nullopt;
        return static_cast<int>(r);
    }
    std::optional<bool> flag(std::size_t i) const
    {
        const auto v = integer(i);
        return v ? std::optional<bool>(*v != 0) : std::nullopt;
    }

private:
    arofdoubleM m_items;
};

} // namespace

void KeyColors::CheckPositions()
{
    bool ok = Positions.size() == Colors.size();
    for (std::size_t i = 0; ok && i < Positions.size(); ++i)
        ok = std::isfinite(Positions[i]) && (i == 0 || !(Positions[i - 1] > Positions[i]));
    if (ok)
        return;
    const std::size_t n = Colors.size();
    Positions.assign(n, 0.0);
    for (std::size_t i = 0; n > 1 && i < n; ++i)
        Positions[i] = static_cast<double>(i) / static_cast<double>(n - 1) * 100.0;
}

ScatteredSection::ScatteredSection() { SetDefaults(); }

void ScatteredSection::SetDefaults()
{
    showcolorbar = true;
    logscale = false;
    palette = {kDefaultBandKeys, {}};
    linepalette = {kDefaultLineKeys, {}};
    palette.CheckPositions();
    linepalette.CheckPositions();
    margins = SectionMargins{};
    levelcount = 15;
}

void ScatteredSection::AddPoint(bool flag, double x, double z, double value)
{
    vertices.push_back({x, z, value, flag, x, z, ValueToStr(value, 0, true)});
}

arofintM ScatteredSection::colorsOf(const KeyColors &keys, int n) const
{
    arofintM c = scalecolors ? scalecolors(keys, n) : InterpolateColors(n, keys.Colors);
    c.resize(static_cast<std::size_t>(std::max(n + 1, 0)), 0);
    return c;
}

void ScatteredSection::MakeLevels()
{
    if (levelcount <= 0 || triangles.size() <= 2 || vertices.size() < 2)
        return;
    const int n = levelcount;
    const auto un = static_cast<std::size_t>(n);
    if (levels.size() != un)
        fixedlevels = false;
    const bool logCase = logscale && minvalue > 0 && maxvalue > 0;
    double lo = logCase ? std::log(minvalue) : minvalue;
    double hi = logCase ? std::log(maxvalue) : maxvalue;
    if (std::fabs(hi - lo) < 1e-7) {
        if (logCase) {
            hi = std::log(std::exp(hi) * 10.0);
            lo = std::log(std::exp(lo) / 10.0);
        } else {
            hi = 2.0 * hi;
            lo = lo / 2.0;
        }
        if (lo == hi)
            hi = 1.0;
        // Widening a negative value moves its ends the other way: keep the levels ascending.
        if (lo > hi)
            std::swap(lo, hi);
    }
    levels.resize(un);
    lineshown.resize(un, true);
    bandcolors.resize(un + 1);
    linecolors.resize(un);
    if (!(userrange && fixedlevels)) {
        for (std::size_t i = 0; i < un; ++i) {
            const double v = lo + (hi - lo) * static_cast<double>(i + 1) / (n + 1);
            levels[i] = logCase ? std::exp(v) : v;
        }
        RoundLevels(levels, logCase, 0.05);
    }
    if (!fixedlevels) {
        lineshown.assign(un, true);
        bandcolors = colorsOf(palette, n);
        linecolors = colorsOf(linepalette, n - 1);
    }
    // No point value may equal a level: isolines would run through the points.
    for (auto &v : vertices) {
        for (const double level : levels) {
            if (std::fabs(v.value - level) < 1e-10) {
                v.value = v.value + v.value / 100000.0 + 1e-20;
                break;
            }
        }
    }
}

int ScatteredSection::LevelColor(double value) const
{
    const std::size_t n = levels.size();
    if (n == 0 || bandcolors.empty())
        return 0;
    const auto band = [&](std::size_t i) { return i < bandcolors.size() ? bandcolors[i] : 0; };
    if (value <= levels[0])
        return band(0);
    if (value > levels[n - 1])
        return band(n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (levels[i] < value && value <= levels[i + 1])
            return band(i + 1);
    }
    return band(n);
}

void RoundLevels(arofdoubleM &levels, bool logarithmic, double tolerance)
{
    const std::size_t n = levels.size();
    if (n < 2)
        return;
    const arofdoubleM x = levels;
    const auto scale = [&](double v) { return logarithmic ? std::log(v) : v; };
    for (std::size_t i = 0; i < n; ++i) {
        const double g = i + 1 < n ? std::fabs(scale(x[i + 1]) - scale(x[i]))
                                   : std::fabs(scale(x[i]) - scale(x[i - 1]));
        for (int d = 10; d >= -10; --d) {
            const double r = roundToPower(x[i], d);
            if (logarithmic && !(r > 0))
                continue;
            if (std::fabs(scale(r) - scale(x[i])) < tolerance * g) {
                levels[i] = r;
                break;
            }
        }
    }
    // A level a hair from zero next to a sign change becomes zero.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        if (!(levels[i - 1] * levels[i + 1] < 0))
            continue;
        const double b = std::min(std::fabs(x[i + 1] - x[i]), x[i] - x[i - 1]);
        if (b != 0 && std::fabs(levels[i - 1] / b) < 0.05)
            levels[i - 1] = 0.0;
    }
}

std::string ScatteredSection::SettingsToStr()
{
    palette.CheckPositions();
    linepalette.CheckPositions();
    std::string s = "-999 ";
    const auto item = [&s](const std::string &text) {
        s += ' ';
        s += text;
    };
    for (const KeyColors *k : {&palette, &linepalette}) {
        item(std::to_string(k->Colors.size()));
        for (const int c : k->Colors)
            item(std::to_string(c));
        for (const double p : k->Positions)
            item(ValueToStr(p, 0, true));
    }
    item(std::to_string(levelcount));
    item(std::to_string(margins.left));
    item(std::to_string(margins.right));
    item(std::to_string(margins.top));
    item(std::to_string(margins.bottom));
    item(flagText(userrange));
    item(flagText(showisolines));
    item(flagText(logscale));
    item(flagText(showcolorbar));
    item(flagText(gridpointsvisible));
    item(ValueToStr(usermax, 5, true));
    item(ValueToStr(usermin, 5, true));
    item(flagText(showlabels));
    item(flagText(fixedlevels));
    item(flagText(smoothmode));
    for (std::size_t i = 0; i < bandcolors.size(); ++i) {
        if (i + 1 < bandcolors.size()) {
            item(i < levels.size() ? ValueToStr(levels[i], 5, true) : "0");
            item(i < lineshown.size() ? flagText(lineshown[i]) : "1");
            item(std::to_string(i < linecolors.size() ? linecolors[i] : 0));
        } else {
            item("0 0 0");
        }
        item(std::to_string(bandcolors[i]));
    }
    return s;
}

void ScatteredSection::StrToSettings(std::string_view text)
{
    const SettingsItems it(text);
    if (it.size() < 18)
        return;

    // Everything is read and checked first, so that a malformed text changes nothing.
    KeyColors band = palette, line = linepalette;
    std::size_t p = 0;
    const auto readKeys = [&](std::size_t &pos, KeyColors &keys) {
        const auto k = it.integer(pos, 0, kMaxKeyColors);
        if (!k || !it.has(pos + 2 * static_cast<std::size_t>(*k)))
            return false;
        const auto n = static_cast<std::size_t>(*k);
        keys.Colors.assign(n, 0);
        keys.Positions.assign(n, 0.0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto c = it.integer(pos + 1 + i);
            if (!c)
                return false;
            keys.Colors[i] = *c;
            keys.Positions[i] = it.at(pos + 1 + n + i);
        }
        pos += 2 * n + 1;
        return true;
    };
    if (it.at(0) == kSettingsMarker) {
        std::size_t pos = 1;
        if (!readKeys(pos, band) || !readKeys(pos, line))
            return;
        p = pos - 1;
    } else {
        // The older form: four band colours and two line colours, positions as they are.
        std::array<int, 6> c{};
        for (std::size_t i = 0; i < c.size(); ++i) {
            const auto v = it.integer(i);
            if (!v)
                return;
            c[i] = *v;
        }
        band.Colors = {c[0], c[4], c[5], c[1]};
        line.Colors = {c[2], c[3]};
        p = 5;
    }
    const auto count = it.integer(p + 1, 0, kMaxLevelCount);
    const auto left = it.integer(p + 2), right = it.integer(p + 3);
    const auto top = it.integer(p + 4), bottom = it.integer(p + 5);
    std::array<std::optional<bool>, 5> flags{};
    for (std::size_t i = 0; i < flags.size(); ++i)
        flags[i] = it.flag(p + 6 + i);
    if (!count || !left || !right || !top || !bottom
        || std::any_of(flags.begin(), flags.end(), [](const auto &f) { return !f; }))
        return;
    std::optional<bool> labels = false;
    if (it.has(p + 13)) {
        labels = it.flag(p + 13);
        if (!labels)
            return;
    }

    const auto n = static_cast<std::size_t>(*count);
    const bool wholeTable = it.has(p + 4 * n + 19);
    std::optional<bool> smooth;
    arofdoubleM tableLevels(n);
    arofboolM tableShown(n);
    arofintM tableLines(n), tableBands(n + 1);
    if (wholeTable) {
        smooth = it.flag(p + 15);
        if (!smooth)
            return;
        for (std::size_t i = 0; i <= n; ++i) {
            const std::size_t g = p + 16 + 4 * i;
            if (i < n) {
                const auto shown = it.flag(g + 1);
                const auto colour = it.integer(g + 2);
                if (!shown || !colour)
                    return;
                tableLevels[i] = it.at(g);
                tableShown[i] = *shown;
                tableLines[i] = *colour;
            }
            const auto colour = it.integer(g + 3);
            if (!colour)
                return;
            tableBands[i] = *colour;
        }
    }

    palette = std::move(band);
    linepalette = std::move(line);
    levelcount = *count;
    margins = {*left, *top, *right, *bottom};
    userrange = *flags[0];
    showisolines = *flags[1];
    logscale = *flags[2];
    showcolorbar = *flags[3];
    gridpointsvisible = *flags[4];
    if (it.has(p + 11))
        usermax = it.at(p + 11);
    if (it.has(p + 12))
        usermin = it.at(p + 12);
    showlabels = *labels;
    if (std::max(usermin, usermax) == kMissing)
        usermin = usermax = kMissing;
    if (wholeTable) {
        smoothmode = *smooth;
        if (fixedlevels) {
            levels = std::move(tableLevels);
            lineshown = std::move(tableShown);
            linecolors = std::move(tableLines);
            bandcolors = std::move(tableBands);
        }
    } else {
        fixedlevels = false;
    }
    MakeLevels();
    if (smoothmode)
        smoothtexturestale = true;
}

namespace {

std::string colorbarSection(std::string_view prefix)
{
    return std::string(prefix) + "_colorbar";
}

} // namespace

Expected<void> ScatteredSection::SaveSettings(IniFile &file, std::string_view prefix)
{
    file.writeString(colorbarSection(prefix), "params", SettingsToStr());
    return file.save();
}

void ScatteredSection::LoadSettings(const IniFile &file, std::string_view prefix)
{
    StrToSettings(file.readString(colorbarSection(prefix), "params"));
}

bool ScatteredSection::trianglesFitPoints() const
{
    const auto n = static_cast<int>(vertices.size());
    return std::all_of(triangles.begin(), triangles.end(), [n](const dTriangle &t) {
        return std::all_of(t.c.begin(), t.c.end(), [n](int c) { return c >= 0 && c < n; });
    });
}

void ScatteredSection::Rebuild(bool full)
{
    if (gridmode) {
        BuildRegularGrid(gridx, gridz, full, gridvalues, gridrelief);
        return;
    }
    if (vertices.size() >= 3) {
        if (full) {
            Triangulate(pointcount(), true); // with the adjacency BuildAdjacency would find
        } else {
            Triangulate(pointcount(), false);
        }
    }
    // A mesh over points that are no longer there would be read out of bounds.
    if ((full && vertices.size() < 3) || !trianglesFitPoints())
        triangles.clear();
}

void ScatteredSection::DataRange()
{
    if (gridmode) {
        arofdoubleM values;
        values.reserve(vertices.size());
        for (const auto &v : vertices)
            values.push_back(v.value);
        datamin = MinValue(values);
        datamax = MaxValue(values);
        return;
    }
    if (vertices.empty())
        return;
    arofdoubleM sorted;
    sorted.reserve(vertices.size());
    for (const auto &v : vertices)
        sorted.push_back(v.value);
    SortAscending(sorted);
    const std::size_t m = sorted.size();
    const auto a = static_cast<std::size_t>(roundToInt(0.02 * static_cast<double>(m)));
    datamin = sorted[a];
    datamax = sorted[m - 1 - a];
    if (datamin == datamax) {
        datamin = sorted.front();
        datamax = sorted.back();
    }
}

void ScatteredSection::applyValueRange(double widening)
{
    if (userrange && isValid(usermin) && usermin < usermax && (usermin > 0 || !logscale)) {
        minvalue = usermin;
        maxvalue = usermax;
    } else {
        minvalue = usermin = datamin;
        maxvalue = usermax = datamax;
    }
    if (minvalue == maxvalue) {
        const double a = minvalue / widening, b = maxvalue * widening;
        // For a negative value the two ends change places.
        minvalue = std::min(a, b);
        maxvalue = std::max(a, b);
    }
}

int ScatteredSection::Triangulate(int n, bool full)
{
    const auto count = static_cast<std::size_t>(std::clamp(n, 0, pointcount()));
    if (full) {
        bool first = true;
        for (std::size_t i = 0; i < count; ++i) {
            const auto &v = vertices[i];
            if (!std::isfinite(v.x) || !std::isfinite(v.z))
                continue;
            if (first) {
                extent = {v.x, v.x, v.z, v.z};
                first = false;
            }
            extent.xmin = std::min(extent.xmin, v.x);
            extent.xmax = std::max(extent.xmax, v.x);
            extent.zmin = std::min(extent.zmin, v.z);
            extent.zmax = std::max(extent.zmax, v.z);
        }
    }
    DataRange();
    applyValueRange(100.0);
    if (!full)
        return 0;

    arofdoubleM xs(count), zs(count);
    for (std::size_t i = 0; i < count; ++i) {
        xs[i] = vertices[i].x;
        zs[i] = vertices[i].z;
    }
    const auto mesh = delaunay::Triangulate(
        xs, zs, rawtriangulation ? delaunay::Scaling::Equal : delaunay::Scaling::PerAxis);
    // The triangulation knows its neighbours: adjacency comes with it.
    triangles.assign(mesh.corners.size(), dTriangle{});
    for (std::size_t i = 0; i < mesh.corners.size(); ++i) {
        dTriangle &t = triangles[i];
        t.c = mesh.corners[i];
        for (std::size_t k = 0; k < 3; ++k) {
            const int m = mesh.neighbours[i][k];
            t.t[k] = m;
            t.h[k] = m < 0 ? 1 : 0;
            if (m < 0)
                continue;
            const auto &other = mesh.corners[static_cast<std::size_t>(m)];
            for (std::size_t j = 0; j < 3; ++j) {
                if (other[j] == t.c[(k + 1) % 3] && other[(j + 1) % 3] == t.c[k])
                    t.e[k] = static_cast<std::uint8_t>(j);
            }
        }
    }
    return trianglecount();
}

void ScatteredSection::BuildAdjacency(int count)
{
    const auto used = static_cast<std::size_t>(std::clamp(count, 0, trianglecount()));
    // Every edge keyed by its two corners, whatever its direction; equal keys are neighbours.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> edges;
    edges.reserve(3 * used);
    for (std::size_t t = 0; t < used; ++t) {
        auto &tri = triangles[t];
        tri.t = {kNoNeighbour, kNoNeighbour, kNoNeighbour};
        tri.e = {kNoEdge, kNoEdge, kNoEdge};
        for (std::uint32_t i = 0; i < 3; ++i) {
            const auto a = static_cast<std::uint32_t>(tri.c[i]);
            const auto b = static_cast<std::uint32_t>(tri.c[(i + 1) % 3]);
            const std::uint64_t key =
                (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
            edges.emplace_back(key, static_cast<std::uint32_t>(3 * t + i));
        }
    }
    std::sort(edges.begin(), edges.end());
    for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
        if (edges[k].first != edges[k + 1].first)
            continue;
        const std::uint32_t a = edges[k].second, b = edges[k + 1].second;
        if (a / 3 != b / 3 && triangles[a / 3].t[a % 3] == kNoNeighbour
            && triangles[b / 3].t[b % 3] == kNoNeighbour) {
            triangles[a / 3].t[a % 3] = static_cast<int>(b / 3);
            triangles[a / 3].e[a % 3] = static_cast<std::uint8_t>(b % 3);
            triangles[b / 3].t[b % 3] = static_cast<int>(a / 3);
            triangles[b / 3].e[b % 3] = static_cast<std::uint8_t>(a % 3);
        }
    }
    for (std::size_t t = 0; t < used; ++t) {
        for (std::size_t i = 0; i < 3; ++i)
            triangles[t].h[i] = triangles[t].t[i] == kNoNeighbour ? 1 : 0;
    }
}

void ScatteredSection::BuildRegularGrid(const arofdoubleM &X, const arofdoubleM &Z, bool full,
                                        const ararofdoubleM &V, const arofdoubleM &relief)
{
    const std::size_t nx = X.size();
    std::size_t nz = Z.size();
    if (nx == 0 || nz == 0) {
        vertices.clear();
        triangles.clear();
        m_lastGridNodes = 0;
        return;
    }
    const arofdoubleM r = relief.size() == nx ? relief : arofdoubleM(nx, 0.0);

    const auto inputNodes = static_cast<long>(nx * nz);
    while (static_cast<long>(nx * nz) > kMaxGridNodes && nz > 1)
        --nz;
    if (nz < Z.size()) {
        if (m_warnedNodes != inputNodes && onWarning)
            onWarning(kLargeGridWarning);
        m_warnedNodes = inputNodes;
    } else {
        m_warnedNodes = 0;
    }

    const double R = *std::max_element(r.begin(), r.end());
    const double rmin = *std::min_element(r.begin(), r.end());
    const double zlast = Z[nz - 1];
    vertices.resize(nx * nz);
    for (std::size_t j = 0; j < nx; ++j) {
        for (std::size_t k = 0; k < nz; ++k) {
            const double depth = k == nz - 1 && extendbottom
                                     ? R + Z[k]
                                     : ReliefFollowingDepth(Z[k], r[j], R, zlast, topocoef);
            const double value = j < V.size() && k < V[j].size() ? V[j][k] : kMissing;
            const bool border = j == 0 || k == 0 || j == nx - 1 || k == nz - 1;
            vertices[j * nz + k] = {X[j], depth, value, border, X[j], depth,
                                    ValueToStr(value, 0, true)};
        }
    }
    DataRange();
    applyValueRange(10.0);

    // Without full the triangles stay, unless the grid changed its shape.
    if (!full && m_lastGridNodes == vertices.size() && trianglesFitPoints())
        return;
    m_lastGridNodes = vertices.size();
    extent = {X[0], X[nx - 1], Z[0] + rmin, Z[nz - 1] + R};
    triangles.assign(2 * (nx - 1) * (nz - 1), dTriangle{});
    const auto node = [nz](std::size_t j, std::size_t k) { return static_cast<int>(j * nz + k); };
    // Where each side of a cell lies: (triangle 0 or 1 of the cell, its edge), for the cells
    // whose diagonal joins (j, k) and (j + 1, k + 1) and for the others.
    struct Side {
        std::size_t tri, edge;
    };
    enum { kLeft, kTop, kRight, kBottom };
    static constexpr Side kEven[4] = {{0, 0}, {1, 2}, {1, 1}, {0, 1}};
    static constexpr Side kOdd[4] = {{0, 0}, {0, 2}, {1, 1}, {1, 2}};
    const auto cellOf = [nz](std::size_t j, std::size_t k) { return j * (nz - 1) + k; };
    const auto link = [&](std::size_t c1, const Side &s1, std::size_t c2, const Side &s2) {
        dTriangle &a = triangles[2 * c1 + s1.tri];
        dTriangle &b = triangles[2 * c2 + s2.tri];
        a.t[s1.edge] = static_cast<int>(2 * c2 + s2.tri);
        a.e[s1.edge] = static_cast<std::uint8_t>(s2.edge);
        b.t[s2.edge] = static_cast<int>(2 * c1 + s1.tri);
        b.e[s2.edge] = static_cast<std::uint8_t>(s1.edge);
    };
    for (std::size_t j = 0; j + 1 < nx; ++j) {
        for (std::size_t k = 0; k + 1 < nz; ++k) {
            const std::size_t c = cellOf(j, k);
            const bool even = (j + k) % 2 == 0;
            // The diagonals alternate like a chessboard.
            if (even) {
                triangles[2 * c].c = {node(j, k), node(j, k + 1), node(j + 1, k + 1)};
                triangles[2 * c + 1].c = {node(j, k), node(j + 1, k + 1), node(j + 1, k)};
                link(c, {0, 2}, c, {1, 0});
            } else {
                triangles[2 * c].c = {node(j, k), node(j, k + 1), node(j + 1, k)};
                triangles[2 * c + 1].c = {node(j, k + 1), node(j + 1, k), node(j + 1, k + 1)};
                link(c, {0, 1}, c, {1, 0});
            }
            const Side *sides = even ? kEven : kOdd;
            // Neighbouring cells have the other parity.
            const Side *next = even ? kOdd : kEven;
            if (j + 2 < nx)
                link(c, sides[kRight], cellOf(j + 1, k), next[kLeft]);
            if (k + 2 < nz)
                link(c, sides[kBottom], cellOf(j, k + 1), next[kTop]);
        }
    }
    for (auto &t : triangles) {
        for (std::size_t i = 0; i < 3; ++i)
            t.h[i] = t.t[i] == kNoNeighbour ? 1 : 0;
    }
}

bool CircumCircle(double xp, double zp, double x1, double z1, double x2, double z2, double x3,
                  double z3, double &xc, double &zc, double &r2)
{
    constexpr double eps = 1e-9;
    if ((std::fabs(z1 - z2) < eps && std::fabs(z2 - z3) < eps)
        || (std::fabs(x1 - x2) < eps && std::fabs(x2 - x3) < eps)) {
        r2 = kMissing;
        return true;
    }
    const double m2 = -(x3 - x2) / (z3 - z2);
    const double mx1 = (x1 + x2) / 2, mx2 = (x2 + x3) / 2, mz2 = (z2 + z3) / 2;
    if (std::fabs(z2 - z1) >= eps) {
        const double m1 = -(x2 - x1) / (z2 - z1);
        const double mz1 = (z1 + z2) / 2;
        if (std::fabs(z3 - z2) < eps) {
            xc = mx2;
            zc = mz1 + m1 * (xc - mx1);
        } else if (m1 != m2) {
            xc = (m1 * mx1 - m2 * mx2 + mz2 - mz1) / (m1 - m2);
            zc = mz1 + m1 * (xc - mx1);
        } else {
            xc = (x1 + x2 + x3) / 3;
            zc = (z1 + z2 + z3) / 3;
        }
    } else {
        xc = mx1;
        zc = mz2 + m2 * (xc - mx2);
    }
    r2 = (x2 - xc) * (x2 - xc) + (z2 - zc) * (z2 - zc);
    return (xp - xc) * (xp - xc) + (zp - zc) * (zp - zc) <= r2;
}

} // namespace kestrane
