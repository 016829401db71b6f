#pragma once
// A curve set: a family of line series on one chart (one observed or computed curve per shot,
// time channel, spacing or period) with a common style and a colour scheme: colours interpolated
// along four key colours (smooth or stepped), one constant colour, or random colours, with
// optional fixed colours for lines, pointer fillings and pointer borders. The plot windows own
// two each. Everything runs on the GUI thread.

#include <QString>

#include <array>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

namespace plot {
class Chart;
class LineSeries;
class Series;
} // namespace plot

using arseries = std::vector<plot::LineSeries *>;

// The colour rules of a curve set, without a chart.
struct CurveColors {
    std::array<int, 4> keycolors{0x0000FF, 0x00FF00, 0x008000, 0xFF0000}; // red, lime, green, blue
    int constcolor = 0x000000;
    bool applyline = false;
    bool applyfill = true;
    bool applypen = false;
    bool interpolated = true;
    int palettesteps = 4;
    int linecolor = 0x000000;
    int pencolor = 0x000000;
    int fillcolor = 0xFFFFFF;
    int colormode = 0; // 0 "Interpolate", 1 "Constant", 2 "Random"
};

inline constexpr int kRandomColorCount = 10001;

// The table of random colours (non-negative 31-bit integers) of random mode.
const std::vector<int> &randomcolors();
// Fills the table anew.
void RefillRandomColors();

// The colour of each of `count` curves. Random colours past the table wrap around it and keep
// only their red, green and blue bytes; one curve of a stepped palette takes the first key colour.
arofintM BuildCurveColors(const CurveColors &c, int count);

// Fourteen integers separated by blanks: the key colours, constcolor, the three apply flags,
// linecolor, pencolor, fillcolor, colormode, interpolated and palettesteps.
QString CurveSettingsToText(const CurveColors &c);
// Applies such a text; fewer than 12 integers change nothing (false). With 12 or 13 integers the
// palette becomes interpolated with 4 steps.
bool CurveSettingsFromText(CurveColors &c, const QString &text);

class multigraph : public CurveColors {
public:
    multigraph();
    virtual ~multigraph();
    multigraph(const multigraph &) = delete;
    multigraph &operator=(const multigraph &) = delete;

    int curvecount = 0;
    plot::Chart *chart = nullptr;
    QString seriestext;    // series settings text applied to every curve
    QString defseriestext; // the default curve style
    QString settingstext;
    QString defsettingstext;
    arseries curves;       // index = curve number - 1; the chart owns them
    arofintM curvecolors;

    void SetDefaults();
    QString SettingsToText() const { return CurveSettingsToText(*this); }
    bool SettingsFromText(const QString &text) { return CurveSettingsFromText(*this, text); }
    void BuildColors() { curvecolors = BuildCurveColors(*this, curvecount); }
    void ClearCurves();
    // (Re)creates the curves when their number changed, clears their points and styles them.
    void Apply();
    // "Graphics setup" for this curve set, modal.
    void SetupDialog(plot::Series *curve);

    // The curve set a curve belongs to; null for another series.
    static multigraph *of(const plot::Series *series);

private:
    void freeCurves();
};

} // namespace kestrane
