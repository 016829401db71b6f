#pragma once
// How the mesh section turns values into colours: the colour range on its scale (linear,
// logarithmic, pseudo-logarithmic), the index into the colour table, the texture coordinate of the
// smooth picture, the contrast between two values, and the histogram-equalised colour table.
// Plain logic: no widget, no painter.

#include "charts/grad_palette.h"
#include "numerics/arrays.h"

namespace kestrane {

class MeshView;

struct ColorScale {
    double minvalue = 0;
    double maxvalue = 0;
    int scaletype = 0;        // 0 linear, 1 logarithmic, 2 pseudo-logarithmic
    double logprecision = 1;  // the pseudo-logarithm's constant a

    static ColorScale of(const MeshView &view);
    // Where v lies in the range on the scale: 0 at the minimum, 1 at the maximum, not limited;
    // not a number where the scale cannot place v.
    double fraction(double v) const;
};

// Index into a colour table of lastIndex + 1 colours: v limited to the range, then its place on
// the scale rounded half to even. An empty range (minimum = maximum) and a value the scale cannot
// place take the first colour.
int ValueToColorIndex(const ColorScale &scale, double v, int lastIndex);
// The table's colour of v (0x00BBGGRR); black for an empty table.
int ValueToColor(const ColorScale &scale, const arofintM &colorTable, double v);

// Texture coordinate of v in the palette texture of the smooth picture, limited to 0.01..0.99;
// an empty range or a value the scale cannot place gives 0.01.
double ValueToTexCoord(const ColorScale &scale, double v);

// Difference of two values in percent of the colour range on the scale (both first limited to
// the range); a zero range counts as 1e-10.
double ValueDifference(const ColorScale &scale, double a, double b);

// Repositions the palette's inner key colours by the cumulative distribution of the values inside
// [minimum, maximum] over `bins` levels (so each colour band covers an equal share of them) and
// returns the colour table of colorcount + 1 colours. The first and last key colours stay at 0 %
// and 100 %. An empty range or fewer than two bins only rebuilds the table.
arofintM HistogramColors(TGradPalette &palette, int colorcount, double maximum, double minimum, int bins,
                         const ararofdoubleM &values, int scaletype, double a);

} // namespace kestrane
