#pragma once
// Inversion of the polygon model: the depths and horizontal positions of free nodes and the
// density and susceptibility of the polygons are fitted to the gravity and magnetic data of the
// active line. A damped Gauss-Newton iteration: finite-difference derivatives for node
// coordinates (the partial field of one polygon at one node), analytic sensitivities for the
// properties, row and column scaling, and a search of the damping factor in log space in every
// iteration. Node steps are cut back along a table of fractions so that the model never becomes
// invalid: every node stays inside the frame and no edge at it crosses another edge.
//
// The run works on its own copy of the model and hands each finished iteration back to the
// caller's model (the polygon chart's), so a run ended early leaves that model at its last
// finished iteration.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/polygon_field.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/ldlt.h"
#include "numerics/progress.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"
#include "survey/survey.h"

namespace kestrane {

class WorkerPool;

// The commands of the inversion pop-up menu and what each inverts.
struct PolygonInversionCommand {
    std::string_view caption;
    bool zNodes;
    bool parameters; // density and susceptibility of the polygons
    bool xNodes;
};
inline constexpr std::array<PolygonInversionCommand, 6> kPolygonInversionCommands = {{
    {"Par inversion", false, true, false},
    {"Z nodes inversion", true, false, false},
    {"X nodes inversion", false, false, true},
    {"ZX nodes inversion", true, false, true},
    {"PZ inversion", true, true, false},
    {"PZX inversion", true, true, true},
}};

// Stage texts of the status bar, marked for the window's translation.
inline constexpr const char *kPolygonStageJacobian =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Jacobian calculation...");
inline constexpr const char *kPolygonStageSystem =
    QT_TRANSLATE_NOOP("kestrane::Messages", "System building...");
inline constexpr const char *kPolygonStageFactor =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Smoothing factor optimization...");
inline constexpr const char *kPolygonStageUpdate =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Model updating...");
inline constexpr const char *kPolygonStageDone =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Done...");

// Refusal when the scaled system has no positive diagonal entry: the shown data do not depend on
// the inverted parameters, so no damping range exists.
inline constexpr const char *kPolygonNoSensitivity = QT_TRANSLATE_NOOP(
    "kestrane::Messages",
    "The inversion cannot go on: the shown data do not depend on the inverted parameters.");

// What the main window sets for a run.
struct PolygonInversionSettings {
    int IterNumb = 1; // model updates; a value below 1 counts as 1
    bool zNodes = false; // depths of free nodes and of side nodes
    bool parameters = false; // density and susceptibility of every polygon
    bool xNodes = false; // positions of free nodes and of bottom nodes
    bool gravityShown = true; // the observed-gravity series is shown: its data are fitted
    bool magneticsShown = true; // likewise the observed magnetic series
    double minres0 = -5.0; // density limits, g/cm^3
    double maxres0 = 5.0;
    double minres1 = -100.0; // susceptibility limits, 1e-4 CGS units
    double maxres1 = 100.0;
    // Nonzero: each step is also held near the previous one (the term lambda/2 |m - m_k|^2).
    int InversionStyle = 0;
};

// The flags the run shares with the mesh inversion engine and the main window: InCalc, set while
// the run lasts, and the program's one stop request, whose run-button and Escape requests the run
// clears as it starts and whose run-button request it clears again however it ends.
struct PolygonInversionFlags {
    bool &InCalc;
    StopRequest &stop;
};

// What the run reports besides its progress; every member may be left empty.
struct PolygonInversionFeedback {
    // After each finished iteration, when the caller's model holds the new model: the window
    // rebuilds the chart's shapes, pushes an undo snapshot and replots.
    std::function<void(int iteration)> modelUpdated;
    // After each finished iteration: the misfit text ("gravity/magnetics", RMSText).
    std::function<void(const std::string &)> showMisfit;
};

// The caller's polygon model: read at the start, rewritten after every finished iteration.
struct PolygonModelRef {
    AllSpolygon &polygons;
    Tnodes &nodes;
    ModelBox box;
    double modelTop = 0.0;
};

struct PolygonInversionContext {
    WorkerPool &pool; // the field's stations
    LdlSolver &solver; // systems above kPolygonSvdLimit parameters
    // The stage texts, the gauge (the share of the iterations done, 0 at the start and the end)
    // and the pumps between steps; its stop answers end the run: the run button after the
    // iteration's model update, Escape before the next model update.
    Progress &progress;
    PolygonInversionFlags flags;
    PolygonInversionFeedback feedback;
    PolygonFieldOptions field; // vertical infinity, the settings prompt, kernel
};

// Systems of up to this many parameters are solved by the SVD, larger ones by LDLᵀ.
inline constexpr int kPolygonSvdLimit = 1001;

enum class PolygonInversionEnd {
    Done, // the iteration count was reached
    Stopped, // the run button's stop request after a model update
    Escaped, // the Escape key's stop request; the caller's model is that of the last finished
             // iteration
    NothingToInvert, // no parameter (or no datum): nothing changed
};

struct PolygonInversionResult {
    int iterations = 0; // finished iterations (model updates)
    PolygonInversionEnd end = PolygonInversionEnd::Done;
};

// One parameter: the z or x of a node, or the density or susceptibility of a polygon (running
// number, the frame not counted).
struct PolygonParameter {
    enum Kind { NodeZ, NodeX, Density, Susceptibility } kind;
    int index;
};

// The normal system of one iteration: N = J Jᵀ and g = J (d - c) of the weighted Jacobian, and
// the scales: the scaled system is N_ij s_i t_j, g_i s_i, its unknowns y with step y_i t_i.
struct PolygonSystem {
    ararofdoubleM N; // symmetric, unscaled
    arofdoubleM g; // unscaled
    arofdoubleM s; // row scales: 1 / sqrt(N_ii), 1 where N_ii <= 1e-9
    arofdoubleM t; // column scales: sqrt(s_i) for polygon properties, 1 for node coordinates
    int size() const { return static_cast<int>(g.size()); }
};

// The step of the scaled, damped system: with D the damping vector, y solves
// (N_ij s_i t_j D_i D_j + lambda delta_ij) y = g_i s_i D_i - shift_i, and the step is
// y_i D_i t_i. Up to svdLimit parameters the system is solved as it stands by the SVD (relative
// threshold 1e-8; an unknown whose right-hand side is exactly 0 is 0). Above it the system,
// which is not symmetric when s and t differ, is solved through its symmetric similar form
// (N_ij r_i r_j D_i D_j + lambda delta_ij, r = sqrt(s t)) by LDLᵀ, so that both solvers give the
// same step. shift may be empty.
Expected<arofdoubleM> SolvePolygonStep(const PolygonSystem &system, double lambda,
                                       const arofdoubleM &D, const arofdoubleM &shift,
                                       LdlSolver &solver, int svdLimit = kPolygonSvdLimit);

// One run of the polygon inversion (the main window's InvertPolygons) and its steps, which the
// tests call alone.
class PolygonInversion
{
public:
    // Node step fractions, in the order they are tried.
    static constexpr std::array<double, 14> kFractions = {1e-9, 1e-4, 0.001, 0.01, 0.1, 0.2, 0.3,
                                                          0.4,  0.5,  0.6,   0.7,  0.8, 0.9, 1.0};

    PolygonInversion(survey &s, PolygonModelRef model, const PolygonInversionSettings &settings,
                     PolygonInversionContext &context);

    // The whole run. Sets InCalc and clears the stop request's run button and Escape at the
    // start; clears InCalc and the run button however it ends. Fails with the field's message when a calculation is refused, or
    // with kPolygonNoSensitivity; the caller's model then keeps its last finished iteration and
    // the line's calculated values are those of that model.
    Expected<PolygonInversionResult> run();

    // ---- the steps of a run ----

    // Data, weights and the working copy of the model; the node lists and, with node
    // coordinates, the frame outline and the groups; a full forward calculation; the numbering
    // of the parameters (zindex and xindex of the working nodes); c.
    Expected<void> prepare();
    // J: one row per parameter, one column per datum.
    Expected<void> buildJacobian();
    // The weighted normal system and its scales from J, d and c; false when there is no
    // parameter.
    bool buildSystem();
    // The damping range [lo, hi] of the scaled system's positive diagonal; fails with
    // kPolygonNoSensitivity when it has none.
    Expected<std::pair<double, double>> factorRange() const;
    // Keeps the working model as the iteration start and takes its parameter vector.
    void beginIteration();
    // The objective of the step at damping lambda, leaving the working model at that step.
    Expected<double> trial(double lambda);
    // The factor search over [ln lo, ln hi]; leaves the working model at the best factor. False
    // when a stop request of the Escape key ended it.
    Expected<bool> searchFactor(double lo, double hi);

    // Node moves and the property check of one step, on the working model at the iteration
    // start (beginIteration first): the nodes go to start + f delta, fraction by fraction and
    // node by node, until a node's position fails its test (inside the frame, no edge at it
    // crossing another edge, none of its rings turned inside out); it then stays at its last
    // valid position and its entries of D are multiplied by that position's fraction.
    // Properties that would leave their limits get D divided by 5. True when anything was cut.
    bool checkStep(const arofdoubleM &delta, arofdoubleM &D);
    // The same node moves, then the properties set (clamped into their limits), then c and the
    // objective: sum ((c - d) w)^2, plus lambda/2 |m - m_k|^2 with InversionStyle.
    Expected<double> applyStep(const arofdoubleM &delta, double lambda);

    // ---- what the steps built ----
    const std::vector<PolygonParameter> &parameters() const { return m_params; }
    const ararofdoubleM &jacobian() const { return m_J; }
    const PolygonSystem &system() const { return m_system; }
    const arofdoubleM &observed() const { return m_d; }
    const arofdoubleM &weights() const { return m_w; }
    const arofdoubleM &calculated() const { return m_c; }
    const AllSpolygon &workingPolygons() const { return m_polys; }
    const Tnodes &workingNodes() const { return m_nodes; }
    // The parameter vector of the working model: node coordinates, density / 20 and
    // susceptibility / 20.
    arofdoubleM parameterVector() const;

private:
    struct DataRef {
        int point;
        int method;
    };
    struct NodeLinks {
        arofintM neighbours;
        points pairs; // (group, sub-polygon) of every list that holds the node
        arofintM polygons; // running numbers of the polygons among them
        int group = -1;
    };
    // Limits of one property of one polygon: [low, high] from the global and the polygon's
    // limits; with a polygon limit of the susceptibility the value is kept whole, within the
    // rounded polygon limits that are set.
    struct Limits {
        double low = 0.0, high = 0.0;
        bool whole = false;
        bool lowSet = false, highSet = false;
        double lowWhole = 0.0, highWhole = 0.0;
    };

    PolygonModelView view() const;
    Expected<void> forward(int nodeFilter, int polygonFilter);
    arofdoubleM response() const;
    void status(const char *text) const;
    bool escaped() const;
    void restoreIterationStart();
    void keepCalculated();
    void restoreCalculated();
    Expected<void> readLimits();
    bool nodeValid(int node) const;
    // The node part of checkStep and applyStep; true when a node was cut.
    bool moveNodes(const arofdoubleM &delta, arofdoubleM *D);
    double propertyValue(const PolygonParameter &p) const;
    Limits limits(const PolygonParameter &p) const;

    survey &m_s;
    PolygonModelRef m_model;
    PolygonInversionSettings m_settings;
    PolygonInversionContext &m_ctx;

    AllSpolygon m_polys; // the working model
    Tnodes m_nodes;
    AllSpolygon m_startPolys; // the iteration start
    Tnodes m_startNodes;
    std::vector<IntPoint> m_polygonAt; // running number -> (group, sub-polygon)
    std::vector<NodeLinks> m_links; // per node
    arofintM m_moving; // nodes with a zindex or xindex, in index order
    arofcomplexM m_outline;
    std::vector<Limits> m_densityLimits, m_susceptibilityLimits; // per polygon
    std::vector<int> m_areaSign; // per polygon: the sign of its signed area at the start

    std::vector<DataRef> m_data;
    arofdoubleM m_d, m_w, m_c;
    std::vector<PolygonParameter> m_params;
    bool m_densityBlock = false, m_susceptibilityBlock = false;
    ararofdoubleM m_J;
    PolygonSystem m_system;
    arofdoubleM m_mk, m_mprev;
    bool m_firstIteration = true;
    std::vector<std::array<double, 2>> m_acceptedCalc; // per point: gravcalc, magcalc
};

// The run as the commands call it.
inline Expected<PolygonInversionResult> InvertPolygons(survey &s, PolygonModelRef model,
                                                       const PolygonInversionSettings &settings,
                                                       PolygonInversionContext &context)
{
    return PolygonInversion(s, model, settings, context).run();
}

} // namespace kestrane
