// The "Cross-gradient" submenu, clicked on the offscreen window.

#include "app/cross_gradient_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/srt_questions.h"
#include "app/velocity_section.h"
#include "charts/contour/pseudo_section.h"
#include "app_test_util.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "engine/res_forward_invers.h"
#include "soundings/first_arrivals.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// No data file is opened here. The tests put together the line they need with line(), and answer
// questions through the prompter.
struct Window {
    kestrane::test::TestMainWindow window;

    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    kestrane::test::ScriptedPrompter &prompter() { return window.prompter; }
    InversionSettings &settings() const { return window->state().inversion; }
    // Runs what opening the submenu runs. Captions, ticks and enabled states are brought up to
    // date there, so a test that skips this sees them as they were.
    void open() const { Q_EMIT window->views().menus->menu("Crossgradient1")->aboutToShow(); }
    void click(std::string_view name) const
    {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr) << name;
        // A disabled action ignores trigger(), which would look like a command without effect.
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // One line with the given data.
    void line(bool grav, bool mag, bool srt) const
    {
        survey &s = window->state().survdata;
        // Replaces all lines by one new line, so that no flag is left over from an earlier call.
        // One empty entry in srtdata is enough to count as seismic data.
        s.lines.assign(1, {});
        s.activeline = 0;
        s.lines[0].hasgrav = grav;
        s.lines[0].hasmag = mag;
        if (srt)
            s.lines[0].srtdata.resize(1);
    }
};

TEST(CrossGradientMenu, OpeningCaptionsAndEnablesThePartners)
{
    Window w;
    // The caption names the partner, which is the field that is not active. In the third case it
    // still reads "Magnetic data" although the line has none; only the enabled state changes.
    struct Case {
        bool grav, mag, srt;
        int method;
        const char *invertCaption;
        bool invertEnabled, seismicEnabled;
    } cases[] = {
        {true, true, false, kGravity, "Magnetic data", true, false},
        {true, true, true, kMagnetics, "Gravity data", true, true},
        {true, false, true, kGravity, "Magnetic data", false, true},
        {false, false, false, kGravity, "Magnetic data", false, false},
    };
    for (const Case &c : cases) {
        w.line(c.grav, c.mag, c.srt);
        w->state().survdata.method = c.method;
        w.open();
        EXPECT_EQ(w.action("Invert1")->text(), c.invertCaption);
        EXPECT_EQ(w.action("Invert1")->isEnabled(), c.invertEnabled);
        EXPECT_EQ(w.action("Seismicdata2")->isEnabled(), c.seismicEnabled);
    }
    // Without a background picture "BG image" is off and cannot be chosen.
    w.action("BGimage1")->setChecked(true);
    w.open();
    EXPECT_FALSE(w.action("BGimage1")->isEnabled());
    EXPECT_FALSE(w.action("BGimage1")->isChecked());
    EXPECT_FALSE(w.settings().switches.BGimage1);
}

TEST(CrossGradientMenu, SeismicDataTakesOverThePartnerAndClearsTheRange)
{
    Window w;
    w.line(true, true, true);
    w.click("Invert1");
    EXPECT_TRUE(w.settings().switches.Invert1);
    // Set after "Invert1" was clicked, so that it can only be the click on "Seismicdata2" that
    // clears it.
    w.settings().options.PartnerRange = {0.5, 4.0};
    w.action("BGimage1")->setChecked(true);
    w.click("Seismicdata2");
    EXPECT_TRUE(w.settings().switches.Seismicdata2);
    EXPECT_FALSE(w.settings().switches.Invert1);
    EXPECT_FALSE(w.settings().switches.BGimage1);
    // re is the lower limit and im the upper one. Both become missing, so the old partner's range
    // is not applied to the seismic data.
    EXPECT_TRUE(isMissing(w.settings().options.PartnerRange.re));
    EXPECT_TRUE(isMissing(w.settings().options.PartnerRange.im));
    // Unticking keeps the range.
    w.settings().options.PartnerRange = {0.5, 4.0};
    w.click("Seismicdata2");
    EXPECT_FALSE(w.settings().switches.Seismicdata2);
    EXPECT_EQ(w.settings().options.PartnerRange.re, 0.5);

    // Without picks, or with one field only, the items stay unticked and change nothing.
    w.line(true, false, false);
    w.click("Seismicdata2");
    w.click("Invert1");
    EXPECT_FALSE(w.settings().switches.Seismicdata2);
    EXPECT_FALSE(w.settings().switches.Invert1);
    EXPECT_EQ(w.settings().options.PartnerRange.im, 4.0);
}

TEST(CrossGradientMenu, PushingFactorAndOffLayersTakeTheirAnswers)
{
    Window w;
    struct Case {
        const char *answer;
        double expected;
    } cases[] = {{"2,5", 2.5}, {"abc", 1.0}, {"-3", 1.0}, {"40", 40.0}};
    // The cases follow one another on the same settings. "abc" gives 1 and not the 2.5 before it,
    // so a bad answer resets the weight, and the last case leaves 40 for the checks below.
    for (const Case &c : cases) {
        w.prompter().inputs = {QString::fromLatin1(c.answer)};
        w.click("pushingfactor1");
        EXPECT_EQ(w.settings().options.CouplingWeight, c.expected) << c.answer;
    }
    EXPECT_TRUE(w.prompter().inputCalls.back().startsWith("Pushing factor 1..100|"));
    // With this switch on, the question names another range, 0..3. The 40 set before is still
    // offered, and cancelling keeps it although it lies outside.
    w.settings().switches.GCcriteria1 = true;
    w.prompter().inputs.clear(); // cancelled: nothing changes
    w.click("pushingfactor1");
    EXPECT_TRUE(w.prompter().inputCalls.back().startsWith("Pushing factor 0..3|"));
    EXPECT_TRUE(w.prompter().inputCalls.back().endsWith("|40")); // the current value
    EXPECT_EQ(w.settings().options.CouplingWeight, 40.0);

    w.prompter().inputs = {"3"};
    w.click("Okklayersnum1");
    EXPECT_EQ(w.settings().options.OffLayers, 3);
    // The number of layers must be whole: 2.5 is neither rounded nor cut, the 3 stays, and the
    // error quotes what was typed.
    w.prompter().inputs = {"2.5"};
    w.click("Okklayersnum1");
    EXPECT_EQ(w.settings().options.OffLayers, 3);
    ASSERT_EQ(w.prompter().errors.size(), 1);
    EXPECT_TRUE(w.prompter().errors[0].contains("2.5"));
}

TEST(CrossGradientMenu, MinMaxRangeTakesBothEditsHoweverTheDialogCloses)
{
    Window w;
    // The upper limit is missing, and the dialog shows a missing value as "*".
    w.settings().options.PartnerRange = {1500.0, kMissing};
    QString shownMin, shownMax;
    test::DialogWatch<MinMaxValuesDialog> watch([&](MinMaxValuesDialog &d) {
        shownMin = d.minimumEdit->text();
        shownMax = d.maximumEdit->text();
        d.minimumEdit->setText("1200");
        d.maximumEdit->setText("4500,5");
        // Closed by reject(), and yet both edits are taken, with the decimal comma in "4500,5"
        // read as a point.
        d.reject();
    });
    w.click("ManMaxrange1");
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(shownMin, "1500");
    EXPECT_EQ(shownMax, "*");
    EXPECT_EQ(w.settings().options.PartnerRange.re, 1200.0);
    EXPECT_EQ(w.settings().options.PartnerRange.im, 4500.5);
}

TEST(CrossGradientMenu, TheEngineMakesTheMeshFirstArrivalModeller)
{
    Window w;
    ResForwardInvers &engine = w->engine();
    ASSERT_TRUE(engine.Coupling.CreateSeismicModeller);
    const auto m = engine.Coupling.CreateSeismicModeller();
    // The cast gives null for an object of another type and for an empty pointer alike, so this
    // one check covers both.
    EXPECT_NE(dynamic_cast<refrcl *>(m.get()), nullptr);
    ASSERT_TRUE(engine.showNotice);
    // %1 is replaced by the first argument, and the notice reaches the prompter as information,
    // not as an error.
    engine.showNotice(Error("%1 picks", {"7"}, 0));
    ASSERT_EQ(w.prompter().informed.size(), 1);
    EXPECT_EQ(w.prompter().informed[0], "7 picks");
}

TEST(SrtQuestions, TheShiftIsAskedThroughThePrompter)
{
    Window w;
    PrompterSrtQuestions questions(w.prompter());
    adatasurv data;
    w.prompter().inputs = {"10"};
    ASSERT_TRUE(ReadSRTText("sx rx ft\ngcoord 0 0 100 0\n0 10 1\n0 20 2\n5 30 3\n", data, {0, 100, 10}, questions));
    ASSERT_EQ(w.prompter().inputCalls.size(), 1);
    EXPECT_TRUE(w.prompter().inputCalls[0].startsWith("Set horizontal shift,m|"));
    // The first source stands at 0 in the file, so a shift of 10 puts it at 10.
    EXPECT_EQ(data[0].x, 10.0);
    // Cancelled: nothing moves.
    ASSERT_TRUE(ReadSRTText("sx rx ft\n0 10 1\n0 20 2\n5 30 3\n", data, {0, 100, 10}, questions));
    // The second read replaces the data of the first. With no shift given, the source is back at 0
    // and does not keep the earlier 10.
    EXPECT_EQ(data[0].x, 0.0);
}

TEST(VelocitySection, DrawsAGridOfTheMeshSizeOnly)
{
    MeshModel mesh;
    // Three nodes each way make two by two cells, 10 and 30 m wide and 5 and 15 m high. The areas
    // are 50 and 150 in the first column and 150 and 450 in the second.
    mesh.SetMesh({0, 10, 40}, {0, 5, 20}, {}, 0.0);
    TPseudoSection2d section;
    section.resize(400, 300);
    EXPECT_FALSE(DrawCellSection({{1.0}}, mesh, 0, section));
    // The number of columns is right here, but each has one row where the mesh has two, so the
    // rows are checked too. A refused grid leaves the section as it was.
    EXPECT_FALSE(DrawCellSection({{1.0}, {2.0}}, mesh, 0, section));
    EXPECT_FALSE(section.section().gridmode);
    ASSERT_TRUE(DrawCellSection({{1.0, 2.0}, {3.0, 4.0}}, mesh, 0, section));
    const ContourSection &s = section.section();
    EXPECT_TRUE(s.gridmode);
    // Cell values are turned into node values for drawing, so two columns of cells give three
    // columns of nodes.
    ASSERT_EQ(s.gridvalues.size(), 3u);
    EXPECT_DOUBLE_EQ(s.gridvalues[0][0], 1.0);
    // Corners take their one cell, edge nodes the area-weighted mean of two (50 and 150 m^2).
    EXPECT_DOUBLE_EQ(s.gridvalues[2][2], 4.0);
    // Worked out, this is (50 + 450) / 200 = 2.5, and the next one (50 + 300) / 200 = 1.75. Plain
    // means would give 2 and 1.5, so the weighting shows.
    EXPECT_DOUBLE_EQ(s.gridvalues[1][0], (50 * 1.0 + 150 * 3.0) / 200);
    EXPECT_DOUBLE_EQ(s.gridvalues[0][1], (50 * 1.0 + 150 * 2.0) / 200);
    EXPECT_EQ(section.data().title.text, "Velocity contour-section");
    EXPECT_EQ(s.gridx, mesh.xnodes);
}

}  // namespace KESTRANE_UNITY_ID
