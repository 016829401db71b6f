#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "interp/inversion_command.h"

using namespace kestrane;

namespace {

// A run that lasts until someone asks it to stop, pressing the button from inside as a user would
// while the engine processes window messages.
struct Harness {
    bool inCalc = false;
    std::atomic<bool> stopCalc {false};
    bool dataLoaded = true;
    bool polygons = false;
    std::vector<std::string> log;
    std::function<Expected<void>()> body; // what the run does while it lasts
    RunInversionCommand command;

    Harness()
        : command(inCalc, stopCalc,
                  RunInversionHooks {
                      [this] { return dataLoaded; },
                      [this] { return polygons; },
                      [this] { log.push_back("menu"); },
                      [this](bool on) { log.push_back(on ? "lock" : "unlock"); },
                      [this] { log.push_back("prepare"); },
                      [this]() -> Expected<void> {
                          log.push_back("run");
                          inCalc = true;
                          Expected<void> r = body ? body() : Expected<void> {};
                          inCalc = false;
                          return r;
                      },
                      [this] { log.push_back("undo"); },
                      [this]() -> Expected<void> {
                          log.push_back("forward");
                          return {};
                      }})
    {
    }
};

using Log = std::vector<std::string>;

TEST(RunInversionCommand, RunLocksThenRestoresAndCalculates)
{
    Harness h;
    h.body = [&]() -> Expected<void> {
        EXPECT_TRUE(h.command.locked());
        EXPECT_STREQ(h.command.hint(), "Stop inversion");
        return {};
    };
    ASSERT_TRUE(h.command.press());
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo", "forward"}));
    EXPECT_FALSE(h.command.locked());
    EXPECT_STREQ(h.command.hint(), "Start inversion");
    EXPECT_FALSE(h.inCalc);
    EXPECT_FALSE(h.stopCalc);
}

TEST(RunInversionCommand, SecondPressAsksToStopAndKeepsTheLock)
{
    Harness h;
    h.body = [&]() -> Expected<void> {
        // The engine honours the stop at its next test: here, after the second press.
        while (!h.stopCalc) {
            const Log before = h.log;
            EXPECT_TRUE(h.command.press());
            EXPECT_EQ(h.log, before); // no unlock, no calculation while the run lasts
            EXPECT_TRUE(h.command.locked());
        }
        return {};
    };
    ASSERT_TRUE(h.command.press());
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo", "forward"}));
    EXPECT_FALSE(h.command.locked());
    EXPECT_FALSE(h.stopCalc); // cleared for the next run
}

TEST(RunInversionCommand, ThirdPressWhileStoppingUnlocksWithoutCalculating)
{
    Harness h;
    h.body = [&]() -> Expected<void> {
        EXPECT_TRUE(h.command.press()); // asks to stop
        EXPECT_TRUE(h.command.press()); // still stopping: unlock now
        EXPECT_FALSE(h.command.locked());
        EXPECT_EQ(h.log.back(), "unlock");
        EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "forward"), 0);
        return {};
    };
    ASSERT_TRUE(h.command.press());
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "unlock", "undo", "forward"}));
}

TEST(RunInversionCommand, FailedRunRestoresAndReportsItsMessage)
{
    Harness h;
    h.body = []() -> Expected<void> { return fail("nothing to invert"); };
    const Expected<void> r = h.command.press();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "nothing to invert");
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo", "forward"}));
    EXPECT_FALSE(h.command.locked());
}

TEST(RunInversionCommand, ExceptionRestoresBeforeItPropagates)
{
    Harness h;
    h.body = []() -> Expected<void> { throw std::runtime_error("out of memory"); };
    EXPECT_THROW((void)h.command.press(), std::runtime_error);
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo"}));
    EXPECT_FALSE(h.command.locked());
    EXPECT_FALSE(h.stopCalc);
}

TEST(RunInversionCommand, NothingWithoutData)
{
    Harness h;
    h.dataLoaded = false;
    ASSERT_TRUE(h.command.press());
    EXPECT_TRUE(h.log.empty());
}

TEST(RunInversionCommand, PolygonChartOffersItsMenuOrStopsItsRun)
{
    Harness h;
    h.polygons = true;
    ASSERT_TRUE(h.command.press());
    EXPECT_EQ(h.log, (Log {"menu", "forward"}));

    h.log.clear();
    h.inCalc = true; // a polygon inversion runs inside the menu's command
    ASSERT_TRUE(h.command.press());
    EXPECT_TRUE(h.stopCalc);
    EXPECT_TRUE(h.log.empty());
}

TEST(RunMeshInversion, HandsOverSettingsModelAndGrouping)
{
    ResForwardInvers engine(1);
    MeshModel mesh;
    mesh.SetMesh({0, 10, 20, 30}, {0, 5, 10}, {}, 0.0);
    ASSERT_FALSE(mesh.grids.empty());
    mesh.grids[0][1][1] = 0.3;
    MeshInversionSettings settings;
    settings.es = 0.01;
    settings.IterNumb = 3;
    points groups = {{2, 0}}; // one entry for two rows: replaced
    bool grouping = true;
    ASSERT_TRUE(RunMeshInversion(engine, mesh, settings, groups, grouping, false));
    EXPECT_TRUE(grouping);
    EXPECT_EQ(groups, (points {{1, 0}, {1, 1}}));
    EXPECT_EQ(engine.CellsGrouping, groups);
    EXPECT_TRUE(engine.GroupingGiven);
    EXPECT_DOUBLE_EQ(engine.FocusThreshold, 0.00001);
    EXPECT_EQ(engine.IterNumb, 3);
    EXPECT_EQ(engine.CellValues, mesh.grids[0]);
    EXPECT_EQ(engine.XNodes, mesh.xnodes);
    EXPECT_EQ(engine.ZNodes, mesh.znodes);

    // A table of one entry per row is used as it is.
    groups = {{2, 0}, {2, 1}};
    ASSERT_TRUE(RunMeshInversion(engine, mesh, settings, groups, grouping, false));
    EXPECT_EQ(engine.CellsGrouping, (points {{2, 0}, {2, 1}}));

    // Without a grid nothing is handed over.
    MeshModel empty;
    empty.grids.clear();
    engine.IterNumb = 99;
    ASSERT_TRUE(RunMeshInversion(engine, empty, settings, groups, grouping, false));
    EXPECT_EQ(engine.IterNumb, 99);
}

} // namespace
