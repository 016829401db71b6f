/*
 * Checks the azimuth of a survey line, the copying of one line's settings to the others, and the
 * command that ties both to the settings dialog. ScriptedDialog stands in for the user: it notes
 * what it is shown, writes the prepared settings into the line on OK and tells whether they are to
 * be copied. The command then fills the other lines and, unless told not to, recalculates. The
 * expected azimuths all follow from the plan coordinates in planLines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "fakes.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Degrees in one radian, for the expected values that are computed with radians.
const double kDeg = 180.0 / std::numbers::pi;

struct AzimuthCase {
    const char *name;
    double dx, dy;
    double expected;
};

// The arguments are the moves east and north, so 3 and 4 give atan(3/4), about 36.87 degrees. In
// the negative zero case std::atan2(-0.0, -1) is -pi, which has to come out as 180. The last case,
// about 6e-8 degrees off due south, must stay near -180 and not be folded over with it.
const AzimuthCase kAzimuthCases[] = {
    {"east", 1, 0, 90},
    {"north", 0, 1, 0},
    {"south west", -1, -1, -135},
    {"south east", 1, -1, 135},
    {"no move", 0, 0, 0},
    {"west", -1, 0, -90},
    {"south", 0, -1, 180},
    {"south with a negative zero easting", -0.0, -1, 180}, // never -180
    {"north east", 1, 1, 45},
    {"north west", -1, 1, -45},
    {"three four five", 3, 4, std::atan(0.75) * kDeg},
    {"south a hair west", -1e-9, -1, -180 + 1e-9 * kDeg},
};

class Azimuth : public ::testing::TestWithParam<AzimuthCase>
{ };

TEST_P(Azimuth, ClockwiseFromNorth)
{
    const AzimuthCase &c = GetParam();
    const double a = LineAzimuth(c.dx, c.dy);
    EXPECT_NEAR(a, c.expected, 1e-9);
    // The range is open at -180 and closed at 180. The tolerance above would let a value slightly
    // over 180 pass; these two checks do not.
    EXPECT_GT(a, -180.0);
    EXPECT_LE(a, 180.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Azimuth, ::testing::ValuesIn(kAzimuthCases), CaseName {});

// Three lines with their own plan coordinates: north-east, south, and a single pair.
survey planLines()
{
    survey s;
    for (int k = 0; k < 3; ++k)
        addLine(s, k + 1, 4, 10.0, true, k == 0);
    s.lines[0].geocoords = {{0, 0}, {5, 5}, {10, 10}};
    s.lines[1].geocoords = {{100, 50}, {100, 20}};
    s.lines[2].geocoords = {{7, 7}};
    return s;
}

// The dialog as a user leaves it: new settings for the line, "Copy to other lines" as asked.
class ScriptedDialog : public ObservationSettingsDialog
{
public:
    bool ok = true;
    bool copy = false;
    arofdoubleM entered;
    int loads = 0;
    bool copyShown = false;
    // Length of the line's settings when the dialog was loaded, which shows whether they had been
    // completed by then.
    std::size_t sizeSeen = 0;

    void LoadLineSettings(const survey &s, int line, bool showCopy) override
    {
        ++loads;
        copyShown = showCopy;
        sizeSeen = s.lines[static_cast<std::size_t>(line)].linesettings.size();
    }
    bool exec(survey &s, int line) override
    {
        // Written on OK alone, so a cancelled dialog leaves the survey as it was.
        if (ok)
            s.lines[static_cast<std::size_t>(line)].linesettings = entered;
        return ok;
    }
    bool copyToOtherLines() const override { return copy; }
};

arofdoubleM settingsWithAzimuth(double azimuth)
{
    arofdoubleM s = magneticSettings();
    s[kSetAzimuth] = azimuth;
    // A marker value: finding it in another line shows that the rest of the settings was copied
    // along with the azimuth.
    s[kSetGravityLevel] = 0.25;
    return s;
}

TEST(CopySettings, GivenAzimuthGoesToEveryLine)
{
    survey s = planLines();
    s.lines[1].linesettings = settingsWithAzimuth(30.0);
    CopySettingsToLines(s, 1);
    for (const tlinesd &line : s.lines)
        EXPECT_EQ(line.linesettings, settingsWithAzimuth(30.0));
}

TEST(CopySettings, MissingAzimuthComesFromEachLinesOwnEndPoints)
{
    survey s = planLines();
    // The source is the first line: the lines after it must not take its computed azimuth.
    s.lines[0].linesettings = settingsWithAzimuth(kMissing);
    CopySettingsToLines(s, 0);
    EXPECT_NEAR(s.lines[0].linesettings[kSetAzimuth], 45.0, 1e-12);
    EXPECT_NEAR(s.lines[1].linesettings[kSetAzimuth], 180.0, 1e-12);
    EXPECT_EQ(s.lines[2].linesettings[kSetAzimuth], kMissing); // one pair: no direction
    for (const tlinesd &line : s.lines)
        EXPECT_EQ(line.linesettings[kSetGravityLevel], 0.25);
}

TEST(CopySettings, ShortSettingsHaveNoAzimuth)
{
    survey s = planLines();
    s.lines[2].linesettings = {60.0, 5.0};
    CopySettingsToLines(s, 2);
    EXPECT_EQ(s.lines[1].linesettings.size(), 4u);
    EXPECT_NEAR(s.lines[1].linesettings[kSetAzimuth], 180.0, 1e-12);
    EXPECT_EQ(s.lines[2].linesettings, (arofdoubleM {60.0, 5.0}));
}

TEST(ObservationSettings, OkWithCopyFillsEveryLineThenRecalculates)
{
    Window w(planLines());
    ScriptedDialog dialog;
    w.parts.observationSettings = &dialog;
    // Keeps the activation of the line from calculating, so the single matrix build counted at the
    // end belongs to the command.
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    // The dialog must nevertheless see the full count, so the command has to extend the settings
    // before it loads them.
    w.state.survdata.lines[0].linesettings = NewLineSettings(); // 15 entries
    dialog.entered = settingsWithAzimuth(kMissing);
    dialog.copy = true;

    const Expected<bool> done = LineObservationSettings(w.state, w.parts, w.forward);
    ASSERT_TRUE(done);
    // The outer result tells of an error, the inner value whether the dialog was accepted; a
    // cancelled dialog is a success holding false.
    EXPECT_TRUE(*done);
    EXPECT_TRUE(dialog.copyShown);
    EXPECT_EQ(dialog.sizeSeen, static_cast<std::size_t>(kLineSettingsFullCount));
    const survey &s = w.state.survdata;
    EXPECT_NEAR(s.lines[0].linesettings[kSetAzimuth], 45.0, 1e-12);
    EXPECT_NEAR(s.lines[1].linesettings[kSetAzimuth], 180.0, 1e-12);
    EXPECT_EQ(s.lines[2].linesettings[kSetAzimuth], kMissing);
    // Components collected, points plotted, and the forward problem run on a new matrix.
    EXPECT_FALSE(w.state.readerstate.gravcomponents.empty());
    EXPECT_FALSE(w.view.obsPoints.empty());
    EXPECT_EQ(w.view.matrixBuilds(), 1);
    EXPECT_EQ(w.view.misfit.size(), 1u);
}

TEST(ObservationSettings, CancelChangesNothingAndOneLineOffersNoCopy)
{
    survey one;
    addLine(one, 1, 5, 10.0, true, false);
    Window w(std::move(one));
    ScriptedDialog dialog;
    w.parts.observationSettings = &dialog;
    w.state.nolineforward = true;
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    // Nothing has been entered yet, so if the settings were written in spite of the cancel they
    // would become empty and differ from the copy.
    dialog.ok = false;
    const arofdoubleM before = w.state.survdata.lines[0].linesettings;

    const Expected<bool> done = LineObservationSettings(w.state, w.parts, w.forward);
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    EXPECT_FALSE(dialog.copyShown);
    EXPECT_EQ(w.state.survdata.lines[0].linesettings, before);
    EXPECT_TRUE(w.view.misfit.empty());

    // OK with "Copy to other lines" ticked but not shown copies nothing; without the
    // recalculation flag nothing is calculated.
    dialog.ok = true;
    dialog.copy = true;
    dialog.entered = settingsWithAzimuth(10.0);
    w.state.recalcAfterSettings = false;
    ASSERT_TRUE(LineObservationSettings(w.state, w.parts, w.forward));
    EXPECT_EQ(w.state.survdata.lines[0].linesettings, settingsWithAzimuth(10.0));
    EXPECT_TRUE(w.view.misfit.empty());
}

TEST(ObservationSettings, NothingWithoutPoints)
{
    Window w(survey {});
    ScriptedDialog dialog;
    w.parts.observationSettings = &dialog;
    const Expected<bool> done = LineObservationSettings(w.state, w.parts, w.forward);
    ASSERT_TRUE(done);
    EXPECT_FALSE(*done);
    // The return value alone could also mean a cancelled dialog; the count of loads shows that it
    // was not even prepared.
    EXPECT_EQ(dialog.loads, 0);
}

}  // namespace KESTRANE_UNITY_ID
