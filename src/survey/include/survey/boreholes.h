#pragma once
// A borehole shown on a line's sections. Only the fields the survey records keep and copy are
// here; the borehole module gives the rest their meaning.

#include <string>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

struct carotagedata {
    std::string filename;           // source of the borehole
    int kind = 0;                   // 2 for a borehole made in the borehole editor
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
    int dataindex = 0;
    double meanvalue = 0.0;
    arofdoubleM thicknesses;        // per layer
    arofdoubleM bottoms;            // running sums of the thicknesses: depths of the layer bottoms

    friend bool operator==(const carotagedata &, const carotagedata &) = default;
};
using arcar = std::vector<carotagedata>;

} // namespace kestrane
