#include "app/inversion_menus.h"

#include <QAction>
#include <QMenu>

#include <string_view>

#include "app/main_menu.h"

namespace kestrane {

namespace {

// Check marks of the menus that a mesh inversion reads, each with the switch it shows.
struct SwitchItem {
    std::string_view name;
    bool InversionSwitches::*field;
};
constexpr SwitchItem kSwitchItems[] = {
    {"Lognorm1", &InversionSwitches::Lognorm1},
    {"withderivatives1", &InversionSwitches::withderivatives1},
    {"Invert1", &InversionSwitches::Invert1},
    {"Seismicdata2", &InversionSwitches::Seismicdata2},
    {"BGimage1", &InversionSwitches::BGimage1},
    {"Displayprocess1", &InversionSwitches::Displayprocess1},
    {"Median1", &InversionSwitches::Median1},
    {"N01", &InversionSwitches::N01},
    {"Previous1", &InversionSwitches::Previous1},
    {"Diagonalfilter1", &InversionSwitches::Diagonalfilter1},
    {"GCcriteria1", &InversionSwitches::GCcriteria1},
};

// "Start model" of the reference group is a setting of its own.
constexpr std::string_view kStartModelItem = "Startmodel1";

// The menus whose marks are refreshed when they open.
constexpr std::string_view kInversionMenus[] = {"Util1",          "referencemodel1",
                                                "Normedsensitivity1", "Crossgradient1",
                                                "Norm1",          "Focusedfilter1"};

// Marks of the option groups, each checked when its value equals the item's.
struct ValueItem {
    std::string_view name;
    int InversionOptions::*field;
    int value;
};
constexpr ValueItem kValueItems[] = {
    {"L01", &InversionOptions::NormKind, 2},
    {"L11", &InversionOptions::NormKind, 0},
    {"L21", &InversionOptions::NormKind, 1},
    {"x11", &InversionOptions::ResolutionPower, 0},
    {"x21", &InversionOptions::ResolutionPower, 1},
    {"x41", &InversionOptions::ResolutionPower, 2},
    {"x81", &InversionOptions::ResolutionPower, 3},
    {"x161", &InversionOptions::ResolutionPower, 4},
    {"Own1", &InversionOptions::FocusedFilterSource, 0},
    {"Other1", &InversionOptions::FocusedFilterSource, 1},
    {"Load1", &InversionOptions::FocusedFilterSource, 2},
};

// The reference-model group shows one mark: "Start model" when that setting is on, else the
// first of the switches that is set.
std::string_view referenceItem(const InversionSettings &s)
{
    if (s.startmodelasapriory)
        return kStartModelItem;
    if (s.switches.Previous1)
        return "Previous1";
    if (s.switches.N01)
        return "N01";
    return "Median1";
}

bool inReferenceGroup(std::string_view name)
{
    return name == "Median1" || name == "N01" || name == "Previous1";
}

} // namespace

void BindInversionMenus(MainMenus &menus, InversionSettings &settings)
{
    for (const SwitchItem &item : kSwitchItems) {
        QAction *a = menus.action(item.name);
        if (!a)
            continue;
        settings.switches.*item.field = a->isChecked();
        QObject::connect(a, &QAction::toggled, a,
                         [&settings, field = item.field](bool on) { settings.switches.*field = on; });
    }
    if (QAction *a = menus.action(kStartModelItem)) {
        settings.startmodelasapriory = a->isChecked();
        QObject::connect(a, &QAction::toggled, a,
                         [&settings](bool on) { settings.startmodelasapriory = on; });
    }
    for (const std::string_view name : kInversionMenus)
        if (QMenu *m = menus.menu(name))
            QObject::connect(m, &QMenu::aboutToShow, m,
                             [&menus, &settings] { ShowInversionMarks(menus, settings); });
}

void ShowInversionMarks(MainMenus &menus, const InversionSettings &settings)
{
    // A mark set here writes the value it shows back through its binding; the exclusive group
    // leaves the reference-model settings with one of them set.
    const InversionSettings shown = settings;
    for (const SwitchItem &item : kSwitchItems)
        if (QAction *a = menus.action(item.name); a && !inReferenceGroup(item.name))
            a->setChecked(shown.switches.*item.field);
    if (QAction *a = menus.action(referenceItem(shown)))
        a->setChecked(true);
    for (const ValueItem &item : kValueItems)
        if (QAction *a = menus.action(item.name))
            a->setChecked(shown.options.*item.field == item.value);
    if (QAction *a = menus.action("Robust1"))
        a->setChecked(shown.options.RobustSmoothing);
    if (QAction *a = menus.action("Limbasedinv1"))
        a->setChecked(!shown.switches.limbasedoff);
    if (QAction *a = menus.action("Layeredterm1"))
        a->setChecked(shown.options.LayeredTerm);
}

} // namespace kestrane
