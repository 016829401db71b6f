#pragma once
// The colour bar of the contour section and the value labels of its isolines. Labels are placed
// by looking at the picture as drawn: every pixel is classified by its exact colour as belonging
// to one labelled isoline or to none, and a label goes where its isoline crosses a label-sized
// box once on each side and nothing else comes near. The classification and the search are free
// of drawing, so tests feed them grids of their own.

#include <QPainter>
#include <QString>

#include <vector>

#include "charts/plot/style.h"
#include "numerics/arrays.h"

namespace kestrane {

class ContourSection;

// Makes the colour of every shown isoline differ from every band colour and from the colours of
// the shown levels before it: brightened one step per channel at a time, or darkened, whichever
// gets there nearer (as colour numbers); white is never kept as a brightened colour.
void MakeUniqueLineColors(const arofboolM &lineshown, arofintM &linecolors,
                          const arofintM &bandcolors);

struct LabelText {
    int level = 0; // index into the levels
    QString text;
    int color = 0; // the isoline's
};

// The labels of the shown levels: every one of up to ten, otherwise those whose index is a
// multiple of the smallest step (from 2) that leaves one to nine of them. Texts of the levels
// rounded to 5 % of their gaps.
std::vector<LabelText> MakeLabelTexts(const arofdoubleM &levels, const arofboolM &lineshown,
                                      const arofintM &linecolors, bool logarithmic);

// A pixel grid: -1 for pixels of no labelled isoline, else the label's index.
struct LabelGrid {
    int width = 0, height = 0;
    std::vector<int> cls;
    int at(int col, int row) const { return cls[std::size_t(row) * std::size_t(width) + std::size_t(col)]; }
    int &at(int col, int row) { return cls[std::size_t(row) * std::size_t(width) + std::size_t(col)]; }
};

struct PlacedLabel {
    int column = 0, row = 0; // centre within the grid
    int label = 0;           // index into the label texts
    bool vertical = false;
};

// Places up to four labels per isoline on the grid; sizes[q] is the text size (width, height) of
// label q in pixels. Each placed label's box is marked in the grid as its own.
std::vector<PlacedLabel> PlaceLabelsOnGrid(LabelGrid &grid, const std::vector<QSizeF> &sizes);

// The colour bar right of the plot: one band per colour, the highest values on top (in smooth
// mode the continuous `smoothColors`, index 0 the lowest value), level ticks in the isoline
// colours, level values that do not overlap, the rich-text title above and a black frame.
void DrawContourColorBar(QPainter &p, const ContourSection &s, int x0, int y0, int h, int w,
                         const QString &title, const plot::Font &font,
                         const arofintM &smoothColors);

} // namespace kestrane
