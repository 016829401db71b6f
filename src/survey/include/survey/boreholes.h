#pragma once
// A borehole shown on a line's sections: a logging curve (kind 0) or a column (kinds 1 value
// coloured by the palette, 2 lithology, 3 gravity or magnetic value). The borehole module reads,
// writes and prepares them; the sections' chart objects are kept by the charts, not here.

#include <string>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

struct carotagedata {
    std::string filename;           // source of the borehole
    int kind = 0;                   // 0 curve, 1 value column, 2 lithology, 3 field value column
    bool logscale = false;
    double position = 0.0;          // position along the line
    double planx = 0.0;             // plan x, y and elevation of the head; missing for a new
    double plany = 0.0;             // borehole of the editor
    double planz = 0.0;
    double bandleft = 0.0;
    double bandright = 0.0;
    double width = 0.0;
    arofcomplexM samples;
    arofcomplexM shownsamples;
    arofintM colors;                // per layer
    arofintM patterns;              // per layer
    arofstrM labels;                // per layer
    double angle = 0.0;
    double valuemin = 0.0;
    double valuemax = 0.0;
    std::string caption;
    int norming = 0;
    int dataindex = 0;              // for kind 3 the method: 0 gravity, 1 magnetics
    int color = 0;                  // a curve's colour, Windows RGB (0x00BBGGRR)
    double meanvalue = 0.0;
    int hintlayer = 0;              // sample index whose layer hint is shown (not stored)
    arofdoubleM thicknesses;        // per layer
    arofdoubleM bottoms;            // running sums of the thicknesses: depths of the layer bottoms
    double extravalue = 0.0;        // carried by the borehole file, never drawn

    friend bool operator==(const carotagedata &, const carotagedata &) = default;
};
using arcar = std::vector<carotagedata>;

} // namespace kestrane
