/*
 * Works out how the items of a menu should look at the moment it opens. MenuStatesOnOpen takes the
 * menu's name and a snapshot of the program's state, picks the branch for that name and returns
 * one MenuItemState for each item it has a say in. The small builders below set one property each,
 * so the properties they leave alone keep the values MenuItemState starts with. Nothing is
 * remembered between calls: the result depends on the arguments alone.
 */
#include "app/core/menu_states.h"

#include "numerics/number_text.h"

namespace kestrane {

namespace {

MenuItemState visible(std::string_view name, bool on)
{
    MenuItemState s;
    s.name = name;
    s.visible = on;
    return s;
}

MenuItemState enabled(std::string_view name, bool on)
{
    MenuItemState s;
    s.name = name;
    s.enabled = on;
    return s;
}

MenuItemState checked(std::string_view name, bool on)
{
    MenuItemState s;
    s.name = name;
    s.checked = on;
    return s;
}

// Shared by Options1 and Model1, so both menus mark the same section type. At most one mark is
// set: ModelType 1 is split by smoothMode, while ModelType 0 marks Contoursection1 whatever
// smoothMode says.
void sectionTypeMarks(std::vector<MenuItemState> &out, const MenuStateInputs &in)
{
    out.push_back(checked("Contoursection1", in.ModelType == 0));
    out.push_back(checked("Blocksection1", in.ModelType == 1 && !in.smoothMode));
    out.push_back(checked("Smoothsection1", in.ModelType == 1 && in.smoothMode));
}

// The mark follows infiniteNodes alone, but the longer captions also need an active line. With
// infiniteNodes set and no active line the item is checked and keeps the plain caption.
MenuItemState infiniteBorders(const MenuStateInputs &in)
{
    MenuItemState s = checked("Infiniteborders1", in.infiniteNodes);
    if (in.infiniteNodes && in.activeLineExists) {
        // A missing distance has no number to print, so it is tested before ValueToStr and
        // captionValue stays unset.
        if (isMissing(in.horizontalInfinity)) {
            s.captionText = "Infinite borders, auto";
        } else {
            s.captionText = "Infinite borders, ";
            s.captionValue = ValueToStr(in.horizontalInfinity, 0, true);
        }
    } else {
        s.captionText = "Infinite borders";
    }
    return s;
}

} // namespace

// Must name the same menus as the branches of MenuStatesOnOpen: a branch added there needs its
// name here too. The list is built on the first call and lives until the program ends, so the
// reference stays valid.
const std::vector<std::string_view> &MenusWithStates()
{
    static const std::vector<std::string_view> menus = {
        "File1",  "Options1", "Model1", "ImportExport1", "Operations1",
        "Util1",  "Extra1",   "Help1",  "Layered1"};
    return menus;
}

// A menu name without a branch gives an empty list, not an error.
std::vector<MenuItemState> MenuStatesOnOpen(std::string_view menu, const MenuStateInputs &in)
{
    std::vector<MenuItemState> out;
    if (menu == "File1") {
        out.push_back(checked("Russian1", in.LanguageIndex == 1));
        out.push_back(checked("English1", in.LanguageIndex == 0));
    } else if (menu == "Options1") {
        out.push_back(visible("Seismicdata1", in.meshMode || in.layeredMode));
        out.push_back(visible("DEMdata1", in.layeredMode));
        out.push_back(visible("VESdata1", in.layeredMode));
        out.push_back(visible("MTdata1", in.layeredMode));
        sectionTypeMarks(out, in);
        out.push_back(enabled("Loadboreholedata1", in.dataloaded || in.modelchanged));
        out.push_back(enabled("Setcolumnswidth1", in.boreholesShown));
    } else if (menu == "Model1") {
        sectionTypeMarks(out, in);
        out.push_back(checked("Showmodelertools1", in.modelerToolsVisible));
        MenuItemState smooth;
        smooth.name = "Smoothcontours1";
        smooth.captionText = "Smooth contours ";
        smooth.captionValue = std::to_string(in.smoothpasses);
        out.push_back(smooth);
        out.push_back(infiniteBorders(in));
        out.push_back(visible("Set1Dmodel1", in.meshMode));
    } else if (menu == "ImportExport1") {
        out.push_back(enabled("DrawmodelinSurfer1", in.meshMode));
        out.push_back(enabled("Createshadedmap1", !in.polygonChartShown));
    } else if (menu == "Operations1") {
        // These three items are greyed by method, while the Bouguer pair below is hidden. Method 0
        // with two points shows the pair; with one point it stays hidden, and under method 1 it is
        // hidden whatever the count.
        const bool magnetics = in.method == 1;
        out.push_back(enabled("Reducetopole1", magnetics));
        out.push_back(enabled("Subtracttotalfield1", magnetics));
        out.push_back(enabled("Subtracttotalfield2", magnetics));
        const bool bouguer = in.method == 0 && in.surveyPointCount > 1;
        out.push_back(visible("Boug1", bouguer));
        out.push_back(visible("BouguerFreeAir1", bouguer));
    } else if (menu == "Util1") {
        out.push_back(checked("Limbasedinv1", in.limBasedInversion));
        out.push_back(checked("Layeredterm1", in.layeredTerm));
    } else if (menu == "Extra1") {
        MenuItemState g = visible("Gradientsmultiplier1",
                                  in.gradientComponents || in.derivativeCurvePoints > 1);
        // The caption is filled in even when the item is hidden.
        g.captionText = "Gradients multiplier ";
        g.captionValue = ValueToStr(in.gradientsMultiplier, 0, true);
        out.push_back(g);
        out.push_back(
            visible("Setuserisolines1", in.contourSectionShown && in.ParameterType == 0));
    } else if (menu == "Help1") {
        out.push_back(checked("Shownews1", in.NewsEnabled));
        // Without the relay's address, chat and token there is nowhere to send a message.
        out.push_back(enabled("Sendmessagetous1", in.messagingConfigured));
    } else if (menu == "Layered1") {
        out = LayeredDialogItemStates(in.layeredModelDialog);
    }
    return out;
}

std::vector<MenuItemState> LayeredDialogItemStates(bool layeredModelDialog)
{
    std::vector<MenuItemState> out;
    for (std::string_view name : {"SpeedButton21", "Modelconstructor1", "Savetomesh1",
                                  "Loadfrommesh1"})
        out.push_back(enabled(name, layeredModelDialog));
    return out;
}

} // namespace kestrane
