#pragma once
// The profile graphs of the plan map without a window: every line's values drawn as a coloured
// band along its plan track. Here live the data (the lines' points and names), the value scale
// (origin, limits, amplitude), the 257-entry colour table made from six keys, the band geometry
// (smoothed directions, pushed points, the polygons between stations), the label angles and the
// colour bar's rows. views_ui rasterises the polygons and draws the chart around them.

#include <array>
#include <optional>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

struct ProjectPlanMap;

// One station of a line on the plan: plan x, plan y (m) and the field value.
struct PlanPoint {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
    friend bool operator==(const PlanPoint &, const PlanPoint &) = default;
};
using PlanLine = std::vector<PlanPoint>;

inline constexpr int kPlanKeys = 6;
inline constexpr int kPlanTableSize = 257;
// Places of the six keys in the colour table (two share the middle).
inline constexpr std::array<double, kPlanKeys> kPlanKeyPositions = {0.0, 0.25, 0.5, 0.5, 0.75, 1.0};

// The axes and the picture rectangle the lines' extent asks for.
struct PlanGraphAxes {
    double bottomMin = 0.0, bottomMax = 1.0; // extent with 10 % margins
    double leftMin = 0.0, leftMax = 1.0;
    double pictureX1 = 0.0, pictureY1 = 0.0; // extent with 30 % margins: the band picture
    double pictureX2 = 1.0, pictureY2 = 1.0;
};

class setting {
public:
    setting() { Init(); }

    std::vector<PlanLine> lines; // in the order of the survey's lines
    arofstrM names;              // one per line: series titles and labels

    double xmin = 1e19, xmax = -1e19, ymin = 1e19, ymax = -1e19;
    double origin = 0.0;    // the value drawn on the track itself
    double scale = 1.0;     // pixels of band offset per unit of value
    double hunits = 1.0;    // bottom-axis units per pixel of the last line drawn
    double vunits = 1.0;    // left-axis units per pixel
    double relorigin = 0.5; // (origin - minimum) / (maximum - minimum)
    double maximum = 1.0;
    double minimum = -1.0;
    int transparency = 0; // percent, 0 .. 100
    std::array<int, kPlanKeys> keycolors{}; // TColor 0x00BBGGRR
    std::array<bool, kPlanKeys> keyswitches{};
    arofintM colortable; // kPlanTableSize TColor values

    // Defaults: blue, green, white, white, yellow, red; all keys on; opaque.
    void Init();
    // Extent of every point, then the value scale for a screen of that size in pixels.
    void ComputeGraphRange(double screenWidth, double screenHeight);
    void ComputeGraphScale(double screenWidth, double screenHeight);
    PlanGraphAxes GraphAxes() const;
    void BuildGraphPalette();
    // The colour-table entry of a value: its texture coordinate read on 256 texels.
    int valueColor(double v) const;

    // The project file's record and back; the chart's axis texts are the window's.
    void toProject(ProjectPlanMap &m) const;
    void fromProject(const ProjectPlanMap &m);
};

// The colour table of six keys: consecutive switched-on keys ramp linearly (halves to even),
// what no pair covers is black.
arofintM BuildGraphPalette(const std::array<int, kPlanKeys> &colors,
                           const std::array<bool, kPlanKeys> &switches);

// Texture coordinate of a value: the origin in the middle of the table, the maximum at its top,
// the minimum at its bottom.
double BandTexCoord(double v, double origin, double minimum, double maximum);

// Unit screen directions of a line's stations smoothed over +-4 stations; h and u are the bottom-
// and left-axis units per pixel. A station whose neighbours lie at one place keeps the last
// direction found before it ((0, 0) at the start of the line).
arofcomplexM BandDirections(const PlanLine &line, double h, double u);

// A vertex of a band polygon in plan units, with the value that colours it.
struct BandVertex {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
};
struct BandPolygon {
    std::vector<BandVertex> v; // a quadrilateral, or a triangle of a split segment
    bool splitSecond = false;  // the second triangle of a split
};
// The polygons between consecutive stations: a quadrilateral [P'(i-1), P'(i), P(i), P(i-1)], or
// where the values straddle the origin two triangles meeting the track at the crossing.
std::vector<BandPolygon> BandPolygons(const PlanLine &line, double origin, double scale, double h,
                                      double u);

// The outline edges of a polygon: the pushed edge, then the track edge (index pairs).
std::vector<std::array<int, 2>> BandOutline(const BandPolygon &polygon);

// Angle of a line's label in degrees from the pixel difference of its second-to-last station
// minus its last; nothing when the two coincide (the label keeps its angle).
std::optional<int> LineLabelAngle(double dx, double dy);

// Colour-table entry of row k of a colour bar m rows high; the top row is the maximum colour.
int ColorBarEntry(int k, int m);
// Rows of the colour bar for the full range; 0 when there is nothing to draw.
int ColorBarRows(const setting &s);

// Which of the colour bar's texts show on a bar of m rows with texts `textHeight` high: the
// maximum at its top, the minimum at its bottom, the origin at its middle. A text that would
// print over one placed before it (the maximum first, then the minimum) is left out, and the
// origin shows only below the maximum.
struct ColorBarTexts {
    bool maximum = true;
    bool minimum = false;
    bool origin = false;
};
ColorBarTexts ColorBarTextsShown(int m, double textHeight);

// What the settings dialog edits, as text for the number fields.
struct PlanGraphSettings {
    std::array<int, kPlanKeys> keycolors{};
    std::array<bool, kPlanKeys> keyswitches{};
    int transparency = 0;
    double minimum = -1.0, maximum = 1.0, origin = 0.0, scale = 1.0;
};
// Which field of the dialog refuses its value.
enum class PlanSettingsField { None, Minimum, Maximum, Origin, Scale };
// Limits that would divide by zero (an end on the origin, equal ends) or are not numbers are
// refused; the field to highlight.
PlanSettingsField CheckPlanSettings(const PlanGraphSettings &s);
PlanGraphSettings SettingsOf(const setting &s);
// Applies checked settings and rebuilds the colour table.
void ApplySettings(setting &s, const PlanGraphSettings &edited);

} // namespace kestrane
