/*
 * Chooses default mesh settings for a line and builds the X and Z node lists from them.
 * DefaultSettings fills meshsettings from the stations, the depths and an earlier line; the count
 * functions then predict the number of nodes, and the build functions create them. Counts are
 * checked before anything is built, so an axis over kMaxMeshNodes ends as an empty list, and
 * NodeLimitCause puts the reason into words. Counting and building must follow the same branches,
 * or the check would guard a different mesh.
 */
#include "survey/mesh_constructor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

#include "numerics/memory_budget.h"
#include "numerics/statistics.h"

namespace kestrane {

// Finds q so that n layers, starting with h and each q times the one above, add up to T. The
// caller's h may be reduced to keep q at 1 or more. For n = 2, h = 4, T = 6 the first q is 0.5; h
// / 1.5 = 2.667 then gives 1.25. Unusable input returns 1 and leaves h alone.
double SolveFactor(double &h, int n, double T)
{
    if (!(h > 0.0) || !(T > 0.0) || n < 2)
        return 1.0;
    const double h0 = h;
    // Each division by 1.5 shrinks the sum of the layers; once n * h < T the factor exceeds 1.
    // The bound only guards against arithmetic that never gets there.
    for (int attempt = 0; attempt < 4000; ++attempt) {
        double q = 1.0;
        for (int step = 0; step < 31; ++step) {
            double S = 0.0, D = 0.0, pk = 1.0, pk1 = 0.0; // q^k and q^(k-1)
            for (int k = 0; k < n; ++k) {
                S += h * pk;
                D += k * h * pk1;
                pk1 = pk;
                pk *= q;
            }
            if (D == 0.0)
                break;
            // Newton step: S is the total thickness for the current q and D its derivative.
            q += (T - S) / D;
        }
        // A Newton run that overflowed was chasing a factor far above the cap.
        if (std::isnan(q) || q > 2.0)
            q = 2.0;
        if (q >= 1.0)
            return q;
        h /= 1.5;
    }
    // Nothing was found, so the caller gets its own h back with equal layers.
    h = h0;
    return 1.0;
}

namespace {

arofdoubleM gapsOf(const arofdoubleM &nodes)
{
    // Needs at least one node, or the unsigned size wraps; both callers return early below two.
    arofdoubleM gaps(nodes.size() - 1);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        gaps[i] = nodes[i + 1] - nodes[i];
    return gaps;
}

// The robust mean gap, or 0 when there is none to regularise by.
double meanGap(const arofdoubleM &gaps)
{
    const double m = RobustMean(gaps);
    return isMissing(m) || !(m > 0.0) ? 0.0 : m;
}

} // namespace

// Counts the nodes RegularizeNodes would create, without creating them. The result is a double, so
// that a tiny mean gap gives a huge number instead of an integer overflow. With a mean gap of 1,
// the nodes 0, 1, 2, 5 count 1 + 1 + 1 + 3 = 6.
double RegularizedNodeCount(const arofdoubleM &nodes)
{
    if (nodes.size() < 2)
        return static_cast<double>(nodes.size());
    const arofdoubleM gaps = gapsOf(nodes);
    const double m = meanGap(gaps);
    if (m == 0.0)
        return static_cast<double>(nodes.size());
    double count = 1.0;
    for (double g : gaps)
        count += std::max(0.0, roundHalfEven(g / m));
    return count;
}

arofdoubleM RegularizeNodes(const arofdoubleM &nodes)
{
    if (nodes.size() < 2)
        return nodes;
    const double count = RegularizedNodeCount(nodes);
    // Checked before the loop, which would otherwise fill memory; the negated comparison also
    // stops a NaN.
    if (!(count <= kMaxMeshNodes))
        return {};
    const arofdoubleM gaps = gapsOf(nodes);
    const double m = meanGap(gaps);
    if (m == 0.0)
        return nodes;
    arofdoubleM out{nodes.front()};
    double at = nodes.front();
    for (double g : gaps) {
        const double k = roundHalfEven(g / m);
        for (double s = 0; s < k; ++s) {
            // A gap of 3 with mean 1 is split into 3 steps of 1; the new nodes divide the gap
            // evenly.
            at += g / k;
            out.push_back(at);
        }
    }
    return out;
}

namespace {

// Takes each value that is not missing and lies kNodeTolerance or more from every value taken
// before it; returns them sorted.
arofdoubleM distinctSorted(const arofdoubleM &values)
{
    std::set<double> taken;
    for (double v : values) {
        if (isMissing(v))
            continue;
        // The first taken value above v - kNodeTolerance is the only one to check: if it is not
        // below v + kNodeTolerance, neither are those after it. Which value of a close group stays
        // depends on the input order.
        const auto near = taken.upper_bound(v - kNodeTolerance);
        if (near != taken.end() && *near < v + kNodeTolerance)
            continue;
        taken.insert(v);
    }
    return arofdoubleM(taken.begin(), taken.end());
}

} // namespace

// A settings vector that is too short reads as 0 for the slots it lacks, which flag() takes as
// off.
double MeshConstructor::slot(int k) const
{
    return static_cast<std::size_t>(k) < meshsettings.size() ? meshsettings[static_cast<std::size_t>(k)]
                                                              : 0.0;
}

// Settings are stored as doubles, so a switch is rounded first: 0.4 is off, 0.6 is on.
bool MeshConstructor::flag(int k) const { return roundHalfEven(slot(k)) != 0.0; }

void MeshConstructor::DefaultSettings(int activeLine,
                                      const std::function<const arofdoubleM &(int line)> &lineSettings)
{
    // Settings already present are never overwritten.
    if (!meshsettings.empty())
        return;
    arofdoubleM &s = meshsettings;
    s.assign(kMeshSettingsCount, 0.0);
    const int count = static_cast<int>(positions.size());
    const double first = count > 0 ? positions.front() : 0.0;
    const double last = count > 0 ? positions.back() : 0.0;

    // X
    if (count >= 4) {
        s[kMsXInPoints] = 1.0;
        s[kMsXMin] = first;
        s[kMsXMax] = last;
        s[kMsXCount] = count - 1;
    } else {
        s[kMsXInPoints] = 0.0;
        s[kMsXMin] = first;
        s[kMsXMax] = last;
        if (count <= 1) {
            // One station spans no width, so the first depth spacing supplies it: a station at 100
            // with depths 10 and 30 gets a model from 90 to 110. Without a spacing it reaches 50
            // to each side.
            double half = depths.size() >= 2 ? std::fabs(depths[1] - depths[0]) / 2.0 : 0.0;
            if (half == 0.0)
                half = 50.0;
            s[kMsXMin] = first - half;
            s[kMsXMax] = first + half;
        }
        s[kMsXCount] = 10.0;
    }

    // First-layer height and factor: half the mean station spacing and half the line's length.
    // A single station has no spacing; the model width then stands for the line's length and
    // the X node count for its stations.
    double h, total;
    if (count >= 2 && last > first) {
        // Stations at 0, 10, 20, 30, 40 give h = 40 / 8 = 5 and a total of 20. Fifteen layers of 5
        // are far too thick, so SolveFactor divides h four times, to about 0.99.
        h = (last - first) / (2.0 * (count - 1));
        total = (last - first) / 2.0;
    } else {
        const double width = s[kMsXMax] - s[kMsXMin];
        h = width / (2.0 * s[kMsXCount]);
        total = width / 2.0;
    }
    s[kMsFactor] = SolveFactor(h, 15, total);
    // Stored after SolveFactor, which may have reduced h.
    s[kMsFirstLayer] = h;

    // Z
    if (depths.size() <= 1) {
        s[kMsZInPoints] = 0.0;
        s[kMsZCount] = 15.0;
        s[kMsZRegular] = 0.0;
    } else {
        s[kMsZInPoints] = 1.0;
        s[kMsZMin] = depths.front();
        s[kMsZMax] = depths.back();
        s[kMsZCount] = static_cast<double>(depths.size());
        s[kMsZRegular] = 1.0;
    }

    // The layering of the nearest earlier line that has settings.
    if (lineSettings) {
        for (int k = activeLine; k >= 0; --k) {
            const arofdoubleM &other = lineSettings(k);
            // A vector too short to hold kMsZCount counts as having no settings. The search begins
            // with the active line itself.
            if (other.size() <= kMsZCount)
                continue;
            s[kMsFirstLayer] = other[kMsFirstLayer];
            s[kMsFactor] = other[kMsFactor];
            s[kMsZCount] = other[kMsZCount];
            break;
        }
    }
}

double MeshConstructor::XNodeCount() const
{
    if (flag(kMsXInPoints)) {
        const arofdoubleM nodes = distinctSorted(positions);
        return flag(kMsXRegular) ? RegularizedNodeCount(nodes) : static_cast<double>(nodes.size());
    }
    return roundHalfEven(slot(kMsXCount));
}

double MeshConstructor::ZNodeCount() const
{
    if (flag(kMsZInPoints)) {
        arofdoubleM all = depths;
        // The maximum depth joins the sensor depths as one more node; if a sensor already lies
        // there, distinctSorted merges the two.
        all.push_back(slot(kMsZMax));
        const arofdoubleM nodes = distinctSorted(all);
        return flag(kMsZRegular) ? RegularizedNodeCount(nodes) : static_cast<double>(nodes.size());
    }
    return std::max(2.0, roundHalfEven(slot(kMsZCount)));
}

namespace {

std::string countText(double n)
{
    // The bound keeps the conversion to long long in range; a NaN fails the comparison and takes
    // the text.
    return n < 1e15 ? std::to_string(static_cast<long long>(n)) : std::string("more than 10^15");
}

} // namespace

double MeshArrayBytes(double xNodes, double zNodes)
{
    // An axis has one cell fewer than nodes. Without the clamp, zero nodes on both axes would give
    // -1 * -1 = 1 cell.
    const double cells = std::max(0.0, xNodes - 1.0) * std::max(0.0, zNodes - 1.0);
    return cells * kMeshCellBytes;
}

// An empty string means the mesh fits. The node limit is tested before the memory, and a budget of
// 0 stands for ModelMemoryBudget().
std::string MeshSizeCause(double xNodes, double zNodes, std::uint64_t budget)
{
    if (!(xNodes <= kMaxMeshNodes) || !(zNodes <= kMaxMeshNodes))
        return "its " + countText(xNodes) + " X and " + countText(zNodes)
            + " Z nodes exceed the " + countText(kMaxMeshNodes) + " a mesh axis may have";
    const double limit = static_cast<double>(budget ? budget : ModelMemoryBudget());
    const double bytes = MeshArrayBytes(xNodes, zNodes);
    if (bytes > limit)
        return "its cells would need " + MemorySizeText(bytes) + ", more than the "
            + MemorySizeText(limit) + " a model may take";
    return {};
}

// Reports the first obstacle found: X nodes, then Z nodes, then memory for the cells. Empty when
// there is none.
std::string MeshConstructor::NodeLimitCause() const
{
    const auto count = countText;
    const double x = XNodeCount(), z = ZNodeCount();
    if (!(x <= kMaxMeshNodes)) {
        if (flag(kMsXInPoints))
            return "making the X nodes regular splits the gaps between the stations into "
                + count(x) + " nodes (stations unevenly spaced)";
        return "the mesh settings ask for " + count(x) + " X nodes";
    }
    if (!(z <= kMaxMeshNodes)) {
        if (flag(kMsZInPoints))
            return "the Z nodes at the sensor depths" + std::string(flag(kMsZRegular) ? ", made regular," : "")
                + " would be " + count(z)
                + " (a sensor height far from the others, or sensors almost at one depth)";
        return "the mesh settings ask for " + count(z) + " Z nodes";
    }
    return MeshSizeCause(x, z);
}

void MeshConstructor::BuildXNodes()
{
    if (!(XNodeCount() <= kMaxMeshNodes)) {
        xnodes.clear();
        return;
    }
    if (flag(kMsXInPoints)) {
        xnodes = distinctSorted(positions);
        if (flag(kMsXRegular))
            xnodes = RegularizeNodes(xnodes);
        return;
    }
    const double n = roundHalfEven(slot(kMsXCount));
    const double a = slot(kMsXMin), b = slot(kMsXMax);
    xnodes.clear();
    if (n == 1.0)
        xnodes.push_back(a);
    // Both ends are included: 5 nodes from 0 to 100 are 0, 25, 50, 75, 100. The test n >= 2 keeps
    // n - 1 from being zero, and a count below 1 leaves the list empty.
    for (double i = 0; n >= 2.0 && i < n; ++i)
        xnodes.push_back(a + i / (n - 1.0) * (b - a));
}

void MeshConstructor::BuildZNodes()
{
    if (!(ZNodeCount() <= kMaxMeshNodes)) {
        znodes.clear();
        return;
    }
    if (flag(kMsZInPoints)) {
        arofdoubleM all = depths;
        all.push_back(slot(kMsZMax));
        znodes = distinctSorted(all);
        if (flag(kMsZRegular))
            znodes = RegularizeNodes(znodes);
        return;
    }
    const double n = std::max(2.0, roundHalfEven(slot(kMsZCount)));
    const double factor = slot(kMsFactor);
    znodes.assign({0.0, slot(kMsFirstLayer)});
    for (double i = 2; i < n; ++i) {
        const std::size_t k = znodes.size();
        // Each layer is the previous one times the factor: a first layer of 1 and a factor of 1.5
        // give 0, 1, 2.5, 4.75.
        znodes.push_back(znodes[k - 1] + (znodes[k - 1] - znodes[k - 2]) * factor);
    }
}

} // namespace kestrane
