/*
 * Checks the order of the steps taken when the interpretation window switches between mesh,
 * polygon and layered models. ModelFormController drives a LogView, which writes each action into
 * a log and also keeps the active form and the chart visibility that the controller asks for. A
 * switch therefore depends on the state left by the one before it, and the tests clear the log
 * between switches but keep the view.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/model_form.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Records the steps and keeps the state they change.
class LogView final : public ModelFormView
{
public:
    // Holds the actions in call order. The three const queries add nothing, so an empty log means
    // that no action was taken.
    std::vector<std::string> log;
    bool ready = true;
    bool chartShown = false;
    ModelForm form = ModelForm::Mesh;

    bool surveyReady() const override { return ready; }
    bool polygonChartVisible() const override { return chartShown; }
    ModelForm activeForm() const override { return form; }
    void storePolygonsInLine() override { log.push_back("store polygons"); }
    void SetLayeredView(bool on, bool restore) override
    {
        log.push_back(std::string("layered view ") + (on ? "on" : "off")
                      + (restore ? " restore" : ""));
    }
    void SetPolygonView(bool on) override
    {
        // Stored as well as logged, because polygonChartVisible must give the new value at the
        // next switch.
        chartShown = on;
        log.push_back(std::string("polygon view ") + (on ? "on" : "off"));
    }
    void resetPolygonUndo() override { log.push_back("reset undo"); }
    void setModeButtons(ModelForm f) override
    {
        // The active form changes here and not when the mode is entered, so steps before this one
        // still see the form being left.
        form = f;
        log.push_back(f == ModelForm::Mesh          ? "buttons mesh"
                          : f == ModelForm::Polygon ? "buttons polygon"
                                                    : "buttons layered");
    }
    void PlotObsPoints() override { log.push_back("obs points"); }
    void showPolygonTools(bool shown) override
    {
        log.push_back(shown ? "polygon tools shown" : "polygon tools hidden");
    }
    void hideMeshTools() override { log.push_back("mesh tools hidden"); }
    void forward() override { log.push_back("forward"); }
    void attachToVisibleChart() override { log.push_back("attach"); }
};

using Steps = std::vector<std::string>;

TEST(ModelForm, MeshPolygonLayeredMeshFollowTheStepLists)
{
    LogView v;
    ModelFormController c(v);
    c.enterPolygonMode();
    // The view starts in mesh form with the chart hidden, so there are no polygons to store and no
    // layered view to close.
    EXPECT_EQ(v.log,
              (Steps {"polygon view on", "reset undo", "buttons polygon", "obs points",
                      "polygon tools shown", "mesh tools hidden", "forward", "attach"}));
    v.log.clear();
    c.enterLayeredMode();
    // The polygons go into the line before their chart is switched off, and the layered view opens
    // after that.
    EXPECT_EQ(
        v.log,
        (Steps {"store polygons", "polygon view off", "layered view on restore", "buttons layered",
                "obs points", "polygon tools hidden", "mesh tools hidden", "forward", "attach"}));
    v.log.clear();
    c.enterMeshMode();
    // Coming from the layered form there is nothing to store. Here the forward calculation
    // precedes the plotting of the points, while in the other two modes it follows it.
    EXPECT_EQ(v.log,
              (Steps {"layered view off restore", "buttons mesh", "forward", "obs points",
                      "polygon tools hidden", "attach"}));
}

TEST(ModelForm, PolygonModeAgainStoresTheLineAndStartsTheUndoRingAgain)
{
    LogView v;
    ModelFormController c(v);
    c.enterPolygonMode();
    v.log.clear();
    c.enterPolygonMode();
    // The chart is visible already, so its polygons are stored first; it is then switched on again
    // without being switched off in between.
    EXPECT_EQ(
        v.log,
        (Steps {"store polygons", "polygon view on", "reset undo", "buttons polygon", "obs points",
                "polygon tools shown", "mesh tools hidden", "forward", "attach"}));
    v.log.clear();
    c.enterMeshMode();
    EXPECT_EQ(v.log,
              (Steps {"store polygons", "polygon view off", "buttons mesh", "forward", "obs points",
                      "polygon tools hidden", "attach"}));
}

TEST(ModelForm, FromLayeredToPolygonsTheLayeredViewGoesFirst)
{
    LogView v;
    // Set directly and not through setModeButtons, which keeps the log empty before the switch
    // under test.
    v.form = ModelForm::Layered;
    ModelFormController c(v);
    c.enterPolygonMode();
    // An assertion that ends the test, since the two lines below would otherwise index past a
    // shorter log.
    ASSERT_GE(v.log.size(), 2u);
    EXPECT_EQ(v.log[0], "layered view off restore");
    EXPECT_EQ(v.log[1], "polygon view on");
}

TEST(ModelForm, WithoutASurveyNoButtonDoesAnything)
{
    LogView v;
    v.ready = false;
    ModelFormController c(v);
    c.enterPolygonMode();
    c.enterLayeredMode();
    c.enterMeshMode();
    EXPECT_TRUE(v.log.empty());
}

}  // namespace KESTRANE_UNITY_ID
