// The background picture behind the model section on the example data: drawn only below the
// topography (also on a very tall section), its show, remove and resize commands from their menu
// items, the polygon chart's background, and the picture the inversion's coupling receives.

#include "app/background_pictures.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/export.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "engine/res_forward_invers.h"
#include "survey/mesh_model.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const std::filesystem::path &kExample = kestrane::test::kExampleData;

struct Window {
    kestrane::test::TestMainWindow window;
    Window()
    {
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
    }
    TMainForm &form() const { return *window.form; }
    TMainForm *operator->() const { return window.form.get(); }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    TTModelSection2d &block() const { return *window->views().blockSection; }
    TPolygonChart &polygons() const { return *window->views().polygonChart; }
    const MeshModel &mesh() const { return block().model(); }
    // A picture over the whole mesh, down below its bottom.
    void place(const QImage &picture)
    {
        const MeshModel &m = mesh();
        PlaceBackgroundPicture(form(), picture, {m.xnodes.front(), 0.0},
                               {m.xnodes.back(), m.zbottom * 1.2});
    }
};

QImage filled(QColor c, int w = 64, int h = 48)
{
    QImage im(w, h, QImage::Format_ARGB32);
    im.fill(c);
    return im;
}

// Pixels of a section chart that the picture changes: a grab with an opaque picture against one
// with a fully transparent picture, everything else alike.
struct PictureGrab {
    QImage shown, clear;
};

PictureGrab grabWithAndWithout(Window &w, plot::Chart &chart, QSize size)
{
    chart.resize(size);
    w.place(filled(QColor(255, 0, 255)));
    w.action("Showbackgroundimage1")->trigger();
    PictureGrab g;
    g.shown = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    w.place(filled(QColor(0, 0, 0, 0)));
    g.clear = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    return g;
}

// The surface row of X node i on the chart's last layout.
double surfaceRow(const Window &w, const plot::Chart &chart, std::size_t i)
{
    const MeshModel &m = w.mesh();
    return chart.data().leftAxis().valueToPixel(m.relief.size() == m.xnodes.size() ? m.relief[i] : 0.0);
}

// On the block and on the contour section.
TEST(BackgroundPictures, ThePictureLiesOnlyBelowTheTopography)
{
    for (const char *section : {"Blocksection1", "Contoursection1"}) {
        Window w;
        ASSERT_TRUE(w.mesh().reliefon);
        w.action(section)->trigger();
        plot::Chart &chart = w->common().ModelType == 1
                                 ? static_cast<plot::Chart &>(w.block())
                                 : static_cast<plot::Chart &>(*w->views().contourSection);
        ASSERT_FALSE(chart.isHidden()) << section;
        const PictureGrab g = grabWithAndWithout(w, chart, {800, 500});
        const MeshModel &m = w.mesh();
        const plot::Axis &x = chart.bottomAxis();
        const QRectF plot = chart.data().layout().plotRect;
        int below = 0;
        for (std::size_t i = 0; i + 1 < m.xnodes.size(); ++i) {
            // Half way between two nodes: the surface lies between their rows.
            const int col = int(std::lround((x.valueToPixel(m.xnodes[i]) + x.valueToPixel(m.xnodes[i + 1])) / 2));
            const double top = std::min(surfaceRow(w, chart, i), surfaceRow(w, chart, i + 1));
            const double bottom = std::max(surfaceRow(w, chart, i), surfaceRow(w, chart, i + 1));
            for (int row = int(plot.top()) + 1; row < int(plot.bottom()); ++row) {
                const bool changed = g.shown.pixel(col, row) != g.clear.pixel(col, row);
                if (row < top - 2) {
                    EXPECT_FALSE(changed) << section << ": picture above the relief at column " << col
                                          << ", row " << row;
                }
                if (row > bottom + 2 && row < plot.bottom() - 2 && changed)
                    ++below;
            }
        }
        EXPECT_GT(below, 100) << section;
    }
}

// Rendered through the chart's own paint function at 400 x 2,600 pixels, as a picture export
// does: the pane would lay the widget out again at its own height. The picture must reach the
// bottom of the plot, not stop at a fixed clip height.
TEST(BackgroundPictures, ATallSectionIsNotCutAtTwoThousandPixels)
{
    Window w;
    w.action("Blocksection1")->trigger();
    TTModelSection2d &chart = w.block();
    const QSize size(400, 2600);
    w.place(filled(QColor(255, 0, 255)));
    w.action("Showbackgroundimage1")->trigger();
    const QImage shown = plot::renderChartImage(chart.data(), size).convertToFormat(QImage::Format_RGB32);
    w.place(filled(QColor(0, 0, 0, 0)));
    const QImage clear = plot::renderChartImage(chart.data(), size).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), size);
    const int col = size.width() / 2;
    int lowest = -1;
    for (int row = 0; row < size.height(); ++row)
        if (shown.pixel(col, row) != clear.pixel(col, row))
            lowest = row;
    // Only the bottom axis and the margin lie below the plot.
    EXPECT_GT(lowest, size.height() - 150);
    for (int row : {2100, 2200, lowest - 4})
        EXPECT_NE(shown.pixel(col, row), clear.pixel(col, row)) << row;
}

TEST(BackgroundPictures, ShowAndRemoveFromTheirMenuItems)
{
    Window w;
    w.action("Blocksection1")->trigger();
    TTModelSection2d &b = w.block();
    QAction *show = w.action("Showbackgroundimage1");
    QAction *remove = w.action("Removebackground2");
    ASSERT_TRUE(show->isEnabled());
    ASSERT_TRUE(remove->isEnabled());
    b.transparency = 40;

    // No picture: only the polygon fills take the transparency.
    show->trigger();
    EXPECT_FALSE(b.overlaytool->active);
    EXPECT_EQ(w.polygons().shapeseries->transparency, 40);

    w.place(filled(Qt::yellow));
    show->trigger();
    EXPECT_TRUE(b.overlaytool->active);
    EXPECT_EQ(b.data().image(0), b.overlaytool);
    EXPECT_EQ(b.modelimage->transparency, 40);
    EXPECT_EQ(w->views().contourSection->imagetool->transparency, 40);
    EXPECT_EQ(b.overlaytool->x2, w.mesh().xnodes.back());

    remove->trigger();
    EXPECT_FALSE(b.overlaytool->active);
    EXPECT_FALSE(b.overlaytool->image.isNull()); // the picture stays for the next showing
    EXPECT_EQ(b.modelimage->transparency, 0);
    EXPECT_EQ(w->views().contourSection->imagetool->transparency, 0);

    // On the contour section the picture stays on the contour chart, the one shown.
    w.action("Contoursection1")->trigger();
    remove->trigger();
    show->trigger();
    TPseudoSection2d &contour = *w->views().contourSection;
    ASSERT_GT(contour.data().imageCount(), 0);
    EXPECT_EQ(contour.data().image(0), b.overlaytool);
    EXPECT_GE(contour.data().indexOf(b.overlayseries), 0);
    w.action("Blocksection1")->trigger();
    EXPECT_EQ(b.data().image(0), b.overlaytool);
    EXPECT_GE(b.data().indexOf(b.overlayseries), 0);
}

TEST(BackgroundPictures, ChangeSizesEditsTheCornersThroughSetRectangle)
{
    Window w;
    TTModelSection2d &b = w.block();
    QAction *resize = w.action("Resizebackgroundimage1");
    ASSERT_TRUE(resize->isEnabled());
    int shown = 0;
    {
        // Without two corners there is nothing to resize.
        kestrane::test::DialogWatch<RectangleDialog> watch([&](RectangleDialog &d) {
            ++shown;
            d.reject();
        });
        resize->trigger();
        b.overlayseries->addXY(0, 0);
        resize->trigger();
        QTest::qWait(30);
    }
    EXPECT_EQ(shown, 0);

    PlaceBackgroundPicture(w.form(), filled(Qt::cyan), {100, 10}, {900, 250});
    b.leftAxis().DisplayOffset = 5;
    b.leftAxis().DisplayFactor = 2;
    std::array<QString, 4> texts;
    std::array<double, 4> whileOpen {};
    {
        kestrane::test::DialogWatch<RectangleDialog> watch([&](RectangleDialog &d) {
            texts = {d.leftEdit->text(), d.topEdit->text(), d.rightEdit->text(),
                     d.bottomEdit->text()};
            d.leftEdit->setText(QStringLiteral("-50"));
            d.topEdit->setText(QStringLiteral("30")); // depth 30 / 2 - 5 = 10
            d.rightEdit->setText(QStringLiteral("1200"));
            d.bottomEdit->setText(QStringLiteral("610")); // 610 / 2 - 5 = 300
            QTest::keyClick(d.bottomEdit, Qt::Key_Return); // applies at once
            whileOpen = {b.overlayseries->xValue(0), b.overlayseries->yValue(0),
                         b.overlayseries->xValue(1), b.overlayseries->yValue(1)};
            d.rightEdit->setText(QStringLiteral("1300"));
            d.reject(); // closing applies once more
        });
        resize->trigger();
        EXPECT_EQ(watch.shown, 1);
    }
    EXPECT_EQ(texts[0], QStringLiteral("100"));
    EXPECT_EQ(texts[1], QStringLiteral("30")); // (10 + 5) x 2
    EXPECT_EQ(texts[2], QStringLiteral("900"));
    EXPECT_EQ(texts[3], QStringLiteral("510"));
    EXPECT_EQ(whileOpen, (std::array<double, 4>{-50, 10, 1200, 300}));
    ASSERT_EQ(b.overlayseries->count(), 2);
    EXPECT_EQ(b.overlayseries->xValue(1), 1300);
    EXPECT_EQ(b.overlaytool->x2, 1300);
    EXPECT_EQ(b.overlaytool->y2, 300);

    // Text that is no number leaves the corners alone.
    {
        kestrane::test::DialogWatch<RectangleDialog> watch([&](RectangleDialog &d) {
            d.topEdit->setText(QStringLiteral("deep"));
            d.accept();
        });
        resize->trigger();
    }
    EXPECT_EQ(b.overlayseries->yValue(0), 10);
    EXPECT_EQ(b.overlayseries->xValue(1), 1300);
}

TEST(BackgroundPictures, ThePolygonChartShowsTheModelOrTheBackgroundPicture)
{
    Window w;
    w.action("Blocksection1")->trigger();
    TTModelSection2d &b = w.block();
    MainWindowData &data = w->data();
    EXPECT_EQ(data.bgimagetool, nullptr);
    w.action("SpeedButton9")->trigger(); // the polygon view
    ASSERT_NE(data.bgimagetool, nullptr);
    ASSERT_NE(data.bgcornerseries, nullptr);
    // Without a background picture: the model picture between the model's corners.
    EXPECT_TRUE(data.bgimagetool->active);
    ASSERT_EQ(data.bgcornerseries->count(), 2);
    EXPECT_EQ(data.bgcornerseries->xValue(0), b.extentseries->xValue(0));
    EXPECT_EQ(data.bgcornerseries->yValue(1), b.extentseries->yValue(1));
    EXPECT_EQ(data.bgimagetool->image, b.modelimage->image);
    EXPECT_EQ(w.polygons().shapeseries->transparency, b.transparency);

    w.action("Removebackground1")->trigger();
    EXPECT_FALSE(data.bgimagetool->active);
    w.action("Showbackground1")->trigger();
    EXPECT_TRUE(data.bgimagetool->active);

    // With the section's background picture shown: that picture between its corners.
    w.action("SpeedButton20")->trigger();
    const QImage picture = filled(Qt::darkGreen, 20, 10);
    PlaceBackgroundPicture(w.form(), picture, {50, 5}, {500, 120});
    w.action("Showbackgroundimage1")->trigger();
    w.action("SpeedButton9")->trigger();
    EXPECT_EQ(data.bgimagetool->image, picture);
    EXPECT_EQ(data.bgcornerseries->xValue(0), 50);
    EXPECT_EQ(data.bgcornerseries->yValue(1), 120);

    // Removing it there switches the polygon chart's background and fills' transparency off.
    w.action("Removebackground2")->trigger();
    EXPECT_FALSE(data.bgimagetool->active);
    EXPECT_EQ(data.bgimagetool->transparency, 0);
    EXPECT_EQ(w.polygons().shapeseries->transparency, 0);
    // The removed background: the view again sets no transparency while its tool is off.
    w.action("SpeedButton20")->trigger();
    w.action("SpeedButton9")->trigger();
    EXPECT_EQ(w.polygons().shapeseries->transparency, 0);

    // New data while the polygon chart is shown: its background goes with the view.
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())));
    EXPECT_EQ(data.bgimagetool, nullptr);
    EXPECT_EQ(data.bgcornerseries, nullptr);
}

TEST(BackgroundPictures, TheShownPictureReachesTheEngineForABgImageRun)
{
    Window w;
    // Left half black, right half white, given with the corners swapped in x and z.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    picture.setPixel(0, 0, qRgb(10, 20, 30));
    PlaceBackgroundPicture(w.form(), picture, {800, 200}, {0, 0});
    PictureTerm term;
    HandPictureToEngine(w->views(), term, true);
    EXPECT_FALSE(term.Image.valid()); // not shown yet
    w.action("Showbackgroundimage1")->trigger();
    HandPictureToEngine(w->views(), term, false);
    EXPECT_FALSE(term.Image.valid()); // not a picture run

    HandPictureToEngine(w->views(), term, true);
    ASSERT_TRUE(term.Image.valid());
    EXPECT_EQ(term.Image.width, 40);
    EXPECT_EQ(term.Image.height, 20);
    // Mirrored both ways: column 0 at x = 0, row 0 at depth 0; pixels 0x00BBGGRR.
    EXPECT_EQ(term.Image.pixel(39, 19), 0x001E140Au);
    EXPECT_EQ(term.Image.pixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(term.Image.pixel(25, 5), 0u);
    EXPECT_EQ(term.Corner1.re, 800);
    EXPECT_EQ(term.Corner2.im, 0);

    // The run button hands it over when "BG image" is ticked.
    w.action("BGimage1")->trigger();
    ASSERT_TRUE(w->state().inversion.switches.BGimage1);
    w->state().inversion.IterNumb = 1;
    w.window.prompter.answers = {Prompter::Answer::No};
    w.action("abcToolbarButton1")->trigger();
    EXPECT_TRUE(w->engine().Picture.Image.valid());
    EXPECT_EQ(w->engine().Picture.Image.width, 40);

    // Removed: the next run has no picture.
    w.action("Removebackground2")->trigger();
    w.action("abcToolbarButton1")->trigger();
    EXPECT_FALSE(w->engine().Picture.Image.valid());
}

TEST(BackgroundPictures, TheClipFollowsTheSurfaceToTheGivenBottom)
{
    MeshModel m;
    m.SetMesh({0, 10, 20}, {0, 5, 10}, {{0, 100}, {10, 96}, {20, 100}}, 1.0);
    plot::Axis h, v;
    h.setMinMax(0, 20);
    h.setPixelRange(0, 200);
    v.Inverted = true;
    v.setMinMax(0, 20);
    v.setPixelRange(0, 400);
    const QPolygonF area = TopographyClip(m, h, v, 3000);
    ASSERT_EQ(area.size(), 5);
    EXPECT_DOUBLE_EQ(area[0].x(), h.valueToPixel(0));
    EXPECT_DOUBLE_EQ(area[0].y(), v.valueToPixel(m.relief[0]) - 1);
    EXPECT_DOUBLE_EQ(area[1].y(), v.valueToPixel(4.0) - 1); // 4 m below the highest point
    EXPECT_DOUBLE_EQ(area[3].y(), 3000);
    EXPECT_DOUBLE_EQ(area[2].x(), h.valueToPixel(20));
    EXPECT_DOUBLE_EQ(area[4].x(), h.valueToPixel(0));
    EXPECT_TRUE(TopographyClip(MeshModel{}, h, v, 3000).isEmpty());
}

TEST(BackgroundPictures, ASegyRasterBecomesAGreyPicture)
{
    const QImage im = GreyImage(3, 2, {0, 128, 255, 10, 20, 30});
    ASSERT_EQ(im.size(), QSize(3, 2));
    EXPECT_EQ(qGray(im.pixel(1, 0)), 128);
    EXPECT_EQ(qGray(im.pixel(2, 1)), 30);
    EXPECT_TRUE(GreyImage(3, 2, {1, 2}).isNull());
}

// --- "Load background image" -------------------------------------------------------------------

struct Loaded {
    QImage image;
    std::array<double, 4> corners{}; // x1, z1, x2, z2
    bool active = false;
};

Loaded loadedOf(Window &w)
{
    TTModelSection2d &b = w.block();
    Loaded out;
    out.image = b.overlaytool->image;
    out.active = b.overlaytool->active;
    if (b.overlayseries->count() == 2)
        out.corners = {b.overlayseries->xValue(0), b.overlayseries->yValue(0),
                       b.overlayseries->xValue(1), b.overlayseries->yValue(1)};
    return out;
}

fs::path scratch(Window &w)
{
    return w.window.settings.dir();
}

QString savePicture(const fs::path &file, QColor c, int width = 80, int height = 40)
{
    const QString name = QString::fromStdString(file.string());
    EXPECT_TRUE(filled(c, width, height).save(name));
    return name;
}

bool loadWith(Window &w, const QString &file, std::function<void(RectangleDialog &)> answer, int *shown = nullptr)
{
    int count = 0;
    bool result = false;
    {
        kestrane::test::DialogWatch<RectangleDialog> watch([&](RectangleDialog &d) {
            ++count;
            answer(d);
        });
        ChooseBackgroundFile(w.form()) = [file] { return file; };
        w.action("Sectionfile1")->trigger();
        result = loadedOf(w).active;
    }
    if (shown)
        *shown = count;
    return result;
}

TEST(LoadBackgroundImage, ASectionFileInKilometresFromAnotherComputer)
{
    Window w;
    const fs::path dir = scratch(w);
    savePicture(dir / "section.png", Qt::blue);
    // Written elsewhere: the picture's folder does not exist here.
    std::ofstream(dir / "line.sec", std::ios::binary)
        << "D:\\work\\pictures\\section.png\r\n0 0 5 2 km\r\n";
    QStringList texts;
    loadWith(w, QString::fromStdString((dir / "line.sec").string()), [&](RectangleDialog &d) {
        texts = {d.leftEdit->text(), d.rightEdit->text()};
        EXPECT_TRUE(d.topographyCheck->isVisible() || !d.isVisible());
        d.accept();
    });
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0"), QStringLiteral("5000")}));
    const Loaded l = loadedOf(w);
    EXPECT_TRUE(l.active);
    ASSERT_FALSE(l.image.isNull());
    EXPECT_EQ(l.image.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_NEAR(l.corners[0], 0, 1e-9);
    EXPECT_NEAR(l.corners[1], 0, 1e-6);
    EXPECT_NEAR(l.corners[2], 5000, 1e-9);
    EXPECT_NEAR(l.corners[3], 2000, 1e-6);

    // Without its picture anywhere the section file changes nothing, without a message.
    std::ofstream(dir / "lost.sec", std::ios::binary) << "D:\\x\\gone.png\r\n1 2 3 4\r\n";
    int shown = 0;
    loadWith(w, QString::fromStdString((dir / "lost.sec").string()), [](RectangleDialog &d) { d.accept(); }, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(loadedOf(w).corners, l.corners);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
}

TEST(LoadBackgroundImage, ABitmapWithTheDialogUnchangedCoversTheVisibleSection)
{
    Window w;
    TTModelSection2d &b = w.block();
    const QString file = savePicture(scratch(w) / "plain.bmp", Qt::green);
    loadWith(w, file, [](RectangleDialog &d) { d.accept(); });
    const Loaded l = loadedOf(w);
    ASSERT_TRUE(l.active);
    const double factor = b.leftAxis().DisplayFactor;
    // The edits show the corners with one decimal.
    const double tolerance = 0.06 / std::fabs(factor);
    EXPECT_NEAR(l.corners[0], b.bottomAxis().Minimum, 0.06);
    EXPECT_NEAR(l.corners[2], b.bottomAxis().Maximum, 0.06);
    EXPECT_NEAR(l.corners[1], b.leftAxis().Minimum, tolerance);
    EXPECT_NEAR(l.corners[3], b.leftAxis().Maximum, tolerance);
    EXPECT_EQ(l.image.pixelColor(5, 5), QColor(Qt::green));
}

TEST(LoadBackgroundImage, CancelOrCornersThatAreNoNumbersChangeNothing)
{
    Window w;
    w.place(filled(Qt::cyan));
    const Loaded before = loadedOf(w);
    const QString file = savePicture(scratch(w) / "other.png", Qt::yellow);
    int shown = 0;
    loadWith(w, file, [](RectangleDialog &d) { d.reject(); }, &shown);
    EXPECT_EQ(shown, 1);
    // A corner that is not a number is refused: the dialog comes again, then is cancelled.
    int round = 0;
    loadWith(w, file, [&](RectangleDialog &d) {
        if (round++ == 0) {
            d.topEdit->setText(QStringLiteral("deep"));
            d.accept();
        } else {
            d.reject();
        }
    }, &shown);
    EXPECT_EQ(shown, 2);
    const Loaded after = loadedOf(w);
    EXPECT_EQ(after.corners, before.corners);
    EXPECT_EQ(after.image, before.image);
    EXPECT_FALSE(after.active);

    // A picture that cannot be read is reported and changes nothing.
    std::ofstream(scratch(w) / "broken.png", std::ios::binary) << "not a picture";
    loadWith(w, QString::fromStdString((scratch(w) / "broken.png").string()), [](RectangleDialog &d) { d.accept(); });
    EXPECT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_EQ(loadedOf(w).corners, before.corners);
}

TEST(LoadBackgroundImage, InsertTopographyLowersTheCornerAndBendsThePicture)
{
    Window w;
    const MeshModel &m = w.mesh();
    ASSERT_GT(m.reliefdepth, 0.0);
    const QString file = savePicture(scratch(w) / "red.png", Qt::red, 200, 100);
    loadWith(w, file, [&](RectangleDialog &d) {
        d.leftEdit->setText(QString::number(m.xnodes.front()));
        d.rightEdit->setText(QString::number(m.xnodes.back()));
        d.topEdit->setText(QString::number((0 + w.block().leftAxis().DisplayOffset) * w.block().leftAxis().DisplayFactor));
        d.bottomEdit->setText(QString::number((100 + w.block().leftAxis().DisplayOffset) * w.block().leftAxis().DisplayFactor));
        d.topographyCheck->setChecked(true);
        d.accept();
    });
    const Loaded l = loadedOf(w);
    const auto [lo, hi] = std::minmax_element(m.relief.begin(), m.relief.end());
    const double range = *hi - *lo;
    EXPECT_NEAR(l.corners[1], 0, 1e-6);
    EXPECT_NEAR(l.corners[3], 100 + range, 1e-6);
    ASSERT_EQ(l.image.height(), static_cast<int>(roundHalfEven(100 + range * 100 / 100)));
    // Where the relief is deepest the column starts white down to its shift; where it is 0 the
    // picture starts at the top.
    const std::size_t deep = static_cast<std::size_t>(hi - m.relief.begin());
    const std::size_t high = static_cast<std::size_t>(lo - m.relief.begin());
    const auto column = [&](std::size_t node) {
        const double x = m.xnodes[node];
        return std::clamp(static_cast<int>((x - m.xnodes.front()) / (m.xnodes.back() - m.xnodes.front()) * 200), 0, 199);
    };
    const int shift = static_cast<int>(roundHalfEven(100 * (*hi) / 100));
    if (shift >= 2) {
        EXPECT_EQ(l.image.pixelColor(column(deep), shift / 2), QColor(Qt::white));
        EXPECT_EQ(l.image.pixelColor(column(deep), shift + 2), QColor(Qt::red));
    }
    EXPECT_EQ(l.image.pixelColor(column(high), 0), QColor(Qt::red));
}

TEST(LoadBackgroundImage, ASegyFileBecomesTheGreyBackground)
{
    Window w;
    const fs::path segy = fs::path(KESTRANE_TEST_DATA) / "segy" / "ibm_big_endian.sgy";
    ASSERT_TRUE(fs::exists(segy));
    loadWith(w, QString::fromStdString(segy.string()), [](RectangleDialog &d) { d.accept(); });
    const Loaded l = loadedOf(w);
    ASSERT_TRUE(l.active);
    ASSERT_FALSE(l.image.isNull());
    EXPECT_TRUE(l.image.allGray());
}

}  // namespace KESTRANE_UNITY_ID
