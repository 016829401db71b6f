#pragma once
// What the commands need of the borehole subsystem's windows: the geological editor and the
// shown boreholes' chart objects.
#include "survey/boreholes.h"
#include "survey/polygon/polygon_model.h"
#include "survey/survey.h"

namespace kestrane {

// The geological editor: its polygon model and drawn lines hold the a priori boundaries of the
// active line.
class GeologicalEditor
{
public:
    virtual ~GeologicalEditor() = default;
    virtual AllSpolygon &polygons() = 0;
    virtual Tnodes &nodes() = 0;
    virtual const lines &drawnLines() const = 0;
    // Frees the chart series of the present lines and takes the given ones.
    virtual void setDrawnLines(const lines &l) = 0;
};

// The shown boreholes' chart objects.
class BoreholeViews
{
public:
    virtual ~BoreholeViews() = default;
    virtual void CreateBoreholeSeries(const arcar &boreholes) { }
};

} // namespace kestrane
