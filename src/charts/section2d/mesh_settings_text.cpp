/*
 * Turns the display settings of a 2D section chart into one line of numbers and back, and keeps
 * that line in an ini file. The writer emits a marker, the palette and a fixed run of fields; the
 * reader finds the same fields by position alone, so both must change together. The reader also
 * accepts a layout without the marker, with four colours in place of the palette.
 */
#include "charts/section2d/mesh_settings_text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "charts/section2d/mesh_section.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr double kMarker = -999.0;
constexpr int kMaxKeys = 1000;

} // namespace

QString MeshSettingsToStr(TTModelSection2d &chart)
{
    TGradPalette &pal = chart.palette;
    // Done before anything is written, since one count serves both lists: the reader expects as
    // many positions as colours, and a difference would shift all later fields.
    pal.CheckPositions();
    const MeshView &m = chart.view();
    const plot::ChartData &d = chart.data();
    std::string s = "-999 ";
    const auto item = [&s](const std::string &text) {
        s += ' ';
        s += text;
    };
    const auto integer = [&](long v) { item(std::to_string(v)); };
    integer(long(pal.Colors.size()));
    for (const int c : pal.Colors)
        integer(c);
    for (const double p : pal.Positions)
        item(ValueToStr(p, 0, true));
    for (const int v : {d.MarginLeft, d.MarginRight, d.MarginTop, d.MarginBottom, chart.meshcolor,
                        chart.bordercolor, chart.selectcolor, chart.fixedcolor, chart.contrastpct,
                        chart.wandpct, chart.alterpct})
        integer(v);
    for (const bool b : {chart.selectinverted, chart.showborders, chart.showmesh, chart.showcolorbar})
        integer(b ? 1 : 0);
    integer(m.scaletype);
    item(ValueToStr(m.logprecision, 0, true));
    item(ValueToStr(pal.Steps, 0, true));
    item(ValueToStr(pal.Stepped ? 1 : 0, 0, true));
    return QString::fromStdString(s);
}

void MeshStrToSettings(TTModelSection2d &chart, const QString &text)
{
    const std::string t = text.toStdString();
    // Even with an empty palette the marked layout has 21 words, so a shorter text cannot be
    // complete and leaves the chart as it was.
    if (ParseWordLine(t).size() <= 20)
        return;
    const arofdoubleM num = ParseDoubleLine(t);
    const auto has = [&](std::size_t i) { return i < num.size() && std::isfinite(num[i]); };
    const auto integerAt = [&](std::size_t i) {
        // Clamping comes before the cast because converting an out-of-range double to int is
        // undefined; 1e12 becomes 2147483647.
        return int(std::clamp(roundHalfEven(num[i]), -2147483648.0, 2147483647.0));
    };
    if (!has(0))
        return;
    TGradPalette &pal = chart.palette;
    std::size_t last = 0;
    if (num[0] == kMarker) {
        if (!has(1))
            return;
        const double n = roundHalfEven(num[1]);
        // The count is checked against the numbers present before the palette is touched, so a
        // refused text changes nothing.
        if (!(n >= 0 && n <= kMaxKeys) || num.size() < 2 + 2 * std::size_t(n))
            return;
        const auto k = std::size_t(n);
        pal.Colors.assign(k, 0);
        pal.Positions.assign(k, 0.0);
        for (std::size_t i = 0; i < k; ++i) {
            pal.Colors[i] = integerAt(2 + i);
            pal.Positions[i] = num[2 + k + i];
        }
        // With k = 2 the colours sit at 2 and 3 and the positions at 4 and 5, so last is 5 and
        // MarginLeft is read from 6.
        last = 2 * k + 1;
    } else {
        if (num.size() < 4)
            return;
        // In this layout the second number is the colour of the last key, hence the order 0, 2, 3,
        // 1.
        pal.Colors = {integerAt(0), integerAt(2), integerAt(3), integerAt(1)};
        last = 3;
    }
    plot::ChartData &d = chart.data();
    MeshView &m = chart.view();
    int *const ints[] = {&d.MarginLeft, &d.MarginRight, &d.MarginTop, &d.MarginBottom,
                         &chart.meshcolor, &chart.bordercolor, &chart.selectcolor,
                         &chart.fixedcolor, &chart.contrastpct, &chart.wandpct, &chart.alterpct};
    std::size_t i = last + 1;
    for (int *v : ints) {
        if (has(i))
            *v = integerAt(i);
        // The index moves on even when a value is missing or not finite: that field keeps its old
        // value and the rest stay aligned.
        ++i;
    }
    for (bool *b : {&chart.selectinverted, &chart.showborders, &chart.showmesh, &chart.showcolorbar}) {
        if (has(i))
            *b = integerAt(i) != 0;
        ++i;
    }
    if (has(i))
        m.scaletype = std::clamp(integerAt(i), 0, 2);
    ++i;
    if (has(i) && num[i] > 0)
        m.logprecision = num[i];
    ++i;
    if (has(i))
        pal.Steps = std::min(integerAt(i), kMaxPaletteSteps);
    ++i;
    if (has(i))
        pal.Stepped = integerAt(i) != 0;
    chart.RebuildColorTable();
}

Expected<void> SaveMeshSettings(IniFile &ini, TTModelSection2d &chart, std::string_view section)
{
    ini.writeString(section, "params", MeshSettingsToStr(chart).toStdString());
    return ini.save();
}

void LoadMeshSettings(const IniFile &ini, TTModelSection2d &chart, std::string_view section)
{
    MeshStrToSettings(chart, QString::fromStdString(ini.readString(section, "params")));
}

} // namespace kestrane
