/*
 * Computes the levels of a contour section with their line and band colours, maps values to
 * colours and texture coordinates, and keeps the settings as one line of numbers in an ini file.
 * MakeLevels gives n levels, n line colours and n + 1 band colours, since bands lie below, between
 * and above the levels. It reads minvalue and maxvalue, which applyValueRange sets, so the range
 * has to be current before levels are made. Loading parses the text into local values, assigns
 * them only when all are valid, and then calls MakeLevels.
 */
#include "charts/core/contour_section.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "numerics/color_values.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"

namespace kestrane {

namespace {

// As the first item this number marks the layout with counted key colours; any other first item is
// read as a colour of the older form.
constexpr double kSettingsMarker = -999.0;

// Colours of the default scales: blue, green, yellow, red for the bands; blue, red for the lines.
const arofintM kDefaultBandKeys = {0xFF0000, 0x008000, 0x00FFFF, 0x0000FF};
// Red is in the low byte of a colour and blue in the high one.
const arofintM kDefaultLineKeys = {0xFF0000, 0x0000FF};

// The table ends at 10, so a larger magnitude of d would read past it.
double powerOfTen(int d)
{
    static const double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
    return kPowers[std::abs(d)];
}

// x rounded to the nearest multiple of 10^d, halves to even; |d| <= 10.
double roundToPower(double x, int d)
{
    const double p = powerOfTen(d);
    // Negative powers multiply first and divide afterwards, because 0.01 has no exact binary form
    // while 100 has: 2.347 with d = -2 goes through 234.7 and 235 to 2.35.
    return d >= 0 ? roundHalfEven(x / p) * p : roundHalfEven(x * p) / p;
}

std::string flagText(bool b) { return b ? "1" : "0"; }

// A settings text read into numbers by position; "*" and words that are not numbers are kMissing.
class SettingsItems
{
public:
    explicit SettingsItems(std::string_view text)
    {
        // An unreadable word still takes its place in the list, so the items after it keep their
        // positions.
        for (const auto &w : ParseWordLine(text))
            m_items.push_back(StrToValue(w));
    }
    std::size_t size() const { return m_items.size(); }
    bool has(std::size_t i) const { return i < m_items.size(); }
    // No range check here: callers test has() or size() first.
    double at(std::size_t i) const { return m_items[i]; }
    // An integer item within [lo, hi]; nothing when it is absent, missing, not finite or out of
    // range.
    std::optional<int> integer(std::size_t i, double lo = std::numeric_limits<int>::min(),
                               double hi = std::numeric_limits<int>::max()) const
    {
        if (!has(i) || isMissing(m_items[i]) || !std::isfinite(m_items[i]))
            return std::nullopt;
        // The range is tested after rounding, and before the cast, which would be undefined for a
        // number that does not fit an int.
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

// Keeps positions that are finite, never descend and match the colours in number; equal neighbours
// are allowed. Otherwise all are replaced by an even spread over 0 to 100, for four colours 0,
// 33.3, 66.7, 100. A single colour gets 0.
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

ContourSection::ContourSection() { SetDefaults(); }

void ContourSection::SetDefaults()
{
    showcolorbar = true;
    logscale = false;
    // The empty positions do not match the colours in number, so CheckPositions below fills in the
    // even spread.
    palette = {kDefaultBandKeys, {}};
    linepalette = {kDefaultLineKeys, {}};
    palette.CheckPositions();
    linepalette.CheckPositions();
    margins = SectionMargins{};
    levelcount = 15;
}

// Here n is the highest colour index, not the count, so n + 1 colours come back. MakeLevels
// therefore passes n for the bands and n - 1 for the lines.
arofintM ContourSection::colorsOf(const KeyColors &keys, int n) const
{
    arofintM c = scalecolors ? scalecolors(keys, n) : InterpolateColors(n, keys.Colors);
    // A scale function may return another number of colours; callers rely on exactly n + 1, so the
    // rest is filled with 0.
    c.resize(static_cast<std::size_t>(std::max(n + 1, 0)), 0);
    return c;
}

void ContourSection::MakeLevels()
{
    if (levelcount <= 0 || triangles.size() <= 2 || vertices.size() < 2)
        return;
    const int n = levelcount;
    const auto un = static_cast<std::size_t>(n);
    // Fixed levels belong to one level count; once the count differs they are given up and made
    // anew.
    if (levels.size() != un)
        fixedlevels = false;
    const bool logCase = logscale && minvalue > 0 && maxvalue > 0;
    double lo = logCase ? std::log(minvalue) : minvalue;
    double hi = logCase ? std::log(maxvalue) : maxvalue;
    // A flat range would put all levels on one value. A linear 5 is widened to 2.5 to 10, a
    // logarithmic 5 to 0.5 to 50.
    if (std::fabs(hi - lo) < 1e-7) {
        if (logCase) {
            hi = std::log(std::exp(hi) * 10.0);
            lo = std::log(std::exp(lo) / 10.0);
        } else {
            hi = 2.0 * hi;
            lo = lo / 2.0;
        }
        // Zero stays zero when doubled or halved, so it needs an upper end of its own.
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
    // Levels are kept only when both flags are set. With fixedlevels alone they are recomputed
    // from the range, while colours and line visibility stay.
    if (!(userrange && fixedlevels)) {
        for (std::size_t i = 0; i < un; ++i) {
            // The ends of the range are not levels themselves: 0 to 100 with 4 levels gives 20,
            // 40, 60, 80.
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
                // The shift is relative, so 50 becomes 50.0005; the tiny constant moves a value of
                // exactly 0. The vertices themselves are changed, not a copy.
                v.value = v.value + v.value / 100000.0 + 1e-20;
                break;
            }
        }
    }
}

// A value equal to a level belongs to the band below it. With levels 10 and 20, the value 10 gets
// band 0, 20 gets band 1 and 21 gets band 2.
int ContourSection::LevelColor(double value) const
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
    // Reached when no comparison held, as with a NaN value.
    return band(n);
}

double ContourSection::ValueToTexCoord(double v) const
{
    double t = 0.0;
    if (logscale && minvalue > 0 && maxvalue > 0)
        t = v > 0 ? std::log(v / minvalue) / std::log(maxvalue / minvalue) : 0.0;
    else
        t = (v - minvalue) / (maxvalue - minvalue);
    // A flat range gives 0 / 0 for a value on it, and std::clamp would let the NaN through.
    if (std::isnan(t))
        t = 0.0;
    return std::clamp(t, 0.01, 0.99);
}

// Gives each level the coarsest rounding that moves it by less than tolerance times the gap to its
// neighbour. With 20.3, 40.6, 60.9 and a tolerance of 0.05 the limit is about 1, so tens are
// accepted and the result is 20, 40, 60. A level that no power suits, such as one equal to its
// neighbour, stays as it is.
void RoundLevels(arofdoubleM &levels, bool logarithmic, double tolerance)
{
    const std::size_t n = levels.size();
    if (n < 2)
        return;
    // Gaps are measured on this unrounded copy, so rounding one level does not alter the limit for
    // the next.
    const arofdoubleM x = levels;
    const auto scale = [&](double v) { return logarithmic ? std::log(v) : v; };
    for (std::size_t i = 0; i < n; ++i) {
        const double g = i + 1 < n ? std::fabs(scale(x[i + 1]) - scale(x[i]))
                                   : std::fabs(scale(x[i]) - scale(x[i - 1]));
        for (int d = 10; d >= -10; --d) {
            const double r = roundToPower(x[i], d);
            // A level rounded to 0 has no logarithm to compare.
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

// Not const, since the key positions are repaired before they are written. The order of the items
// is the format: StrToSettings finds them by position, so an item added in between shifts all that
// follow.
std::string ContourSection::SettingsToStr()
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
            // The top band has no level above it; zeros hold the places of level, visibility and
            // line colour so that each row has four items.
            item("0 0 0");
        }
        item(std::to_string(bandcolors[i]));
    }
    return s;
}

void ContourSection::StrToSettings(std::string_view text)
{
    const SettingsItems it(text);
    // The older form needs 18 items: six colours, the level count, four margins, five flags and
    // the two range limits.
    if (it.size() < 18)
        return;

    // Everything is read and checked first, so that a malformed text changes nothing.
    KeyColors band = palette, line = linepalette;
    std::size_t p = 0;
    const auto readKeys = [&](std::size_t &pos, KeyColors &keys) {
        const auto k = it.integer(pos, 0, kMaxKeyColors);
        // The last position of the keys lies 2k items after their count, so this one test covers
        // the whole block.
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
        // In both forms p is the last item before the level count. With four band and two line
        // keys the count of levels is item 15 and p is 14.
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
    // Shorter texts end before this item and get false; an item that is there but unreadable
    // rejects the text.
    std::optional<bool> labels = false;
    if (it.has(p + 13)) {
        labels = it.flag(p + 13);
        if (!labels)
            return;
    }

    const auto n = static_cast<std::size_t>(*count);
    // The table starts at p + 16 with four items for each of n + 1 rows, so its last item is p +
    // 4n + 19.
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
            // Of the last row only the band colour is read.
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
    // The text holds left, right, top, bottom, but the initialiser takes left, top, right, bottom.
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
    // One missing limit clears both, so no half-set range remains.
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
        // Without a full table the levels and colours have to come from the range and the
        // palettes, which MakeLevels does when this flag is off.
        fixedlevels = false;
    }
    MakeLevels();
    if (smoothmode)
        smoothtexturestale = true;
}

namespace {

// Saving and loading both build the section name here and so agree on it.
std::string colorbarSection(std::string_view prefix)
{
    return std::string(prefix) + "_colorbar";
}

} // namespace

Expected<void> ContourSection::SaveSettings(IniFile &file, std::string_view prefix)
{
    file.writeString(colorbarSection(prefix), "params", SettingsToStr());
    return file.save();
}

void ContourSection::LoadSettings(const IniFile &file, std::string_view prefix)
{
    StrToSettings(file.readString(colorbarSection(prefix), "params"));
}

// Takes the user's range when it is switched on, ascending and, on a logarithmic scale, positive.
// Otherwise the data range is used and also overwrites usermin and usermax.
void ContourSection::applyValueRange(double widening)
{
    if (userrange && isValid(usermin) && usermin < usermax && (usermin > 0 || !logscale)) {
        minvalue = usermin;
        maxvalue = usermax;
    } else {
        minvalue = usermin = datamin;
        maxvalue = usermax = datamax;
    }
    if (minvalue == maxvalue) {
        // With a widening of 10 a flat range at 5 becomes 0.5 to 50, and one at -5 becomes -50 to
        // -0.5.
        const double a = minvalue / widening, b = maxvalue * widening;
        // For a negative value the two ends change places.
        minvalue = std::min(a, b);
        maxvalue = std::max(a, b);
    }
}

} // namespace kestrane
