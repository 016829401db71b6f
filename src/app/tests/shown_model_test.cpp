// What the window shows is what it holds, on the example data: the data graph over the section of
// every model form, the colours after "Automatic", a drawn body's field, the section picture after
// the modal dialogs, the colour ranges and the grids of a reopened project, the readout after a
// method switch and the message about values a data file could not give.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/polygon_mode.h"
#include "app/project_commands.h"
#include "app/setup_form.h"
#include "app/startup.h"
#include "app/status_bar.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/polygon/body_dialog.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "../../charts/tests/file_dialog_typing.h"
#include "numerics/number_text.h"
#include "views/ui/sect3d_window.h"

#pragma push_macro("slots")
#undef slots
#include "engine/polygon_field.h"
#pragma pop_macro("slots")
#undef slots

using namespace kestrane;
using kestrane::test::DialogWatch;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const fs::path &kExample = kestrane::test::kExampleData;

// A main window as the user has it: shown, of a usual size, the example open.
struct Window {
    kestrane::test::TestMainWindow window;
    Window()
    {
        form().commands().arguments = [] { return QStringList(); };
        form().resize(1200, 900);
        form().show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form()));
        EXPECT_TRUE(form().commands().OpenData(QString::fromStdString(kExample.string())));
    }
    TMainForm &form() const { return *window.form; }
    const MainWindowViews &views() const { return form().views(); }
    QAction *action(std::string_view name) const { return views().menus->action(name); }
    survey &data() const { return form().state().survdata; }
    void chooseLine(int index) const { kestrane::test::ChooseLine(views(), index); }
    void invert(int iterations = 1) const
    {
        form().state().inversion.IterNumb = iterations;
        action("abcToolbarButton1")->trigger();
    }
};

// The files of a test, apart from the settings folders (a second window clears its own).
struct Folder {
    fs::path dir = fs::temp_directory_path()
        / ("kestrane_shown_" + std::to_string(::getpid()) + "_"
           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder()
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

// Answers the save dialog: a project, under this name.
void saveProjectAs(QFileDialog &d, const fs::path &file)
{
    d.selectNameFilter(d.nameFilters().at(0));
    ASSERT_TRUE(test::TypeFileName(d, QString::fromStdString(file.string())));
    static_cast<QDialog &>(d).accept();
}

// "Save data file" answered with a project of this name.
void saveProject(const Window &w, const fs::path &file)
{
    DialogWatch<QFileDialog> save([&](QFileDialog &d) { saveProjectAs(d, file); });
    w.action("SpeedButton2")->trigger();
    EXPECT_EQ(save.shown, 1);
}

plot::Chart &shownSection(const Window &w)
{
    return kestrane::test::ShownSection(w.views());
}

// Colour classes of the plot area: hues of the coloured pixels in twelve bins, each counted when
// it covers at least 1 % of the area (grey mesh lines, black relief marks and white count none).
int colourClasses(plot::Chart &chart)
{
    chart.relayout();
    const QRect plot = chart.data().layout().plotRect.toRect().adjusted(3, 3, -3, -3);
    const QImage picture = chart.grab().toImage().copy(plot);
    std::array<int, 12> bins {};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.hsvSaturation() >= 80 && c.value() >= 60)
                ++bins[std::size_t(c.hsvHue() / 30)];
        }
    const int area = picture.width() * picture.height();
    int classes = 0;
    for (const int n : bins)
        classes += n * 100 >= area ? 1 : 0;
    return classes;
}

// Runs the action of `index` of the next menu that pops up.
struct MenuChoice {
    int chosen = 0;
    DialogWatch<QMenu> watch;
    explicit MenuChoice(int index)
        : watch([this, index](QMenu &m) {
              m.actions().at(index)->trigger();
              m.close();
              ++chosen;
          })
    { }
};

// Colour bar › "Automatic" (item 4 of the colour-bar menu), from the section that shows it: the
// block section's colour bar, or the polygon chart's right of its plot.
void automaticColourRange(Window &w)
{
    constexpr int kAutomatic = 4;
    MenuChoice choice(kAutomatic);
    plot::Chart &section = shownSection(w);
    section.relayout();
    const QRectF plot = section.data().layout().plotRect;
    const TTModelSection2d &block = *w.views().blockSection;
    const QPoint bar(int(plot.right()) + block.bargap + block.barwidth / 2, int(plot.center().y()));
    QTest::mouseMove(&section, bar);
    QTest::mouseClick(&section, Qt::RightButton, {}, bar);
    // The block section's menu pops up without waiting; the polygon chart's waits.
    for (int waited = 0; choice.chosen == 0 && waited < 3000; waited += 10)
        QTest::qWait(10);
    EXPECT_EQ(choice.chosen, 1);
}

QPoint pixelOf(TPolygonChart &chart, double x, double z)
{
    return {int(chart.bottomAxis().valueToPixel(x)), int(chart.leftAxis().valueToPixel(z))};
}

void clickPolygonChart(TPolygonChart &chart, double x, double z,
                       Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = pixelOf(chart, x, z);
    QTest::mouseMove(&chart, at);
    QTest::mouseClick(&chart, button, {}, at);
}

// A double click as a widget receives it: press and release, then the double click in place of
// the second press, and its release.
void doubleClickPolygonChart(TPolygonChart &chart, double x, double z)
{
    const QPoint at = pixelOf(chart, x, z);
    QTest::mouseMove(&chart, at);
    QTest::mouseClick(&chart, Qt::LeftButton, {}, at);
    QTest::mouseDClick(&chart, Qt::LeftButton, {}, at);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, at);
}

// "Add polygon", three corners with the left button and the fourth with the right, which closes
// the body.
void drawBody(Window &w, double x0, double x1, double z0, double z1)
{
    TPolygonChart &chart = *w.views().polygonChart;
    if (chart.view().tool != ToolAddPolygon)
        PolygonToolButton(w.form(), ToolAddPolygon)->trigger();
    for (const auto &[x, z] : {std::pair {x0, z0}, {x1, z0}, {x1, z1}})
        clickPolygonChart(chart, x, z);
    clickPolygonChart(chart, x0, z1, Qt::RightButton);
}

// A point of the box at fractions of its width and depth.
complexM boxPoint(const TPolygonChart &chart, double fx, double fz)
{
    const ModelBox box = chart.model().box();
    return {box.xmin + fx * (box.xmax - box.xmin), box.zmin + fz * (box.zmax - box.zmin)};
}

int bodyCount(const TPolygonChart &chart)
{
    int n = -1; // the frame
    for (const SPolygon &g : chart.model().polymodel)
        n += int(g.size());
    return n;
}

TEST(ShownModel, EveryModelFormAndMethodShowsWhatItHolds)
{
    struct Case {
        const char *form; // the mode button
        const char *method;
    };
    const Case cases[] = {
        {"SpeedButton20", "SpeedButton7"}, {"SpeedButton20", "SpeedButton3"},
        {"SpeedButton21", "SpeedButton7"}, {"SpeedButton21", "SpeedButton3"},
        {"SpeedButton9", "SpeedButton7"},  {"SpeedButton9", "SpeedButton3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " " + c.method);
        Window w;
        const bool polygonal = std::string_view(c.form) == "SpeedButton9";
        w.action(c.method)->trigger();
        const int method = w.data().method;
        ASSERT_EQ(method, std::string_view(c.method) == "SpeedButton3" ? kMagnetics : kGravity);
        // The polygonal mode's run button offers the polygon inversion: the cells are inverted
        // before, and the polygons are drawn over their picture.
        if (!polygonal)
            w.action(c.form)->trigger();
        w.invert();
        if (polygonal)
            w.action(c.form)->trigger();
        ASSERT_TRUE(w.action(c.form)->isChecked());

        // The curves stand over the stations of the section.
        w.action("SpeedButton6")->trigger();
        double first = 1e300, last = -1e300;
        for (const obs &p : w.data().linepoints) {
            first = std::min(first, p.position);
            last = std::max(last, p.position);
        }
        plot::Chart &section = shownSection(w);
        plot::Chart &graph = *w.views().dataGraph;
        using kestrane::test::WindowColumn;
        EXPECT_NEAR(WindowColumn(graph, first), WindowColumn(section, first), 1.0);
        EXPECT_NEAR(WindowColumn(graph, last), WindowColumn(section, last), 1.0);

        // "Automatic" spreads the inverted values over the colours.
        automaticColourRange(w);
        EXPECT_GT(colourClasses(section), 1);

        if (!polygonal)
            continue;
        // A body drawn with "Add polygon" and closed by a right click, given a value of
        // the method shown in "Body parameters" (opened by a double click inside it), has the
        // engine's polygon field.
        TPolygonChart &chart = *w.views().polygonChart;
        const complexM a = boxPoint(chart, 0.3, 0.2), b = boxPoint(chart, 0.5, 0.5);
        drawBody(w, a.re, b.re, a.im, b.im);
        ASSERT_EQ(bodyCount(chart), 1);
        EXPECT_TRUE(chart.view().drawpoints.empty());
        const char *value = method == kMagnetics ? "100" : "0.3";
        int opened = 0;
        {
            DialogWatch<BodyDialog> body([&](BodyDialog &d) {
                ++opened;
                (method == kMagnetics ? d.susceptibilityEdit() : d.densityEdit())->setText(value);
                d.findChild<QPushButton *>(QStringLiteral("Button4"))->click(); // "Close"
            });
            doubleClickPolygonChart(chart, (a.re + b.re) / 2, (a.im + b.im) / 2);
        }
        EXPECT_EQ(opened, 1);
        // The value stands in the body's slot of the method.
        const int slot = method == kMagnetics ? kSlotSusceptibility : kSlotDensity;
        Polygon &drawn = chart.model().polymodel.back().back();
        ASSERT_EQ(PropToDouble(drawn.props[std::size_t(slot)]).value_or(0.0),
                  method == kMagnetics ? 100.0 : 0.3);
        ForwardService &fs = w.form().commands().forwardService();
        const auto fieldOf = [&](const AllSpolygon &polys) {
            survey s = w.data();
            const PolygonModelView view {polys, chart.model().nodelist, chart.model().box(),
                                         w.form().state().mesh.reliefmax};
            ararofdoubleM none;
            EXPECT_TRUE(CalcForwardPolygons(s, view, none, {}, fs.pool(), fs.progress(),
                                            fs.polygonOptions()));
            arofdoubleM values;
            for (const obs &p : s.linepoints)
                values.push_back(method == kMagnetics ? p.magcalc : p.gravcalc);
            return values;
        };
        // The curve is the engine's field of the model, and the body's own part of it is no
        // zero.
        const auto bodyPartOfTheCurve = [&] {
            arofdoubleM shown;
            for (const obs &p : w.data().linepoints)
                shown.push_back(method == kMagnetics ? p.magcalc : p.gravcalc);
            const arofdoubleM engine = fieldOf(chart.model().polymodel);
            AllSpolygon without = chart.model().polymodel;
            without.back().back().props[std::size_t(slot)] = 0.0;
            const arofdoubleM hostOnly = fieldOf(without);
            EXPECT_EQ(shown.size(), engine.size());
            double part = 0;
            for (std::size_t i = 0; i < std::min(shown.size(), engine.size()); ++i) {
                if (isMissing(engine[i]))
                    continue;
                EXPECT_DOUBLE_EQ(shown[i], engine[i]) << i;
                part = std::max(part, std::abs(engine[i] - hostOnly[i]));
            }
            return part;
        };
        EXPECT_GT(bodyPartOfTheCurve(), method == kMagnetics ? 1.0 : 0.01);
        // Modeling › "Get values from mesh": the body takes the inverted cells under it.
        w.action("Getvaluesfrombackground1")->trigger();
        const double taken = PropToDouble(chart.model().polymodel.back().back().props[std::size_t(slot)]).value_or(0.0);
        EXPECT_NE(taken, method == kMagnetics ? 100.0 : 0.3);
        EXPECT_NE(taken, 0.0);
        EXPECT_GT(bodyPartOfTheCurve(), 0.0);
    }
}

TEST(ShownModel, ADoubleClickInABodyOpensItsParametersAndDropsTheDrawing)
{
    Window w;
    w.action("SpeedButton9")->trigger();
    TPolygonChart &chart = *w.views().polygonChart;
    const complexM a = boxPoint(chart, 0.2, 0.2), b = boxPoint(chart, 0.4, 0.5);
    drawBody(w, a.re, b.re, a.im, b.im);
    ASSERT_EQ(bodyCount(chart), 1);
    struct Case {
        const char *name;
        bool pending; // a drawing under way when the double click comes
    };
    for (const Case c : {Case {"nothing drawn", false}, Case {"a drawing under way", true}}) {
        SCOPED_TRACE(c.name);
        if (c.pending) {
            const complexM p = boxPoint(chart, 0.6, 0.2), q = boxPoint(chart, 0.8, 0.2);
            clickPolygonChart(chart, p.re, p.im);
            clickPolygonChart(chart, q.re, q.im);
            ASSERT_EQ(chart.view().drawpoints.size(), 2u);
        }
        int opened = 0;
        {
            DialogWatch<BodyDialog> body([&](BodyDialog &d) {
                ++opened;
                EXPECT_EQ(d.windowTitle(), QStringLiteral("Body parameters"));
                d.reject();
            });
            doubleClickPolygonChart(chart, (a.re + b.re) / 2, (a.im + b.im) / 2);
        }
        EXPECT_EQ(opened, 1);
        EXPECT_TRUE(chart.view().drawpoints.empty());
        EXPECT_FALSE(chart.view().editpending);
        EXPECT_EQ(bodyCount(chart), 1);
        // "Add polygon" draws again (the first press inside the body had begun a ring in it).
        EXPECT_EQ(chart.view().tool, ToolAddPolygon);
    }
    const complexM p = boxPoint(chart, 0.6, 0.2), q = boxPoint(chart, 0.8, 0.5);
    drawBody(w, p.re, q.re, p.im, q.im);
    EXPECT_EQ(bodyCount(chart), 2);
}

// A main window whose questions are message boxes, as the program shows them.
struct MessageBoxWindow {
    kestrane::test::SettingsFileScope settings;
    std::unique_ptr<TMainForm> form;
    MessageBoxWindow()
    {
        MainFormContext c;
        c.settingsFile = StartSettingsFile(StartOptions {});
        c.threads = 1;
        c.terminate = [] { };
        form = std::make_unique<TMainForm>(std::move(c));
        form->commands().arguments = [] { return QStringList(); };
        form->resize(1200, 900);
        form->show();
        EXPECT_TRUE(form->commands().OpenData(QString::fromStdString(kExample.string())));
    }
    QAction *action(std::string_view name) const { return form->views().menus->action(name); }
};

TEST(ShownModel, ModalDialogsLeaveTheSectionPictureAsItWas)
{
    Folder folder;
    MessageBoxWindow w;
    w.action("SpeedButton3")->trigger();
    w.form->state().inversion.IterNumb = 2;
    w.action("abcToolbarButton1")->trigger();
    ASSERT_TRUE(w.form->state().modelchanged);
    TTModelSection2d &section = *w.form->views().blockSection;
    const QImage before = section.grab().toImage();
    ASSERT_GT(colourClasses(section), 1);

    // How each dialog is answered; a file name is fresh for every save.
    int saves = 0;
    const auto saveAs = [&](QFileDialog &d) {
        saveProjectAs(d, folder.dir / ("p" + std::to_string(++saves) + ".gmp"));
    };
    struct Case {
        const char *name;
        const char *item;
        std::function<void(QMessageBox &)> box;
        std::function<void(QFileDialog &)> file;
        std::function<void(ProgramSetupDialog &)> setup;
    };
    const auto cancel = [](auto &d) { d.reject(); };
    const auto yes = [](QMessageBox &m) { m.button(QMessageBox::Yes)->click(); };
    const auto ok = [](QMessageBox &m) { m.button(QMessageBox::Ok)->click(); };
    const Case cases[] = {
        {"save dialog, saved", "SpeedButton2", {}, saveAs, {}},
        {"save dialog, cancelled", "Savefile1", {}, cancel, {}},
        {"Program setup, applied", "SpeedButton4", {}, {}, [](ProgramSetupDialog &d) {
             d.applyButton->click();
             if (d.isVisible())
                 d.accept();
         }},
        {"Program setup, cancelled", "Programsetup1", {}, {}, cancel},
        {"a message box", "Russian1", ok, {}, {}},
        {"the exit question, cancelled", "Exit1", cancel, {}, {}},
        {"the exit question, save dialog cancelled", "Exit1", yes, cancel, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int shown = 0;
        const auto count = [&shown](const auto &answer) {
            return [&shown, answer](auto &d) {
                ++shown;
                if (answer)
                    answer(d);
                else
                    d.reject();
            };
        };
        DialogWatch<QMessageBox> boxes(count(c.box));
        DialogWatch<QFileDialog> files(count(c.file));
        DialogWatch<ProgramSetupDialog> setups(count(c.setup));
        w.action(c.item)->trigger();
        EXPECT_GE(shown, 1);
        EXPECT_TRUE(w.form->isVisible());
        EXPECT_TRUE(section.grab().toImage() == before);
    }
    DialogWatch<QMessageBox> restart([](QMessageBox &m) { m.button(QMessageBox::Ok)->click(); });
    w.action("English1")->trigger();
}

TEST(ShownModel, AProjectSavedAfterAutomaticReopensWithEachMethodsRange)
{
    Folder folder;
    Window w;
    std::array<complexM, 2> chosen {};
    for (const char *method : {"SpeedButton7", "SpeedButton3"}) {
        w.action(method)->trigger();
        w.invert();
        automaticColourRange(w);
        const MeshView &v = w.views().blockSection->view();
        chosen[std::size_t(w.data().method)] = {v.minvalue, v.maxvalue};
    }
    // "Automatic" found ranges other than the defaults.
    EXPECT_NE(chosen[kGravity].re, -5.0);
    EXPECT_NE(chosen[kMagnetics].re, -50.0);
    const fs::path file = folder.dir / "automatic.gmp";
    saveProject(w, file);
    ASSERT_TRUE(fs::exists(file));

    kestrane::test::TestMainWindow again;
    again->commands().arguments = [] { return QStringList(); };
    again->show();
    ASSERT_TRUE(again->commands().OpenData(QString::fromStdString(file.string())));
    const MainWindowViews &v = again->views();
    for (const char *method : {"", "SpeedButton7", "SpeedButton3", "SpeedButton7"}) {
        SCOPED_TRACE(method);
        if (*method)
            v.menus->action(method)->trigger();
        const int m = again->state().survdata.method;
        EXPECT_EQ(again->state().survdata.valuerange[std::size_t(m)].re, chosen[std::size_t(m)].re);
        EXPECT_EQ(again->state().survdata.valuerange[std::size_t(m)].im, chosen[std::size_t(m)].im);
        EXPECT_EQ(v.blockSection->view().minvalue, chosen[std::size_t(m)].re);
        EXPECT_EQ(v.blockSection->view().maxvalue, chosen[std::size_t(m)].im);
    }
}

TEST(ShownModel, BothLinesReachTheFenceDiagramAfterSaveReopenAndSwitch)
{
    Folder folder;
    Window w;
    w.invert();
    w.chooseLine(1);
    ASSERT_EQ(w.data().activeline, 1);
    w.invert();
    const fs::path file = folder.dir / "two lines.gmp";
    saveProject(w, file);
    kestrane::test::TestMainWindow again;
    again->commands().arguments = [] { return QStringList(); };
    again->show();
    ASSERT_TRUE(again->commands().OpenData(QString::fromStdString(file.string())));
    for (const int line : {1, 0}) {
        QComboBox *lines = again->views().menus->comboBox("ComboBox1");
        lines->setCurrentIndex(line);
        Q_EMIT lines->activated(line);
    }
    QStringList shown;
    DialogWatch<Sect3dWindow> viewer([&](Sect3dWindow &d) {
        for (int r = 0; r < d.linesTable->rowCount(); ++r)
            shown << (d.linesTable->item(r, 1) ? d.linesTable->item(r, 1)->text() : QString());
        d.reject();
    });
    again->views().menus->action("N3Dsections1")->trigger();
    EXPECT_EQ(shown, (QStringList {QStringLiteral("Line1"), QStringLiteral("Line2")}));
    for (const tlinesd &line : again->state().survdata.lines)
        EXPECT_FALSE(line.cellvalues[kGravity].empty());
}

TEST(ShownModel, TheReadoutFollowsTheMethodShown)
{
    Window w;
    for (const char *method : {"SpeedButton3", "SpeedButton7"}) {
        w.action(method)->trigger();
        w.invert();
    }
    TTModelSection2d &section = *w.views().blockSection;
    section.relayout();
    const QRectF plot = section.data().layout().plotRect;
    const QPoint at(int(plot.left() + plot.width() * 0.3), int(plot.top() + plot.height() * 0.3));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(section.mapToGlobal(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&section, &move);
    const int column = section.view().cursorcol, row = section.view().cursorrow;
    ASSERT_GE(column, 0);
    const auto panel = [&w] { return w.views().statusBar->panelText(3); };
    const auto cellText = [&](int slot) {
        const double v = w.data().lines[std::size_t(w.data().activeline)].cellvalues[std::size_t(slot)]
                             [std::size_t(column)][std::size_t(row)];
        return QString::fromStdString(ValueToStr(v, 1, true));
    };
    EXPECT_TRUE(panel().endsWith(QStringLiteral(" g/cm^3"))) << panel().toStdString();
    for (const char *method : {"SpeedButton3", "SpeedButton7"}) {
        SCOPED_TRACE(method);
        w.action(method)->trigger();
        const int m = w.data().method;
        // The line's grids of both methods, as the switch stored them.
        w.form().findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"))->storeActiveLine();
        const QString unit = m == kMagnetics ? QStringLiteral(" SGS 10^(-4)") : QStringLiteral(" g/cm^3");
        EXPECT_EQ(panel(), cellText(m) + unit);
    }
}

TEST(ShownModel, ValuesTheDataFileCouldNotGiveAreToldOnceInBothLanguages)
{
    Folder folder;
    std::ifstream in(kExample, std::ios::binary);
    const std::string example {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The station at 100 m of the first line, file line 12: "1 100 500100 6100000 188.07 0.0382 …".
    struct Case {
        const char *name;
        const char *from, *to;
        bool told;
        bool stationKept;
    };
    const Case cases[] = {
        {"a letter inside a number", "0.0382", "0.038z2", true, true},
        {"a doubled decimal point", "0.0382", "0.0.382", true, true},
        {"a missing field", "188.07 0.0382 ", "188.07 ", true, false},
        {"the missing-value mark", "0.0382", "*", false, true},
    };
    const auto write = [&](const Case &c) {
        std::string text = example;
        const std::size_t at = text.find(c.from);
        EXPECT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to);
        const fs::path file = folder.dir / (std::string(c.name) + ".gm");
        std::ofstream(file, std::ios::binary) << text;
        return QString::fromStdString(file.string());
    };
    const auto told = [](const QString &file) {
        return QStringLiteral("Values of the file %1 that could not be read: 1 (file line 12). A "
                              "value that is not a number is read as missing; a row with too few "
                              "values is left out.")
            .arg(QDir::toNativeSeparators(file));
    };
    Window w;
    QStringList &informed = w.window.prompter.informed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(c);
        // Each open of the file tells once.
        for (int open = 0; open < 2; ++open) {
            informed.clear();
            ASSERT_TRUE(w.form().commands().OpenData(file));
            EXPECT_EQ(informed, c.told ? QStringList {told(file)} : QStringList {});
        }
        const obs *station = nullptr;
        for (const obs &p : w.data().linepoints)
            if (p.position == 100.0)
                station = &p;
        ASSERT_EQ(station != nullptr, c.stationKept);
        if (station) {
            EXPECT_TRUE(isMissing(station->grav));
            EXPECT_EQ(station->mag, -57.22);
        }
    }
    // A project opened afterwards says nothing of the data file before.
    const fs::path project = folder.dir / "after.gmp";
    saveProject(w, project);
    informed.clear();
    ASSERT_TRUE(w.form().commands().OpenData(QString::fromStdString(project.string())));
    EXPECT_TRUE(informed.isEmpty());

    // In Russian.
    kestrane::test::SettingsFileScope settings;
    kestrane::test::ScriptedPrompter prompter;
    auto started = kestrane::test::StartInLanguage(settings, prompter, 1);
    ASSERT_TRUE(started) << started.error().message;
    const QString file = write(cases[0]);
    started->window->commands().arguments = [] { return QStringList(); };
    ASSERT_TRUE(started->window->commands().OpenData(file));
    EXPECT_EQ(prompter.informed,
              QStringList {QString::fromUtf8(
                               "Значения файла %1, которые не удалось прочитать: 1 (строка файла "
                               "12). Значение, которое не является числом, читается как "
                               "отсутствующее; строка, в которой не хватает значений, пропускается.")
                               .arg(QDir::toNativeSeparators(file))});
    started->window.reset();
    started->translations.reset();
}

} // namespace KESTRANE_UNITY_ID
