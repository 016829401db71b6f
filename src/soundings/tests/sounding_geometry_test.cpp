#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>

#include "soundings/sounding_geometry.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

constexpr double kPi = std::numbers::pi;

ABCDMNOPrecords receiver(int rxtype, arofcomplexM points)
{
    ABCDMNOPrecords r;
    r.rxtype = rxtype;
    r.rxpoints = std::move(points);
    return r;
}

multireceiver sounding(int txcode, arofcomplexM txpoints, std::vector<ABCDMNOPrecords> receivers)
{
    multireceiver tx;
    tx.txcode = txcode;
    tx.txtype = std::abs(txcode);
    tx.txpoints = std::move(txpoints);
    tx.receivers = std::move(receivers);
    return tx;
}

// A closed square loop of side a centred on (cx, cy), counter-clockwise.
arofcomplexM square(double a, double cx = 0.0, double cy = 0.0)
{
    const double h = a / 2.0;
    return {{cx - h, cy - h}, {cx + h, cy - h}, {cx + h, cy + h}, {cx - h, cy + h}, {cx - h, cy - h}};
}

// The number of true entries of a flag list.
int count(const arofboolM &f)
{
    int n = 0;
    for (const bool b : f)
        n += b ? 1 : 0;
    return n;
}

// Offset (along, across) of p from g for a segment along unit vector u.
complexM localOffset(complexM g, complexM p, complexM u)
{
    const double dx = p.re - g.re, dy = p.im - g.im;
    return {dx * u.re + dy * u.im, dy * u.re - dx * u.im};
}

TEST(GaussRules, StoredTableIntegratesPolynomials)
{
    for (int order = 1; order <= 7; ++order) {
        double wsum = 0.0;
        for (int i = 0; i < order; ++i)
            wsum += GaussWeight(order, i);
        EXPECT_NEAR(wsum, 1.0, 2e-7) << order;
        // Exact for degree 2n − 1 up to the seven stored decimals: ∫0..1 x^d dx = 1/(d + 1).
        for (int d = 0; d < 2 * order; ++d) {
            double s = 0.0;
            for (int i = 0; i < order; ++i)
                s += GaussWeight(order, i) * std::pow(GaussNode(order, i), d);
            EXPECT_NEAR(s, 1.0 / (d + 1), order == 5 ? 2e-6 : 3e-7) << "order " << order << ", degree " << d;
        }
    }
    // The order-5 end nodes are kept as stored, not as the exact 0.0469101 and 0.9530899.
    EXPECT_EQ(GaussNode(5, 0), 0.04691);
    EXPECT_EQ(GaussNode(5, 4), 0.95309);
    EXPECT_EQ(GaussWeight(5, 2), 0.2844445);
    EXPECT_EQ(GaussNode(1, 0), 0.5);

    for (const int order : {0, -1, 8, 100})
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(GaussNode(order, i), 0.0);
            EXPECT_EQ(GaussWeight(order, i), 0.0);
        }
    EXPECT_EQ(GaussNode(3, 3), 0.0);
    EXPECT_EQ(GaussWeight(3, -1), 0.0);
}

TEST(SoundingLists, DistancesMatchWithinTheRelativeTolerance)
{
    struct Case {
        double value;
        int index; // expected index in the list {0, 50, 1000}
    };
    const Case cases[] = {
        {50.0, 1},           {50.0 * (1 + 1e-14), 1}, {50.0 * (1 - 1e-14), 1},
        {1000.0 * (1 + 5e-14), 2}, {0.0, 0},          {50.0 * (1 + 1e-12), 3},
        {1e-34, 0}, // below the 1e-20 floor the test is absolute: 100·1e-34/1e-20 < 1e-11
        {1e-25, 3}, // 100·1e-25/1e-20 is not
    };
    for (const Case &c : cases) {
        arofdoubleM list = {0.0, 50.0, 1000.0};
        EXPECT_EQ(AddDistance(list, c.value), c.index) << c.value;
        EXPECT_EQ(list.size(), c.index == 3 ? 4u : 3u);
    }

    arofintM idx = {4, 9};
    EXPECT_EQ(AddIndex(idx, 9), 1);
    EXPECT_EQ(AddIndex(idx, 5), 2);
    EXPECT_EQ(idx, (arofintM{4, 9, 5}));
}

TEST(SoundingLists, IndexedDistanceListAgreesWithTheScan)
{
    // Random distances with many near repeats: the sorted look-up returns what a scan returns.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.0, 2000.0);
    std::uniform_int_distribution<int> pick(0, 3);
    arofdoubleM scan;
    DistanceList list;
    arofdoubleM seen;
    for (int i = 0; i < 4000; ++i) {
        double x;
        if (seen.empty() || pick(gen) == 0)
            x = u(gen);
        else {
            const double base = seen[static_cast<std::size_t>(gen() % seen.size())];
            const double rel[] = {0.0, 3e-14, -9e-14, 1.5e-13, -4e-13};
            x = base * (1.0 + rel[gen() % 5]);
        }
        seen.push_back(x);
        ASSERT_EQ(list.add(x), AddDistance(scan, x)) << i;
    }
    EXPECT_EQ(list.values(), scan);
    // Offsets of broken geometry never match and never disturb the look-up.
    for (const double bad : {std::nan(""), HUGE_VAL, std::nan(""), HUGE_VAL})
        EXPECT_EQ(list.add(bad), AddDistance(scan, bad));
    EXPECT_EQ(list.add(seen[10]), AddDistance(scan, seen[10]));
    EXPECT_EQ(list.size(), static_cast<int>(scan.size()));
}

TEST(SoundingNormalisation, WireLengthsAndLoopAreas)
{
    // A loop whose fan from the first point folds back: its norm is the sum of the absolute
    // triangle areas, 8 + 4 + 6 = 18, not the enclosed area 10.
    const arofcomplexM dart = {{0, 0}, {4, 0}, {4, 4}, {3, 1}, {0, 4}, {0, 0}};
    struct Case {
        int txcode;
        arofcomplexM txpoints;
        int rxtype;
        arofcomplexM rxpoints;
        double txnorm, rxnorm;
    };
    const Case cases[] = {
        {3, square(100.0), kRxCoil, {{0, 0}, {0, 0}}, 1e4, 1.0},
        {3, dart, kRxLoop, square(20.0), 18.0, 400.0},
        {2, {{0, 0}, {30, 40}}, kRxLine, {{100, 0}, {100, 20}}, 50.0, 20.0},
        {-2, {{0, 0}, {30, 40}}, kRxElectric, {{100, 0}, {100, 20}}, 50.0, 1.0},
        {0, {{0, 0}, {0, 0}}, kRxHorizontal, {{10, 0}, {11, 0}}, 1.0, 1.0},
        {1, {{0, 0}, {1, 0}}, kRxLoop, {{0, 0}, {1, 0}}, 1.0, 1.0}, // too few corners
        {2, {{5, 5}}, kRxLine, {}, 1.0, 1.0},
    };
    for (const Case &c : cases) {
        multireceiver tx = sounding(c.txcode, c.txpoints, {receiver(c.rxtype, c.rxpoints)});
        tx.receivers[0].rxnorm = tx.receivers[0].txnorm = -7.0;
        SoundingNormalisation(tx);
        EXPECT_DOUBLE_EQ(tx.receivers[0].txnorm, c.txnorm) << "tx " << c.txcode << " rx " << c.rxtype;
        EXPECT_DOUBLE_EQ(tx.receivers[0].rxnorm, c.rxnorm) << "tx " << c.txcode << " rx " << c.rxtype;
    }
    EXPECT_EQ(TriangleArea({0, 0}, {4, 0}, {0, 3}), 6.0);
    EXPECT_EQ(TriangleArea({0, 0}, {0, 3}, {4, 0}), 6.0);
}

TEST(PrepareGeometry, VerticalDipoleWithACoil)
{
    EMFilterCache cache;
    const multireceiver tx =
        sounding(0, {{10, 20}, {10, 20}}, {receiver(kRxCoil, {{40, 60}, {40, 60}})});
    SoundingWork work;
    PrepareGeometry(tx, work, cache, true);

    ASSERT_EQ(cache.distances.size(), 1);
    EXPECT_DOUBLE_EQ(cache.distances[0], 50.0);
    EXPECT_EQ(cache.lambdas.size(), 100u);
    ASSERT_EQ(cache.j0weights.size(), 1u);
    ASSERT_EQ(cache.j1weights.size(), 1u);
    EXPECT_EQ(work.distindex, arofintM{0});
    EXPECT_TRUE(work.needhz[0]);
    EXPECT_TRUE(work.needte[0]);
    for (const arofboolM *f : {&work.needex, &work.needey, &work.needhx, &work.needhy, &work.needtm})
        EXPECT_FALSE((*f)[0]);
    EXPECT_FALSE(work.tmneeded);
    EXPECT_FALSE(work.anyloopfilter);

    // The dipole's frame is not rotated: the offset is the plain plan offset.
    const ReceiverWork &w = work.receivers[0];
    ASSERT_EQ(w.seglen.size(), 1u);
    EXPECT_EQ(w.txgauss, 1);
    EXPECT_EQ(w.rxgauss, 1);
    EXPECT_EQ(w.segoffsets[0][0][0], (complexM{30.0, 40.0}));
    EXPECT_EQ(w.segdist[0][0][0], 0);
    EXPECT_EQ(w.rxweights, arofdoubleM{1.0});
    EXPECT_TRUE(w.endoffsets[0][0].empty());

    // The filter row is the order-0 design for that distance.
    arofdoubleM lambdas;
    ararofdoubleM ref;
    FilterDesignCache fresh;
    DesignHankelFilter(fresh, true, 0, 100, 100, kHankelLower, kHankelUpper, {50.0}, lambdas, ref);
    EXPECT_EQ(cache.j0weights[0], ref[0]);
    EXPECT_EQ(cache.lambdas, lambdas);
}

TEST(PrepareGeometry, GroundedLineWithAnMNLine)
{
    // AB of length 100 along (0.6, 0.8); MN of length 20 along (1, 0), away from the wire.
    const complexM A{0, 0}, B{60, 80}, M{200, 0}, N{220, 0};
    const complexM u{0.6, 0.8};
    EMFilterCache cache;
    const multireceiver tx = sounding(2, {A, B}, {receiver(kRxLine, {M, N})});
    SoundingWork work;
    PrepareGeometry(tx, work, cache, true);

    const ReceiverWork &w = work.receivers[0];
    ASSERT_EQ(w.seglen.size(), 1u);
    EXPECT_DOUBLE_EQ(w.seglen[0], 100.0);
    EXPECT_DOUBLE_EQ(w.rxnorm, 20.0);
    EXPECT_EQ(w.txgauss, 5);
    EXPECT_EQ(w.rxgauss, 5);
    EXPECT_EQ(w.rxrows, 5);
    EXPECT_EQ(w.rxcols, 1);
    // MN's direction in the wire's frame: (cos, sin) of the angle from AB to MN.
    EXPECT_NEAR(w.segdir[0].re, 0.6, 1e-15);
    EXPECT_NEAR(w.segdir[0].im, -0.8, 1e-15);

    // 5 × 5 offsets from the wire's Gauss points to MN's, then 2 × 5 from the wire's ends.
    ASSERT_EQ(w.segoffsets[0].size(), 5u);
    for (int l = 0; l < 5; ++l) {
        ASSERT_EQ(w.segoffsets[0][static_cast<std::size_t>(l)].size(), 5u);
        const double gl = GaussNode(5, l);
        const complexM g{A.re + gl * (B.re - A.re), A.im + gl * (B.im - A.im)};
        for (int k = 0; k < 5; ++k) {
            const double gk = GaussNode(5, k);
            const complexM p{M.re + gk * (N.re - M.re), M.im};
            const complexM want = localOffset(g, p, u);
            const complexM got = w.segoffsets[0][static_cast<std::size_t>(l)][static_cast<std::size_t>(k)];
            EXPECT_NEAR(got.re, want.re, 1e-12);
            EXPECT_NEAR(got.im, want.im, 1e-12);
            const int gi = w.segdist[0][static_cast<std::size_t>(l)][static_cast<std::size_t>(k)];
            EXPECT_NEAR(cache.distances[gi], std::hypot(want.re, want.im), 1e-12);
            EXPECT_EQ(work.distindex[static_cast<std::size_t>(w.segslot[0][static_cast<std::size_t>(l)][static_cast<std::size_t>(k)])], gi);
        }
    }
    for (int e = 0; e < 2; ++e) {
        ASSERT_EQ(w.endoffsets[e][0].size(), 5u);
        const complexM end = e == 0 ? A : B;
        for (int k = 0; k < 5; ++k) {
            const complexM p{M.re + GaussNode(5, k) * (N.re - M.re), M.im};
            const complexM want = localOffset(end, p, u);
            EXPECT_NEAR(w.endoffsets[e][0][static_cast<std::size_t>(k)].re, want.re, 1e-12);
            EXPECT_NEAR(w.endoffsets[e][0][static_cast<std::size_t>(k)].im, want.im, 1e-12);
        }
    }

    // 35 distinct distances: the 25 of the Gauss points integrate the TE part, the 10 of the ends
    // the TM part; MN lies oblique to the wire, so both electric components are needed.
    ASSERT_EQ(work.distindex.size(), 35u);
    EXPECT_EQ(cache.distances.size(), 35);
    EXPECT_EQ(cache.j0weights.size(), 35u);
    EXPECT_EQ(count(work.needte), 25);
    EXPECT_EQ(count(work.needtm), 10);
    EXPECT_EQ(count(work.needex), 35);
    EXPECT_EQ(count(work.needey), 35);
    EXPECT_EQ(count(work.needhz) + count(work.needhx) + count(work.needhy), 0);
    EXPECT_TRUE(work.tmneeded);
    EXPECT_FALSE(work.anyloopfilter);
    double wsum = 0.0;
    for (const double v : w.rxweights)
        wsum += v;
    EXPECT_NEAR(wsum, 1.0, 2e-7);

    // A second preparation of the same sounding designs nothing new.
    SoundingWork again;
    PrepareGeometry(tx, again, cache, true);
    EXPECT_EQ(cache.distances.size(), 35);
    EXPECT_EQ(again.distindex, work.distindex);
}

TEST(PrepareGeometry, LoopWithACoincidentLoopIsFolded)
{
    EMFilterCache cache;
    const multireceiver tx = sounding(3, square(100.0), {receiver(kRxLoop, square(100.0))});
    SoundingWork work;
    PrepareGeometry(tx, work, cache, false);

    const ReceiverWork &w = work.receivers[0];
    EXPECT_EQ(w.seglen.size(), 4u);
    EXPECT_EQ(w.rxrows, 5);
    EXPECT_EQ(w.rxcols, 5);
    // The receiver's outer points lie 4.691 m inside each side: every side is cut into 16 pieces
    // of at most 4/3 of that, five points each.
    EXPECT_EQ(w.segpieces, arofintM(4, 16));
    EXPECT_EQ(w.segoffsets[0].size(), 80u);
    EXPECT_EQ(w.segoffsets[0][0].size(), 25u);
    EXPECT_DOUBLE_EQ(w.rxnorm, 1e4);
    EXPECT_TRUE(w.useloopfilter);
    EXPECT_EQ(w.loopfilter, 0);
    EXPECT_TRUE(work.allloopfilter);
    EXPECT_TRUE(work.anyloopfilter);
    ASSERT_EQ(cache.loopfilters.size(), 1u);
    const loopoptfilt &f = cache.loopfilters[0];
    EXPECT_EQ(f.txtype, 3);
    EXPECT_EQ(f.rxtype, 2);
    EXPECT_EQ(f.weights.size(), 100u);
    EXPECT_EQ(count(work.needhz), static_cast<int>(work.distindex.size()));
    EXPECT_EQ(count(work.needtm), 0);

    // Every point of a loop's interior sees a positive vertical field of a counter-clockwise
    // loop: the static part is positive and finite.
    EXPECT_GT(f.staticpart, 0.0);
    EXPECT_TRUE(std::isfinite(f.staticpart));
}

TEST(PrepareGeometry, ReciprocalLineEqualsExchangedPoints)
{
    const arofcomplexM ab = {{0, 0}, {60, 80}};
    const arofcomplexM mn = {{200, 0}, {215, 5}};
    const multireceiver reciprocal = sounding(-2, ab, {receiver(kRxLine, mn), receiver(kRxElectric, mn)});
    multireceiver swapped = sounding(2, mn, {receiver(kRxLine, ab), receiver(kRxElectric, ab)});
    const multireceiver before = reciprocal;

    EMFilterCache c1, c2;
    SoundingWork w1, w2;
    PrepareGeometry(reciprocal, w1, c1, true);
    PrepareGeometry(swapped, w2, c2, true);
    EXPECT_EQ(reciprocal, before) << "the record keeps its own points";

    EXPECT_EQ(c1.distances.values(), c2.distances.values());
    EXPECT_EQ(c1.j1weights, c2.j1weights);
    EXPECT_EQ(w1.distindex, w2.distindex);
    for (const auto flags : {&SoundingWork::needex, &SoundingWork::needey, &SoundingWork::needtm,
                             &SoundingWork::needte})
        EXPECT_EQ(w1.*flags, w2.*flags);
    for (std::size_t i = 0; i < 2; ++i) {
        const ReceiverWork &a = w1.receivers[i], &b = w2.receivers[i];
        EXPECT_EQ(a.rxnorm, b.rxnorm);
        EXPECT_EQ(a.seglen, b.seglen);
        EXPECT_EQ(a.segdir, b.segdir);
        EXPECT_EQ(a.segoffsets, b.segoffsets);
        EXPECT_EQ(a.segdist, b.segdist);
        EXPECT_EQ(a.endoffsets, b.endoffsets);
        EXPECT_EQ(a.enddist, b.enddist);
    }
    EXPECT_DOUBLE_EQ(w1.receivers[0].rxnorm, 100.0) << "MN takes the length of AB";

    // A loop receiver facing a reciprocal line has two points left after the exchange: no area,
    // no integration points, a zero folded filter, no failure. The record is unchanged.
    // The same points with an ordinary line come first; their filter must not be taken for the
    // exchanged geometry.
    SoundingWork direct;
    PrepareGeometry(sounding(2, ab, {receiver(kRxLoop, square(20.0, 300.0, 0.0))}), direct, c1, true);
    ASSERT_EQ(direct.receivers[0].loopfilter, 0);
    EXPECT_GT(std::fabs(c1.loopfilters[0].staticpart), 0.0);
    const multireceiver loop = sounding(-2, ab, {receiver(kRxLoop, square(20.0, 300.0, 0.0))});
    const multireceiver loopBefore = loop;
    SoundingWork w3;
    PrepareGeometry(loop, w3, c1, true);
    EXPECT_EQ(loop, loopBefore);
    EXPECT_TRUE(w3.receivers[0].useloopfilter);
    EXPECT_EQ(w3.receivers[0].loopfilter, 1);
    const loopoptfilt &f = c1.loopfilters[static_cast<std::size_t>(w3.receivers[0].loopfilter)];
    for (const double v : f.weights)
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(f.staticpart, 0.0);
}

TEST(PrepareGeometry, EqualLoopsShareOneFoldedFilter)
{
    EMFilterCache cache;
    auto prepare = [&](const arofcomplexM &loop, complexM coil) {
        const multireceiver tx = sounding(3, loop, {receiver(kRxCoil, {coil, coil})});
        SoundingWork work;
        PrepareGeometry(tx, work, cache, true);
        EXPECT_TRUE(work.allloopfilter);
        return work.receivers[0].loopfilter;
    };
    EXPECT_EQ(prepare(square(100.0), {0, 0}), 0);
    EXPECT_EQ(prepare(square(100.0), {0, 0}), 0);
    EXPECT_EQ(cache.loopfilters.size(), 1u);
    // The same shape 1 mm away is another filter, though its distances are the same.
    const int distances = cache.distances.size();
    EXPECT_EQ(prepare(square(100.0, 0.001, 0.0), {0.001, 0.0}), 1);
    EXPECT_EQ(cache.loopfilters.size(), 2u);
    EXPECT_LE(cache.distances.size(), distances + 20);
    // Another height difference is another filter.
    multireceiver raised = sounding(3, square(100.0), {receiver(kRxCoil, {{0, 0}, {0, 0}})});
    raised.txheight = 30.0;
    SoundingWork work;
    PrepareGeometry(raised, work, cache, true);
    EXPECT_EQ(work.receivers[0].loopfilter, 2);
}

TEST(PrepareGeometry, NearlyEqualDistanceReusesItsWeights)
{
    EMFilterCache cache;
    auto coilAt = [&](double x) {
        const multireceiver tx = sounding(0, {{0, 0}, {0, 0}}, {receiver(kRxCoil, {{x, 0}, {x, 0}})});
        SoundingWork work;
        PrepareGeometry(tx, work, cache, false);
        return work.distindex[0];
    };
    EXPECT_EQ(coilAt(50.0), 0);
    EXPECT_EQ(coilAt(50.0 * (1.0 + 1e-14)), 0);
    EXPECT_EQ(cache.distances.size(), 1);
    EXPECT_EQ(cache.j0weights.size(), 1u);
    EXPECT_EQ(coilAt(50.0 * (1.0 + 1e-12)), 1);
    EXPECT_EQ(cache.j0weights.size(), 2u);
    EXPECT_EQ(cache.j1weights.size(), 2u);
}

// The vertical field at height h above the centre of a square loop of side a (unit current),
// Biot–Savart along each side with the stored 5-point rule, as the engine integrates it.
static double squareLoopFieldByGauss(double a, double h)
{
    double s = 0.0;
    for (int g = 0; g < 5; ++g) {
        const double x = a * (GaussNode(5, g) - 0.5);
        s += GaussWeight(5, g) * a * (a / 2.0) / std::pow(x * x + a * a / 4.0 + h * h, 1.5);
    }
    return 4.0 * s / (4.0 * kPi);
}

// The folded filter of a square loop (side a, unit current) with a coil at its centre. Its static
// part is the Biot–Savart field 2√2/(πa): within 1e-4 A/m, and relatively as close as the 5-point
// rule per side comes (6.13e-4 high for this integrand, whatever the side). Applied to the
// free-space kernel ½·λ·e^(−λh) it gives the field on the axis at height h,
// a²/(2π(h² + a²/4)·√(h² + a²/2)), up to that rule and the Hankel filter's error.
TEST(PrepareLoopFilter, SquareLoopMatchesBiotSavart)
{
    for (const double a : {10.0, 100.0, 500.0}) {
        EMFilterCache cache;
        const multireceiver tx = sounding(3, square(a, 7.0, -3.0), {receiver(kRxCoil, {{7, -3}, {7, -3}})});
        SoundingWork work;
        PrepareGeometry(tx, work, cache, false);
        const loopoptfilt &f = cache.loopfilters.at(0);
        const double exact = 2.0 * std::sqrt(2.0) / (kPi * a);
        EXPECT_NEAR(f.staticpart, exact, 1e-4) << a;
        EXPECT_NEAR(f.staticpart / exact, 1.0, 6.2e-4) << a;
        EXPECT_NEAR(f.staticpart / squareLoopFieldByGauss(a, 0.0), 1.0, 1e-12) << a;

        for (const double h : {0.1 * a, a}) {
            double sum = 0.0;
            for (std::size_t i = 0; i < cache.lambdas.size(); ++i)
                sum += f.weights[i] * 0.5 * cache.lambdas[i] * std::exp(-cache.lambdas[i] * h);
            const double truth = a * a / (2.0 * kPi * (h * h + a * a / 4) * std::sqrt(h * h + a * a / 2));
            SCOPED_TRACE(testing::Message() << "a = " << a << ", h = " << h);
            EXPECT_NEAR(sum / truth, 1.0, 6.2e-4);
            EXPECT_NEAR(sum / squareLoopFieldByGauss(a, h), 1.0, 1.5e-4);
        }
    }
}

TEST(PrepareGeometry, RepeatedVertexAddsNothing)
{
    // The same loop with its second corner listed twice: a zero-length segment that carries no
    // current and must not divide by its length.
    arofcomplexM doubled = square(100.0);
    doubled.insert(doubled.begin() + 1, doubled[1]);
    EMFilterCache c1, c2;
    SoundingWork w1, w2;
    const std::vector<ABCDMNOPrecords> rx = {receiver(kRxCoil, {{10, 5}, {10, 5}}),
                                              receiver(kRxLine, {{200, 0}, {220, 0}})};
    PrepareGeometry(sounding(3, square(100.0), rx), w1, c1, false);
    PrepareGeometry(sounding(3, doubled, rx), w2, c2, false);
    EXPECT_EQ(w2.receivers[0].seglen.size(), 4u);
    EXPECT_EQ(c2.loopfilters[0].weights, c1.loopfilters[0].weights);
    EXPECT_EQ(c2.loopfilters[0].staticpart, c1.loopfilters[0].staticpart);
    EXPECT_EQ(w2.receivers[1].segoffsets, w1.receivers[1].segoffsets);
    EXPECT_EQ(c2.distances.values(), c1.distances.values());
    for (const arofdoubleM &row : c2.j1weights)
        for (const double v : row)
            ASSERT_TRUE(std::isfinite(v));
}

TEST(PrepareGeometry, DipoleDirectionsAndDegenerateReceivers)
{
    // An electric dipole's direction vector is a direction only: (3, 4) and (0.6, 0.8) agree.
    const std::vector<ABCDMNOPrecords> rx = {receiver(kRxElectric, {{50, 10}, {51, 10}}),
                                              receiver(kRxHorizontal, {{-20, 30}, {-20, 31}})};
    EMFilterCache c1, c2;
    SoundingWork w1, w2;
    PrepareGeometry(sounding(1, {{5, 5}, {3, 4}}, rx), w1, c1, true);
    PrepareGeometry(sounding(1, {{5, 5}, {0.6, 0.8}}, rx), w2, c2, true);
    for (std::size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(w1.receivers[i].segoffsets.size(), 1u);
        EXPECT_EQ(w1.receivers[i].seglen, arofdoubleM{1.0});
        const complexM a = w1.receivers[i].segoffsets[0][0][0], b = w2.receivers[i].segoffsets[0][0][0];
        EXPECT_NEAR(a.re, b.re, 1e-12);
        EXPECT_NEAR(a.im, b.im, 1e-12);
        EXPECT_NEAR(w1.receivers[i].segends[0][0].re, -0.5, 1e-15);
        EXPECT_NEAR(w1.receivers[i].segends[0][1].re, 0.5, 1e-15);
    }
    // The electric receiver along x sees the dipole axis (0.6, 0.8) at cos 0.6, sin −0.8.
    EXPECT_NEAR(w1.receivers[0].segdir[0].re, 0.6, 1e-13);
    EXPECT_NEAR(w1.receivers[0].segdir[0].im, -0.8, 1e-13);

    // A receiver whose two points coincide has no direction: no electric or horizontal field is
    // asked for, and nothing is not a number. A dipole without direction has no segment.
    EMFilterCache c3;
    SoundingWork w3;
    PrepareGeometry(sounding(1, {{0, 0}, {1, 0}}, {receiver(kRxElectric, {{9, 9}, {9, 9}})}), w3, c3, true);
    EXPECT_EQ(w3.receivers[0].segdir[0], (complexM{0.0, 0.0}));
    EXPECT_EQ(count(w3.needex) + count(w3.needey), 0);
    SoundingWork w4;
    PrepareGeometry(sounding(4, {{0, 0}, {0, 0}}, {receiver(kRxHorizontal, {{9, 9}, {10, 9}})}), w4, c3, true);
    EXPECT_TRUE(w4.receivers[0].seglen.empty());
    EXPECT_TRUE(w4.distindex.empty());

    // A sounding without receivers prepares to nothing.
    SoundingWork w5;
    PrepareGeometry(sounding(3, square(10.0), {}), w5, c3, true);
    EXPECT_TRUE(w5.receivers.empty());
    EXPECT_TRUE(w5.distindex.empty());
}

TEST(PrepareGeometry, KeepsTheReceiversTimesAndOwnSourceReplacesTheTransmitter)
{
    // The forward sets a receiver's times before it prepares the sounding; preparing keeps them.
    EMFilterCache cache;
    multireceiver tx = sounding(3, square(100.0), {receiver(kRxCoil, {{0, 0}, {0, 0}})});
    SoundingWork work;
    work.receivers.resize(1);
    work.receivers[0].rtimes = {1e-4, 1e-3};
    PrepareGeometry(tx, work, cache, true);
    EXPECT_EQ(work.receivers[0].rtimes, (arofdoubleM{1e-4, 1e-3}));

    // A receiver with its own source is prepared against that source.
    tx.receivers[0].ownsource = square(50.0);
    SoundingWork own;
    PrepareGeometry(tx, own, cache, true);
    EXPECT_EQ(cache.loopfilters.size(), 2u);
    EXPECT_EQ(cache.loopfilters[1].txpoints, square(50.0));
    EXPECT_NEAR(cache.loopfilters[1].staticpart, squareLoopFieldByGauss(50.0, 0.0), 1e-15);
}

}  // namespace KESTRANE_UNITY_ID
