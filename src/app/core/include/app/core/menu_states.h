#pragma once
// The states of the main menu's items that depend on the program's state, set each time a menu
// opens: which items are visible or enabled, which carry a check mark, and the captions that show
// a current value. A pure function of a snapshot of that state, so the rules are tested without a
// window; the window applies the result to its items by their design names.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numerics/arrays.h"

namespace kestrane {

// What the menus' states depend on; the window fills it when a menu opens.
struct MenuStateInputs {
    int LanguageIndex = 0;
    // The modelling mode: the pressed one of the three mode buttons.
    bool meshMode = true;
    bool layeredMode = false;
    bool polygonChartShown = false;
    int ModelType = 1; // 0 contour section, 1 block section
    int ParameterType = 0;
    bool smoothMode = false; // the block section draws smoothly
    bool contourSectionShown = false;
    bool modelerToolsVisible = false;
    int smoothpasses = 3;
    // "Infinite borders": the survey's flag and the active line's horizontal infinity distance
    // (kMissing when the line has no such setting).
    bool infiniteNodes = false;
    bool activeLineExists = false;
    double horizontalInfinity = kMissing;
    int method = 0; // 0 gravity, 1 magnetics
    int surveyPointCount = 0;
    bool limBasedInversion = false;
    bool layeredTerm = false;
    bool gradientComponents = false; // the survey holds codes 1 or 2
    int derivativeCurvePoints = 0; // points of the horizontal-derivative curve (Series4)
    double gradientsMultiplier = 100.0;
    bool NewsEnabled = true; // "Show news"
    // The deployment names the relay of messages to the authors.
    bool messagingConfigured = false;
    // The borehole items: data were loaded or the model changed; boreholes are shown.
    bool dataloaded = false;
    bool modelchanged = false;
    bool boreholesShown = false;
    // The layered-model dialog is there: the layered mode and its model commands need it.
    bool layeredModelDialog = false;
};

// One item's state; what is not set stays as it is.
struct MenuItemState {
    std::string_view name; // design name of the item
    std::optional<bool> visible;
    std::optional<bool> enabled;
    std::optional<bool> checked;
    // The caption: the source text of its fixed part (translated by the window in the menu
    // tables' context), then a value appended as it stands.
    const char *captionText = nullptr;
    std::string captionValue;
};

// The states set when the menu of that design name opens ("File1", "Options1", "Model1",
// "ImportExport1", "Operations1", "Util1", "Extra1", "Help1"); nothing for other menus.
std::vector<MenuItemState> MenuStatesOnOpen(std::string_view menu, const MenuStateInputs &in);

// Design names of the menus whose opening sets states.
const std::vector<std::string_view> &MenusWithStates();

// The layered mode's button ("SpeedButton21") and the "Layered" menu's "Model constructor",
// "Save to mesh" and "Load from mesh" work on the layered-model dialog's model: enabled only when
// the window has that dialog.
std::vector<MenuItemState> LayeredDialogItemStates(bool layeredModelDialog);

} // namespace kestrane
