#pragma once
// The contour section: a scattered section (points or a regular grid, triangulated) with what the
// contour chart shows of it: the value range, the contour levels and their colours, the display
// switches, the margins and the settings text that carries them. Headless: the chart widget owns
// one and draws it; other windows use one to make levels and colours without drawing.
//
// Typical use: clearPoints(), AddPoint for every point (or fill the grid fields and set
// gridmode), Rebuild(true), MakeLevels(). Callers that change only values call Rebuild(false).

#include <functional>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/ini_file.h"
#include "survey/scattered_section.h"

namespace kestrane {

// Key colours of a continuous colour scale, each at a position in percent of the value range.
struct KeyColors {
    arofintM Colors;      // 0x00BBGGRR
    arofdoubleM Positions; // ascending, one per colour

    // When the positions do not match the colours (count or order), they are spaced evenly.
    void CheckPositions();
};

// n + 1 colours of a scale at evenly spaced values from 0 % to 100 %. The chart installs its
// palette's lookup (TGradPalette::GetColors, which honours the positions); without one the key
// colours are spread evenly (InterpolateColors), as the default scales have them.
using ScaleColors = std::function<arofintM(const KeyColors &keys, int n)>;

// Margins of the chart in pixels, kept with the section because its settings text carries them.
struct SectionMargins {
    int left = 35;
    int top = 1;
    int right = 70;
    int bottom = 20;
    friend bool operator==(const SectionMargins &, const SectionMargins &) = default;
};

// Counts a settings text may carry.
inline constexpr int kMaxLevelCount = 1000;
inline constexpr int kMaxKeyColors = 1000;

class ContourSection : public ScatteredSection
{
public:
    ContourSection();

    // Colours and levels.
    KeyColors palette;     // bands
    KeyColors linepalette; // isolines
    ScaleColors scalecolors; // palette lookup; empty: evenly spread key colours
    int levelcount = 15;
    arofdoubleM levels; // ascending
    arofboolM lineshown;
    arofintM bandcolors; // levelcount + 1: below levels[0], between levels, above the last
    arofintM linecolors;
    bool fixedlevels = false;
    double minvalue = 0.0;
    double maxvalue = 0.0;
    bool userrange = false;
    double usermin = kMissing;
    double usermax = kMissing;
    bool logscale = false;

    // Display settings the settings text carries.
    bool showisolines = true;
    bool showlabels = false;
    bool showcolorbar = true;
    bool smoothmode = false;
    bool gridpointsvisible = true;
    SectionMargins margins;
    // Set when a settings text asks for the smooth picture's palette texture to be rebuilt; the
    // chart clears it when it has done so.
    bool smoothtexturestale = false;

    // showcolorbar on, logscale off, the default key colours, margins and 15 levels.
    void SetDefaults();

    // Levels, shown flags and colours from the value range and the palettes.
    void MakeLevels();
    // The band colour of a value; a value equal to a level belongs to the band below it.
    int LevelColor(double value) const;
    // Texture coordinate of a value on the smooth picture's palette: its place in the value range
    // (in ln on the logarithmic scale, which needs a range above 0), limited to 0.01..0.99 so that
    // values outside the range take the palette's 1 % and 99 % colours. A value that gives no
    // place (not above 0 on the logarithmic scale) takes 0.01.
    double ValueToTexCoord(double v) const;

    // The settings text: blank-separated items beginning with "-999 ".
    std::string SettingsToStr();
    // Applies a settings text. A text that is too short or carries impossible counts changes
    // nothing. Level tables are taken only while fixedlevels is on.
    void StrToSettings(std::string_view text);
    // The settings text as the value "params" of the section prefix + "_colorbar"; saving writes
    // the file.
    Expected<void> SaveSettings(IniFile &file, std::string_view prefix);
    void LoadSettings(const IniFile &file, std::string_view prefix);

protected:
    void valuesChanged(double widening) override { applyValueRange(widening); }

private:
    arofintM colorsOf(const KeyColors &keys, int n) const;
    void applyValueRange(double widening);
};

// Gives each level the coarsest round value that moves it by less than tolerance times its gap
// (on the logarithmic scale when logarithmic), then snaps a level next to a sign change to 0.
void RoundLevels(arofdoubleM &levels, bool logarithmic, double tolerance = 0.05);

} // namespace kestrane
