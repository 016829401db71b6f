/*
 * Lets the user change the inversion options and section display from the menu. Handlers write
 * straight into the settings held by the window state, and most then refresh the menu marks from
 * those settings, so the settings stay the one source of what is ticked. Typed numbers pass
 * through two functions that keep the old value when the input is missing or out of range. The
 * section items only forward to the section presentation.
 */
#include "app/option_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include <array>
#include <string_view>

#include "app/data_graphs.h"
#include "app/dialog_hub.h"
#include "app/inversion_menus.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr double kMaxLayeredPush = 1000.0;
constexpr double kMinGradientsMultiplier = 1.0;
constexpr double kMaxGradientsMultiplier = 10000.0;

// The norm items and the value of InversionOptions::NormKind each stands for.
constexpr std::array<std::pair<std::string_view, int>, 3> kNormItems = {
    {{"L01", 2}, {"L11", 0}, {"L21", 1}}};
// The resolution items by value of InversionOptions::ResolutionPower.
constexpr std::array<std::string_view, 5> kResolutionItems = {"x11", "x21", "x41", "x81", "x161"};

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

// The three plain values are always taken, but the weight only if the text gives a number up to
// the limit: "1000" is stored, while "1500" leaves the former weight in place.
void TakeLayeredTerm(InversionOptions &options, bool enable, const QString &pushingFactor,
                     int topLayersOff, int window)
{
    options.LayeredTerm = enable;
    const double push = StrToValue(pushingFactor.trimmed().toStdString());
    if (!isMissing(push) && push <= kMaxLayeredPush)
        options.LayeredWeight = push;
    options.LayeredTopRows = topLayersOff;
    options.LayeredWindow = window;
}

// Both limits are included: "1" and "10000" are accepted, while "0.5" returns false. The value is
// written only on success, so the caller may pass the live setting.
bool TakeGradientsMultiplier(const QString &answer, double &value)
{
    const double v = StrToValue(answer.trimmed().toStdString());
    if (isMissing(v) || v < kMinGradientsMultiplier || v > kMaxGradientsMultiplier)
        return false;
    value = v;
    return true;
}

ExtraLayeredTermDialog::ExtraLayeredTermDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("hrzsm"));
    setWindowTitle(tr("Extra layered term "));
    auto *form = new QFormLayout(this);
    enableCheck = new QCheckBox(tr("  Enable"), this);
    enableCheck->setObjectName(QStringLiteral("CheckBox1"));
    pushingFactorEdit = new QLineEdit(this);
    pushingFactorEdit->setObjectName(QStringLiteral("Edit6"));
    topLayersOffSpin = new QSpinBox(this);
    topLayersOffSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // A spin box forces a set value into its range. A stored 7 would show as 5, and edit would
    // then write 5 back to the options.
    topLayersOffSpin->setRange(0, 5);
    windowSizeSpin = new QSpinBox(this);
    windowSizeSpin->setObjectName(QStringLiteral("SpinEdit2"));
    windowSizeSpin->setRange(1, 5);
    form->addRow(enableCheck);
    form->addRow(tr("  Pushing factor"), pushingFactorEdit);
    form->addRow(tr("  Num top layers off"), topLayersOffSpin);
    form->addRow(tr("  Window size"), windowSizeSpin);
    // The only button is OK; closing the window or pressing Escape also ends exec, with the same
    // effect on the options.
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    form->addRow(buttons);
}

// Fills the fields from the options, waits for the dialog to close and writes them back. The
// fields are set on each call, so nothing left from an earlier opening shows through.
void ExtraLayeredTermDialog::edit(InversionOptions &options)
{
    enableCheck->setChecked(options.LayeredTerm);
    pushingFactorEdit->setText(text(ValueToStr(options.LayeredWeight, 1, true)));
    topLayersOffSpin->setValue(options.LayeredTopRows);
    windowSizeSpin->setValue(options.LayeredWindow);
    exec();
    // The dialog has no Cancel: what it shows is taken however it is closed.
    TakeLayeredTerm(options, enableCheck->isChecked(), pushingFactorEdit->text(),
                    topLayersOffSpin->value(), windowSizeSpin->value());
}

void WireOptionCommands(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    // The handlers below keep references to these settings, so the window state must live as long
    // as the menus can call them.
    InversionSettings &settings = w.state().inversion;
    InversionOptions &options = settings.options;
    // Holds only references and is copied into each handler, so the marks always follow the
    // settings as they are at the click.
    const auto show = [&menus, &settings] { ShowInversionMarks(menus, settings); };

    // The norm is copied by an explicit initialiser, since a structured binding could not be
    // captured directly before C++20.
    for (const auto &[name, norm] : kNormItems)
        menus.wire(name, [&options, show, norm = norm] {
            options.NormKind = norm;
            show();
        });
    menus.wire("Robust1", [&options, show] {
        options.RobustSmoothing = !options.RobustSmoothing;
        show();
    });
    // The position in the table is the stored value: "x41" is third, so choosing it sets
    // ResolutionPower to 2.
    for (int level = 0; level < int(kResolutionItems.size()); ++level)
        menus.wire(kResolutionItems[std::size_t(level)], [&options, show, level] {
            options.ResolutionPower = level;
            show();
        });
    menus.wire("Own1", [&options, show] {
        options.FocusedFilterSource = 0;
        show();
    });
    menus.wire("Other1", [&options, show] {
        options.FocusedFilterSource = 1;
        show();
    });
    menus.wire("Limbasedinv1", [&settings, show] {
        settings.switches.limbasedoff = !settings.switches.limbasedoff;
        show();
    });
    // The marks are refreshed after edit returns, when the options already hold what the dialog
    // showed.
    menus.wire("Layeredterm1", [&w, &options, show] {
        w.dialogs().get<ExtraLayeredTermDialog>().edit(options);
        show();
    });
    menus.wire("Gradientsmultiplier1", [&w, &settings] {
        // Stays false when the input is cancelled. A cancelled or out-of-range answer changes
        // nothing and draws nothing.
        bool ok = false;
        const QString answer = w.prompter().inputText(
            QObject::tr("Set gradients multiplier"), QString(),
            text(ValueToStr(settings.switches.gradientsMultiplier, 0, true)), &ok);
        if (ok && TakeGradientsMultiplier(answer, settings.switches.gradientsMultiplier))
            w.views().graphs->PlotGraphs();
    });

    SectionPresentation &sections = *w.views().sections;
    menus.wire("Contoursection1", [&sections] { sections.Contoursection1Click(); });
    menus.wire("Blocksection1", [&sections] { sections.Blocksection1Click(); });
    menus.wire("Smoothsection1", [&sections] { sections.Smoothsection1Click(); });
    // Passes on the check state of the menu action itself at the time of the click, rather than
    // toggling a flag of its own.
    menus.wire("Extendbottom1", [&menus, &sections] {
        sections.Extendbottom1Click(menus.action("Extendbottom1")->isChecked());
    });
}

} // namespace kestrane
