/*
 * Presses the run button of RunInversionCommand and checks which hooks it calls and in what order.
 * The hooks in Harness write a word to log, and the run hook calls body, so a test can press again
 * while a run lasts. The command shares inCalc and stop with the harness: the first tells it that
 * a run is going on, the second carries the request to end it.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "interp/inversion_command.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A run that lasts until someone asks it to stop, pressing the button from inside as a user would
// while the engine processes window messages.
struct Harness {
    bool inCalc = false;
    StopRequest stop;
    bool dataLoaded = true;
    bool polygons = false;
    std::vector<std::string> log;
    std::function<Expected<void>()> body; // what the run does while it lasts
    // Declared last because its constructor takes inCalc and stop. The hooks capture this, so a
    // Harness must not be copied or moved: they would still write to the first object.
    RunInversionCommand command;

    Harness()
        : command(inCalc, stop,
                  RunInversionHooks {
                      [this] { return dataLoaded; },
                      [this] { return polygons; },
                      [this] { log.push_back("menu"); },
                      [this](bool on) { log.push_back(on ? "lock" : "unlock"); },
                      [this] { log.push_back("prepare"); },
                      [this]() -> Expected<void> {
                          log.push_back("run");
                          // Set before body starts, so that a press made inside body is taken as
                          // one during a run.
                          inCalc = true;
                          // Without a body the run succeeds at once.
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
    // These checks run inside press(), between "run" and "unlock", and so see the locked state.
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
    EXPECT_FALSE(h.stop.requested(StopSource::RunButton));
}

TEST(RunInversionCommand, SecondPressAsksToStopAndKeepsTheLock)
{
    Harness h;
    h.body = [&]() -> Expected<void> {
        // The engine honours the stop at its next test: here, after the second press.
        while (!h.stop.requested(StopSource::RunButton)) {
            // A copy is needed because log is compared with itself across the press. The loop
            // takes one turn, since that press sets the request its condition tests.
            const Log before = h.log;
            EXPECT_TRUE(h.command.press());
            EXPECT_EQ(h.log, before); // no unlock, no calculation while the run lasts
            EXPECT_TRUE(h.command.locked());
        }
        return {};
    };
    ASSERT_TRUE(h.command.press());
    // The same sequence as for a run that ends by itself: the outer press does the restoring once
    // body returns.
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo", "forward"}));
    EXPECT_FALSE(h.command.locked());
    EXPECT_FALSE(h.stop.requested(StopSource::RunButton)); // cleared for the next run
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
    // The first "unlock" comes from the third press, the second from the outer press after body
    // returns. The undo and the calculation wait for that, because the run still lasts at the
    // first.
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "unlock", "undo", "forward"}));
}

TEST(RunInversionCommand, FailedRunRestoresAndReportsItsMessage)
{
    Harness h;
    h.body = []() -> Expected<void> { return fail("nothing to invert"); };
    const Expected<void> r = h.command.press();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, "nothing to invert");
    // The calculation follows a failed run too, yet press() returns the run's error and not the
    // success of "forward".
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo", "forward"}));
    EXPECT_FALSE(h.command.locked());
}

TEST(RunInversionCommand, ExceptionRestoresBeforeItPropagates)
{
    Harness h;
    h.body = []() -> Expected<void> { throw std::runtime_error("out of memory"); };
    EXPECT_THROW((void)h.command.press(), std::runtime_error);
    // Unlike a returned error, an exception skips "forward": the lock and the undo are dealt with
    // as it passes through, and nothing is calculated.
    EXPECT_EQ(h.log, (Log {"lock", "prepare", "run", "unlock", "undo"}));
    EXPECT_FALSE(h.command.locked());
    EXPECT_FALSE(h.stop.requested(StopSource::RunButton));
}

TEST(RunInversionCommand, NothingWithoutData)
{
    Harness h;
    h.dataLoaded = false;
    // Having no data counts as success, and the button is not even locked.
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
    // The polygon press during a run only sets the request; it neither opens the menu nor
    // calculates.
    EXPECT_TRUE(h.stop.requested(StopSource::RunButton));
    EXPECT_TRUE(h.log.empty());
}

}  // namespace KESTRANE_UNITY_ID
