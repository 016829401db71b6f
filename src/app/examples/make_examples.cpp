// Makes the example files of examples/ with the program itself: its window, driven offscreen as
// a user would drive it, opens the example data, puts the known models of example_models.h in
// place and lets the program's own engines compute what the files hold. Run it through
// scripts/make_examples.sh; it rewrites:
//
//   two_lines_models.gmp        a project: line 1 with a mesh model, line 2 with a polygon model,
//                               each method's colour range spanning the bodies' values
//   line1.ves, line1.mt         VES and MT soundings on line 1 over the layered earth
//   line1.st                    seismic refraction first arrivals on line 1
//   line1_central_loop.tdf      TEM central-loop soundings on line 1 (TDF)
//   line1_central_loop.usf      the same kind of soundings in USF
//   line1_boreholes.crt         two boreholes of line 1 with density and susceptibility logs
//   plan_background.sec/.png    a shaded picture of the ground under both lines, by its corners
//
// Usage: make_examples <examples folder>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/project_commands.h"
#include "app/prompter.h"
#include "app/small_dialogs.h"
#include "app/status_bar.h"
#include "app/sounding_wiring.h"
#include "boreholes/crt_file.h"
#include "boreholes/section_file.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "example_models.h"
#include "io/ui/data_projection_dialog.h"
#include "io/ui/line_layout_window.h"
#include "numerics/number_text.h"
#include "views/ui/graphics_map.h"
#include "views/ui/plan_graphs_view.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#include "survey/polygon/polygon_model.h"
#include "survey/polygon/polygon_topology.h"
#pragma pop_macro("slots")

using namespace kestrane;
using namespace kestrane::examples;
namespace fs = std::filesystem;

namespace {

[[noreturn]] void stop(const std::string &what)
{
    std::fprintf(stderr, "make_examples: %s\n", what.c_str());
    std::exit(1);
}

// Answers the program's questions as the user making the examples would: keeps what is offered,
// and counts every message (an example must be made without one).
class Answers final : public Prompter
{
public:
    QStringList messages;

    Answer askYesNoCancel(const QString &) override { return Answer::No; }
    bool askYesNo(const QString &) override { return false; }
    void inform(const QString &text) override { messages << text; }
    void warn(const QString &text) override { messages << text; }
    void error(const QString &text) override { messages << text; }
    QString inputSecret(const QString &, const QString &, const QString &text) override { return text; }
    // What the user types into the program's input boxes, in turn; without one, the value
    // offered is kept.
    QStringList typed;
    QString inputText(const QString &, const QString &, const QString &value, bool *ok) override
    {
        if (ok)
            *ok = true;
        return typed.isEmpty() ? value : typed.takeFirst();
    }
    int askChoice(const QString &, const QString &, const QStringList &) override { return 0; }
};

// Closes the modal windows on the way as the user would: "Line settings" with "Goto
// Interpretation mode", the station review and the component choice with OK; a plan projection
// (the files give positions along the line, so none is offered) with Cancel.
void AnswerWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible())
            continue;
        if (auto *layout = qobject_cast<LineSettingsWindow *>(w)) {
            layout->interpretationButton->click();
        } else if (auto *projection = qobject_cast<DataProjectionDialog *>(w)) {
            projection->reject();
        } else if (auto *d = qobject_cast<QDialog *>(w); d && d->isModal()) {
            d->accept();
        }
    }
}

struct Window {
    QTemporaryDir settings;
    Answers answers;
    std::unique_ptr<TMainForm> form;

    explicit Window(const fs::path &data)
    {
        MainFormContext c;
        c.settingsFile = fs::path(settings.path().toStdString()) / "kestrane.in";
        c.prompter = &answers;
        c.threads = 0;
        c.terminate = [] { };
        form = std::make_unique<TMainForm>(std::move(c));
        form->commands().arguments = [] { return QStringList(); };
        form->resize(1200, 800);
        if (!form->commands().OpenData(QString::fromStdString(data.string())))
            stop("the example data did not open: " + data.string());
        check("opening the data");
    }
    MainWindowState &state() const { return form->state(); }
    QAction *action(const char *name) const { return form->views().menus->action(name); }
    void trigger(const char *name)
    {
        QAction *a = action(name);
        if (!a || !a->isEnabled())
            stop(std::string("the item is not there or disabled: ") + name);
        a->trigger();
        check(name);
    }
    void check(const std::string &step)
    {
        if (!answers.messages.isEmpty())
            stop(step + ": " + answers.messages.join(" | ").toStdString());
    }
    tlinesd &line(int i) const { return state().survdata.lines.at(std::size_t(i)); }
    tlinesd &activeLine() const { return line(state().survdata.activeline); }
};

std::string misfit(const Window &w)
{
    return w.form->views().statusBar->panelText(MainStatusBar::kMisfitPanel).toStdString();
}

std::string number(double v, int decimals)
{
    return ValueToStr(v, decimals, true);
}

void writeText(const fs::path &file, const std::string &text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out)
        stop("cannot write " + file.string());
}

// --- the project: a mesh model on line 1, a polygon model on line 2 -----------------------------

// The chart depth of an elevation on the active line's mesh.
double depthOf(const MeshModel &mesh, double elevation)
{
    return mesh.reliefmax - elevation;
}

ararofdoubleM cellValues(const MeshModel &mesh, int line, double Body::*value)
{
    ararofdoubleM grid(std::size_t(mesh.lastcol + 1), arofdoubleM(std::size_t(mesh.lastrow + 1), 0.0));
    for (int i = 0; i <= mesh.lastcol; ++i)
        for (int j = 0; j <= mesh.lastrow; ++j) {
            const double x = 0.5 * (mesh.xnodes[std::size_t(i)] + mesh.xnodes[std::size_t(i) + 1]);
            const double z = 0.25 * (mesh.NodeZ(i, j) + mesh.NodeZ(i + 1, j) + mesh.NodeZ(i, j + 1)
                                     + mesh.NodeZ(i + 1, j + 1));
            for (const Body &b : kBodies) {
                const double dx = x - b.position[std::size_t(line)];
                const double dz = z - depthOf(mesh, b.elevation);
                if (dx * dx + dz * dz <= b.radius * b.radius)
                    grid[std::size_t(i)][std::size_t(j)] = b.*value;
            }
        }
    return grid;
}

// An item of the section's colour-bar menu, by its text.
void colourBarItem(Window &w, const char *text)
{
    TTModelSection2d &section = *w.form->views().blockSection;
    for (QAction *a : section.colorbarmenu->actions()) {
        if (a->text() == QLatin1String(text)) {
            a->trigger();
            w.check(text);
            return;
        }
    }
    stop(std::string("the colour bar has no item ") + text);
}

void makeProject(const fs::path &dir)
{
    Window w(dir / kDataFile);
    MainWindowCommands &commands = w.form->commands();
    if (w.state().survdata.lines.size() != 2)
        stop("the example data should hold two lines");

    // Line 1's cells get the bodies: made on its mesh, put in its record while line 2 is shown
    // and taken back with it.
    if (w.state().survdata.activeline != 0)
        stop("line 1 should be shown first");
    const ararofdoubleM density = cellValues(w.state().mesh, 0, &Body::density);
    const ararofdoubleM susceptibility = cellValues(w.state().mesh, 0, &Body::susceptibility);
    commands.selectLine(1, true);
    w.check("showing line 2");
    tlinesd &first = w.line(0);
    if (first.cellvalues[0].size() != density.size() || first.cellvalues[1].size() != density.size())
        stop("line 1 keeps no cells of both methods");
    first.cellvalues[0] = density;
    first.cellvalues[1] = susceptibility;
    commands.selectLine(0, true);
    w.check("showing line 1 with its bodies");
    w.trigger("SpeedButton6");
    std::fprintf(stderr, "line 1: mesh of %zu x %zu cells, misfit %s\n", density.size(),
                 density.front().size(), misfit(w).c_str());

    // Each method's colour range spans its bodies' values, so that every body stands out from
    // the ground around it (the start's range of a few g/cm3 leaves them all but its colour);
    // the project keeps both ranges. Density: "Automatic" of the colour bar. Susceptibility:
    // "Automatic" leaves out the few cells of the small, strongly magnetic body, so the maximum
    // is then set to its value.
    double strongest = 0.0;
    for (const Body &b : kBodies)
        strongest = std::max(strongest, b.susceptibility);
    const MeshView &view = w.form->views().blockSection->view();
    w.trigger("SpeedButton3");
    colourBarItem(w, "Automatic");
    w.answers.typed << QString::fromStdString(number(strongest, 0));
    colourBarItem(w, "Set maximum");
    std::fprintf(stderr, "susceptibility colour range %g .. %g\n", view.minvalue, view.maxvalue);
    w.trigger("SpeedButton7");
    colourBarItem(w, "Automatic");
    std::fprintf(stderr, "density colour range %g .. %g\n", view.minvalue, view.maxvalue);

    // Line 2 in the polygon mode: each body a polygon of 24 corners.
    commands.selectLine(1, true);
    w.check("showing line 2");
    w.trigger("SpeedButton9");
    TPolygonChart *chart = w.form->views().polygonChart;
    if (!chart || chart->isHidden())
        stop("the polygon chart did not show");
    PolygonSection &model = chart->model();
    const double top = w.state().mesh.reliefmax;
    int k = 0;
    for (const Body &b : kBodies) {
        arofcomplexM corners;
        for (int c = 0; c < 24; ++c) {
            const double a = 2.0 * M_PI * c / 24.0;
            corners.push_back({b.position[1] + b.radius * std::cos(a),
                               top - b.elevation + b.radius * std::sin(a)});
        }
        if (!AddPolygonFromPoints(corners, model.polymodel, model.nodelist, model.defaultprops))
            stop("a body did not become a polygon");
        aaa &props = model.polymodel.back()[0].props;
        props[kSlotDensity] = b.density;
        props[kSlotSusceptibility] = b.susceptibility;
        props[7] = "Body " + std::to_string(++k);
    }
    chart->RebuildShapes();
    chart->DoChangeModel();
    w.check("adding the polygons");
    w.trigger("SpeedButton6");
    std::fprintf(stderr, "line 2: %d polygons, misfit %s\n", k, misfit(w).c_str());

    auto *project = w.form->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
    if (!project)
        stop("no project commands");
    project->saveType = ProjectCommands::kSaveProject;
    project->zipped = false;
    const fs::path file = dir / kProjectFile;
    project->runSaveDialog = [&file](const QString &) { return QString::fromStdString(file.string()); };
    if (!project->saveFile())
        stop("the project was not saved");
    w.check("saving the project");
    std::fprintf(stderr, "%s: %ju bytes\n", kProjectFile, std::uintmax_t(fs::file_size(file)));
}

// --- soundings on line 1 over the layered earth ------------------------------------------------

// Line 1 in the layered mode with the layered earth of example_models.h.
void putLayeredEarth(Window &w)
{
    w.trigger("SpeedButton21");
    MeshModel &mesh = w.state().mesh;
    if (!mesh.layered)
        stop("the layered mode did not start");
    mesh.layers = LayeredEarth(mesh);
}

// Loads a sounding file through its menu item, as the user chooses it in the file dialog.
void load(Window &w, const char *item, const fs::path &file)
{
    SetSoundingFileChooser(*w.form, [file](const QString &, bool) {
        return QStringList {QString::fromStdString(file.string())};
    });
    w.trigger(item);
}

const arofdoubleM kSpacings = {1.5, 2.5, 4, 6, 10, 15, 25, 40, 65, 100, 150, 250, 400, 650};
const arofdoubleM kVesPositions = {400, 1000, 1600};

std::string vesText(const std::function<double(std::size_t, std::size_t)> &rho)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < kVesPositions.size(); ++i) {
        out << "pos " << number(kVesPositions[i], 0) << "\r\nab/2";
        for (double a : kSpacings)
            out << ' ' << number(a, 1);
        out << "\r\nmn";
        for (double a : kSpacings)
            out << ' ' << number(a < 10 ? 1.0 : a < 100 ? 5.0 : 20.0, 0);
        out << "\r\napp.res";
        for (std::size_t j = 0; j < kSpacings.size(); ++j)
            out << ' ' << number(rho(i, j), 2);
        out << "\r\n";
    }
    return out.str();
}

const arofdoubleM kMtPositions = {500, 1500};
arofdoubleM mtPeriods()
{
    arofdoubleM p;
    for (int k = -3; k <= 3; ++k)
        for (double m : {1.0, 3.0})
            p.push_back(m * std::pow(10.0, k));
    return p;
}

std::string mtText(const std::function<double(std::size_t, std::size_t)> &rho,
                   const std::function<double(std::size_t, std::size_t)> &phase)
{
    const arofdoubleM periods = mtPeriods();
    std::ostringstream out;
    for (std::size_t i = 0; i < kMtPositions.size(); ++i) {
        // MT files give positions in kilometres.
        out << "pos " << number(kMtPositions[i] / 1000.0, 3) << "\r\nper";
        for (double t : periods)
            out << ' ' << number(t, 3);
        out << "\r\napp.res";
        for (std::size_t j = 0; j < periods.size(); ++j)
            out << ' ' << number(rho(i, j), 2);
        out << "\r\nphas";
        for (std::size_t j = 0; j < periods.size(); ++j)
            out << ' ' << number(phase(i, j), 2);
        out << "\r\n";
    }
    return out.str();
}

void makeSoundings(const fs::path &dir)
{
    Window w(dir / kDataFile);
    putLayeredEarth(w);
    tlinesd &line = w.activeLine();

    // VES: the stations first with a stand-in curve, then their computed curves.
    const fs::path ves = dir / kVesFile;
    writeText(ves, vesText([](std::size_t, std::size_t) { return 100.0; }));
    load(w, "LoadVESdata1", ves);
    const fs::path mt = dir / kMtFile;
    writeText(mt, mtText([](std::size_t, std::size_t) { return 100.0; },
                         [](std::size_t, std::size_t) { return 45.0; }));
    load(w, "LoadMTdata1", mt);
    w.trigger("SpeedButton6");
    if (line.vesstations.size() != kVesPositions.size() || line.mtdata.size() != kMtPositions.size())
        stop("the VES or MT stations did not all load: " + std::to_string(line.vesstations.size()) + " " + std::to_string(line.mtdata.size()));
    writeText(ves, vesText([&](std::size_t i, std::size_t j) {
        return line.vesstations.at(i).readings.at(j).rhocalc;
    }));
    writeText(mt, mtText([&](std::size_t i, std::size_t j) { return line.mtdata.at(i).rhocalc.at(j); },
                         [&](std::size_t i, std::size_t j) { return line.mtdata.at(i).phasecalc.at(j); }));
    std::fprintf(stderr, "VES %.2f .. %.2f ohm m, MT %.2f ohm m %.2f deg\n",
                 line.vesstations[0].readings.front().rhocalc, line.vesstations[0].readings.back().rhocalc,
                 line.mtdata[0].rhocalc.front(), line.mtdata[0].phasecalc.front());

    // Seismic refraction: five shots, receivers every 40 m; the file's times are milliseconds.
    const fs::path srt = dir / kSrtFile;
    {
        std::ostringstream out;
        out << "Refraction picks of line 1\r\nsx sz rx rz ft\r\n";
        for (double shot : {20.0, 500.0, 1000.0, 1500.0, 1980.0})
            for (double rx = 40.0; rx <= 1960.0; rx += 40.0)
                if (std::fabs(rx - shot) > 1.0 && std::fabs(rx - shot) <= 700.0)
                    out << number(shot, 0) << " 0 " << number(rx, 0) << " 0 100\r\n";
        writeText(srt, out.str());
    }
    load(w, "LoadSRTdata1", srt);
    w.trigger("SpeedButton6");
    {
        std::ostringstream out;
        out << "Refraction picks of line 1 (ms)\r\nsx sz rx rz ft\r\n";
        std::size_t picks = 0;
        for (const aasource &g : line.srtdata)
            for (std::size_t r = 0; r < g.receiverx.size(); ++r, ++picks)
                out << number(g.x, 0) << ' ' << number(g.depth, 0) << ' ' << number(g.receiverx[r], 0) << ' '
                    << number(g.receiverdepth[r], 0) << ' ' << number(g.calctimes.at(r), 3) << "\r\n";
        if (picks < 100)
            stop("the first arrivals did not load");
        writeText(srt, out.str());
        std::fprintf(stderr, "SRT %zu picks, first %.3f ms\n", picks, line.srtdata.front().calctimes.front());
    }

    // TEM, central loop of 100 m with a coil at its centre, 20 gates from 20 us to 10 ms.
    arofdoubleM gates;
    for (int k = 0; k < 20; ++k)
        gates.push_back(2e-5 * std::pow(500.0, k / 19.0));
    const arofdoubleM temPositions = {300, 900, 1500};
    const auto tdfText = [&](const std::function<double(std::size_t, std::size_t)> &u) {
        std::ostringstream out;
        out << "TEM3 time domain soundings\r\n" << temPositions.size() << "\r\n";
        for (std::size_t i = 0; i < temPositions.size(); ++i) {
            const std::string x = number(temPositions[i], 0);
            // The station by its position along the line alone: no plan point to project.
            out << "title TEM " << i + 1 << "\r\n"
                << x << "\r\n"
                << "3\r\n" << x << " 0 0\r\nside 100\r\n"
                << "1 0\r\nreceiver 1\r\n3\r\n" << x << " 0 0\r\n" << x << " 0\r\n"
                << "1\r\n1\r\n0.01 0.01 1e-5 0\r\ndata\r\n"
                << "gate time(msec) u(uv) weight\r\n";
            for (std::size_t k = 0; k < gates.size(); ++k)
                out << k + 1 << ' ' << number(gates[k] * 1000.0, 4) << ' ' << number(u(i, k), 6) << " 1\r\n";
        }
        return out.str();
    };
    const auto computedAt = [&](std::size_t i, std::size_t k) {
        const ProfileData &tem = line.temdata;
        for (std::size_t t = 0; t < tem.times.size(); ++t)
            if (std::fabs(tem.times[t] - gates[k]) <= 1e-3 * gates[k]) // as the file rounds them
                return tem.stations.at(i).dcalc[1].at(0).at(t);
        stop("a gate time was not found");
    };
    const fs::path tdf = dir / kTdfFile;
    writeText(tdf, tdfText([](std::size_t, std::size_t k) { return 1.0 / (k + 1); }));
    load(w, "LoadTDEMdata1", tdf);
    w.trigger("SpeedButton6");
    if (line.temdata.stations.size() != temPositions.size())
        stop("the TDF soundings did not load");
    writeText(tdf, tdfText(computedAt));
    std::fprintf(stderr, "TDF %zu soundings, first gate %.4g uV\n", line.temdata.stations.size(), computedAt(0, 0));

    // The same kind of soundings in USF, at two other places.
    const arofdoubleM usfPositions = {600, 1200};
    const auto usfText = [&](const std::function<double(std::size_t, std::size_t)> &u) {
        std::ostringstream out;
        out << "/NUMBER_OF_SOUNDINGS: " << usfPositions.size() << "\r\n";
        for (std::size_t i = 0; i < usfPositions.size(); ++i) {
            out << "/ARRAY: CENTRAL_LOOP\r\n/SOUNDING_NAME: USF" << i + 1 << "\r\n"
                << "/VOLTAGE_UNITS: uV/Am2\r\n/CURRENT: 1\r\n/LOOP_SIZE: 100 100\r\n/FREQUENCY: 25\r\n"
                << "/RAMP_TIME: 1e-5\r\n"
                << "/LOCATION: " << number(usfPositions[i], 0) << "\r\n" // along the line
                << "/POINTS: " << gates.size() << "\r\nTIME, VOLTAGE, ERROR, MASK\r\n";
            for (std::size_t k = 0; k < gates.size(); ++k)
                out << number(gates[k], 8) << ' ' << number(u(i, k), 6) << " 5 1\r\n";
        }
        return out.str();
    };
    const fs::path usf = dir / kUsfFile;
    writeText(usf, usfText([](std::size_t, std::size_t k) { return 1.0 / (k + 1); }));
    load(w, "LoadTDEMdata1", usf);
    w.trigger("SpeedButton6");
    if (line.temdata.stations.size() != usfPositions.size())
        stop("the USF soundings did not load");
    writeText(usf, usfText(computedAt));
    std::fprintf(stderr, "USF %zu soundings, first gate %.4g uV\n", line.temdata.stations.size(), computedAt(0, 0));
}

// --- boreholes and the plan background ---------------------------------------------------------

// Line 1 runs east from this point (the example data's own plan geometry).
constexpr double kLineEasting = 500000.0, kLineNorthing = 6100000.0;

// The ground elevation of line 1 at a position: from its nearest station.
double groundAt(const Window &w, double position)
{
    const survey &s = w.state().survdata;
    double best = 1e300, z = 0.0;
    for (const int i : w.line(0).pointindex) {
        const obs &o = s.allpoints.at(std::size_t(i));
        if (std::fabs(o.position - position) < best) {
            best = std::fabs(o.position - position);
            z = o.z;
        }
    }
    return z;
}

void makeBoreholes(const fs::path &dir)
{
    Window w(dir / kDataFile);
    struct Hole {
        const char *name;
        double position, depth;
    };
    const Hole holes[] = {{"BH1", 800.0, 450.0}, {"BH2", 1450.0, 620.0}};
    arcar records;
    for (const Hole &h : holes) {
        const double ground = groundAt(w, h.position);
        for (const bool density : {true, false}) {
            carotagedata b;
            b.kind = 0;
            b.filename = kBoreholeFile;
            b.position = h.position;
            b.planx = kLineEasting + h.position;
            b.plany = kLineNorthing;
            b.planz = ground;
            b.caption = std::string(h.name) + (density ? " density" : " susceptibility");
            b.color = density ? 0x0000C0 : 0xC00000;
            b.width = 1.0;
            for (double d = 0.0; d <= h.depth + 1e-9; d += 5.0) {
                double value = density ? 2.67 : 0.0;
                for (const Body &body : kBodies) {
                    const double dx = h.position - body.position[0];
                    const double dz = ground - d - body.elevation;
                    if (dx * dx + dz * dz <= body.radius * body.radius)
                        value += density ? body.density : body.susceptibility;
                }
                b.samples.push_back({d, value});
            }
            records.push_back(std::move(b));
        }
    }
    CrtWriteContext context;
    if (const Expected<void> written = WriteCrtFile(dir / kBoreholeFile, records, context, false); !written)
        stop("the borehole file was not written: " + written.error().message);
    std::fprintf(stderr, "%s: %zu logging curves\n", kBoreholeFile, records.size());
}

void makeBackground(const fs::path &dir)
{
    Window w(dir / kDataFile);
    w.trigger("Graphicsmap1");
    GraphicsMap *map = GraphicsMapWindow(*w.form);
    if (!map)
        stop("no graphics map");
    map->resize(1000, 700);
    map->chart().relayout();
    // The ground of both lines gridded by the map's own "Topography" background.
    map->GridBackground(0);
    w.check("gridding the topography");
    plot::Chart &chart = map->chart();
    // The picture alone: without the lines' bands and labels and without the axes' grid.
    for (plot::Series *line : map->graphs().lineSeries())
        line->active = false;
    map->graphs().RenderGraphs();
    chart.bottomAxis().gridPen.visible = false;
    chart.leftAxis().gridPen.visible = false;
    chart.relayout();
    const QImage shown = chart.grab().toImage();
    const QRect plot = chart.data().layout().plotRect.toAlignedRect().adjusted(1, 1, -1, -1);
    const QImage picture = shown.copy(plot);
    const plot::Axis &h = chart.bottomAxis();
    const plot::Axis &v = chart.leftAxis();
    SectionCorners corners;
    corners.x1 = h.pixelToValue(plot.left());
    corners.z1 = v.pixelToValue(plot.top());
    corners.x2 = h.pixelToValue(plot.right() + 1);
    corners.z2 = v.pixelToValue(plot.bottom() + 1);
    if (!picture.save(QString::fromStdString((dir / kBackgroundPicture).string()), "PNG"))
        stop("the background picture was not written");
    writeText(dir / kBackgroundFile, SectionFileText(kBackgroundPicture, corners));
    std::fprintf(stderr, "%s: %d x %d pixels over %.0f..%.0f E, %.0f..%.0f N\n", kBackgroundPicture,
                 picture.width(), picture.height(), corners.x1, corners.x2, corners.z2, corners.z1);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2)
        stop("usage: make_examples <examples folder>");
    const fs::path dir = argv[1];
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, &AnswerWindows);
    answering.start(20);
    makeProject(dir);
    makeSoundings(dir);
    makeBoreholes(dir);
    makeBackground(dir);
    return 0;
}
