/*
 * Checks the import of altitudes from a topography table, and the denoising and smoothing of
 * height profiles. In the table tests a text goes through ReadTopoTable into a grid, role names
 * are written into the grid's row 0, and InsertCoordinates then fills the stations' points from
 * the columns so named and reports through its last argument whether the points were replaced. The
 * denoising tests compare DenoiseProfile with a plain version built here on whole ALGLIB splines,
 * or with bounds and shares worked out by hand.
 */
#include <gtest/gtest.h>

#include <libalglib/interpolation.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "io/topography_table.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Points that know their position alone. The other two fields start as kMissing, so a test can see
// what InsertCoordinates filled in.
arc2M pointsAt(const arofdoubleM &positions)
{
    arc2M out;
    for (double p : positions)
        out.push_back({kMissing, p, kMissing});
    return out;
}

// Roles go into row 0 because InsertCoordinates finds its columns by these headings. The file's
// columns start at 3, after the three station columns, so {3, "X"} names the first word of each
// file row.
TopoGrid tagged(std::string_view text, const arofdoubleM &positions, bool importmode,
                std::initializer_list<std::pair<int, const char *>> roles)
{
    auto g = ReadTopoTable(text, positions, importmode);
    EXPECT_TRUE(g.has_value());
    for (auto [col, role] : roles)
        g->at(0, col) = role;
    return *g;
}

// The Akima spline of ALGLIB itself, for independent values.
double alglibAkima(const arofdoubleM &x, const arofdoubleM &y, double at)
{
    alglib::real_1d_array ax, ay;
    // setcontent copies the values, so the arrays do not depend on the caller's vectors
    // afterwards.
    ax.setcontent(static_cast<alglib::ae_int_t>(x.size()), x.data());
    ay.setcontent(static_cast<alglib::ae_int_t>(y.size()), y.data());
    alglib::spline1dinterpolant s;
    alglib::spline1dbuildakima(ax, ay, s);
    // Outside the first and last node ALGLIB carries the end cubic on; referenceDenoise relies on
    // this for its added end points.
    return alglib::spline1dcalc(s, at);
}

TEST(TopoTable, StationColumnsAndFileRows)
{
    // Four stations and the heading row make 5 rows; three station columns and two file columns
    // make 5 columns. The file has a row less than there are stations, so row 4 has a position but
    // an empty cell in column 3.
    const auto g = ReadTopoTable("Position Height\n0 100\n10 102,5\n20 101\n", {0, 10, 20, 30}, false);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->rows(), 5);
    EXPECT_EQ(g->cols(), 5);
    EXPECT_EQ(g->at(0, 0), "#Ind");
    EXPECT_EQ(g->at(0, 1), "oldX");
    EXPECT_EQ(g->at(0, 2), "Ind");
    EXPECT_EQ(g->at(0, 3), "None");
    EXPECT_EQ(g->at(4, 0), "4");
    EXPECT_EQ(g->at(4, 1), "30");
    // The header of words is no row; the file's rows follow from row 1.
    EXPECT_EQ(g->filerows, 3);
    EXPECT_EQ(g->at(1, 3), "0");
    // The cell keeps the text of the file, decimal comma included.
    EXPECT_EQ(g->at(2, 4), "102,5");
    EXPECT_EQ(g->at(3, 2), "3");
    EXPECT_EQ(g->at(4, 3), "");
    // In import mode the position column is headed "None" instead of "oldX".
    EXPECT_EQ(ReadTopoTable("", {0, 10}, true)->at(0, 1), "None");
}

TEST(TopoTable, CommaSeparatedLinesSplitAtTheirCommas)
{
    // "a,b" is no number, so the line is read with its commas as blanks.
    const auto g = ReadTopoTable("x,z\nst1,0,100\nst2,10,101\nst3,20,103\n", {0, 10, 20}, true);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->filerows, 3);
    // Three station columns plus the three fields of a line. The line "x,z" holds no number and is
    // not counted among the file rows.
    EXPECT_EQ(g->cols(), 6);
    EXPECT_EQ(g->at(3, 3), "st3");
    EXPECT_EQ(g->at(3, 5), "103");
}

TEST(TopoTable, MalformedFilesGiveNoDataAndNoCrash)
{
    // The text is a std::string because one case starts with a NUL byte and needs an explicit
    // length; taken as a C string it would be empty.
    struct Case {
        std::string text;
        int filerows;
    } cases[] = {
        {"", 0},
        {"only words here\nand more words\n", 0},
        {std::string("\0\xff\x01\r\n\r\n", 6), 0},
        {"1 2\n3 4\n", 0}, // two rows give no file data
        {"1\n2 3 4 5 6 7 8\n9\n", 3},
    };
    for (const Case &c : cases) {
        const auto g = ReadTopoTable(c.text, {0, 5, 10}, true);
        ASSERT_TRUE(g.has_value());
        EXPECT_EQ(g->filerows, c.filerows) << c.text;
        arc2M points = pointsAt({0, 5, 10});
        const arc2M before = points;
        TopoGrid t = *g;
        // A grid without file data may have no column 4 to name.
        if (t.cols() > 4)
            t.at(0, 4) = "Alt";
        // Starts as true so that the check below proves the call itself sets it to false.
        bool replaced = true;
        if (c.filerows == 0) {
            EXPECT_FALSE(InsertCoordinates(t, points, true, replaced));
            EXPECT_EQ(points, before);
            EXPECT_FALSE(replaced);
        }
    }
    const auto missing = ReadTopoTableFile("/nonexistent/topo.txt", {0.0}, true);
    EXPECT_FALSE(missing.has_value());
}

TEST(TopoTable, PositionsMatchWithinOnePercent)
{
    // One percent is relative: 100.4 is 0.4 % off 100 and matches, 101.5 is 1.5 % off and does
    // not. At station 0 a percentage would allow nothing, so a small absolute allowance must
    // apply, lying between 0.00009 and 0.0002.
    struct Case {
        double station;
        double filePosition;
        bool matches;
    } cases[] = {
        {100.0, 100.4, true},  {100.0, 101.5, false}, {0.0, 0.00009, true},
        {0.0, 0.0002, false},  {-50.0, -50.3, true},
    };
    for (const Case &c : cases) {
        // The row under test stands second in the file while its station is first, so a match can
        // come from the position but not from the row order. The other three rows keep enough
        // altitudes known for the call to succeed when the tested row does not match.
        // std::to_string writes six decimals, enough for 0.00009.
        const std::string text = "1000 1 5\n" + std::to_string(c.filePosition) + " 7\n2000 3 9\n3000 4\n";
        TopoGrid g = tagged(text, {c.station, 1000, 2000, 3000}, false, {{3, "X"}, {4, "Alt"}});
        arc2M points = pointsAt({c.station, 1000, 2000, 3000});
        bool replaced = true;
        ASSERT_TRUE(InsertCoordinates(g, points, false, replaced)) << c.filePosition;
        EXPECT_FALSE(replaced);
        if (c.matches)
            EXPECT_EQ(points[0].altitude, 7.0) << c.filePosition;
        else
            EXPECT_NE(points[0].altitude, 7.0) << c.filePosition;
        EXPECT_EQ(points[2].altitude, 3.0);
    }
}

TEST(TopoTable, LastMatchingRowWinsAndNewPositionsAreTaken)
{
    // Position 10 occurs twice, with altitudes 1 and 5 and new positions 11 and 12; the later row
    // overwrites both values.
    TopoGrid g = tagged("10 1 11\n20 2 21\n10 5 12\n30 3 31\n", {10, 20, 30}, false,
                        {{3, "oldX"}, {4, "Alt"}, {5, "newX"}});
    arc2M points = pointsAt({10, 20, 30});
    bool replaced = false;
    ASSERT_TRUE(InsertCoordinates(g, points, false, replaced));
    EXPECT_EQ(points[0].altitude, 5.0);
    EXPECT_EQ(points[0].newposition, 12.0);
    EXPECT_EQ(points[2].newposition, 31.0);
}

TEST(TopoTable, AltitudesInRowOrderWithExtraStationsInterpolated)
{
    // A header line of words, then three altitudes for five stations.
    TopoGrid g = tagged("height\n100\n110\n130\n999 extra\n", {0, 10, 20, 30, 40}, true, {{3, "Alt"}});
    arc2M points = pointsAt({0, 10, 20, 30, 40});
    bool replaced = false;
    ASSERT_TRUE(InsertCoordinates(g, points, true, replaced));
    // Row 4 holds 999 for station 4: rows are taken up to the last station.
    EXPECT_EQ(points[0].altitude, 100);
    EXPECT_EQ(points[1].altitude, 110);
    EXPECT_EQ(points[2].altitude, 130);
    EXPECT_EQ(points[3].altitude, 999);
    EXPECT_EQ(points[4].altitude, 999); // clamped to the last known
    EXPECT_EQ(points[4].position, 40);
}

TEST(TopoTable, NewPositionsReplaceTheTableInImportMode)
{
    // Positions 0, 7, ... 63 with altitudes 200 ... 209: ten rows against two stations, so the
    // size of the result shows which of the two tables was kept.
    std::string ten;
    for (int k = 0; k < 10; ++k)
        ten += std::to_string(k * 7) + " " + std::to_string(200 + k) + "\n";
    TopoGrid g = tagged(ten, {0, 50}, true, {{3, "newX"}, {4, "Alt"}});
    arc2M points = pointsAt({0, 50});
    bool replaced = false;
    ASSERT_TRUE(InsertCoordinates(g, points, true, replaced));
    EXPECT_TRUE(replaced);
    ASSERT_EQ(points.size(), 10u);
    EXPECT_EQ(points[9].position, 63);
    EXPECT_EQ(points[9].altitude, 209);

    // Two usable rows (the third has no altitude): nothing replaced, no table.
    TopoGrid few = tagged("0 200\n7 201\n14 *\n", {0, 50}, true, {{3, "newX"}, {4, "Alt"}});
    arc2M kept = pointsAt({0, 50});
    // `replaced` is still true from the call above, so the next check also shows that a refused
    // import resets it.
    EXPECT_FALSE(InsertCoordinates(few, kept, true, replaced));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(kept, pointsAt({0, 50}));
}

TEST(TopoTable, GapsLinearUpToFiveKnownAkimaFromSix)
{
    // The gap at 27 lies between the nodes 20 and 35, whose heights are 103 and 110. Five known
    // heights give the straight line, 103 + 7 / 15 * 7 = 106.267; from six on the Akima spline
    // through the known points is expected.
    const arofdoubleM known = {0, 10, 20, 35, 50, 60, 80};
    const arofdoubleM heights = {100, 104, 103, 110, 90, 95, 97};
    const double gap = 27;
    for (const std::size_t count : {std::size_t{5}, std::size_t{6}, std::size_t{7}}) {
        arofdoubleM positions(known.begin(), known.begin() + static_cast<long>(count));
        // Index 3 keeps the positions ascending for each count tried, since 0, 10 and 20 come
        // before the gap. The file text gets no row for it, so its altitude has to be
        // interpolated.
        positions.insert(positions.begin() + 3, gap);
        std::string text;
        for (std::size_t k = 0; k < count; ++k)
            text += std::to_string(known[k]) + " " + std::to_string(heights[k]) + "\n";
        TopoGrid g = tagged(text, positions, false, {{3, "X"}, {4, "Alt"}});
        arc2M points = pointsAt(positions);
        bool replaced = false;
        ASSERT_TRUE(InsertCoordinates(g, points, false, replaced));
        const arofdoubleM kx(known.begin(), known.begin() + static_cast<long>(count));
        const arofdoubleM ky(heights.begin(), heights.begin() + static_cast<long>(count));
        const double want = count <= 5 ? 103 + (gap - 20) / 15 * 7 : alglibAkima(kx, ky, gap);
        EXPECT_NEAR(points[3].altitude, want, 1e-9) << count;
    }
}

TEST(TopoTable, NoAltitudeColumnOrTooFewKnownChangesNothing)
{
    // The first round names no altitude column. The second does, but 10 has no altitude and 55
    // matches no station, which leaves one known height, too few to interpolate from.
    const arofdoubleM pos = {0, 10, 20, 30};
    for (auto roles : {std::initializer_list<std::pair<int, const char *>>{{3, "X"}},
                       std::initializer_list<std::pair<int, const char *>>{{3, "X"}, {4, "Alt"}}}) {
        TopoGrid g = tagged("0 1\n10 *\n55 3\n", pos, false, roles);
        arc2M points = pointsAt(pos);
        bool replaced = false;
        EXPECT_FALSE(InsertCoordinates(g, points, false, replaced));
        EXPECT_EQ(points, pointsAt(pos));
    }
}

// The procedure written out with whole splines of ALGLIB, for the windowed leave-one-out.
void referenceDenoise(const arofdoubleM &x, arofdoubleM &y)
{
    // Taken from the heights of the first pass and kept for the later ones, so the weights do not
    // drift as the profile gets smoother.
    double range = 0;
    const std::size_t n = x.size();
    for (int pass = 0; pass < 21; ++pass) {
        // The data sit at 1 to n; 0 and n + 1 are added points that give the end stations a
        // neighbour on both sides when they are predicted.
        arofdoubleM X(n + 2), Y(n + 2);
        for (std::size_t i = 0; i < n; ++i) {
            X[i + 1] = x[i];
            Y[i + 1] = y[i];
        }
        if (pass == 0)
            range = *std::max_element(y.begin(), y.end()) - *std::min_element(y.begin(), y.end());
        // The mean spacing. An added point lies beyond the end by the average of this and the end
        // spacing: with 10 and 12 it is 11 away.
        const double s = std::fabs(X[n] - X[1]) / double(n - 1);
        X[0] = X[1] - (std::fabs(X[2] - X[1]) + s) / 2;
        X[n + 1] = X[n] + (std::fabs(X[n] - X[n - 1]) + s) / 2;
        // Both ends are included, hence the + 1.
        auto sub = [&](std::size_t a, std::size_t b, const arofdoubleM &v) {
            return arofdoubleM(v.begin() + long(a), v.begin() + long(b) + 1);
        };
        // Three parts of the spline through all points and one part of the spline without the end
        // point. The left value must be found first, because the right one uses splines that
        // contain it.
        Y[0] = (3 * alglibAkima(sub(1, n, X), sub(1, n, Y), X[0]) + alglibAkima(sub(2, n, X), sub(2, n, Y), X[0])) / 4;
        Y[n + 1] = (3 * alglibAkima(sub(0, n, X), sub(0, n, Y), X[n + 1])
                    + alglibAkima(sub(0, n - 1, X), sub(0, n - 1, Y), X[n + 1])) / 4;
        arofdoubleM r(n + 2), p(n + 2);
        for (std::size_t i = 1; i <= n; ++i) {
            // Leaves point i out, so that its prediction p[i] owes nothing to its own height.
            arofdoubleM sx = X, sy = Y;
            sx.erase(sx.begin() + long(i));
            sy.erase(sy.begin() + long(i));
            p[i] = alglibAkima(sx, sy, X[i]);
            // A good prediction gives a large r. The 0.001 bounds it when the prediction is exact:
            // a range of 18 then gives 10 * sqrt(18000), about 1342, while a miss as large as the
            // range gives about 10.
            r[i] = 10 * std::sqrt(range / (std::fabs(Y[i] - p[i]) + 0.001));
        }
        // A loop of its own, because the step for i needs r[i + 1]. It reads the heights from Y,
        // the copy made at the start of the pass, so the new y values do not feed into each other.
        for (std::size_t i = 1; i <= n; ++i) {
            double num = r[i] * Y[i] + r[i] * p[i] / 10, den = r[i] * 1.1;
            if (i > 1) {
                const double c = std::min(r[i - 1] / r[i], 0.01);
                num += c * Y[i - 1];
                den += c;
            }
            if (i < n) {
                const double c = std::min(r[i + 1] / r[i], 0.01);
                num += c * Y[i + 1];
                den += c;
            }
            y[i - 1] = num / den;
        }
    }
}

TEST(Denoise, AgreesWithTheProcedureOnWholeSplines)
{
    arofdoubleM x, y;
    for (int k = 0; k < 17; ++k) {
        // The steps alternate between 12.5, 12.5 and 5, so the spacing terms are tested too, and
        // one height is lifted by 6 as a spike.
        x.push_back(k * 10.0 + (k % 3) * 2.5);
        y.push_back(200 + 5 * std::sin(k * 0.7) + (k == 8 ? 6.0 : 0.0));
    }
    arofdoubleM want = y;
    referenceDenoise(x, want);
    DenoiseProfile(x, {}, y);
    for (std::size_t k = 0; k < y.size(); ++k)
        EXPECT_NEAR(y[k], want[k], 1e-9) << k;
}

TEST(Denoise, FiveValidOrEqualHeightsStay)
{
    const arofdoubleM x = {0, 10, 20, 30, 40, 50, 60};
    // Seven entries of which five are valid: still too few to denoise.
    arofdoubleM five = {1, kMissing, 7, 3, kMissing, 9, 4};
    const arofdoubleM fiveBefore = five;
    DenoiseProfile(x, {}, five);
    EXPECT_EQ(five, fiveBefore);
    // Enough heights, but all equal: the result must be exactly the input, with no rounding.
    arofdoubleM flat(7, 12.5);
    DenoiseProfile(x, {}, flat);
    EXPECT_EQ(flat, arofdoubleM(7, 12.5));
}

TEST(Denoise, StraightProfileKeepsItsInteriorAndPullsItsEnds)
{
    arofdoubleM x, y;
    for (int k = 0; k < 10; ++k) {
        x.push_back(k * 5.0);
        y.push_back(100 + 2.0 * k);
    }
    // Every prediction lies on the line: r = 10 sqrt(R / 0.001) with the range R = 18.
    const double r = 10 * std::sqrt(18.0 / 0.001);
    // The share of an end's single neighbour. Here r is about 1342, so the share is 0.01 / 1475.8,
    // about 6.8e-6, and the end moves by 2.0 times that towards its neighbour. Inside, the pulls
    // from left and right cancel.
    const double share = 0.01 / (1.1 * r + 0.01);
    const arofdoubleM before = y;
    DenoiseProfile(x, {}, y, 1);
    for (std::size_t k = 1; k + 1 < y.size(); ++k)
        EXPECT_NEAR(y[k], before[k], 1e-9) << k;
    EXPECT_NEAR(y[0], before[0] + 2.0 * share, 1e-12);
    EXPECT_NEAR(y[9], before[9] - 2.0 * share, 1e-12);
}

TEST(Denoise, SpikeShrinksEveryPassAndItsNeighboursMoveLess)
{
    arofdoubleM x, clean;
    for (int k = 0; k < 20; ++k) {
        x.push_back(k * 10.0);
        clean.push_back(300 + 0.5 * k);
    }
    arofdoubleM y = clean;
    y[10] += 10;
    const arofdoubleM w(20, 1.0);
    double spike = 10;
    // Each round starts again from the clean profile with its spike and runs `pass` passes, so
    // successive rounds show the spike after one pass more.
    for (int pass = 1; pass <= 21; ++pass) {
        arofdoubleM now = clean;
        now[10] += 10;
        DenoiseProfile(x, w, now, pass);
        const double left = now[10] - clean[10];
        EXPECT_LT(left, spike) << pass;
        EXPECT_GT(left, 0.0) << pass;
        spike = left;
        const double spikeMove = 10 - left;
        for (std::size_t k : {std::size_t{9}, std::size_t{11}})
            EXPECT_LT(std::fabs(now[k] - clean[k]), spikeMove) << pass;
    }
    // Without a pass count the result must equal that of the last round, 21 passes.
    DenoiseProfile(x, w, y);
    EXPECT_NEAR(y[10] - clean[10], spike, 1e-12);
}

TEST(Denoise, MarkedEntriesKeepTheirMark)
{
    arofdoubleM x, y;
    for (int k = 0; k < 12; ++k) {
        x.push_back(k);
        // Entries 1, 5 and 9 are marked, which leaves nine valid heights, enough for the denoising
        // to run and lower the spike at 6.
        y.push_back(k % 4 == 1 ? kMissing : 50 + (k == 6 ? 4.0 : 0.0));
    }
    DenoiseProfile(x, {}, y);
    for (int k = 1; k < 12; k += 4)
        EXPECT_EQ(y[static_cast<std::size_t>(k)], kMissing);
    EXPECT_LT(y[6], 54.0);
}

TEST(SmoothTopography, ThreeStayFourMoveFiveTimes)
{
    EXPECT_EQ(SmoothTopography({1, 9, 2}), arofdoubleM({1, 9, 2}));
    // The first pass gives 4.5, 4, 6, 4.5: ends average two values, inner points three. The braced
    // list is complete before it is assigned, so a pass reads old values throughout.
    arofdoubleM v = {0, 9, 3, 6};
    for (int pass = 0; pass < 5; ++pass)
        v = {(v[0] + v[1]) / 2, (v[0] + v[1] + v[2]) / 3, (v[1] + v[2] + v[3]) / 3, (v[2] + v[3]) / 2};
    const arofdoubleM got = SmoothTopography({0, 9, 3, 6});
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(got[k], v[k], 1e-12);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
