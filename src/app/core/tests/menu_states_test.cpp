/*
 * Checks the item states that MenuStatesOnOpen returns for a menu name and a set of inputs. Small
 * helpers ask for one menu, look up one item by name and hand back a single property as an
 * optional, so a test can tell a state that is set from one the menu code leaves alone. Each test
 * starts from default inputs, changes a few fields and asks again, and no state is shared between
 * tests. The last test also covers LayeredDialogItemStates, whose list is searched in the same
 * way.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/menu_states.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Returns a pointer into the caller's vector, so the vector must outlive the result and must not
// be changed meanwhile. The first match wins; a second entry of the same name would go unnoticed.
const MenuItemState *find(const std::vector<MenuItemState> &states, std::string_view name)
{
    // Iterating by reference matters: with a copy, the returned address would belong to a loop
    // variable that is already gone.
    for (const MenuItemState &s : states)
        if (s.name == name)
            return &s;
    return nullptr;
}

// An empty result means that the item is not listed or that its entry sets no visibility. An empty
// optional equals neither true nor false, so a test expecting false also proves that the state was
// set.
std::optional<bool> visibleOf(std::string_view menu, std::string_view item,
                              const MenuStateInputs &in)
{
    // The list needs a name of its own here: find returns a pointer into it, which would dangle at
    // the next line if the list were a temporary.
    const auto states = MenuStatesOnOpen(menu, in);
    const MenuItemState *s = find(states, item);
    return s ? s->visible : std::nullopt;
}

std::optional<bool> checkedOf(std::string_view menu, std::string_view item,
                              const MenuStateInputs &in)
{
    const auto states = MenuStatesOnOpen(menu, in);
    const MenuItemState *s = find(states, item);
    return s ? s->checked : std::nullopt;
}

std::optional<bool> enabledOf(std::string_view menu, std::string_view item,
                              const MenuStateInputs &in)
{
    const auto states = MenuStatesOnOpen(menu, in);
    const MenuItemState *s = find(states, item);
    return s ? s->enabled : std::nullopt;
}

// Joins the caption's fixed text and its value with nothing between them, so the blank in "Smooth
// contours 7" has to come from the parts. A missing item and an item without a caption both give
// an empty string.
std::string captionOf(std::string_view menu, std::string_view item, const MenuStateInputs &in)
{
    const auto states = MenuStatesOnOpen(menu, in);
    const MenuItemState *s = find(states, item);
    return s && s->captionText ? std::string(s->captionText) + s->captionValue : std::string();
}

enum class Mode { Mesh, Polygons, Layered };

// Sets one of the three flags and clears the other two, for example Polygons gives
// polygonChartShown true with meshMode and layeredMode false. Every other input keeps its default.
MenuStateInputs inMode(Mode m)
{
    MenuStateInputs in;
    in.meshMode = m == Mode::Mesh;
    in.layeredMode = m == Mode::Layered;
    in.polygonChartShown = m == Mode::Polygons;
    return in;
}

TEST(MenuStates, SoundingMenusFollowTheMode)
{
    struct Case {
        Mode mode;
        bool seismic, tem;
    };
    // The mesh shows the seismic item only, the polygons show neither kind, and the layered mode
    // shows both.
    for (const Case c : {Case {Mode::Mesh, true, false}, Case {Mode::Polygons, false, false},
                         Case {Mode::Layered, true, true}}) {
        MenuStateInputs in = inMode(c.mode);
        EXPECT_EQ(visibleOf("Options1", "Seismicdata1", in), c.seismic);
        // These three items share one column of the table: they appear in the layered mode alone.
        for (const char *item : {"DEMdata1", "VESdata1", "MTdata1"})
            EXPECT_EQ(visibleOf("Options1", item, in), c.tem) << item;
        EXPECT_EQ(visibleOf("Model1", "Set1Dmodel1", in), c.mode == Mode::Mesh);
        EXPECT_EQ(enabledOf("ImportExport1", "DrawmodelinSurfer1", in), c.mode == Mode::Mesh);
        // Unlike the Surfer drawing above, which needs the mesh, the shaded map is also enabled in
        // the layered mode.
        EXPECT_EQ(enabledOf("ImportExport1", "Createshadedmap1", in), c.mode != Mode::Polygons);
        // The DXF drawing is made in every mode: its item keeps the state its wiring gave it.
        EXPECT_FALSE(enabledOf("ImportExport1", "ExporttoDXF1", in).has_value());
    }
}

TEST(MenuStates, SectionTypeMarksOnOptionsAndModel)
{
    struct Case {
        int modelType;
        bool smooth;
        const char *marked;
    };
    // The smooth flag counts only for model type 1, where it picks the smooth mark over the block
    // mark. With type 0 the contour mark stays whether the flag is set or not.
    for (const Case c : {Case {0, false, "Contoursection1"}, Case {0, true, "Contoursection1"},
                         Case {1, false, "Blocksection1"}, Case {1, true, "Smoothsection1"}}) {
        MenuStateInputs in;
        in.ModelType = c.modelType;
        in.smoothMode = c.smooth;
        // Both menus must agree, and checking all three items shows that exactly one is marked,
        // not just that the right one is.
        for (const char *menu : {"Options1", "Model1"})
            for (const char *item : {"Contoursection1", "Blocksection1", "Smoothsection1"})
                EXPECT_EQ(checkedOf(menu, item, in), std::string_view(item) == c.marked)
                    << menu << " " << item;
    }
}

TEST(MenuStates, InfiniteBordersCaption)
{
    MenuStateInputs in;
    EXPECT_EQ(captionOf("Model1", "Infiniteborders1", in), "Infinite borders");
    EXPECT_EQ(checkedOf("Model1", "Infiniteborders1", in), false);
    // The flag alone does not change the caption; it also takes an active line, which the next
    // step adds.
    in.infiniteNodes = true;
    EXPECT_EQ(captionOf("Model1", "Infiniteborders1", in), "Infinite borders"); // no line
    in.activeLineExists = true;
    // With horizontalInfinity still at its default the caption says "auto"; once a distance is
    // set, that number takes its place.
    EXPECT_EQ(captionOf("Model1", "Infiniteborders1", in), "Infinite borders, auto");
    in.horizontalInfinity = 5000;
    EXPECT_EQ(captionOf("Model1", "Infiniteborders1", in), "Infinite borders, 5000");
    EXPECT_EQ(checkedOf("Model1", "Infiniteborders1", in), true);
}

TEST(MenuStates, ModelMenuCaptionsAndMarks)
{
    MenuStateInputs in;
    in.smoothpasses = 7;
    in.modelerToolsVisible = true;
    EXPECT_EQ(captionOf("Model1", "Smoothcontours1", in), "Smooth contours 7");
    EXPECT_EQ(checkedOf("Model1", "Showmodelertools1", in), true);
}

TEST(MenuStates, OperationsByMethodAndPointCount)
{
    MenuStateInputs in;
    in.method = 1;
    in.surveyPointCount = 10;
    // All three items are enabled for method 1 with ten points. The same inputs hide Boug1, which
    // appears for method 0.
    for (const char *item : {"Reducetopole1", "Subtracttotalfield1", "Subtracttotalfield2"})
        EXPECT_EQ(enabledOf("Operations1", item, in), true) << item;
    EXPECT_EQ(visibleOf("Operations1", "Boug1", in), false);
    in.method = 0;
    EXPECT_EQ(enabledOf("Operations1", "Reducetopole1", in), false);
    EXPECT_EQ(visibleOf("Operations1", "Boug1", in), true);
    EXPECT_EQ(visibleOf("Operations1", "BouguerFreeAir1", in), true);
    // Only the point count changes here, so the item disappears because one point is too few, not
    // because of the method. The test fixes the results for 10 points and 1 point, not the exact
    // threshold between them.
    in.surveyPointCount = 1;
    EXPECT_EQ(visibleOf("Operations1", "BouguerFreeAir1", in), false);
}

TEST(MenuStates, InversionAndExtra)
{
    MenuStateInputs in;
    in.limBasedInversion = true;
    EXPECT_EQ(checkedOf("Util1", "Limbasedinv1", in), true);
    EXPECT_EQ(checkedOf("Util1", "Layeredterm1", in), false);

    EXPECT_EQ(visibleOf("Extra1", "Gradientsmultiplier1", in), false);
    // Either condition is enough to show the multiplier. The count goes back to 0 before
    // gradientComponents is set, so the second check cannot pass because of the first condition.
    in.derivativeCurvePoints = 2;
    EXPECT_EQ(visibleOf("Extra1", "Gradientsmultiplier1", in), true);
    in.derivativeCurvePoints = 0;
    in.gradientComponents = true;
    in.gradientsMultiplier = 250;
    EXPECT_EQ(visibleOf("Extra1", "Gradientsmultiplier1", in), true);
    EXPECT_EQ(captionOf("Extra1", "Gradientsmultiplier1", in), "Gradients multiplier 250");

    EXPECT_EQ(visibleOf("Extra1", "Setuserisolines1", in), false);
    in.contourSectionShown = true;
    EXPECT_EQ(visibleOf("Extra1", "Setuserisolines1", in), true);
    // The contour section is still shown at this point, so the parameter type alone hides the
    // item.
    in.ParameterType = 1;
    EXPECT_EQ(visibleOf("Extra1", "Setuserisolines1", in), false);
}

TEST(MenuStates, HelpMenuNewsMarkAndMessages)
{
    // All four combinations are run, so a mark that followed the messaging flag, or an item that
    // followed the news flag, would fail in the mixed cases.
    for (const bool news : {true, false})
        for (const bool relay : {true, false}) {
            MenuStateInputs in;
            in.NewsEnabled = news;
            in.messagingConfigured = relay;
            EXPECT_EQ(checkedOf("Help1", "Shownews1", in), news);
            EXPECT_EQ(enabledOf("Help1", "Sendmessagetous1", in), relay);
        }
}

TEST(MenuStates, LanguageMarksAndOtherMenus)
{
    MenuStateInputs in;
    in.LanguageIndex = 1;
    EXPECT_EQ(checkedOf("File1", "Russian1", in), true);
    EXPECT_EQ(checkedOf("File1", "English1", in), false);
    // A menu without state rules gives an empty list. The loop below checks the reverse: each menu
    // named by MenusWithStates has at least one entry.
    EXPECT_TRUE(MenuStatesOnOpen("Edit1", in).empty());
    for (std::string_view menu : MenusWithStates())
        EXPECT_FALSE(MenuStatesOnOpen(menu, in).empty()) << menu;
}

TEST(MenuStates, BoreholeItemsFollowDataAndBoreholes)
{
    struct Case {
        bool data, changed, holes;
        bool load, width;
    };
    // Each row after the first turns on a single input. Loading is enabled by data or by a changed
    // model, while the column width depends on shown boreholes only.
    const Case cases[] = {{false, false, false, false, false},
                          {true, false, false, true, false},
                          {false, true, false, true, false},
                          {false, false, true, false, true}};
    for (const Case &c : cases) {
        MenuStateInputs in;
        in.dataloaded = c.data;
        in.modelchanged = c.changed;
        in.boreholesShown = c.holes;
        EXPECT_EQ(enabledOf("Options1", "Loadboreholedata1", in), c.load);
        EXPECT_EQ(enabledOf("Options1", "Setcolumnswidth1", in), c.width);
    }
}

// The layered mode and the commands on the layered-model dialog's model need that dialog; the
// marks and the layers file of the same menu do not.
TEST(MenuStates, LayeredModelCommandsNeedTheLayeredDialog)
{
    for (const bool dialog : {false, true}) {
        MenuStateInputs in;
        in.layeredModelDialog = dialog;
        for (const char *item : {"Modelconstructor1", "Savetomesh1", "Loadfrommesh1"})
            EXPECT_EQ(enabledOf("Layered1", item, in), dialog) << item;
        // The expected value is an empty optional, not false: these items must keep whatever state
        // they have, with the dialog or without it.
        for (const char *item : {"Drawlabels1", "Savelayers1", "Loadlayers1", "Invertboundaries1"})
            EXPECT_EQ(enabledOf("Layered1", item, in), std::nullopt) << item;
        const auto states = LayeredDialogItemStates(dialog);
        const MenuItemState *button = find(states, "SpeedButton21");
        // This has to stop the test on failure, since the next line reads through the pointer.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->enabled, dialog);
    }
}

}  // namespace KESTRANE_UNITY_ID
