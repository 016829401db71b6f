// The observation settings dialog without its window: completing a line's settings from the
// data and from earlier lines, and writing the fields back.

#include "interp/observation_form.h"

#include <gtest/gtest.h>

#include "fakes.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// Lines of three stations each with the given magnetic readings; settings empty.
survey magneticLines(std::initializer_list<double> readings, int lines = 1)
{
    survey s;
    for (int k = 0; k < lines; ++k) {
        addLine(s, k + 1, 0, 10.0, true, true);
        // Emptied so that the values found after loading are those that LoadLineSettings filled
        // in.
        s.lines.back().linesettings.clear();
    }
    for (const double m : readings) {
        obs p;
        p.mag = m;
        p.grav = 1.0;
        // The index is taken before the point is appended, so it is the position that the point is
        // about to get.
        s.lines[0].pointindex.push_back(int(s.allpoints.size()));
        s.allpoints.push_back(p);
    }
    s.activeline = 0;
    // The active line's points are a second copy beside allpoints, and a test that changes heights
    // has to look at both.
    s.linepoints = s.allpoints;
    return s;
}

// The index is not checked, so the settings must already have been filled to a length that covers
// it.
double at(const survey &s, int line, int i)
{
    return s.lines[std::size_t(line)].linesettings[std::size_t(i)];
}

TEST(ObservationForm, EmptySettingsCompletedFromTheMagneticData)
{
    struct Case {
        double mean;
        double add, intensity;
    };
    // The two readings lie 10 either side of the mean. A mean of 48000 or -7000 is taken as the
    // field itself, sign included, and switches the incident field on; 120 leaves it off and gives
    // an intensity of 50000.
    for (const Case &c : {Case{48000, 1, 48000}, Case{120, 0, 50000}, Case{-7000, 1, -7000}}) {
        survey s = magneticLines({c.mean - 10, c.mean + 10}, 2);
        ObservationFields f;
        LoadLineSettings(s, 0, f);
        ASSERT_EQ(s.lines[0].linesettings.size(), std::size_t(kLineSettingsFullCount));
        EXPECT_EQ(at(s, 0, kSetAddIncidentField), c.add) << c.mean;
        EXPECT_EQ(at(s, 0, kSetFieldIntensity), c.intensity) << c.mean;
        EXPECT_EQ(f.addIncidentField, c.add != 0);
        // Every other line with empty settings gets them.
        EXPECT_EQ(s.lines[1].linesettings.size(), std::size_t(kLineSettingsFullCount));
    }
}

TEST(ObservationForm, EarlierLinesGiveInclinationAndIntensity)
{
    survey s = magneticLines({100}, 3);
    // Full length but with every value missing, so completion has to go value by value and not by
    // the size of the vector.
    for (tlinesd &l : s.lines)
        l.linesettings.assign(kLineSettingsFullCount, kMissing);
    // The two earlier lines differ so that the result shows which one was used: the inclination
    // comes from the first line (60), the intensity from the nearer one (51000).
    s.lines[0].linesettings[kSetInclination] = 60;
    s.lines[1].linesettings[kSetInclination] = 70;
    s.lines[0].linesettings[kSetFieldIntensity] = 49000;
    s.lines[1].linesettings[kSetFieldIntensity] = 51000;
    s.lines[1].linesettings[kSetAddIncidentField] = 0;
    ObservationFields f;
    LoadLineSettings(s, 2, f);
    EXPECT_EQ(at(s, 2, kSetInclination), 60);
    EXPECT_EQ(f.inclination, "60");
    EXPECT_EQ(at(s, 2, kSetFieldIntensity), 51000);
    EXPECT_EQ(f.intensity, "51000");
    EXPECT_FALSE(f.addIncidentField);
    // No earlier line holds a declination, so it ends as 0 and not as missing.
    EXPECT_EQ(at(s, 2, kSetDeclination), 0);
}

TEST(ObservationForm, AzimuthFromThePlanEndPoints)
{
    struct Case {
        complexM first, last;
        double expected;
    };
    // Angles run clockwise from north, from the first point to the last: (1000, 1000) to (1000, 0)
    // goes due south and gives 180, while a move to negative x gives -90.
    for (const Case &c : {Case{{1000, 1000}, {1000, 0}, 180}, Case{{0, 0}, {100, 0}, 90},
                          Case{{0, 0}, {-100, 0}, -90}}) {
        survey s = magneticLines({100});
        s.areal = true;
        s.lines[0].geocoords = {c.first, c.last};
        ObservationFields f;
        LoadLineSettings(s, 0, f);
        EXPECT_EQ(at(s, 0, kSetAzimuth), c.expected);
    }
}

TEST(ObservationForm, MixedCodesShowMultiAndApplyLeavesThem)
{
    survey s = magneticLines({100, 200});
    s.linepoints[0].gravcomp = 0;
    s.linepoints[1].gravcomp = 1;
    ObservationFields f;
    LoadLineSettings(s, 0, f);
    EXPECT_TRUE(f.gravTypeMulti);
    // A choice made while the multi flag is still set must be ignored, or both points would lose
    // their own codes.
    f.gravType = 2;
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_EQ(s.linepoints[0].gravcomp, 0);
    EXPECT_EQ(s.linepoints[1].gravcomp, 1);
    EXPECT_FALSE(f.magTypeMulti);
}

TEST(ObservationForm, HeightsChangeOnlyWhenTheTextChanges)
{
    survey s = magneticLines({100, 200});
    s.linepoints[0].gravheight = 1;
    s.linepoints[1].gravheight = 3;
    ObservationFields f;
    LoadLineSettings(s, 0, f);
    // The field shows the mean of 1 and 3.
    EXPECT_EQ(f.gravHeight, "2");
    // The text is as it was loaded, so the heights stay 1 and 3 and are not both flattened to the
    // mean of 2.
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_EQ(s.linepoints[0].gravheight, 1);
    EXPECT_EQ(s.linepoints[1].gravheight, 3);
    f.gravHeight = "5";
    f.invertDC = true;
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_EQ(s.linepoints[1].gravheight, 5);
    EXPECT_EQ(s.allpoints[1].gravheight, 5); // kept in the survey's points too
    // The stored value runs opposite to the field: true is written as 0 and false as 1.
    EXPECT_EQ(at(s, 0, kSetInvertGravityLevel), 0);
    f.invertDC = false;
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_EQ(at(s, 0, kSetInvertGravityLevel), 1);
}

TEST(ObservationForm, BoreholeLineKeepsItsHeights)
{
    survey s = magneticLines({100});
    // With this sensor kind the field shows an asterisk and is disabled, and applying it leaves
    // the height of -20 alone.
    s.lines[0].sensorkind = 1;
    s.linepoints[0].gravheight = -20;
    ObservationFields f;
    LoadLineSettings(s, 0, f);
    EXPECT_EQ(f.gravHeight, "*");
    EXPECT_FALSE(f.heightsEnabled);
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_EQ(s.linepoints[0].gravheight, -20);
}

TEST(ObservationForm, TextThatIsNotANumberIsRefusedAndNothingWritten)
{
    struct Case {
        const char *name;
        // A pointer to member lets one loop spoil each text field in turn.
        std::string ObservationFields::*field;
    };
    const Case cases[] = {{"height", &ObservationFields::gravHeight},
                          {"inclination", &ObservationFields::inclination},
                          {"declination", &ObservationFields::declination},
                          {"intensity", &ObservationFields::intensity},
                          {"azimuth", &ObservationFields::azimuth}};
    for (const Case &c : cases) {
        survey s = magneticLines({48000, 48000}, 2);
        ObservationFields f;
        LoadLineSettings(s, 0, f);
        // Copied after loading, because loading itself completes the settings and would show up as
        // a difference.
        const survey before = s;
        f.*c.field = "abc";
        // A valid new value beside the bad one: if anything were written before the refusal, the
        // comparison would find it.
        f.dcShift = "3";
        EXPECT_FALSE(ApplyLineSettings(s, 0, f, true)) << c.name;
        EXPECT_TRUE(s == before) << c.name;
    }
}

TEST(ObservationForm, DcShiftKeptWhenNotANumberAndBackgroundShift)
{
    survey s = magneticLines({100, 100});
    ObservationFields f;
    LoadLineSettings(s, 0, f);
    EXPECT_EQ(f.dcShift, "*");
    // Unlike the other text fields, a shift that is not a number does not refuse the whole form;
    // the level simply stays missing.
    f.dcShift = "x";
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_TRUE(isMissing(at(s, 0, kSetGravityLevel)));
    f.dcShift = "1.5";
    ASSERT_TRUE(ApplyLineSettings(s, 0, f, false));
    EXPECT_EQ(at(s, 0, kSetGravityLevel), 1.5);

    // Two data, two cells: each datum sees 0.25 per unit density from each cell.
    ForwardMatrix m;
    m.resize(2, 2);
    for (int k = 0; k < 2; ++k)
        for (double &e : m.row(k))
            e = 0.25;
    // Density 3.0 times 0.25 from each of the two cells gives 1.5, and magneticLines sets grav to
    // 1.0 at both points, so the shift is -0.5.
    EXPECT_DOUBLE_EQ(BackgroundDcShift(s, m, 3.0), 1.0 - 1.5); // observed 1.0, calculated 1.5
    // A cleared matrix gives no calculated field to compare with, so the result is missing and not
    // zero.
    m.clear();
    EXPECT_TRUE(isMissing(BackgroundDcShift(s, m, 2.0)));
}

}  // namespace KESTRANE_UNITY_ID
