#pragma once
// Settings texts: the display settings of axes, series and their drawing objects as one-line
// texts of items. Each nesting level has its own separator, so an item may be the whole text of
// a nested object: brush "#", gradient "$", font "^", pen "&", shadow "@", axis and series "~".
// No item holds a blank (blanks in names and captions are written as "*"); integers, colours,
// Booleans and enumeration ordinals are plain decimal integers, reals are in the general form
// with up to 15 significant digits. The texts live in the settings file and in project files and
// copy the look of one axis to another.

#include <QString>

#include <vector>

#include "charts/plot/axis.h"
#include "charts/plot/chart_data.h"
#include "charts/plot/series.h"
#include "charts/plot/style.h"
#include "numerics/expected.h"

namespace kestrane {

using TEEarofstr = std::vector<QString>;
using TEEarofint = std::vector<int>;

// Pieces of a text cut at runs of blanks and tabs (empty items between two separators vanish);
// the first `skip` pieces are left out.
TEEarofstr SplitToStrs(const QString &text, int skip = 0);
// The numeric pieces only, rounded half to even and cut to 32 bits; the first "," of a piece
// reads as ".". Every piece counts toward `skip`, numeric or not.
TEEarofint SplitToInts(const QString &text, int skip = 0);
QString ReplaceByBlank(const QString &text, QChar ch);
// A real in the general form: up to `precision` (1 to 15) significant digits, "." as the decimal
// point, the scientific form (shortest exponent, "1E-6") below 0.00001 and from `precision`
// integer digits up.
QString FloatToStrGeneral(double v, int precision = 15);

QString BrushToStr(const plot::Brush &brush);
QString GradientToStr(const plot::Gradient &gradient);
QString FontToStr(const plot::Font &font);
QString PenToStr(const plot::Pen &pen);
QString ShadowToStr(const plot::Shadow &shadow);
// 56 items for an axis of a chart, 54 for an axis that belongs to no chart.
QString AxisToStr(const plot::Axis &axis);
// Empty for no series.
QString SeriesToStr(const plot::Series *series);

// Readers of the nested objects: apply a text made by the matching writer. A text with fewer
// items than its object has changes nothing and gives false.
bool StrToBrush(const QString &text, plot::Brush &brush);
bool StrToGradient(const QString &text, plot::Gradient &gradient);
bool StrToFont(const QString &text, plot::Font &font);
bool StrToPen(const QString &text, plot::Pen &pen);
bool StrToShadow(const QString &text, plot::Shadow &shadow);

// Applies an axis text; `placement` also applies Horizontal and OtherSide. A text of fewer than
// 53 items changes nothing. An integer item that is not an integer ends the reading with an
// error; the items before it stay applied. Visible, the user limits and the title caption are
// never changed. A text whose empty title caption fell out (55 items for an axis of a chart) is
// read with its last two items in their places.
Expected<void> StrToAxis(plot::Axis &axis, const QString &text, bool placement);
// Applies a series text of the series' own kind. False for no series or no text, and when an
// integer item is not an integer (items before it stay applied); true otherwise, also when the
// text was not applied (another kind, too few items).
bool StrToSeries(plot::Series *series, const QString &text);

// The target takes the source's look and keeps its own Horizontal and OtherSide.
Expected<void> CopyAxisSettings(const plot::Axis &source, plot::Axis &target);
void CopyFontByStr(const plot::Font &source, plot::Font &target);
// The depth (left) and bottom axes of the target take the source's display factor and offset,
// title caption and title placement: a section drawn in another window reads like the source.
void copyaxis1(const plot::ChartData &source, plot::ChartData &target);

// "Default" snapshots: the current text becomes the object's DefaultText.
void StoreDefaults(plot::Axis &axis);
void StoreDefaults(plot::Series &series);
void StoreAxesDefaults(plot::ChartData &chart);

} // namespace kestrane
