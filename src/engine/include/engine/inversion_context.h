#pragma once
// What a mesh inversion needs of the main window and gives back to it: the survey with the
// active line's working copy of points, the sensitivity matrix with its stale flag, the
// iteration records and the progress plot's series. The main window fills one context when it
// creates the engine; nothing of it is global. The settings and the mesh model are the run's
// arguments.

#include <array>
#include <functional>
#include <vector>

#include "engine/mesh_forward.h"
#include "numerics/arrays.h"
#include "survey/mesh_model.h"
#include "survey/survey.h"

namespace kestrane {

// One accepted iteration: the model grid [column][row] and the objective value.
struct iterrec {
    ararofdoubleM grid;
    double objective = 0.0;
};

// The iteration records of the last run, shown by "View iterations".
struct alliter {
    std::array<std::vector<iterrec>, 2> lists; // 0 the inverted method, 1 the partner
    int method = 0; // method of the run
    int jointKind = -1; // joint kind of the run, -1 when not joint
};

// The series values of the "Inversion progress plot": six series of (iteration, value) points,
// 0 data term of the inverted dataset, 1 its smoothness term, 2 the partner's data term, 3 the
// partner's smoothness term, 4 the coupling term, 5 the layered term. The window reads them.
struct InversionProgressPlot {
    static constexpr int kSeriesCount = 6;
    std::array<arofcomplexM, kSeriesCount> series;
    std::array<bool, kSeriesCount> inLegend {};
    double bottomMin = 1.0; // bottom axis: 1 .. the iteration limit
    double bottomMax = 1.0;
    std::function<void()> show; // shows the window; called at the first iteration
    std::function<void()> repaint; // repaints the chart; called after every search
};

struct InversionContext {
    survey *data = nullptr; // the active line, its working copy of points, the method
    MeshForwardState *forward = nullptr; // the active method's sensitivity matrix
    MeshForwardOptions forwardOptions; // of every mesh forward calculation the engine runs

    // The mesh chart is shown (the polygon chart hidden): only then are iteration records kept.
    bool meshShown = true;

    // Computes the field derivatives of the method (0 gravity, 1 magnetics) at the stations of
    // the working copy into their derivative slots.
    std::function<void(int method)> calcderiv11;

    alliter *iterations = nullptr; // filled by every run when set
    InversionProgressPlot *progressPlot = nullptr; // fed while "Display process" is ticked

    // Joint runs with seismic data: the velocity model of every accepted iteration, its drawing
    // in the seismic window's section, and the redrawing of that window's first-arrival curves.
    ararofdoubleM *velmodel = nullptr;
    std::function<void(const ararofdoubleM &velocities)> drawVelocityModel;
    std::function<void()> redrawSeismicData;
};

} // namespace kestrane
