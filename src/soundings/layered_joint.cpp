/*
 * Inverts several geophysical data sets for one shared layered model by damped,
 * roughness-constrained least squares. JointInversion drives the run: Setup scales the potential
 * fields, lays out the data and the parameters and computes the start response, and each iteration
 * then fills one derivative column per parameter, forms the normal equations and searches for a
 * smoothing factor. The data vector, the parameter list and the columns are tied together by
 * position, so the block order set when they are built must hold wherever they are walked. Trial
 * steps write the parameters into the model, run the forward engines and read the responses back
 * into the data vector, where observed and computed values are compared on the same transformed
 * scale. The small adapter classes at the top translate the model and the numbering of readings
 * for the travel-time and TEM engines.
 */
#include "soundings/layered_joint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "numerics/dense_solvers.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "numerics/translatable.h"
#include "numerics/worker_pool.h"
#include "soundings/layered_gravmag.h"
#include "soundings/layered_model.h"
#include "soundings/layered_travel_times.h"
#include "soundings/mt_engine.h"
#include "soundings/ves_engine.h"

namespace kestrane {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFdStep = 0.1; // finite-difference step of values and boundaries
// Links join neighbouring nodes, so D reaches one place off the diagonal and its product with its
// transpose two. A band of 4 covers that, but links that reach further would need a wider band.
constexpr int kBand = 4; // half width of the roughness band
// Added to the diagonal of D. Without it a run of equal values would have no roughness at all and
// the matrix would be singular.
constexpr double kRoughnessShift = 0.1;
constexpr int kDampingPasses = 5;
constexpr float kTemVolts = 1e6f; // the TEM Jacobian is in volts, the data in microvolts

std::size_t sz(int i)
{
    return static_cast<std::size_t>(i);
}

// The logarithm of a value that should be positive: the smallest positive double stands in for
// one that is not, so that a misfit stays finite.
double safeLog(double v)
{
    // DBL_MIN is about 2.2e-308, so a value of 0 gives about -708.4 instead of minus infinity.
    return std::log(std::max(v, DBL_MIN));
}

// Brings a value to the scale on which it is compared. Observed and computed values must pass
// through the same kind and threshold, or their difference means nothing. Kinds that may be
// negative, such as the second TEM set, fall to the default and stay as they are.
double transformed(int kind, double value, double threshold)
{
    switch (kind) {
    case kDatumSrt:
    case kDatumTemFirst:
    case kDatumMtRho:
    case kDatumVes:
        return safeLog(value);
    case kDatumTemTime:
        return PseudoLog(threshold, value);
    default:
        return value;
    }
}

// The progress the travel-time engine reports to: the run's stop request and pump.
class JointProgress final : public Progress
{
public:
    JointProgress(const StopRequest *stop, std::function<void()> pump)
        : Progress(stop), m_pump(std::move(pump))
    { }
    void pump() override
    {
        // The callback is optional, and calling an empty std::function would throw.
        if (m_pump)
            m_pump();
    }

private:
    std::function<void()> m_pump;
};

} // namespace

// --- the bounded transform ------------------------------------------------------------------

void JointBoundedTransform::Init(bool isLogarithmic, double upper, double lower)
{
    // For a logarithmic kind the two bounds must already be logarithms, while Forward and Inverse
    // take and return the ordinary value.
    logarithmic = isLogarithmic;
    hi = upper;
    lo = lower;
    // The bounds map to -0.98 and 0.98 rather than -1 and 1, where atanh is infinite, so a
    // parameter lying on its bound still has a finite transformed value.
    c = 0.98;
    const double span = std::atanh(c) - std::atanh(-c);
    // The factor fixes the length of the transformed range. The span is 2 * atanh(0.98), about
    // 4.595, so a logarithmic kind runs from -(hi - lo) / 2 to (hi - lo) / 2 and keeps the length
    // it had as a logarithm, while a linear kind runs from -0.5 to 0.5.
    k = logarithmic ? (hi - lo) / span : 1.0 / span;
}

double JointBoundedTransform::Forward(double x) const
{
    const double y = logarithmic ? std::log(x) : x;
    // Linear map of lo to -c and hi to c. With lo = 0 and hi = 10, a value of 5 gives 0 and a
    // value of 10 gives 0.98.
    double u = (y - lo) * 2.0 * c / (hi - lo) - c;
    // Values far outside the bounds are held just inside the domain of atanh. The negated
    // comparison also sends a NaN to the lower side.
    if (!(u > -1.0))
        u = -0.9999;
    else if (u >= 1.0)
        u = 0.9999;
    return k * std::atanh(u);
}

double JointBoundedTransform::Inverse(double t) const
{
    const double a = std::tanh(t / k);
    // Forward solved for y: a = 0 gives the middle of the bounds and a = c gives hi. Since tanh
    // stays within -1 and 1, even a large t passes the bounds by no more than about 1 % of their
    // distance on either side.
    const double y = (a * (hi - lo) + c * (lo + hi)) / (2.0 * c);
    return logarithmic ? std::exp(y) : y;
}

double JointBoundedTransform::Derivative(double x) const
{
    // Slope of the ordinary value with respect to the transformed one, taken at x, that is, the
    // derivative of Inverse written in terms of y. A is minus the tanh term times (hi - lo). For a
    // logarithmic kind dy/dt is about 2.34 in the middle of the range and about 0.093 at a bound,
    // so a parameter near its bound becomes insensitive.
    const double y = logarithmic ? std::log(x) : x;
    const double A = c * (lo + hi) - 2.0 * c * y;
    const double dydt = ((hi - lo) * (hi - lo) - A * A) / (2.0 * c * k * (hi - lo));
    // For a logarithmic kind y is ln x, so dx/dt is x times dy/dt.
    return logarithmic ? x * dydt : dydt;
}

// --- adapters of the engines -------------------------------------------------------------------

void LayeredTimesJoint::SetModel(const alayers &layers, const arofcomplexM &relief,
                                 bool thicknessMode)
{
    // Resized rather than rebuilt, so whatever else the engine's layer records hold stays in place
    // between calls.
    m_engine.layers.resize(layers.size());
    for (std::size_t k = 0; k < layers.size(); ++k) {
        raytr::layer &l = m_engine.layers[k];
        // The top of the first layer is not copied as a boundary; the relief passed below takes
        // that place.
        if (k >= 1)
            l.boundary = layers[k].boundary;
        const arofdoubleM &v = layers[k].params[kLayerVelocity];
        l.slownesses.assign(v.size(), 0.0);
        // The engine works in slowness. A velocity of 0 becomes a slowness of 0 instead of a
        // division by zero.
        for (std::size_t j = 0; j < v.size(); ++j)
            l.slownesses[j] = v[j] != 0.0 ? 1.0 / v[j] : 0.0;
        l.nodecount = static_cast<int>(v.size());
    }
    m_engine.relief = relief;
    m_relief = relief;
    // Tells the engine whether boundaries are moved by depth or by thickness. It must agree with
    // the mode in which the boundary parameters were built.
    m_engine.forZ = !thicknessMode;
}

const aasource *LayeredTimesJoint::pickAt(int pick, std::size_t &receiver) const
{
    // Picks are numbered through the shots in order, receiver by receiver. With shots of 3 and 2
    // receivers, pick 4 leaves 4 - 3 = 1 and so is receiver 1 of the second shot, counting from 0.
    // Returns null without data, for a negative number or past the last pick, and then leaves the
    // receiver unset.
    const adatasurv *d = m_engine.data();
    if (!d || pick < 0)
        return nullptr;
    std::size_t left = sz(pick);
    for (const aasource &s : *d) {
        if (left < s.receiverx.size()) {
            receiver = left;
            return &s;
        }
        left -= s.receiverx.size();
    }
    return nullptr;
}

int LayeredTimesJoint::pickCount() const
{
    // Counts receivers, not times, so that the numbers agree with those pickAt resolves; a
    // receiver without a time still takes a number.
    const adatasurv *d = m_engine.data();
    int n = 0;
    if (d)
        for (const aasource &s : *d)
            n += static_cast<int>(s.receiverx.size());
    return n;
}

double LayeredTimesJoint::observedTime(int pick) const
{
    std::size_t r = 0;
    const aasource *s = pickAt(pick, r);
    // The time array may be shorter than the receiver list, in which case the pick counts as
    // missing.
    return s && r < s->times.size() ? s->times[r] : kMissing;
}

double LayeredTimesJoint::distance(int pick) const
{
    std::size_t r = 0;
    const aasource *s = pickAt(pick, r);
    // A distance of 0 makes BuildDataVector leave the pick out, so an unresolved pick never
    // reaches the division there.
    if (!s)
        return 0.0;
    // Shot and receiver at the relief, as the data vector compares apparent slownesses.
    const double rx = s->receiverx[r];
    const double sz0 = InterpPoints(m_relief, s->x), rz = InterpPoints(m_relief, rx);
    return std::hypot(rx - s->x, rz - sz0);
}

double LayeredTimesJoint::computedTime(int pick) const
{
    std::size_t r = 0;
    const aasource *s = pickAt(pick, r);
    return s && r < s->calctimes.size() ? s->calctimes[r] : kMissing;
}

Expected<bool> LayeredTimesJoint::Times(bool rebuild, bool derivs, Progress &progress)
{
    // CollectSRTPoints is for a first run or a changed geometry of points; between iterations the
    // boundary nodes alone are brought up to date. Setup asks for the rebuild once, before
    // UpdateComputed makes its first call without it.
    if (rebuild)
        m_engine.CollectSRTPoints();
    else
        m_engine.SyncBoundaryNodes();
    return m_engine.LayeredTravelTimes(rebuild, derivs, progress);
}

void LayeredTimesJoint::SizeDerivatives()
{
    m_engine.SizeSRTDerivatives();
}
int LayeredTimesJoint::boundaryVectors() const
{
    return m_engine.boundaryParameterCount();
}
int LayeredTimesJoint::slownessVectors() const
{
    return m_engine.slownessParameterCount();
}
const float *LayeredTimesJoint::derivative(int vector) const
{
    // The vectors of the boundary nodes come first and those of the slownesses follow from
    // boundaryVectors() on. Within a vector the entries are numbered by pick, not by data row.
    // Null stands for a vector that is out of range or was not made.
    const auto &d = m_engine.derivatives();
    if (vector < 0 || sz(vector) >= d.size() || !d[sz(vector)])
        return nullptr;
    return d[sz(vector)]->data();
}

void TEMStationsJoint::SetModel(const alayers &layers, const arofcomplexM &relief)
{
    m_stations.emlayers = layers;
    m_stations.relief = relief;
    m_stations.TEMStationSetup();
}

Expected<void> TEMStationsJoint::TEMForwardAll()
{
    // The station models are refreshed from the layers first, so the responses belong to the
    // values set last.
    m_stations.TEMStationModels();
    return m_stations.TEMForwardAll();
}

// --- parameters, data and forward -------------------------------------------------------------

LayeredJoint::LayeredJoint(LayeredModel &m) : model(m) { }
LayeredJoint::~LayeredJoint() = default;

bool LayeredJoint::stopped() const
{
    // Listens to the run button's request alone; a missing stop object means that the run cannot
    // be stopped.
    return stop && stop->requested(StopSource::RunButton);
}

void LayeredJoint::pump()
{
    if (hooks.pump)
        hooks.pump();
}

void LayeredJoint::setStage(const std::string &text)
{
    if (hooks.stage)
        hooks.stage(text);
    // Lets the caller process its events, so the new text can appear before the next long
    // calculation starts.
    pump();
}

std::vector<Error> LayeredJoint::takeWarnings()
{
    // Swapping hands the warnings over and leaves the list empty, so each one is given out once.
    std::vector<Error> out;
    out.swap(m_warnings);
    return out;
}

Expected<void> LayeredJoint::GravMagForward(int layer, int node, const std::vector<int> &alsoNodes)
{
    // The arguments -1, -1 ask for the full response. A layer with node -1 limits the run to that
    // layer, and layer -1 with a node to the edges that meet that boundary node. The results are
    // left in the line points, from where GatherGravMagData reads them.
    if (!data)
        return {};
    GravMagOptions options;
    options.verticalInfinity = verticalInfinity;
    options.observationSettings = observationSettings;
    options.pump = hooks.pump;
    options.alsoNodes = alsoNodes;
    if (pool) {
        const Expected<GravMagStats> done =
            kestrane::GravMagForward(model, *data, layer, node, *pool, options);
        if (!done)
            return fail(done.error());
        return {};
    }
    // Without a shared pool the same routine runs on a local pool of one worker.
    WorkerPool serial(1);
    const Expected<GravMagStats> done =
        kestrane::GravMagForward(model, *data, layer, node, serial, options);
    if (!done)
        return fail(done.error());
    return {};
}

Expected<bool> LayeredJoint::ForwardSRT(bool derivs, bool rebuild)
{
    // A missing engine counts as completed; false is kept for a run that was stopped.
    if (!srt)
        return true;
    srt->SetModel(model.layers, model.ReliefPoints(), model.ThicknessMode);
    JointProgress progress(stop, hooks.pump);
    // The two flags change places here: this method takes derivs before rebuild, the adapter takes
    // rebuild before derivs. Both are bool, so the compiler does not notice a mix-up.
    return srt->Times(rebuild, derivs, progress);
}

Expected<void> LayeredJoint::ForwardTEM()
{
    if (!tem)
        return {};
    tem->SetModel(model.layers, model.ReliefPoints());
    return tem->TEMForwardAll();
}

void LayeredJoint::ForwardMT()
{
    if (!mt)
        return;
    mt->MTStationModels(model.layers, model.ReliefPoints());
    mt->MTForwardAll();
}

void LayeredJoint::ForwardVES()
{
    if (!ves)
        return;
    ves->VESStationModels(model.layers, model.ReliefPoints());
    ves->VESForwardAll();
}

Expected<void> LayeredJoint::ForwardAll(const JointFlags &flags, bool rebuild)
{
    // One run computes both fields, so it is made once even when both methods are chosen.
    if (flags[kJointGravity] || flags[kJointMagnetics])
        if (auto done = GravMagForward(-1, -1); !done)
            return done;
    if (flags[kJointSrt]) {
        const Expected<bool> done = ForwardSRT(false, rebuild);
        if (!done)
            return fail(done.error());
    }
    if (flags[kJointTem])
        if (auto done = ForwardTEM(); !done)
            return done;
    if (flags[kJointVes])
        ForwardVES();
    if (flags[kJointMt])
        ForwardMT();
    return {};
}

Expected<void> LayeredJoint::ScaleGravMag()
{
    // Neutral scales first, so that a run without data, or without usable values of one field,
    // goes on unscaled.
    gravParamScale = magParamScale = gravDataScale = magDataScale = 1.0;
    if (!data)
        return {};
    // The response to unit properties is measured by putting 1 into every density and
    // susceptibility for one forward run. The real values are kept here meanwhile.
    std::vector<arofdoubleM> saved0, saved1;
    for (layer &l : model.layers) {
        saved0.push_back(l.params[0]);
        saved1.push_back(l.params[1]);
        std::fill(l.params[0].begin(), l.params[0].end(), 1.0);
        std::fill(l.params[1].begin(), l.params[1].end(), 1.0);
    }
    Expected<void> done = GravMagForward(-1, -1);
    // The model gets its values back before the result is examined, so a failed run does not leave
    // it filled with ones.
    for (std::size_t i = 0; i < model.layers.size(); ++i) {
        model.layers[i].params[0] = saved0[i];
        model.layers[i].params[1] = saved1[i];
    }
    if (!done)
        return done;

    const tlinesd *line = data->activeline >= 0 && sz(data->activeline) < data->lines.size()
        ? &data->lines[sz(data->activeline)]
        : nullptr;
    // Stands in for the settings when no line is active; the size checks below then find no level
    // and no field.
    const arofdoubleM none;
    const arofdoubleM &ls = line ? line->linesettings : none;
    const bool hasLevel = ls.size() > sz(kSetGravityLevel) && isValid(ls[kSetGravityLevel]);
    const double L = hasLevel ? ls[kSetGravityLevel] : 0.0;
    const bool addField = ls.size() > sz(kSetAddIncidentField) && isValid(ls[kSetAddIncidentField])
        && std::round(ls[kSetAddIncidentField]) == 1.0 && isValid(ls[kSetFieldIntensity]);
    const double T = addField ? ls[kSetFieldIntensity] : 0.0;

    double Sg = 0, Dg = 0, Sm = 0, Dm = 0;
    int ng = 0, nm = 0;
    for (const obs &p : data->linepoints) {
        if (isValid(p.grav)) {
            // The calculated value carries the level that the forward adds: the unit response
            // is what remains.
            const double unit = p.gravcalc - (hasLevel && p.gravcomp == 0 ? L : 0.0);
            // Four sums for each field: the squared unit responses, the squared observations
            // without their base level, and the count of points. Points without an observation
            // take no part.
            Sg += unit * unit;
            Dg += (p.grav - L) * (p.grav - L);
            ++ng;
        }
        if (isValid(p.mag)) {
            const double unit = p.magcalc - (addField && p.magcomp == 0 ? T : 0.0);
            Sm += unit * unit;
            Dm += (p.mag - T) * (p.mag - T);
            ++nm;
        }
    }
    const double a = std::sqrt(Dg);
    if (a != 0.0 && ng > 0) {
        // The data are scaled to a root mean square of 2 and the parameters by the ratio of unit
        // response to data. Take four points with observations of 10 and unit responses of 5: a =
        // 20, the data scale is 2 / 10 = 0.2 and the parameter scale 2 * 10 / 20 = 1. The density
        // 2 that explains the data is then 2, as is the scaled datum, which brings parameter and
        // data to a similar size.
        gravParamScale = 2.0 * std::sqrt(Sg) / a;
        gravDataScale = 2.0 / std::sqrt(a * a / ng);
    }
    const double b = std::sqrt(Dm);
    if (b != 0.0 && nm > 0) {
        magParamScale = 2.0 * std::sqrt(Sm) / b;
        magDataScale = 2.0 / std::sqrt(Dm / nm);
    }
    return {};
}

Expected<void> LayeredJoint::BuildDataVector(const JointFlags &flags)
{
    // Lays out the data in fixed blocks: potential fields, seismic, TEM, VES, MT. The start and
    // count of each block are recorded, because UpdateComputed and CalcSensitivities find their
    // rows by them. Each method's weights are divided by its number of data, so a method with many
    // readings does not outweigh one with few just by their number.
    datavector.clear();
    m_srtPick.clear();
    m_srtDistance.clear();
    m_temRows.clear();
    ngm = nsrt = ntem = nves = nmt = 0;
    int leftOut = 0;
    const LayeredMainFacts facts = model.facts ? model.facts() : LayeredMainFacts {};

    // TEM first: the engine numbers its data before the vector is laid out.
    if (flags[kJointTem] && tem) {
        tem->SetModel(model.layers, model.ReliefPoints());
        tem->TEMDataIndex();
    }

    if ((flags[kJointGravity] || flags[kJointMagnetics]) && data) {
        // The second argument picks the quantity: 0 computed, 1 observed, 2 weight. The arrays are
        // matched by position, so the curve flags must be the same in each gathering of the run,
        // the later ones for computed values included.
        const arofdoubleM observed = GatherGravMagData(data->linepoints, 1, facts.gravityCurveShown,
                                                       facts.magneticCurveShown);
        const arofdoubleM weights = GatherGravMagData(data->linepoints, 2, facts.gravityCurveShown,
                                                      facts.magneticCurveShown);
        const arofintM methods =
            GravMagDataMethods(data->linepoints, facts.gravityCurveShown, facts.magneticCurveShown);
        ngm = static_cast<int>(observed.size());
        for (int d = 0; d < ngm; ++d) {
            jointdatum j;
            const bool grav = methods[sz(d)] == kGravity;
            j.observed = observed[sz(d)];
            j.obstrans = j.observed * (grav ? gravDataScale : magDataScale);
            j.weight = weights[sz(d)] / ngm;
            j.kind = grav ? kDatumGravity : kDatumMagnetics;
            datavector.push_back(j);
        }
    }

    // Also set when the method is off; the block is then empty and the next one starts at the same
    // row.
    srtStart = static_cast<int>(datavector.size());
    if (flags[kJointSrt] && srt) {
        srt->SetModel(model.layers, model.ReliefPoints(), model.ThicknessMode);
        const int picks = srt->pickCount();
        for (int i = 0; i < picks; ++i) {
            const double t = srt->observedTime(i);
            const double d = srt->distance(i);
            // A receiver without a pick is normal and is passed over silently, while a value that
            // has no logarithm is counted for the warning.
            if (isMissing(t))
                continue;
            if (!(t > 0.0) || !(d > 0.0)) {
                ++leftOut;
                continue;
            }
            jointdatum j;
            // The datum is the apparent slowness, time over distance, so near and far receivers
            // have values of similar size. A time of 0.05 over a distance of 100 gives 0.0005.
            j.observed = t / d;
            j.obstrans = std::log(j.observed);
            j.kind = kDatumSrt;
            j.reading = i;
            datavector.push_back(j);
            // Leaving picks out makes row and pick numbers differ. These two lists lead from a row
            // of the block back to its pick and its distance.
            m_srtPick.push_back(i);
            m_srtDistance.push_back(d);
        }
        nsrt = static_cast<int>(m_srtPick.size());
        // The weight has to wait until the number of usable picks is known. With none the loop
        // does not run, so there is no division by zero.
        for (int i = 0; i < nsrt; ++i)
            datavector[sz(srtStart + i)].weight = settings.wsrt / nsrt;
    }

    temStart = static_cast<int>(datavector.size());
    if (flags[kJointTem] && tem) {
        ProfileData &pd = tem->data();
        temThreshold = tem->threshold();
        const bool td = tem->timeDomain();
        struct Entry {
            int index;
            TemRow row;
        };
        std::vector<Entry> entries;
        for (std::size_t s = 0; s < pd.stations.size(); ++s) {
            StationData &st = pd.stations[s];
            for (int set = 0; set < 2; ++set) {
                ararofintM &idx = st.dindex[sz(set)];
                for (std::size_t r = 0; r < idx.size(); ++r)
                    for (std::size_t t = 0; t < idx[r].size(); ++t) {
                        // A negative index marks a value that the engine does not count as a
                        // datum.
                        if (idx[r][t] < 0)
                            continue;
                        const double v = set < static_cast<int>(st.dobs.size())
                                && r < st.dobs[sz(set)].size() && t < st.dobs[sz(set)][r].size()
                            ? st.dobs[sz(set)][r][t]
                            : kMissing;
                        // In the time domain the second set alone is used. Otherwise both are, but
                        // the first set is compared by its logarithm and so must be positive,
                        // while the second may have either sign.
                        const bool usable =
                            !isMissing(v) && (td ? set == 1 : !(set == 0 && !(v > 0.0)));
                        if (!usable) {
                            if (!isMissing(v) && !td && set == 0)
                                ++leftOut;
                            // The mark is withdrawn from the engine's index as well, so that
                            // CalcSensitivities passes over this value too.
                            idx[r][t] = -1;
                            continue;
                        }
                        entries.push_back(
                            {idx[r][t],
                             {static_cast<int>(s), set, static_cast<int>(r), static_cast<int>(t)}});
                    }
            }
        }
        // The data of the first set before those of the second, each in the engine's order.
        std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
            return a.row.set != b.row.set ? a.row.set < b.row.set : a.index < b.index;
        });
        if (td)
            std::stable_sort(entries.begin(), entries.end(),
                             [](const Entry &a, const Entry &b) { return a.index < b.index; });
        ntem = static_cast<int>(entries.size());
        for (int e = 0; e < ntem; ++e) {
            const TemRow &row = entries[sz(e)].row;
            StationData &st = pd.stations[sz(row.station)];
            // The index is renumbered to count from 0 within the TEM block, without gaps for the
            // values left out, and temStart has to be added to get the row in the data vector. The
            // VES and MT indices below hold the full row instead.
            st.dindex[sz(row.set)][sz(row.r)][sz(row.t)] = e;
            jointdatum j;
            j.observed = st.dobs[sz(row.set)][sz(row.r)][sz(row.t)];
            j.kind = td ? kDatumTemTime : row.set == 0 ? kDatumTemFirst : kDatumTemSecond;
            // Uses the threshold at hand. Setup repeats this for the time domain once the
            // threshold has been determined.
            j.obstrans = transformed(j.kind, j.observed, temThreshold);
            j.weight = settings.wtdem / ntem;
            if (td && hooks.temChannelHidden && hooks.temChannelHidden(row.t))
                j.weight = 0.0;
            j.station = row.station;
            j.reading = row.t;
            datavector.push_back(j);
            m_temRows.push_back(row);
        }
    }

    vesStart = static_cast<int>(datavector.size());
    if (flags[kJointVes] && ves) {
        ves->VESStationWeights(model.layers);
        if (starr *all = ves->stations()) {
            for (std::size_t s = 0; s < all->size(); ++s) {
                vesdata &readings = (*all)[s].readings;
                for (std::size_t k = 0; k < readings.size(); ++k) {
                    vesreading &r = readings[k];
                    // Cleared first, so a reading left out this time does not keep the row of an
                    // earlier run.
                    r.datarow = -1;
                    if (isMissing(r.rhoobs))
                        continue;
                    if (!(r.rhoobs > 0.0)) {
                        ++leftOut;
                        continue;
                    }
                    r.datarow = static_cast<int>(datavector.size());
                    jointdatum j;
                    j.observed = r.rhoobs;
                    j.obstrans = std::log(r.rhoobs);
                    j.weight = settings.wves;
                    j.kind = kDatumVes;
                    j.station = static_cast<int>(s);
                    j.reading = static_cast<int>(k);
                    datavector.push_back(j);
                }
            }
        }
        nves = static_cast<int>(datavector.size()) - vesStart;
        // Divided afterwards, since the count includes the readings of all stations.
        for (int i = vesStart; i < vesStart + nves; ++i)
            datavector[sz(i)].weight /= nves;
    }

    mtStart = static_cast<int>(datavector.size());
    if (flags[kJointMt] && mt) {
        mt->MTStationWeights(model.layers);
        if (tmstations *all = mt->stations()) {
            for (tmstation &s : *all) {
                // Both index lists are reset for all stations before rows are given out; -1 means
                // that the period has no datum.
                s.rhoindex.assign(s.periods.size(), -1);
                s.phaseindex.assign(s.periods.size(), -1);
            }
            for (std::size_t s = 0; s < all->size(); ++s) {
                tmstation &st = (*all)[s];
                for (std::size_t p = 0; p < st.periods.size(); ++p) {
                    const double v = p < st.rhoobs.size() ? st.rhoobs[p] : kMissing;
                    if (isMissing(v))
                        continue;
                    if (!(v > 0.0)) {
                        ++leftOut;
                        continue;
                    }
                    st.rhoindex[p] = static_cast<int>(datavector.size());
                    jointdatum j;
                    j.observed = v;
                    j.obstrans = std::log(v);
                    j.weight = settings.wmt;
                    j.kind = kDatumMtRho;
                    j.station = static_cast<int>(s);
                    j.reading = static_cast<int>(p);
                    datavector.push_back(j);
                }
                // Phases follow in a second pass, so a station's resistivity rows stand together,
                // ahead of its phase rows. A phase is used as it is, whatever its sign.
                for (std::size_t p = 0; p < st.periods.size(); ++p) {
                    const double v = p < st.phaseobs.size() ? st.phaseobs[p] : kMissing;
                    if (isMissing(v))
                        continue;
                    st.phaseindex[p] = static_cast<int>(datavector.size());
                    jointdatum j;
                    j.observed = v;
                    j.obstrans = v;
                    // Phases are in degrees and the factor turns their residual into radians. One
                    // degree then counts about 0.0175, like a difference of roughly 1.7 % in
                    // resistivity, which is compared by its natural logarithm.
                    j.weight = settings.wmt * kPi / 180.0;
                    j.kind = kDatumMtPhase;
                    j.station = static_cast<int>(s);
                    j.reading = static_cast<int>(p);
                    datavector.push_back(j);
                }
            }
        }
        nmt = static_cast<int>(datavector.size()) - mtStart;
        for (int i = mtStart; i < mtStart + nmt; ++i)
            datavector[sz(i)].weight /= nmt;
    }

    // Keeps the weight as it was laid out, beside the one in use.
    for (jointdatum &j : datavector)
        j.baseweight = j.weight;
    if (leftOut > 0)
        m_warnings.emplace_back(
            QT_TRANSLATE_NOOP("kestrane::Messages",
                              "%1 data were left out of the inversion: values compared by "
                              "their logarithm that are 0 or negative, or seismic receivers "
                              "at their shot."),
            std::vector<std::string> {std::to_string(leftOut)}, 0);
    return {};
}

void LayeredJoint::BuildParameters(const JointFlags &flags)
{
    // Parameters are laid out by kind, in the order density, susceptibility, boundary, velocity,
    // resistivity, and within a kind by layer and then by node. CalcSensitivities walks the list
    // in the same order, so a change here has to be made there as well.
    pars.clear();
    const alayers &layers = model.layers;
    const int L = static_cast<int>(layers.size());
    m_resIndex.assign(sz(L), {});
    // One row fewer than layers: row i is the boundary beneath layer i. The rows stay empty when
    // boundaries are not inverted, and boundaryIndex then returns -1.
    m_bndIndex.assign(sz(std::max(0, L - 1)), {});

    const auto fixedAt = [](const arofboolM &f, std::size_t j) { return j < f.size() && f[j]; };
    // Appends one parameter for each node of a layer. The callback sets the limits and the value
    // on the parameter's scale, and the value is then brought within the limits.
    const auto addRun = [&](int kind, int i, const arofdoubleM &values, const arofboolM &fixed,
                            const std::function<void(par &, std::size_t)> &fill) {
        const std::size_t first = pars.size();
        for (std::size_t j = 0; j < values.size(); ++j) {
            par p;
            p.kind = kind;
            p.layer = i;
            p.node = static_cast<int>(j);
            // A fixed node still gets an entry, which keeps the numbering regular and lets it take
            // part in the roughness; the updates are multiplied by this 0 or 1.
            p.free = fixedAt(fixed, j) ? 0 : 1;
            fill(p, j);
            p.value = std::max(p.min, std::min(p.max, p.value));
            // Links join neighbours within one layer and kind, never across layers. For three
            // nodes starting at 10, parameter 10 links to 11, 11 to 10 and 12, and 12 to 11.
            if (j > 0)
                p.links.push_back({static_cast<int>(first + j - 1), 1.0});
            if (j + 1 < values.size())
                p.links.push_back({static_cast<int>(first + j + 1), 1.0});
            pars.push_back(std::move(p));
        }
    };

    if (flags[kJointGravity])
        for (int i = 0; i < L; ++i) {
            const layer &l = layers[sz(i)];
            addRun(kParDensity, i, l.params[0], l.paramfixed[0], [&](par &p, std::size_t j) {
                // Limits are stored as pairs, the lower one in re and the upper one in im, and are
                // scaled together with the value.
                p.min = l.paramlimits[0].re * gravParamScale;
                p.max = l.paramlimits[0].im * gravParamScale;
                p.value = l.params[0][j] * gravParamScale;
            });
        }
    if (flags[kJointMagnetics])
        for (int i = 0; i < L; ++i) {
            const layer &l = layers[sz(i)];
            addRun(kParSusceptibility, i, l.params[1], l.paramfixed[1], [&](par &p, std::size_t j) {
                p.min = l.paramlimits[1].re * magParamScale;
                p.max = l.paramlimits[1].im * magParamScale;
                p.value = l.params[1][j] * magParamScale;
            });
        }
    firstBoundary = static_cast<int>(pars.size());
    if (settings.invertBoundaries)
        for (int i = 0; i + 1 < L; ++i) {
            const layer &l = layers[sz(i)];
            const layer &below = layers[sz(i) + 1];
            // Serves for the number of nodes alone; the values are read from the model in the
            // callback, as depths or thicknesses according to the mode.
            arofdoubleM nodes(below.boundary.size(), 0.0);
            const std::size_t first = pars.size();
            addRun(kParBoundary, i, nodes, below.boundaryfixed, [&](par &p, std::size_t j) {
                p.min = safeLog(l.thicknesslimits.re);
                p.max = safeLog(l.thicknesslimits.im);
                if (!model.ThicknessMode && model.mesh && !model.mesh->znodes.empty()) {
                    const double x = below.boundary[j].re;
                    const double bottom = model.mesh->ReliefZ(x, model.mesh->znodes.back());
                    // In depth mode a boundary may not go below the bottom of the mesh, whatever
                    // the thickness limit allows.
                    p.max =
                        std::min(p.max, safeLog(bottom - model.BoundaryBase(static_cast<int>(j))));
                }
                p.value = safeLog(model.GetBoundaryValue(i, static_cast<int>(j)));
            });
            m_bndIndex[sz(i)].resize(nodes.size());
            for (std::size_t j = 0; j < nodes.size(); ++j)
                m_bndIndex[sz(i)][j] = static_cast<int>(first + j);
        }
    firstVelocity = static_cast<int>(pars.size());
    if (flags[kJointSrt])
        for (int i = 0; i < L; ++i) {
            const layer &l = layers[sz(i)];
            addRun(kParVelocity, i, l.params[kLayerVelocity], l.paramfixed[kLayerVelocity],
                   [&](par &p, std::size_t j) {
                       // The parameter is the logarithm of slowness, so the limits change places:
                       // the highest velocity gives the lowest value. Velocities from 500 to 4000
                       // give limits of about -8.29 and -6.21.
                       p.min = safeLog(1.0 / l.paramlimits[kLayerVelocity].im);
                       p.max = safeLog(1.0 / l.paramlimits[kLayerVelocity].re);
                       p.value = safeLog(1.0 / l.params[kLayerVelocity][j]);
                   });
        }
    firstResistivity = static_cast<int>(pars.size());
    // One block of resistivities serves all three methods, which is how TEM, VES and MT data
    // constrain each other.
    if (flags[kJointTem] || flags[kJointVes] || flags[kJointMt])
        for (int i = 0; i < L; ++i) {
            const layer &l = layers[sz(i)];
            const std::size_t first = pars.size();
            addRun(kParResistivity, i, l.params[kLayerResistivity], l.paramfixed[kLayerResistivity],
                   [&](par &p, std::size_t j) {
                       p.min = safeLog(l.paramlimits[kLayerResistivity].re);
                       p.max = safeLog(l.paramlimits[kLayerResistivity].im);
                       p.value = safeLog(l.params[kLayerResistivity][j]);
                   });
            m_resIndex[sz(i)].resize(l.params[kLayerResistivity].size());
            for (std::size_t j = 0; j < m_resIndex[sz(i)].size(); ++j)
                m_resIndex[sz(i)][j] = static_cast<int>(first + j);
        }

    if (settings.limBased)
        for (par &p : pars) {
            // Relies on the order of the kinds: density and susceptibility come before the
            // boundary kind and are linear, the rest logarithmic.
            const bool logarithmic = p.kind >= kParBoundary;
            p.transform.Init(logarithmic, p.max, p.min);
            const auto fwd = [&](double v) {
                // Forward takes the logarithm itself, so a logarithmic parameter is first turned
                // back into its ordinary value.
                return p.transform.Forward(logarithmic ? std::exp(v) : v);
            };
            const double lo = fwd(p.min), hi = fwd(p.max), v = fwd(p.value);
            p.min = lo;
            p.max = hi;
            p.value = v;
        }
    for (par &p : pars)
        p.value = std::max(p.min, std::min(p.max, p.value));
}

void LayeredJoint::ApplyParameters()
{
    for (const par &p : pars) {
        layer &l = model.layers[sz(p.layer)];
        const std::size_t j = sz(p.node);
        // The ordinary scale (with the exponential of the logarithmic kinds still to take).
        const double v = settings.limBased ? p.transform.Inverse(p.value) : p.value;
        const bool bounded = settings.limBased;
        switch (p.kind) {
        case kParDensity:
            l.params[0][j] = v / gravParamScale;
            break;
        case kParSusceptibility:
            l.params[1][j] = v / magParamScale;
            break;
        case kParBoundary:
            model.SetBoundaryValue(p.layer, p.node, bounded ? v : std::exp(v));
            break;
        case kParVelocity:
            // The parameter stands for slowness, hence the reciprocal.
            l.params[kLayerVelocity][j] = 1.0 / (bounded ? v : std::exp(v));
            break;
        case kParResistivity:
            l.params[kLayerResistivity][j] = bounded ? v : std::exp(v);
            break;
        default:
            break;
        }
    }
}

// Runs the forwards for the model as it stands and reads the responses into the same rows that
// BuildDataVector laid out. Each computed value passes through the transform its observation had.
// ApplyParameters must come first if parameters have changed.
Expected<void> LayeredJoint::UpdateComputed(const JointFlags &flags)
{
    if (auto done = ForwardAll(flags, false); !done)
        return done;
    if (ngm > 0 && data) {
        const LayeredMainFacts facts = model.facts ? model.facts() : LayeredMainFacts {};
        const arofdoubleM calc = GatherGravMagData(data->linepoints, 0, facts.gravityCurveShown,
                                                   facts.magneticCurveShown);
        for (int d = 0; d < ngm && sz(d) < calc.size(); ++d) {
            jointdatum &j = datavector[sz(d)];
            j.computed = calc[sz(d)];
            j.calctrans = j.computed * (j.kind == kDatumGravity ? gravDataScale : magDataScale);
        }
    }
    for (int i = 0; i < nsrt && srt; ++i) {
        jointdatum &j = datavector[sz(srtStart + i)];
        // Back through the pick number and divided by the distance stored for the row, which makes
        // it an apparent slowness like the observation.
        j.computed = srt->computedTime(m_srtPick[sz(i)]) / m_srtDistance[sz(i)];
        j.calctrans = safeLog(j.computed);
    }
    if (ntem > 0 && tem) {
        ProfileData &pd = tem->data();
        for (int e = 0; e < ntem; ++e) {
            const TemRow &row = m_temRows[sz(e)];
            jointdatum &j = datavector[sz(temStart + e)];
            const StationData &st = pd.stations[sz(row.station)];
            const auto &calc = st.dcalc[sz(row.set)];
            // A response shorter than the data counts as 0, which the transform can still take.
            j.computed = sz(row.r) < calc.size() && sz(row.t) < calc[sz(row.r)].size()
                ? calc[sz(row.r)][sz(row.t)]
                : 0.0;
            j.calctrans = transformed(j.kind, j.computed, temThreshold);
        }
    }
    if (nves > 0 && ves)
        if (starr *all = ves->stations())
            for (int i = vesStart; i < vesStart + nves; ++i) {
                jointdatum &j = datavector[sz(i)];
                j.computed = (*all)[sz(j.station)].readings[sz(j.reading)].rhocalc;
                j.calctrans = safeLog(j.computed);
            }
    if (nmt > 0 && mt)
        if (tmstations *all = mt->stations())
            for (int i = mtStart; i < mtStart + nmt; ++i) {
                jointdatum &j = datavector[sz(i)];
                const tmstation &st = (*all)[sz(j.station)];
                if (j.kind == kDatumMtRho) {
                    j.computed =
                        sz(j.reading) < st.rhocalc.size() ? st.rhocalc[sz(j.reading)] : 0.0;
                    j.calctrans = safeLog(j.computed);
                } else {
                    j.computed =
                        sz(j.reading) < st.phasecalc.size() ? st.phasecalc[sz(j.reading)] : 0.0;
                    j.calctrans = j.computed;
                }
            }
    return {};
}

// --- sensitivities ----------------------------------------------------------------------------

void LayeredJoint::AllocateColumns()
{
    columns.clear();
    const int n = static_cast<int>(datavector.size());
    // One column per parameter, fixed ones included, so column and parameter share an index. At
    // least one row is allocated even without data.
    for (std::size_t i = 0; i < pars.size(); ++i)
        columns.push_back(std::make_unique<TSSEVector>(std::max(n, 1)));
}

double LayeredJoint::chain(const par &p, double modelValue) const
{
    // Derivative of the model value with respect to the parameter. For a logarithm dx / d(ln x) =
    // x, so the value itself is the factor; for a linear kind it is 1. On the bounded scale it is
    // the slope of the transform. Velocities must be passed as slownesses, and density and
    // susceptibility in their scaled form.
    if (!settings.limBased)
        return p.kind == kParDensity || p.kind == kParSusceptibility ? 1.0 : modelValue;
    return p.transform.Derivative(modelValue);
}

int LayeredJoint::resistivityIndex(int layerIndex, int node) const
{
    // Returns -1 for a layer or node without a parameter, also when resistivities are not
    // inverted, and callers take that as a reason to pass on.
    if (layerIndex < 0 || sz(layerIndex) >= m_resIndex.size() || node < 0
        || sz(node) >= m_resIndex[sz(layerIndex)].size())
        return -1;
    return m_resIndex[sz(layerIndex)][sz(node)];
}

int LayeredJoint::boundaryIndex(int row, int node) const
{
    if (row < 0 || sz(row) >= m_bndIndex.size() || node < 0
        || sz(node) >= m_bndIndex[sz(row)].size())
        return -1;
    return m_bndIndex[sz(row)][sz(node)];
}

namespace {

// Thickness rows turned into depth rows: a boundary's depth thickens the layer above it and
// thins the layer below.
void toDepthRows(ararofdoubleM &rows)
{
    const ararofdoubleM copy = rows;
    // The last row stays as it is, as no layer thickness follows it. Thickness derivatives of 5
    // and 2 become depth derivatives of 5 - 2 = 3 and 2.
    for (std::size_t r = 0; r + 1 < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < copy[r + 1].size(); ++c)
            rows[r][c] = copy[r][c] - copy[r + 1][c];
}

} // namespace

// The data row of each column of a station's derivatives (−1 none) with its factor.
struct StationRows {
    // An entry here is a full row of the data vector.
    std::vector<int> row;
    // The slope of the datum's transform at the computed value: 1 / value for a logarithm, 1 for a
    // value compared as it is.
    std::vector<double> factor;
};

// One station's derivative rows carried onto the columns: `rho` and `drho` by the station's
// layer values, `dthick` by its boundaries, through the nodes that bracket the station.
void LayeredJoint::carryStationRows(const StationModel &m, const arofdoubleM &rho,
                                    const ararofdoubleM &drho, ararofdoubleM dthick,
                                    const StationRows &rows)
{
    // The engines differentiate by thickness; in depth mode the parameters are depths, so the rows
    // are combined first. The argument is passed by value, so the caller's rows are not touched.
    if (!model.ThicknessMode)
        toDepthRows(dthick);
    for (std::size_t L = 0; L < drho.size() && L < m.layernodes.size(); ++L) {
        const int nodes[2] = {m.layernodes[L].x, m.layernodes[L].y};
        const double w[2] = {m.layerweights[L].re, m.layerweights[L].im};
        for (int b = 0; b < 2; ++b) {
            // A station that has the same node on both sides must not add to that node's column
            // twice.
            if (b == 1 && nodes[1] == nodes[0])
                continue;
            const int pi = resistivityIndex(static_cast<int>(L), nodes[b]);
            if (pi < 0 || !pars[sz(pi)].free || w[b] == 0.0)
                continue;
            const par &p = pars[sz(pi)];
            const double rhoS = L < rho.size() ? rho[L] : 0.0;
            // On the plain scale the parameter is the node's ln(rho), and the station's ln(rho) is
            // the weighted mean of its nodes'. The slope is therefore the station's rho times the
            // weight, which is applied below.
            double ch = rhoS;
            if (settings.limBased) {
                // The station's resistivity follows the node's in its logarithm: the bounded
                // scale's slope is taken at the node.
                const double rhoNode = model.layers[L].params[kLayerResistivity][sz(nodes[b])];
                ch = rhoNode != 0.0 ? rhoS / rhoNode * p.transform.Derivative(rhoNode) : 0.0;
            }
            // The entries are added to the column, so it must have been cleared beforehand, as
            // CalcSensitivities does. The parameter's weight goes in here and again when
            // TrialUpdate turns the solution back into a change.
            float *col = columns[sz(pi)]->data();
            for (std::size_t c = 0; c < rows.row.size() && c < drho[L].size(); ++c)
                if (rows.row[c] >= 0)
                    col[rows.row[c]] +=
                        static_cast<float>(drho[L][c] * ch * w[b] * p.weight * rows.factor[c]);
        }
    }
    // Without boundary parameters there are no columns to receive the thickness rows.
    if (!settings.invertBoundaries)
        return;
    for (std::size_t r = 0; r < dthick.size(); ++r) {
        const int nodes[2] = {m.node1, m.node2};
        const double w[2] = {m.wnode1, m.wnode2};
        for (int b = 0; b < 2; ++b) {
            if (b == 1 && nodes[1] == nodes[0])
                continue;
            const int pi = boundaryIndex(static_cast<int>(r), nodes[b]);
            if (pi < 0 || !pars[sz(pi)].free || w[b] == 0.0)
                continue;
            // Unlike resistivity, a boundary is weighted linearly between the nodes, so the slope
            // is simply taken at the node.
            const par &p = pars[sz(pi)];
            const double ch = chain(p, model.GetBoundaryValue(static_cast<int>(r), nodes[b]));
            float *col = columns[sz(pi)]->data();
            for (std::size_t c = 0; c < rows.row.size() && c < dthick[r].size(); ++c)
                if (rows.row[c] >= 0)
                    col[rows.row[c]] += static_cast<float>(dthick[r][c] * ch * w[b] * p.weight
                                                           * rows.factor[c]);
        }
    }
}

void LayeredJoint::stationColumns(const JointFlags &flags, int method)
{
    // Derivative of the logarithm at the computed value. A response that is 0 or negative gives 0,
    // which takes that row out of the step instead of making it infinite.
    const auto invComputed = [&](int row) {
        const double c = datavector[sz(row)].computed;
        return c > 0.0 ? 1.0 / c : 0.0;
    };

    if (method == kJointVes && ves) {
        starr *all = ves->stations();
        if (!all)
            return;
        for (statp &s : *all) {
            const VESDerivatives d = ves->VESSensitivity(s.model.rho, s.model.thick, s);
            StationRows rows;
            for (const vesreading &r : s.readings) {
                // One entry for each reading, including those left out, so that entries stay
                // aligned with the columns of the derivative rows; -1 makes carryStationRows pass
                // over them.
                rows.row.push_back(r.datarow);
                rows.factor.push_back(r.datarow >= 0 ? invComputed(r.datarow) : 0.0);
            }
            carryStationRows(s.model, s.model.rho, d.drho, d.dthick, rows);
        }
    } else if (method == kJointMt && mt) {
        tmstations *all = mt->stations();
        if (!all)
            return;
        for (tmstation &s : *all) {
            const MTDerivatives d = MTSensitivity(s);
            const std::size_t P = s.periods.size();
            StationRows rows;
            // MT derivative rows hold the resistivities of all periods first and then the phases,
            // hence two blocks of P entries.
            rows.row.assign(2 * P, -1);
            rows.factor.assign(2 * P, 0.0);
            for (std::size_t p = 0; p < P; ++p) {
                const int rr = p < s.rhoindex.size() ? s.rhoindex[p] : -1;
                const int pr = p < s.phaseindex.size() ? s.phaseindex[p] : -1;
                rows.row[p] = rr;
                rows.factor[p] = rr >= 0 ? invComputed(rr) : 0.0;
                rows.row[P + p] = pr;
                rows.factor[P + p] = 1.0;
            }
            carryStationRows(s.model, s.model.rho, d.drho, d.dthick, rows);
        }
    }
    (void)flags;
}

Expected<bool> LayeredJoint::CalcSensitivities(const JointFlags &flags)
{
    // Fills the columns for the current model. The slopes of the logarithmic and
    // pseudo-logarithmic data use the computed values in the data vector, so UpdateComputed must
    // have run for this model. Returns false when the run was stopped and an error when an engine
    // fails; in both cases the columns are incomplete.
    if (columns.size() != pars.size())
        AllocateColumns();
    for (auto &c : columns)
        c->Clear();
    const std::string iter = std::to_string(iteration);
    const int L = static_cast<int>(model.layers.size());
    const LayeredMainFacts facts = model.facts ? model.facts() : LayeredMainFacts {};
    const auto gather = [&] {
        return GatherGravMagData(data->linepoints, 0, facts.gravityCurveShown,
                                 facts.magneticCurveShown);
    };
    const bool gm = (flags[kJointGravity] || flags[kJointMagnetics]) && data;

    // Potential fields by central differences of the partial responses.
    for (int kind = 0; kind < 2 && gm; ++kind) {
        const int flag = kind == 0 ? kJointGravity : kJointMagnetics;
        if (!flags[flag])
            continue;
        const int datumKind = kind == 0 ? kDatumGravity : kDatumMagnetics;
        // The differences are taken in unscaled units. This turns them into the derivative of a
        // scaled datum with respect to a scaled parameter.
        const double scale =
            kind == 0 ? gravDataScale / gravParamScale : magDataScale / magParamScale;
        // Finds the first parameter of this kind, after which the index moves along with layer and
        // node. It advances for fixed nodes too, or later columns would be filled with another
        // node's derivatives.
        std::size_t pi = 0;
        while (pi < pars.size() && pars[pi].kind != kind)
            ++pi;
        for (int j = 0; j < L; ++j) {
            arofdoubleM &values = model.layers[sz(j)].params[sz(kind)];
            for (std::size_t m = 0; m < values.size(); ++m, ++pi) {
                const par &p = pars[pi];
                if (!p.free)
                    continue;
                const double start = values[m];
                values[m] = start + kFdStep;
                if (auto done = GravMagForward(j, -1); !done) {
                    // The stepped value is taken back before leaving, so a failure does not alter
                    // the model.
                    values[m] = start;
                    return fail(done.error());
                }
                const arofdoubleM plus = gather();
                values[m] = start - kFdStep;
                if (auto done = GravMagForward(j, -1); !done) {
                    values[m] = start;
                    return fail(done.error());
                }
                const arofdoubleM minus = gather();
                // The stored value is written back instead of adding the step again, which could
                // leave a rounding difference.
                values[m] = start;
                const double ch = chain(p, start * (kind == 0 ? gravParamScale : magParamScale));
                float *col = columns[pi]->data();
                // The potential-field block may hold both gravity and magnetic rows, and a density
                // acts on the gravity rows alone, as a susceptibility does on the magnetic ones.
                for (int d = 0; d < ngm && sz(d) < plus.size(); ++d)
                    if (datavector[sz(d)].kind == datumKind)
                        col[d] = static_cast<float>((plus[sz(d)] - minus[sz(d)]) / (2 * kFdStep)
                                                    * p.weight * ch * scale);
                if (kind == 1 && stopped())
                    return false;
            }
            if (kind == 0 && stopped())
                return false;
        }
        setStage(std::string(kind == 0 ? "Sensitivity calculation. Iter "
                                       : "Sensitivity calculation.. Iter ")
                 + iter);
    }

    if (gm && settings.invertBoundaries && L >= 2) {
        // Boundaries share one set of nodes, so the node count of the first inner boundary serves
        // for each row, and r * N + k numbers the nodes through all rows.
        const int N = static_cast<int>(model.layers[1].boundary.size());
        // A copy of all boundaries, since in thickness mode one step shifts several of them and
        // undoing it at a single node would not be enough.
        std::vector<arofcomplexM> boundaries;
        for (const layer &l : model.layers)
            boundaries.push_back(l.boundary);
        for (int r = 0; r + 1 < L; ++r)
            for (int k = 0; k < N; ++k) {
                const int pi = boundaryIndex(r, k);
                if (pi < 0 || !pars[sz(pi)].free)
                    continue;
                const par &p = pars[sz(pi)];
                const int node = r * N + k;
                // A thickness step moves every deeper boundary at the node: their edges move too.
                std::vector<int> also;
                // With 4 layers and N = 5, a step at row 0, node 2 concerns edge node 2 and also
                // nodes 7 and 12.
                if (model.ThicknessMode)
                    for (int rr = r + 1; rr + 1 < L; ++rr)
                        also.push_back(rr * N + k);
                const double v = model.GetBoundaryValue(r, k);
                const auto restore = [&] {
                    for (std::size_t i = 0; i < boundaries.size(); ++i)
                        model.layers[i].boundary = boundaries[i];
                };
                model.SetBoundaryValue(r, k, v + kFdStep);
                if (auto done = GravMagForward(-1, node, also); !done) {
                    restore();
                    return fail(done.error());
                }
                const arofdoubleM plus = gather();
                // Restored between the two steps, so that the downward step starts from the
                // original geometry as well.
                restore();
                model.SetBoundaryValue(r, k, v - kFdStep);
                if (auto done = GravMagForward(-1, node, also); !done) {
                    restore();
                    return fail(done.error());
                }
                const arofdoubleM minus = gather();
                restore();
                const double ch = chain(p, v);
                float *col = columns[sz(pi)]->data();
                for (int d = 0; d < ngm && sz(d) < plus.size(); ++d) {
                    // A boundary acts on both fields, so each row takes the scale of its own kind.
                    const double s =
                        datavector[sz(d)].kind == kDatumGravity ? gravDataScale : magDataScale;
                    col[d] = static_cast<float>((plus[sz(d)] - minus[sz(d)]) / (2 * kFdStep) * ch
                                                * p.weight * s);
                }
            }
    }
    setStage("Sensitivity calculation... Iter " + iter);
    if (gm)
        if (auto done = GravMagForward(-1, -1); !done)
            return fail(done.error());

    if (flags[kJointSrt] && srt && nsrt > 0) {
        // Derivatives are wanted and the points are kept: derivs is true and rebuild is false.
        const Expected<bool> done = ForwardSRT(true, false);
        if (!done)
            return fail(done.error());
        if (!*done)
            return false;
        const int B = srt->boundaryVectors();
        if (settings.invertBoundaries && L >= 2) {
            const int N = static_cast<int>(model.layers[1].boundary.size());
            for (int r = 0; r + 1 < L; ++r)
                for (int k = 0; k < N; ++k) {
                    const int pi = boundaryIndex(r, k);
                    const float *vec = srt->derivative(r * N + k);
                    // The last condition keeps the index within the boundary vectors, since
                    // slowness vectors begin at B.
                    if (pi < 0 || !pars[sz(pi)].free || !vec || r * N + k >= B)
                        continue;
                    const par &p = pars[sz(pi)];
                    const double ch = chain(p, model.GetBoundaryValue(r, k));
                    float *col = columns[sz(pi)]->data();
                    for (int t = 0; t < nsrt; ++t)
                        col[srtStart + t] =
                            static_cast<float>(vec[m_srtPick[sz(t)]] * ch * p.weight);
                }
        }
        int q = 0;
        // The velocity parameters fill the list from firstVelocity up to firstResistivity. Their
        // order is that of the engine's slowness vectors, so one counter leads through both, fixed
        // nodes included.
        for (std::size_t pi = sz(firstVelocity); pi < sz(firstResistivity); ++pi, ++q) {
            const par &p = pars[pi];
            const float *vec = srt->derivative(B + q);
            if (!p.free || !vec)
                continue;
            // Handed over as a slowness, because the transform and the logarithm of this kind are
            // built on slowness.
            const double ch =
                chain(p, 1.0 / model.layers[sz(p.layer)].params[kLayerVelocity][sz(p.node)]);
            float *col = columns[pi]->data();
            for (int t = 0; t < nsrt; ++t)
                col[srtStart + t] = static_cast<float>(vec[m_srtPick[sz(t)]] * ch * p.weight);
        }
        setStage("Sensitivity calculation.... Iter " + iter);
    }

    if (flags[kJointTem] && tem && ntem > 0) {
        ProfileData &pd = tem->data();
        const bool td = tem->timeDomain();
        const std::size_t n = pd.times.size();
        for (std::size_t s = 0; s < pd.stations.size(); ++s) {
            Expected<TEMJacobianResult> jac = tem->TEMJacobian(static_cast<int>(s));
            if (!jac)
                return fail(jac.error());
            const StationData &st = pd.stations[s];
            StationRows rows;
            const std::size_t receivers = st.dindex[1].size();
            // Width of the Jacobian rows: one value per receiver and time in the time domain,
            // otherwise two sets of n values for each receiver.
            const std::size_t width = td ? receivers * n : receivers * 2 * n;
            rows.row.assign(width, -1);
            rows.factor.assign(width, 0.0);
            for (int set = td ? 1 : 0; set < 2; ++set)
                for (std::size_t r = 0; r < st.dindex[sz(set)].size(); ++r)
                    for (std::size_t t = 0; t < st.dindex[sz(set)][r].size() && t < n; ++t) {
                        const int idx = st.dindex[sz(set)][r][t];
                        if (idx < 0)
                            continue;
                        // Position in the Jacobian row. Outside the time domain, with n = 10,
                        // receiver 1, set 1 and entry 3 give 20 + 10 + 3 = 33.
                        const std::size_t c = td ? r * n + t : r * 2 * n + sz(set) * n + t;
                        if (c >= width)
                            continue;
                        // The TEM index counts from the start of its block, unlike the VES and MT
                        // ones.
                        const int row = temStart + idx;
                        const jointdatum &j = datavector[sz(row)];
                        // The slope of the datum's transform. The factor stays 1 for the second
                        // set, which is compared as it is.
                        double f = 1.0;
                        if (j.kind == kDatumTemTime)
                            f = LogScaleDerivative(temThreshold, j.computed) * kTemVolts;
                        else if (j.kind == kDatumTemFirst)
                            f = j.computed > 0.0 ? 1.0 / j.computed : 0.0;
                        rows.row[c] = row;
                        rows.factor[c] = f;
                    }
            // The node brackets and weights are copied into the common station form, so that TEM
            // goes through the same routine as VES and MT.
            StationModel m;
            m.node1 = st.node1;
            m.node2 = st.node2;
            m.wnode1 = st.wnode1;
            m.wnode2 = st.wnode2;
            m.layernodes = st.layernodes;
            m.layerweights = st.layerweights;
            carryStationRows(m, st.rho, jac->drho, jac->dthick, rows);
        }
        setStage("Sensitivity calculation..... Iter " + iter);
    }

    if (flags[kJointVes] && nves > 0) {
        stationColumns(flags, kJointVes);
        setStage("Sensitivity calculation...... Iter " + iter);
    }
    if (flags[kJointMt] && nmt > 0) {
        stationColumns(flags, kJointMt);
        setStage("Sensitivity calculation....... Iter " + iter);
    }
    return true;
}

// --- the iteration -------------------------------------------------------------------------------

void LayeredJoint::RoughnessMatrix()
{
    const int n = static_cast<int>(pars.size());
    // Row i of D compares parameter i with its linked neighbours. An inner node has -1, 2.1, -1,
    // an end node 1.1 and -1, and a layer of one node just 1.1.
    std::vector<double> D(sz(n) * sz(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const par &p = pars[sz(i)];
        double sum = 0.0;
        for (const JointLink &l : p.links)
            sum += l.weight;
        D[sz(i) * sz(n) + sz(i)] = (p.links.empty() ? 1.0 : sum) + kRoughnessShift;
        for (const JointLink &l : p.links)
            D[sz(i) * sz(n) + sz(l.index)] -= l.weight;
    }
    m_R.assign(sz(n) * sz(n), 0.0);
    // Forms D transposed times D, the upper part within the band, and mirrors it. For a node well
    // inside a run the diagonal is 1 + 2.1 * 2.1 + 1 = 6.41. The matrix depends on the links
    // alone, so it is built once for a run.
    for (int i = 0; i < n; ++i)
        for (int j = i; j <= std::min(i + kBand, n - 1); ++j) {
            double s = 0.0;
            for (int k = std::max(i - kBand, 0); k <= std::min(i + kBand, n - 1); ++k)
                s += D[sz(k) * sz(n) + sz(i)] * D[sz(k) * sz(n) + sz(j)];
            m_R[sz(i) * sz(n) + sz(j)] += s;
            if (j != i)
                m_R[sz(j) * sz(n) + sz(i)] += s;
        }
}

void LayeredJoint::WeightedResiduals()
{
    const int n = static_cast<int>(datavector.size());
    for (int d = 0; d < n; ++d) {
        const jointdatum &j = datavector[sz(d)];
        // The weight is applied once here and once to the columns, so the squared weight acts in
        // the normal equations, as in JointMisfit.
        m_r->SetValue(d, static_cast<float>((j.obstrans - j.calctrans) * j.weight));
    }
}

void LayeredJoint::NormalEquations()
{
    const int n = static_cast<int>(pars.size());
    const int nd = static_cast<int>(datavector.size());
    for (int d = 0; d < nd; ++d)
        m_w->SetValue(d, static_cast<float>(datavector[sz(d)].weight));
    for (int i = 0; i < n; ++i) {
        // The columns are weighted in place. A second call without new sensitivities would weight
        // them twice. The residuals must already be weighted.
        columns[sz(i)]->Mul(*m_w);
        m_g[sz(i)] = columns[sz(i)]->Dot(*m_r);
    }
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            const float v = columns[sz(i)]->Dot(*columns[sz(j)]);
            m_N[sz(i)][sz(j)] = v;
            m_N[sz(j)][sz(i)] = v;
        }
    for (int i = 0; i < n; ++i) {
        const double d = m_N[sz(i)][sz(i)];
        // Each row and its right-hand side are divided by the root of the diagonal. A diagonal of
        // 4 gives s = 0.5 and becomes 2, so the diagonal now holds the length of the weighted
        // column. A fixed parameter has a column of zeros and keeps s = 1. Columns are not scaled,
        // so the matrix is no longer symmetric.
        const double s = d > 0.0 ? 1.0 / std::sqrt(d) : 1.0;
        m_g[sz(i)] *= s;
        for (int j = 0; j < n; ++j)
            m_N[sz(i)][sz(j)] = static_cast<float>(s * m_N[sz(i)][sz(j)]);
    }
}

void LayeredJoint::GroupMeanReference()
{
    std::size_t i = 0;
    while (i < pars.size()) {
        // Takes a run of parameters of equal kind and layer, which works because BuildParameters
        // puts them next to each other. Each of them gets the mean of the run as its reference.
        std::size_t e = i;
        arofdoubleM values;
        while (e < pars.size() && pars[e].kind == pars[i].kind && pars[e].layer == pars[i].layer) {
            values.push_back(pars[e].value);
            ++e;
        }
        const double mean = MeanValid(values);
        for (std::size_t k = i; k < e; ++k)
            pars[k].reference = mean;
        i = e;
    }
}

void LayeredJoint::ReferenceRoughness()
{
    const std::size_t n = pars.size();
    // Roughness of the present departure from the reference, computed once for an iteration from
    // the start values. It stays zero for style 0, where only the change of the model is smoothed.
    m_Rm.assign(n, 0.0);
    if (settings.InversionStyle == 0)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            s += m_R[i * n + j] * (pars[j].value - pars[j].reference);
        m_Rm[i] = s;
    }
}

double LayeredJoint::JointMisfit() const
{
    double phi = 0.0;
    for (const jointdatum &j : datavector) {
        const double r = (j.obstrans - j.calctrans) * j.weight;
        phi += r * r;
    }
    // Beyond style 0 the roughness of the departure from the reference is added, averaged over the
    // parameters. The size check keeps a matrix that does not belong to the present parameters out
    // of the sum.
    if (settings.InversionStyle != 0 && !pars.empty() && m_R.size() == pars.size() * pars.size()) {
        const std::size_t n = pars.size();
        double term = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                s += m_R[i * n + j] * (pars[j].value - pars[j].reference);
            term += std::fabs((pars[i].value - pars[i].reference) * s);
        }
        // The weight of this term is the fixed damping setting, not the smoothing factor under
        // trial, so the misfits of different trials can be compared.
        phi += 0.5 * settings.DampingFac * term / static_cast<double>(n);
    }
    return phi;
}

double LayeredJoint::TrialUpdate(double step)
{
    const bool depthMode = !model.ThicknessMode;
    for (std::size_t i = 0; i < pars.size(); ++i) {
        par &p = pars[i];
        // Each trial starts again from the saved values, so trials do not build on each other and
        // may come in any order.
        p.value = p.saved;
        p.value = std::max(p.min, std::min(p.max, p.value + m_dx[i] * step * p.weight * p.free));
        if (depthMode && p.kind == kParBoundary)
            p.value = std::max(p.stepmin, std::min(p.stepmax, p.value));
    }
    // The model and the data vector are left at the trial, so the last trial made is the state the
    // iteration goes on with.
    ApplyParameters();
    if (auto done = UpdateComputed(m_flags); !done)
        m_warnings.push_back(done.error());
    return JointMisfit();
}

double LayeredJoint::SmoothingTrial(double x)
{
    // The search runs over the logarithm of the smoothing factor.
    const double a = std::exp(x);
    const std::size_t n = pars.size();
    const bool depthMode = !model.ThicknessMode;
    for (par &p : pars)
        p.value = p.saved;
    // Damping factor of each parameter, 1 at first. It shrinks where the solution would pass a
    // limit, and the system is then solved again so that the other parameters can make up for it.
    std::vector<double> sigma(n, 1.0);
    for (int pass = 0; pass < kDampingPasses; ++pass) {
        arofdoubleM b(n, 0.0);
        ararofdoubleM A(n, arofdoubleM(n, 0.0));
        for (std::size_t j = 0; j < n; ++j) {
            // The unknown is the step divided by sigma, so sigma enters the matrix and the
            // right-hand side here and is multiplied back into m_dx after the solution.
            b[j] = m_g[j] * sigma[j];
            if (settings.InversionStyle != 0)
                b[j] -= a * m_Rm[j] / 2.0;
            for (std::size_t k = 0; k < n; ++k)
                A[j][k] = m_N[j][k] * sigma[j] * sigma[k] + sigma[k] * a * m_R[j * n + k];
        }
        const arofdoubleM dx = SolveSVD(A, b);
        bool outOfRange = false;
        for (std::size_t j = 0; j < n; ++j) {
            // A solution that is too short or not finite counts as no change for that parameter.
            m_dx[j] = (j < dx.size() && std::isfinite(dx[j]) ? dx[j] : 0.0) * sigma[j];
            const par &p = pars[j];
            const double h = p.value + m_dx[j] * p.weight * p.free;
            const auto damp = [&](double limit) {
                // The closer the limit, the stronger the damping. If the limit is 1 away and the
                // step would be 2, the factor is (2 * 0.5 + 1) / 3, about 0.67; for a value
                // already on its limit it is about 1/3.
                sigma[j] *=
                    (2.0 * std::fabs(limit - p.value) / std::max(std::fabs(h - p.value), 1e-7)
                     + 1.0)
                    / 3.0;
                outOfRange = true;
            };
            if (h < p.min)
                damp(p.min);
            else if (h > p.max)
                damp(p.max);
            else if (depthMode && p.kind == kParBoundary) {
                if (h < p.stepmin)
                    damp(p.stepmin);
                else if (h > p.stepmax)
                    damp(p.stepmax);
            }
        }
        // Solving again is meant for the bounded scale. Otherwise the first solution stands and
        // TrialUpdate cuts the values off at their limits.
        if (!(outOfRange && settings.limBased))
            break;
    }
    return TrialUpdate(1.0);
}

double LayeredJoint::ShorterStep(double before)
{
    // Keeps the direction in m_dx from the last smoothing trial and halves its length each time.
    // Returns the first step whose misfit lies below the given one, or 0 when none does.
    for (const double step : {0.5, 0.25, 0.125}) {
        const double misfit = TrialUpdate(step);
        if (stopped())
            return step;
        if (misfit < before)
            return step;
    }
    // No step lowers the misfit: the iteration's start model comes back.
    for (par &p : pars)
        p.value = p.saved;
    ApplyParameters();
    if (auto done = UpdateComputed(m_flags); !done)
        m_warnings.push_back(done.error());
    return 0.0;
}

double LayeredJoint::OptimizeSmoothing(int n, double upper, double lower, double &best)
{
    pump();
    searchStages.clear();
    std::vector<double> phi(sz(n), 0.0), xs(sz(n), 0.0);
    for (int i = n - 1; i >= 0; --i) {
        // Evenly spaced logarithms, taken from the largest factor, the smoothest step, down to the
        // smallest. With n = 8, i = 7 gives the upper end and i = 0 the lower.
        xs[sz(i)] = n > 1 ? lower + (upper - lower) * i / (n - 1) : lower;
        phi[sz(i)] = std::log(std::max(SmoothingTrial(xs[sz(i)]), DBL_MIN));
        if (stopped()) {
            // The 0 returned here is not a misfit; the caller has to check for the stop before it
            // compares.
            best = xs[sz(i)];
            return 0.0;
        }
        const std::string text = "Smoothing factor optimize Iter " + std::to_string(iteration) + " "
            + ValueToStr(static_cast<double>(n - i) / n * 100.0, 0, true) + "%";
        searchStages.push_back(text);
        setStage(text);
    }
    double least = 1e19;
    // Taken if no trial stays below the starting bound. On equal misfits the strict comparison
    // keeps the smaller factor.
    best = xs.empty() ? lower : xs[0];
    for (int i = 0; i < n; ++i)
        if (phi[sz(i)] < least) {
            least = phi[sz(i)];
            best = xs[sz(i)];
        }
    // The loop ended with the smallest factor, so the best one is solved again to put its step,
    // its model and its responses in place.
    return SmoothingTrial(best);
}

void LayeredJoint::StepLimits()
{
    // Thicknesses cannot make boundaries cross, so the limits are needed for depths alone.
    if (model.ThicknessMode)
        return;
    const int L = static_cast<int>(model.layers.size());
    for (par &p : pars) {
        if (p.kind != kParBoundary)
            continue;
        const int i = p.layer, K = p.node;
        const double x = model.layers[sz(i) + 1].boundary[sz(K)].re;
        const double z = model.layers[sz(i) + 1].boundary[sz(K)].im;
        const double b = model.BoundaryBase(K);
        const double zup = i == 0 ? b : model.layers[sz(i)].boundary[sz(K)].im;
        double zlow = 0.0;
        if (i + 2 < L)
            zlow = model.layers[sz(i) + 2].boundary[sz(K)].im;
        else if (model.mesh && !model.mesh->znodes.empty())
            zlow = model.mesh->ReliefZ(x, model.mesh->znodes.back());
        else
            zlow = z + (z - zup);
        // A boundary may move by a third of the gap to either neighbour. With neighbours at 0 and
        // 15 and the boundary at 9, it may go from 6 to 11. Two neighbours that approach each
        // other still keep a third of their gap. The base is subtracted because the parameter is
        // measured from it.
        const double up = zup + (z - zup) * 2.0 / 3.0 - b;
        const double low = zlow - (zlow - z) * 2.0 / 3.0 - b;
        // The limits are put on the parameter's scale, so TrialUpdate can compare them with the
        // value directly.
        if (settings.limBased) {
            p.stepmin = p.transform.Forward(up);
            p.stepmax = p.transform.Forward(low);
        } else {
            p.stepmin = safeLog(up);
            p.stepmax = safeLog(low);
        }
    }
}

Expected<void> LayeredJoint::Setup(const JointFlags &flags)
{
    m_flags = flags;
    if (model.mesh)
        model.layers = model.mesh->layers;
    if (flags[kJointGravity] || flags[kJointMagnetics])
        if (auto done = ScaleGravMag(); !done)
            return done;
    iteration = 0;
    if (auto done = BuildDataVector(flags); !done)
        return done;
    BuildParameters(flags);
    // Writes the clamped start values back, so the first response belongs to the parameters and
    // not to the values they were read from.
    ApplyParameters();
    if (flags[kJointSrt] && srt) {
        // The one run that rebuilds the points; the later ones reuse them.
        const Expected<bool> done = ForwardSRT(false, true);
        if (!done)
            return fail(done.error());
    }
    if (flags[kJointTem] && tem) {
        // The threshold is determined anew, and the observed values transformed earlier are
        // brought to it. This has to precede UpdateComputed, or observed and computed values would
        // be on different scales.
        tem->SignedLogThreshold();
        temThreshold = tem->threshold();
        for (int e = 0; e < ntem; ++e)
            if (datavector[sz(temStart + e)].kind == kDatumTemTime)
                datavector[sz(temStart + e)].obstrans =
                    PseudoLog(temThreshold, datavector[sz(temStart + e)].observed);
    }
    if (auto done = UpdateComputed(flags); !done)
        return done;
    if (flags[kJointSrt] && srt)
        srt->SizeDerivatives();

    const std::size_t n = pars.size();
    const int nd = std::max(1, static_cast<int>(datavector.size()));
    // At least one row, as in the columns, since these vectors are multiplied with them.
    m_w = std::make_unique<TSSEVector>(nd);
    m_r = std::make_unique<TSSEVector>(nd);
    m_g.assign(n, 0.0);
    m_N.assign(n, std::vector<float>(n, 0.0f));
    m_dx.assign(n, 0.0);
    AllocateColumns();
    // Both settings begin with the start model as the reference; Previous moves it on after each
    // iteration.
    if (settings.StartModel || settings.Previous)
        for (par &p : pars)
            p.reference = p.value;
    RoughnessMatrix();
    return {};
}

void LayeredJoint::Release()
{
    // Frees the large arrays of the run. Parameters, data vector and misfits stay for the caller
    // to read.
    columns.clear();
    m_w.reset();
    m_r.reset();
    m_g.clear();
    m_N.clear();
    m_dx.clear();
    m_Rm.clear();
}

Expected<void> LayeredJoint::JointInversion(const JointFlags &flags)
{
    if (inCalc)
        *inCalc = true;
    if (stop)
        stop->clear(StopSource::RunButton);
    misfits.clear();
    steps.clear();
    Expected<void> result;
    // The common exit of all paths: it returns the layers to the mesh, frees the memory and clears
    // the busy flag, the stop request, the gauge and the stage text. A new return in this method
    // has to call it too.
    const auto finish = [&] {
        if (model.mesh)
            model.mesh->layers = model.layers;
        if (hooks.sectionChanged)
            hooks.sectionChanged();
        Release();
        if (hooks.gauge)
            hooks.gauge(0);
        if (inCalc)
            *inCalc = false;
        if (stop)
            stop->clear(StopSource::RunButton);
        if (hooks.stage)
            hooks.stage("");
    };

    if (auto done = Setup(flags); !done) {
        finish();
        return done;
    }
    // With nothing to adjust, the run ends before the costly sensitivities.
    if (pars.empty()
        || std::none_of(pars.begin(), pars.end(), [](const par &p) { return p.free != 0; })) {
        finish();
        return fail(
            QT_TRANSLATE_NOOP("kestrane::Messages",
                              "The layered model has no free parameter for the chosen methods: "
                              "nothing to invert."));
    }
    // The first entry is the misfit of the start model; each completed iteration adds one.
    misfits.push_back(JointMisfit());

    const int total = std::max(1, settings.IterNumb);
    const std::size_t n = pars.size();
    do {
        ++iteration;
        const Expected<bool> sens = CalcSensitivities(flags);
        if (!sens) {
            result = fail(sens.error());
            break;
        }
        // A stop leaves the loop without an error, so a stopped run returns success with the model
        // reached so far.
        if (!*sens || stopped())
            break;
        // The order matters: NormalEquations needs the weighted residuals, and ReferenceRoughness
        // the references set just before it.
        WeightedResiduals();
        NormalEquations();
        if (settings.Median || settings.ZeroReference)
            GroupMeanReference();
        ReferenceRoughness();
        double mlo = 1e30, mhi = -1e30;
        for (std::size_t i = 0; i < n; ++i) {
            const double d = m_N[i][i];
            // Zero diagonals belong to fixed or unseen parameters and would pull the lower end of
            // the search to its floor.
            if (d != 0.0) {
                mlo = std::min(mlo, d);
                mhi = std::max(mhi, d);
            }
        }
        if (!(mhi > 0.0)) {
            // Every free column is zero: the data do not see the parameters.
            result = fail(
                QT_TRANSLATE_NOOP("kestrane::Messages",
                                  "The data do not depend on any free parameter of the layered "
                                  "model: nothing to invert."));
            break;
        }
        // The range of the smoothing factor follows the scaled diagonal. Diagonals from 0.2 to 5
        // give a search from 0.1 to 50; with the 8 trials of the first iteration each factor is
        // then about 2.4 times the next smaller one.
        const double lower = std::max(1e-8, mlo / 2.0), upper = 10.0 * mhi;
        for (par &p : pars)
            p.saved = p.value;
        std::fill(m_dx.begin(), m_dx.end(), 0.0);
        // The limits follow the boundaries as they lie now, so they are computed anew in each
        // iteration.
        StepLimits();
        // The misfit the last iteration ended with (or the run's start).
        const double before = misfits.back();
        double best = 0.0;
        const double reached =
            OptimizeSmoothing(iteration == 1 ? 8 : 6, std::log(upper), std::log(lower), best);
        if (stopped())
            break;
        // The best trial may still raise the misfit (a linearisation far from the data): shorter
        // steps along the same dx are tried before the iteration is given up.
        if (!(reached < before)) {
            const double step = ShorterStep(before);
            steps.push_back(step);
            if (stopped())
                break;
            // ShorterStep has already put the model of the iteration's start back, so the run can
            // end here without spoiling the result.
            if (step == 0.0) {
                m_warnings.push_back(
                    Error(QT_TRANSLATE_NOOP("kestrane::Messages", "No further decrease of misfit")));
                break;
            }
        } else {
            steps.push_back(1.0);
        }
        // Done before the misfit is recorded, so the next iteration compares its trials with a
        // value measured against the same reference.
        if (settings.Previous)
            for (par &p : pars)
                p.reference = p.saved;
        if (stopped())
            break;
        misfits.push_back(JointMisfit());
        // The mesh receives the layers before the hooks are called, so a redraw shows the model of
        // this iteration.
        if (model.mesh)
            model.mesh->layers = model.layers;
        if (hooks.sectionChanged)
            hooks.sectionChanged();
        if (hooks.showIteration)
            hooks.showIteration();
        pump();
        if (hooks.gauge)
            hooks.gauge(
                static_cast<int>(std::lround(static_cast<double>(iteration) / total * 100.0)));
    } while (iteration < total);

    finish();
    return result;
}

} // namespace kestrane
