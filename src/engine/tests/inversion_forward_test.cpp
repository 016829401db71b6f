/*
 * Checks the engine's trial forward calculation, which puts the fields of the cell values, and in
 * a joint run of the partner model, into the survey's stations or shots. ForwardScene gives the
 * engine cell values unlike those of the mesh, so a result from the wrong grid shows up.
 * References come from fieldOf, which works on copies, and jointWithPartner then sets the partner
 * matrix and run flags that CalcForward reads. Station components and gaps have to be set before
 * jointWithPartner, because the matrix is built from the survey as it stands at that call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "inversion_scene.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// A line of stations over 8 x 4 cells carrying both fields; grid 0 holds a model of its own and
// the engine other cell values.
struct ForwardScene : Scene {
    // Nine stations at 0, 10, ... 80 m span the eight 10 m columns. With both flags true the base
    // makes gravity the active method, so magnetics is the partner unless a test changes s.method.
    ForwardScene() : Scene(8, 4, 10.0, 10.0, 9, 0.0, 10.0, true, true)
    {
        mesh.grids[0] = gridOf(8, 4, 0.0);
        fillBlock(mesh.grids[0], 1, 1, 2, 2, 0.3);
        // Has to come before the assignments below: it sets PartnerModel from the mesh's second
        // grid and would overwrite the block of 40.
        handOver();
        engine->Mesh.CellValues = gridOf(8, 4, 0.0);
        fillBlock(engine->Mesh.CellValues, 4, 2, 3, 2, 0.7);
        engine->Coupling.PartnerModel = gridOf(8, 4, 0.0);
        fillBlock(engine->Coupling.PartnerModel, 3, 1, 2, 3, 40.0);
    }

    // The field of `method` for `grid` by a mesh forward calculation of its own, without the
    // line's level and incident field.
    std::vector<double> fieldOf(int method, const ararofdoubleM &grid)
    {
        MeshModel m = mesh;
        m.grids[0] = grid;
        MeshForwardState state;
        WorkerPool pool(1, 1);
        survey copy = s;
        copy.method = method;
        arofdoubleM &ls = copy.lines[0].linesettings;
        // Both entries are blanked so that tests can add the expected level or field by hand. The
        // size check is needed because one test shortens the list to eight entries.
        for (const int entry : {kSetGravityLevel, kSetAddIncidentField})
            if (ls.size() > static_cast<std::size_t>(entry))
                ls[static_cast<std::size_t>(entry)] = kMissing;
        NullProgress quiet;
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(CalcForwardMesh(copy, state, m, pool, quiet));
        std::vector<double> values;
        for (const obs &p : copy.linepoints)
            values.push_back(method == kGravity ? p.gravcalc : p.magcalc);
        return values;
    }

    // The partner's matrix as a joint run builds it, and the joint-run state of a partner field.
    void jointWithPartner(int partner)
    {
        MeshForwardState state;
        const int active = s.method;
        // The matrix is built for the survey's current method, so the partner is made active for
        // this one call and the old method is put back.
        s.method = partner;
        ASSERT_TRUE(PrepareForwardMatrix(s, state, mesh, engine->pool(), progress));
        s.method = active;
        engine->Coupling.PartnerMatrix = state.forwardmatrix;
        engine->Run.JointMode = true;
        engine->Run.JointKind = 0;
        engine->Run.PartnerMethod = partner;
        engine->InCalc = true;
    }
};

TEST(TrialForward, LendsTheCellValuesToGridZeroAndGivesItBack)
{
    ForwardScene sc;
    const ararofdoubleM before = sc.mesh.grids[0];
    // No gravity level is set in this scene's line settings, so the bare field is the whole
    // expected result.
    const std::vector<double> expected = sc.fieldOf(kGravity, sc.engine->Mesh.CellValues);
    ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
    EXPECT_EQ(sc.mesh.grids[0], before);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(sc.s.linepoints[i].gravcalc, expected[i]) << i;
}

TEST(TrialForward, OutsideARunOnlyTheActiveMethod)
{
    ForwardScene sc;
    sc.jointWithPartner(kMagnetics);
    sc.engine->InCalc = false; // joint state left from an earlier run
    // A marker that stays only if the partner's field is not written.
    for (obs &p : sc.s.linepoints)
        p.magcalc = -7.0;
    ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
    for (const obs &p : sc.s.linepoints) {
        EXPECT_EQ(p.magcalc, -7.0);
        EXPECT_NE(p.gravcalc, 0.0);
    }
}

TEST(TrialForward, PartnerMagneticFieldGetsTheIncidentFieldByTheActiveMethodsRule)
{
    // Codes 0 "T", 3 "Tx" and 4 "Tz" get T0, the gradients and derivative rows do not.
    struct Case {
        int comp;
        int rowkind;
        bool addsField;
    } cases[] = {{kCompT, 0, true},  {kCompGrz, 0, false}, {kCompGrx, 0, false},
                 {kCompTx, 0, true}, {kCompTz, 0, true},   {kCompT, kDerivativeRow, false}};
    ForwardScene sc;
    sc.s.lines[0].linesettings = magneticLineSettings(true);
    // The first six stations take one case each; the other three keep their defaults and are not
    // compared.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        sc.s.linepoints[i].magcomp = cases[i].comp;
        sc.s.linepoints[i].rowkind = cases[i].rowkind;
    }
    const std::vector<double> bare = sc.fieldOf(kMagnetics, sc.engine->Coupling.PartnerModel);
    sc.jointWithPartner(kMagnetics);
    ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const double field = cases[i].addsField ? 50000.0 : 0.0;
        // Near 50000 neighbouring doubles lie about 7e-12 apart, so 1e-9 leaves room for the
        // rounding of the sum.
        EXPECT_NEAR(sc.s.linepoints[i].magcalc, bare[i] + field, 1e-9) << i;
    }
}

// The level goes to Gz but not to the gradients and, unlike the incident field, also to a
// derivative row. Its entry is the last of nine settings, so a list of eight has none and adds
// nothing.
TEST(TrialForward, PartnerGravityLevel)
{
    struct Case {
        const char *name;
        std::size_t settings;
        int comp;
        int rowkind;
        double added;
    } cases[] = {
        {"Gz", 18, kCompGz, 0, 2.5},
        {"Grz", 18, kCompGrz, 0, 0.0},
        {"Grx", 18, kCompGrx, 0, 0.0},
        {"derivative row of Gz, as the level column has it", 18, kCompGz, kDerivativeRow, 2.5},
        {"eight settings", 8, kCompGz, 0, 0.0},
        {"nine settings", 9, kCompGz, 0, 2.5}};
    for (const Case &c : cases) {
        ForwardScene sc;
        sc.s.method = kMagnetics;
        arofdoubleM ls = magneticLineSettings();
        ls.resize(c.settings, kMissing);
        // Keeps the write inside the list in the case with eight settings.
        if (c.settings > kSetGravityLevel)
            ls[kSetGravityLevel] = 2.5;
        sc.s.lines[0].linesettings = ls;
        for (obs &p : sc.s.linepoints) {
            p.gravcomp = c.comp;
            p.rowkind = c.rowkind;
        }
        const std::vector<double> bare = sc.fieldOf(kGravity, sc.engine->Coupling.PartnerModel);
        sc.jointWithPartner(kGravity);
        ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, false, sc.progress)) << c.name;
        for (std::size_t i = 0; i < bare.size(); ++i)
            EXPECT_NEAR(sc.s.linepoints[i].gravcalc, bare[i] + c.added, 1e-12)
                << c.name << " " << i;
    }
}

TEST(TrialForward, PointWithoutAPartnerValueKeepsItsCalculatedValue)
{
    ForwardScene sc;
    // The gap is made before the matrix is built, so matrix and survey agree on which stations
    // carry a partner value.
    sc.s.linepoints[2].mag = kMissing;
    sc.s.linepoints[2].magcalc = -3.0;
    sc.jointWithPartner(kMagnetics);
    ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
    EXPECT_EQ(sc.s.linepoints[2].magcalc, -3.0);
    EXPECT_NE(sc.s.linepoints[3].magcalc, 0.0);
}

TEST(TrialForward, PartnerMatrixOfOtherStationsIsRefused)
{
    ForwardScene sc;
    sc.jointWithPartner(kMagnetics);
    // The matrix was built for nine stations and the survey now has eight.
    sc.s.linepoints.pop_back();
    EXPECT_FALSE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
    // Rebuilds the matrix for the eight stations left, so that the second refusal can only come
    // from the partner model, cut from eight columns to seven.
    sc.jointWithPartner(kMagnetics);
    sc.engine->Coupling.PartnerModel.pop_back();
    EXPECT_FALSE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
}

TEST(TrialForward, SeismicFirstArrivalsOfThePartnerVelocityModel)
{
    ForwardScene sc;
    // The engine's smart pointer owns the modeller; this raw pointer is for reading its log and
    // times while the scene lives.
    auto *modeller = new StraightRayModeller;
    sc.engine->Coupling.SeismicModeller.reset(modeller);
    // One shot at the left edge at 15 m depth, receivers at the right edge.
    aasource shot;
    shot.x = 0.0;
    shot.depth = 15.0;
    shot.receiverx = {80.0, 80.0, 80.0};
    shot.receiverdepth = {5.0, 15.0, 35.0};
    sc.s.lines[0].srtdata = {shot};
    sc.engine->Run.JointMode = true;
    sc.engine->Run.JointKind = 1;
    sc.engine->InCalc = true;
    // Emptied so that the default velocity profile checked below takes its place.
    sc.engine->Coupling.PartnerModel.clear();
    sc.engine->BuildBlocks(true);
    sc.engine->SetupSeismicModeller(sc.s.lines[0].srtdata);

    ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, true, sc.progress));
    ASSERT_TRUE(sc.engine->CalcForward(sc.mesh, false, sc.progress));
    // The second argument of CalcForward reaches the modeller as rebuildGraph, with one CalcTimes
    // per call and none during the setup.
    EXPECT_EQ(modeller->calls, (std::vector<bool> {true, false}));
    // The default profile: 0.2 at the top row to 2.0 at the bottom row, as ln(slowness).
    EXPECT_NEAR(sc.engine->Coupling.PartnerModel[3][0], std::log(1.0 / 0.2), 1e-12);
    EXPECT_NEAR(sc.engine->Coupling.PartnerModel[3][3], std::log(1.0 / 2.0), 1e-12);
    // The horizontal ray at 15 m runs through row 1 (velocity 0.8) for 80 m.
    const arofdoubleM &times = sc.s.lines[0].srtdata[0].calctimes;
    ASSERT_EQ(times.size(), 3u);
    // Eight cells of 10 m at 0.8 take 12.5 each, 100 in all.
    EXPECT_NEAR(times[1], 80.0 / 0.8, 1e-9);
    // Compared exactly, as the times are passed on unchanged and in receiver order.
    for (std::size_t j = 0; j < times.size(); ++j)
        EXPECT_EQ(times[j], modeller->Asource[0].receivers[j].time);
}

}  // namespace KESTRANE_UNITY_ID
