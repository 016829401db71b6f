/*
 * Connects the menu items that couple an inversion to a partner, either the other field, seismic
 * data or a background picture, and edits the weight, layer count and value range that go with it.
 * The three partner items exclude one another through untickOthers. When the submenu is about to
 * open, ShowCrossGradientStates sets captions and enabled states from the active line, and the
 * gravity/magnetic and seismic handlers test the same conditions again before they act. The
 * handlers hold references to the window, its menus and its inversion settings, which therefore
 * have to outlive them.
 */
#include "app/cross_gradient_menu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include <array>
#include <string_view>

#include "app/dialog_hub.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/small_dialogs.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "engine/res_forward_invers.h"
#include "numerics/number_text.h"
#include "soundings/first_arrivals.h"

namespace kestrane {

namespace {

// These names must match the ones wired below: a partner missing from this list would keep its
// tick beside another one.
constexpr std::array<std::string_view, 3> kPartners = {"Invert1", "Seismicdata2", "BGimage1"};

QString text(const std::string &s) { return QString::fromStdString(s); }

// Returns null for an index outside the lines, so callers can ask about an empty survey. The
// pointer goes into the survey's own vector and is good until the lines change.
const tlinesd *activeLine(TMainForm &w)
{
    const survey &s = w.state().survdata;
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    return &s.lines[static_cast<std::size_t>(s.activeline)];
}

bool bothFields(TMainForm &w)
{
    const tlinesd *line = activeLine(w);
    return line && line->hasgrav && line->hasmag;
}

bool seismicData(TMainForm &w)
{
    const tlinesd *line = activeLine(w);
    return line && !line->srtdata.empty();
}

void untickOthers(MainMenus &menus, std::string_view own)
{
    // The caller's own item is skipped, so its handler can still read from the tick whether the
    // user switched the partner on or off.
    for (const std::string_view other : kPartners)
        if (QAction *a = menus.action(other); a && other != own)
            a->setChecked(false);
}

} // namespace

// Returns true for every text, because unusable input becomes 1.0 instead of an error: "-2" gives
// 1, while 0 is kept as 0.
bool TakePushingFactor(const QString &answer, double &value)
{
    const double v = StrToValue(answer.trimmed().toStdString());
    // Text that is no number sets the neutral weight; so does a negative one, which would turn
    // the coupling into a push apart.
    value = isMissing(v) || v < 0.0 ? 1.0 : v;
    return true;
}

void ShowCrossGradientStates(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    if (QAction *invert = menus.action("Invert1")) {
        // The partner is the field not being inverted, so the caption names the opposite of the
        // current method.
        invert->setText(w.state().survdata.method == kMagnetics ? QObject::tr("Gravity data")
                                                                 : QObject::tr("Magnetic data"));
        invert->setEnabled(!w.state().survdata.lines.empty() && bothFields(w));
    }
    if (QAction *seismic = menus.action("Seismicdata2"))
        seismic->setEnabled(seismicData(w));
    if (QAction *bg = menus.action("BGimage1")) {
        const MainWindowViews &v = w.views();
        // The picture belongs to the block section, but either visible section is enough to bring
        // the item up to date. With both hidden, the item keeps its last state.
        const bool sectionsHidden = v.blockSection->isHidden() && v.contourSection->isHidden();
        if (!sectionsHidden) {
            const bool picture = v.blockSection->overlaytool && v.blockSection->overlaytool->active;
            bg->setEnabled(picture);
            if (!picture)
                bg->setChecked(false);
        }
    }
}

void WireCrossGradientMenu(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    InversionSettings &settings = w.state().inversion;
    InversionOptions &options = settings.options;

    if (QMenu *m = menus.menu("Crossgradient1"))
        QObject::connect(m, &QMenu::aboutToShow, m, [&w] { ShowCrossGradientStates(w); });

    menus.wire("pushingfactor1", [&w, &settings] {
        // The criterion is read at the click through the captured reference, so the caption
        // follows a switch changed after wiring.
        const QString caption = settings.switches.GCcriteria1 ? QObject::tr("Pushing factor 0..3")
                                                              : QObject::tr("Pushing factor 1..100");
        bool ok = false;
        const QString answer = w.prompter().inputText(
            caption, QString(), text(ValueToStr(settings.options.CouplingWeight, 0, true)), &ok);
        if (ok)
            TakePushingFactor(answer, settings.options.CouplingWeight);
    });
    menus.wire("Okklayersnum1", [&w, &options] {
        bool ok = false;
        const QString answer = w.prompter().inputText(QObject::tr("Num of independent upper layers 0..10"),
                                                      QString(), QString::number(options.OffLayers), &ok);
        if (!ok)
            return;
        // toInt fails on empty text and on fractions such as "2.5"; the message is shown then and
        // OffLayers keeps its former number.
        bool whole = false;
        const int n = answer.trimmed().toInt(&whole);
        if (!whole) {
            w.prompter().error(QObject::tr("'%1' is not a valid integer value.").arg(answer));
            return;
        }
        options.OffLayers = n;
    });
    menus.wire("ManMaxrange1", [&w, &options] {
        MinMaxValuesDialog &d = w.dialogs().get<MinMaxValuesDialog>();
        // PartnerRange holds the lower limit in re and the upper limit in im.
        d.minimumEdit->setText(text(ValueToStr(options.PartnerRange.re, 0, true)));
        d.maximumEdit->setText(text(ValueToStr(options.PartnerRange.im, 0, true)));
        d.exec();
        // However the dialog closed, both texts are taken; "*" or any other non-number clears
        // that limit.
        options.PartnerRange = {StrToValue(d.minimumEdit->text().trimmed().toStdString()),
                                StrToValue(d.maximumEdit->text().trimmed().toStdString())};
    });
    menus.wire("Invert1", [&w, &menus, &options] {
        QAction *a = menus.action("Invert1");
        if (!bothFields(w)) {
            a->setChecked(false);
            return;
        }
        untickOthers(menus, "Invert1");
        // Ticking clears both limits, so a range typed for one partner does not carry over to the
        // next. Unticking leaves the range in place.
        if (a->isChecked())
            options.PartnerRange = {kMissing, kMissing};
    });
    menus.wire("Seismicdata2", [&w, &menus, &options] {
        QAction *a = menus.action("Seismicdata2");
        if (!seismicData(w)) {
            a->setChecked(false);
            return;
        }
        untickOthers(menus, "Seismicdata2");
        if (a->isChecked())
            options.PartnerRange = {kMissing, kMissing};
    });
    menus.wire("BGimage1", [&menus] { untickOthers(menus, "BGimage1"); });
}

void InstallSeismicModeller(TMainForm &w)
{
    ResForwardInvers &engine = w.engine();
    const int threads = engine.PoolSize();
    Progress &progress = w.progress();
    // The factory hands ownership of each new modeller to the engine. The thread count is copied
    // when the factory is installed, so a later change of the pool size does not reach it; the
    // progress object is held by reference.
    engine.Coupling.CreateSeismicModeller = [threads, &progress]() -> std::unique_ptr<FirstArrivalModeller> {
        auto m = std::make_unique<refrcl>(threads);
        m->pump = [&progress] { progress.pump(); };
        return m;
    };
    engine.showNotice = [&w](const Error &e) { w.prompter().inform(TranslatedError(e)); };
}

} // namespace kestrane
