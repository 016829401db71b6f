#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <utility>

#include <unistd.h>

#include "boreholes/borehole_edit.h"
#include "boreholes/crt_file.h"
#include "boreholes/ui/borehole_editor.h"
#include "boreholes/ui/curve_dialogs.h"
#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/plot/image_item.h"
#include "charts/section2d/borehole_overlay.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

const QString kFixture = QStringLiteral(KESTRANE_TEST_DATA "/boreholes/two.crt");

// An editor whose dialogs answer from the test.
struct Editor {
    BoreholeEditor w;
    QTemporaryDir dir;
    BoreholeEditor::FileChoice next;
    QStringList filters;
    std::optional<QString> answer;
    std::optional<PatternSlot> pattern;
    bool addToFile = false; // the answer to the question before writing into an existing file
    QStringList questions, errors, informed;
    Editor()
    {
        w.inform = [this](const QString &m) { informed << m; };
        w.askYesNo = [this](const QString &q) {
            questions << q;
            return addToFile;
        };
        w.showError = [this](const QString &m) { errors << m; };
        w.chooseFile = [this](BoreholeEditor::FileDialog, const QString &filter) {
            filters << filter;
            return next;
        };
        w.inputText = [this](const QString &, const QString &, const QString &) { return answer; };
        w.choosePattern = [this](PatternSlot) { return pattern; };
        w.execDialog = [](QDialog &d) {
            d.accept();
            return int(QDialog::Accepted);
        };
        w.setAxes(0, 1000, 1, 0);
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTableWidget &grid() { return *w.layerTable; }
    void typeCell(int row, int column, const QString &text)
    {
        grid().item(row, column)->setText(text);
    }
    void click(QTableWidget &t, int row, int column, Qt::MouseButton button)
    {
        const QRect r = t.visualRect(t.model()->index(row, column));
        QTest::mouseClick(t.viewport(), button, {}, r.center());
    }
};

carotagedata column(std::vector<double> thicknesses, std::vector<std::string> labels)
{
    carotagedata b;
    b.kind = 2;
    b.width = 1;
    double sum = 0;
    for (std::size_t j = 0; j < thicknesses.size(); ++j) {
        sum += thicknesses[j];
        // Layer steps, as the main window holds them.
        b.samples.push_back({j == 0 ? 0.0 : b.samples.back().re, 0});
        b.samples.push_back({sum, 0});
        for (int k = 0; k < 2; ++k) {
            b.colors.push_back(0x0000FF + int(j));
            b.patterns.push_back(int(j) + 2);
            b.labels.push_back(j < labels.size() ? labels[j] : "");
        }
    }
    return b;
}

TEST(BoreholeEditor, OpenAddLayerSaveReadBack)
{
    Editor e;
    EXPECT_EQ(e.w.windowTitle(), "Add borehole data");
    e.w.show();
    e.next = {kFixture, 0};
    e.w.openAction->trigger();
    ASSERT_FALSE(e.w.model().boreholes.empty());
    // A lithological column to add to: the fixture's, or one of ours.
    int index = -1;
    for (std::size_t i = 0; i < e.w.model().boreholes.size(); ++i)
        if (e.w.model().boreholes[i].kind == 2)
            index = int(i);
    if (index < 0) {
        e.w.addBoreholeAction->trigger();
        index = e.w.model().current;
    }
    e.w.ShowBorehole(index);
    const int layers = e.w.model().layerCount();
    e.grid().setCurrentCell(layers, 1); // the last layer
    e.w.addLayerAction->trigger();
    ASSERT_EQ(e.w.model().layerCount(), layers + 1);
    EXPECT_EQ(e.grid().rowCount(), std::max(2, layers + 2));
    e.typeCell(layers + 1, 1, "7");
    e.typeCell(layers + 1, 4, "new");
    const arcar edited = e.w.model().boreholes;

    e.next = {e.path("out"), 0}; // the extension comes with the filter
    e.w.saveAction->trigger();
    ASSERT_TRUE(QFile::exists(e.path("out.crt")));
    CrtReadContext context;
    context.forSections = false;
    const auto read = ReadCrtFile(e.path("out.crt").toStdString(), context);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->boreholes.size(), edited.size());
    const carotagedata &b = read->boreholes[std::size_t(index)];
    EXPECT_EQ(b.bottoms, edited[std::size_t(index)].bottoms);
    EXPECT_EQ(b.thicknesses.back(), 7);
    EXPECT_EQ(b.labels.back(), "new");
    EXPECT_EQ(b.patterns, edited[std::size_t(index)].patterns);
    EXPECT_EQ(b.colors, edited[std::size_t(index)].colors);

    // Opened again in a fresh editor: the same layers, colours, patterns and labels.
    Editor again;
    again.next = {e.path("out.crt"), 0};
    again.w.openAction->trigger();
    ASSERT_EQ(again.w.model().boreholes.size(), edited.size());
    const carotagedata &c = again.w.model().boreholes[std::size_t(index)];
    const carotagedata &d = edited[std::size_t(index)];
    EXPECT_EQ(c.bottoms, d.bottoms);
    EXPECT_EQ(c.colors, d.colors);
    EXPECT_EQ(c.patterns, d.patterns);
    EXPECT_EQ(c.labels, d.labels);
    // The fixture's own layers came through the first open unchanged.
    CrtReadContext plain;
    plain.forSections = false;
    const auto fixture = ReadCrtFile(kFixture.toStdString(), plain);
    ASSERT_TRUE(fixture);
    // The file holds a column's colours per sample or per layer; the editor, per layer.
    arcar tables = fixture->boreholes;
    for (carotagedata &f : tables)
        StepsToLayerTable(f);
    if (std::size_t(index) < tables.size()) {
        const arofintM &before = tables[std::size_t(index)].colors;
        ASSERT_EQ(c.colors.size(), before.size() + 1);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), c.colors.begin()));
        EXPECT_EQ(c.colors.back(), before.back()); // the new layer takes the last one's
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (int(i) == index || tables[i].kind == 0)
            continue;
        EXPECT_EQ(again.w.model().boreholes[i].colors, tables[i].colors) << i;
        EXPECT_EQ(again.w.model().boreholes[i].bottoms, tables[i].bottoms) << i;
    }
}

// Opening an older borehole list whose data file is gone names the file; the others load.
TEST(BoreholeEditor, OpeningAListNamesItsMissingDataFile)
{
    Editor e;
    QFile present(e.path("present.dat"));
    ASSERT_TRUE(present.open(QIODevice::WriteOnly));
    present.write("0 10\n20 30\n");
    present.close();
    QFile list(e.path("holes.lst"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write((e.path("present.dat") + "\nHere\n100 1 0 0 0 0 0\n" + e.path("gone.dat")
                + "\nGone\n200 1 0 0 0 0 0\n")
                   .toUtf8());
    list.close();
    e.next = {e.path("holes.lst"), 0};
    e.w.openAction->trigger();
    ASSERT_EQ(e.w.model().boreholes.size(), 1u);
    EXPECT_EQ(e.w.model().boreholes[0].caption, "Here");
    EXPECT_EQ(e.informed,
              QStringList{"Data files named in the borehole list that were not found: 1 ("
                          + e.path("gone.dat") + "). Their boreholes were left out."});
    EXPECT_TRUE(e.errors.isEmpty());
}

TEST(BoreholeEditor, TableEditsInDisplayUnitsAndRefusals)
{
    Editor e;
    e.w.setBoreholes({column({100, 200}, {"A", "B"})});
    e.w.setAxes(0, 1000, -0.001, 0);
    EXPECT_EQ(e.grid().item(1, 1)->text(), "0.1");
    e.typeCell(1, 1, "2");
    EXPECT_DOUBLE_EQ(e.w.model().boreholes[0].thicknesses[0], 2000);
    EXPECT_EQ(e.grid().item(2, 2)->text(), "2.2"); // bottoms follow
    // A bottom out of order is refused and the cell shows the old value.
    e.typeCell(1, 2, "3");
    EXPECT_EQ(e.grid().item(1, 2)->text(), "2");
    EXPECT_DOUBLE_EQ(e.w.model().boreholes[0].bottoms[0], 2000);
    e.typeCell(1, 1, "deep");
    EXPECT_EQ(e.grid().item(1, 1)->text(), "2");
    // The position box in display units.
    e.w.positionBox->setText("0.5");
    Q_EMIT e.w.positionBox->textEdited("0.5");
    EXPECT_DOUBLE_EQ(e.w.model().boreholes[0].position, 500);
}

TEST(BoreholeEditor, PatternCellsPaletteAndExchange)
{
    Editor e;
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    e.w.setBoreholes({column({10, 10}, {}), column({5}, {})});
    QTableWidget &g = e.grid();
    e.pattern = PatternSlot{0x80 | 6, 0x00FF00};
    // The first click selects the row, the second opens the editor.
    e.click(g, 2, 3, Qt::LeftButton);
    EXPECT_EQ(e.w.model().boreholes[0].patterns[1], 3);
    e.click(g, 2, 3, Qt::LeftButton);
    EXPECT_EQ(e.w.model().boreholes[0].patterns[1], 6); // the high bit cleared
    EXPECT_EQ(e.w.model().boreholes[0].colors[1], 0x00FF00);

    // The palette: right click stores the current layer, left click gives it to another.
    g.setCurrentCell(2, 1);
    e.click(*e.w.paletteGrid, 0, 3, Qt::RightButton);
    EXPECT_EQ(e.w.model().palette[3], (PatternSlot{6, 0x00FF00}));
    g.setCurrentCell(1, 1);
    e.click(*e.w.paletteGrid, 0, 3, Qt::LeftButton);
    EXPECT_EQ(e.w.model().boreholes[0].patterns[0], 6);
    e.next = {e.path("pal"), 0};
    e.w.savePaletteAction->trigger();
    ASSERT_TRUE(QFile::exists(e.path("pal.txt")));
    e.w.model().palette = {};
    e.next = {e.path("pal.txt"), 0};
    e.w.loadPaletteAction->trigger();
    EXPECT_EQ(e.w.model().palette[3], (PatternSlot{6, 0x00FF00}));

    // Right click on a pattern cell: "Exchange P" in every borehole, colours kept.
    e.w.ShowBorehole(1); // pattern 2, colour 0xFF
    e.click(g, 1, 3, Qt::RightButton);
    EXPECT_TRUE(e.w.patternMenu->isVisible());
    e.w.patternMenu->close();
    e.pattern = PatternSlot{9, 0x123456};
    e.w.exchangePAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[1].patterns[0], 9);
    EXPECT_EQ(e.w.model().boreholes[1].colors[0], 0x0000FF);
    EXPECT_EQ(e.w.model().boreholes[0].patterns[0], 6); // other patterns stay
}

TEST(BoreholeEditor, PasteWidthAndBoreholes)
{
    Editor e;
    e.w.show();
    e.w.setBoreholes({column({1, 1, 1}, {})});
    e.grid().setCurrentCell(1, 1);
    QApplication::clipboard()->setText("4\nsand\n6\n");
    e.w.pasteAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[0].thicknesses, (arofdoubleM{4, 0, 6}));
    EXPECT_EQ(e.grid().item(2, 1)->text(), "0");
    // Elsewhere than column 1 the paste does nothing.
    e.grid().setCurrentCell(1, 4);
    QApplication::clipboard()->setText("9");
    e.w.pasteAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[0].thicknesses[0], 4);

    e.answer = QStringLiteral("wide");
    e.w.widthAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[0].width, 1);
    e.answer = QStringLiteral("3");
    e.w.widthAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[0].width, 3);

    e.w.addBoreholeAction->trigger();
    EXPECT_EQ(e.w.model().boreholes.size(), 2u);
    EXPECT_EQ(e.w.model().boreholes[1].position, 500); // the middle of the chart
    EXPECT_EQ(e.w.model().boreholes[1].width, 3);
    e.w.model().boreholes[0].position = 800;
    e.w.sortAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[0].position, 500);
    EXPECT_EQ(e.w.model().current, 1);
    e.w.prevAction->trigger();
    EXPECT_EQ(e.w.model().current, 0);
    e.w.removeBoreholeAction->trigger();
    e.w.removeBoreholeAction->trigger();
    EXPECT_EQ(e.w.model().boreholes.size(), 1u);

    // UTM input: three numbers or nothing.
    e.answer = QStringLiteral("1 2");
    e.w.onPositionPlan();
    e.answer = QStringLiteral("10 20 30");
    e.w.onPositionPlan();
    EXPECT_EQ(e.w.model().boreholes[0].planz, 30);
}

TEST(BoreholeEditor, BitmapsArrayAndChart)
{
    Editor e;
    carotagedata a = column({10, 20}, {});
    a.filename = "C:\\logs\\W-1.las";
    std::fill(a.patterns.begin(), a.patterns.end(), 0); // solid
    a.position = 300;
    carotagedata b = column({30}, {});
    b.filename = "C:\\other\\W-1.dat";
    b.position = 600;
    e.w.setBoreholes({a, b});
    e.next = {e.path("pics.bmp"), 1};
    e.w.saveAction->trigger();
    const QStringList files = QDir(e.dir.path()).entryList({"*.bmp"}, QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"W-1.bmp", "W-1_2.bmp"}));
    const QImage first(e.path("W-1.bmp"));
    ASSERT_EQ(first.height(), 30);
    // The solid top layer red (0x0000FF), the second layer its own colour, one row per metre.
    EXPECT_EQ(first.pixelColor(first.width() / 2, 5), QColor(Qt::red));
    EXPECT_EQ(first.pixelColor(first.width() / 2, 20), QColor(0, 1, 0));

    // The chart holds one column picture per borehole at its position.
    ASSERT_EQ(e.w.overlay().size(), 2);
    const plot::ImageItem *img = e.w.overlay().image(1);
    ASSERT_NE(img, nullptr);
    EXPECT_LT(img->x1, 600);
    EXPECT_GT(img->x2, 600);
    EXPECT_DOUBLE_EQ(img->y2, 30);

    // A right press on the second layer of the second column picks it and opens the editor.
    e.w.resize(900, 600);
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    e.w.Redraw();
    e.w.chart->relayout();
    e.pattern = PatternSlot{7, 0x00FFFF};
    e.w.model().current = 0;
    e.w.ShowBorehole(0);
    e.w.Redraw();
    const plot::ImageItem *second = e.w.overlay().image(0);
    const plot::Axis &h = e.w.chart->bottomAxis();
    const plot::Axis &v = e.w.chart->leftAxis();
    const QPoint at(int(h.valueToPixel((second->x1 + second->x2) / 2)), int(v.valueToPixel(20)));
    plot::ChartMouseEvent press;
    press.pos = at;
    press.button = Qt::RightButton;
    e.w.LayerClick(&press);
    EXPECT_TRUE(press.handled);
    EXPECT_EQ(e.w.layerTable->currentRow(), 2);
    EXPECT_EQ(e.w.model().boreholes[0].patterns[1], 7);
    EXPECT_EQ(e.w.model().boreholes[0].patterns[0], 0);
    // A left press on the other column makes it current.
    const plot::ImageItem *other = e.w.overlay().image(1);
    press = {};
    press.pos = QPoint(int(h.valueToPixel((other->x1 + other->x2) / 2)), int(v.valueToPixel(10)));
    press.button = Qt::LeftButton;
    e.w.LayerClick(&press);
    EXPECT_EQ(e.w.model().current, 1);
    EXPECT_FALSE(press.handled);

    // The current column is outlined red, the other is not (both filled green).
    for (carotagedata &hole : e.w.model().boreholes)
        std::fill(hole.colors.begin(), hole.colors.end(), 0x00FF00);
    e.w.Redraw();
    const QImage shot = e.w.chart->grab().toImage();
    auto redOnLeftEdge = [&](const plot::ImageItem *img) {
        const QRectF r = img->screenRect(h, v).normalized();
        const int y = int(v.valueToPixel(5));
        for (int x = int(r.left()) - 1; x <= int(r.left()) + 1; ++x)
            if (shot.pixelColor(x, y) == QColor(Qt::red))
                return true;
        return false;
    };
    EXPECT_TRUE(redOnLeftEdge(e.w.overlay().image(1)));
    EXPECT_FALSE(redOnLeftEdge(e.w.overlay().image(0)));
}

TEST(BoreholeEditor, LoggingModeFromATextFile)
{
    Editor e;
    e.w.setBoreholes({column({10}, {})});
    const QString txt = e.path("gr.txt");
    {
        std::ofstream f(txt.toStdString());
        f << "1 5\n2 6\n3 7\n4 8\n";
    }
    e.next = {txt, 0};
    // The settings dialog takes kilometres.
    e.w.execDialog = [](QDialog &d) {
        if (auto *s = qobject_cast<CurveSettingsDialog *>(&d))
            s->depthUnitBox->setCurrentText("km");
        d.accept();
        return int(QDialog::Accepted);
    };
    e.w.loggingAction->trigger();
    const carotagedata &b = e.w.model().boreholes[0];
    EXPECT_EQ(b.kind, 0);
    EXPECT_EQ(b.caption, "gr");
    ASSERT_EQ(b.samples.size(), 4u);
    EXPECT_EQ(b.samples[3].re, 4000);
    EXPECT_EQ(b.samples[3].im, 8);
    EXPECT_EQ(e.w.mode(), 1);
    EXPECT_FALSE(e.w.layerTable->isVisibleTo(&e.w));
    // Three rows import nothing.
    Editor few;
    few.w.setBoreholes({column({10}, {})});
    {
        std::ofstream f(txt.toStdString());
        f << "1 5\n2 6\n3 7\n";
    }
    few.next = {txt, 0};
    few.w.loggingAction->trigger();
    EXPECT_EQ(few.w.model().boreholes[0].kind, 2);
    EXPECT_EQ(few.w.mode(), 0);
    // "Lithological column mode" makes the curve an empty column again.
    e.w.lithologyAction->trigger();
    EXPECT_EQ(e.w.model().boreholes[0].kind, 2);
    EXPECT_TRUE(e.w.model().boreholes[0].samples.empty());
    EXPECT_EQ(e.w.model().layerCount(), 1);
}

TEST(BoreholeEditor, SectionFileGivesTheBackground)
{
    Editor e;
    QImage pic(20, 10, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    ASSERT_TRUE(pic.save(e.path("sec.png")));
    {
        std::ofstream f(e.path("s.sec").toStdString(), std::ios::binary);
        f << SectionFileText(e.path("sec.png").toStdString(), {100, 0, 900, 400});
    }
    e.next = {e.path("s.sec"), 1};
    e.w.openAction->trigger();
    ASSERT_TRUE(e.w.background()->active);
    EXPECT_EQ(e.w.background()->x1, 100);
    EXPECT_EQ(e.w.background()->y2, 400);
    e.w.removeBackgroundAction->trigger();
    EXPECT_FALSE(e.w.background()->active);
    e.w.showBackgroundAction->trigger();
    EXPECT_TRUE(e.w.background()->active);
}

// The editor at its default size: every field with its label beside it, the layer table with
// its first rows and all five columns in view, the palette's eleven slots in one row, and a
// splitter that gives the left panel more room.
TEST(BoreholeEditor, LaidOutWithLabelsRowsPaletteAndAMovableSplitter)
{
    Editor e;
    carotagedata curve;
    curve.kind = 0;
    curve.width = 1;
    curve.samples = {{0, 1}, {40, 3}};
    const int colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    carotagedata layers = column({10, 20, 30, 40, 50}, {"a", "b", "c", "d", "e"});
    for (std::size_t k = 0; k < layers.colors.size(); ++k) {
        layers.colors[k] = colours[k / 2];
        layers.patterns[k] = 0; // solid
    }
    e.w.setBoreholes({curve, layers});
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    EXPECT_EQ(e.w.size(), QSize(900, 600));

    // A logging borehole: the fields and the palette, no table.
    e.w.ShowBorehole(0);
    const struct {
        QLineEdit *box;
        const char *label;
    } fields[] = {{e.w.positionBox, "Position"}, {e.w.captionBox, "Caption"}, {e.w.angleBox, "Angle"}};
    for (const auto &f : fields) {
        const QLabel *label = nullptr;
        for (const QLabel *l : e.w.findChildren<QLabel *>())
            if (l->buddy() == f.box)
                label = l;
        ASSERT_NE(label, nullptr) << f.label;
        EXPECT_EQ(label->text(), QString::fromLatin1(f.label));
        EXPECT_TRUE(label->isVisible());
        const QRect l(label->mapTo(&e.w, QPoint(0, 0)), label->size());
        const QRect b(f.box->mapTo(&e.w, QPoint(0, 0)), f.box->size());
        EXPECT_LT(l.right(), b.left()) << f.label;
        EXPECT_TRUE(l.center().y() >= b.top() && l.center().y() <= b.bottom()) << f.label;
    }
    EXPECT_FALSE(e.grid().isVisible());
    QTableWidget &palette = *e.w.paletteGrid;
    ASSERT_TRUE(palette.isVisible());
    for (int slot = 0; slot < palette.columnCount(); ++slot) {
        const QRect r = palette.visualRect(palette.model()->index(0, slot));
        EXPECT_TRUE(palette.viewport()->rect().contains(r)) << slot;
        EXPECT_GE(r.width(), 12) << slot;
        EXPECT_GE(r.height(), 12) << slot;
    }

    // A column: its first rows, every column of them, and each layer's colour in its cell.
    e.w.ShowBorehole(1);
    ASSERT_TRUE(e.grid().isVisible());
    QCoreApplication::processEvents();
    const QImage table = e.grid().viewport()->grab().toImage();
    for (int row = 0; row <= 5; ++row)
        for (int c = 0; c < 5; ++c) {
            const QRect r = e.grid().visualRect(e.grid().model()->index(row, c));
            EXPECT_TRUE(e.grid().viewport()->rect().contains(r)) << row << " " << c;
        }
    for (int layer = 0; layer < 5; ++layer) {
        const QRect r = e.grid().visualRect(e.grid().model()->index(layer + 1, 3));
        EXPECT_EQ(table.pixel(r.center()), plot::toQColor(colours[layer]).rgb()) << layer;
    }

    // The splitter's handle dragged 120 pixels to the right widens the panel by as much.
    QSplitter &split = *e.w.splitter;
    const int before = split.sizes()[0];
    QWidget *handle = split.handle(1);
    ASSERT_TRUE(handle->isVisible());
    // The mouse's screen positions: the handle moves under it as it is dragged.
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    const auto send = [&](QEvent::Type type, int dx, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint global = from + QPoint(dx, 0);
        QMouseEvent ev(type, QPointF(handle->mapFromGlobal(global)), QPointF(global), button, held,
                       Qt::NoModifier);
        QApplication::sendEvent(handle, &ev);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, 60, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, 120, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, 120, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(split.sizes()[0], before + 120, 2);
}

// The section under the boreholes is drawn by its source at the size it takes on the editor's
// chart, and again when the chart's size changes, not a picture of another size stretched.
TEST(BoreholeEditor, BackgroundIsDrawnAtTheSizeItTakes)
{
    Editor e;
    std::vector<QSize> asked;
    const SectionCorners corners {100, 0, 900, 400};
    e.w.setBackgroundSource(
        [&](QSize size) {
            asked.push_back(size);
            QImage picture(size.isValid() ? size : QSize(300, 150), QImage::Format_RGB32);
            picture.fill(Qt::blue);
            return picture;
        },
        corners);
    ASSERT_FALSE(asked.empty());
    EXPECT_FALSE(asked.front().isValid()); // the source's own size to start with
    EXPECT_TRUE(e.w.background()->active);
    e.w.setAxes(100, 900, 1, 0);
    const auto area = [&] {
        plot::Chart &c = *e.w.chart;
        c.relayout();
        return QSize(std::abs(c.bottomAxis().calcPosValue(900) - c.bottomAxis().calcPosValue(100)),
                     std::abs(c.leftAxis().calcPosValue(400) - c.leftAxis().calcPosValue(0)));
    };
    e.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.w));
    QTest::qWait(20);
    EXPECT_EQ(e.w.background()->image.size(), area());
    EXPECT_EQ(asked.back(), area());
    // Blue under the plot, as drawn.
    const QImage shown = e.w.chart->grab().toImage();
    EXPECT_EQ(shown.pixelColor(e.w.chart->data().layout().plotRect.center().toPoint()), QColor(Qt::blue));

    e.w.resize(1300, 800);
    QTest::qWait(20);
    const QSize larger = area();
    EXPECT_GT(larger.width(), asked.front().isValid() ? 0 : 300);
    EXPECT_EQ(e.w.background()->image.size(), larger);
    const std::size_t calls = asked.size();
    // A picture from a section file is stretched as it is: no source to ask any more.
    e.w.setBackground(e.w.background()->image, corners);
    e.w.resize(1000, 700);
    QTest::qWait(20);
    EXPECT_EQ(asked.size(), calls);
}

TEST(BoreholeEditor, SavingIntoAnExistingFileAddsToItOnYesAndReplacesItOnNo)
{
    CrtReadContext plain;
    plain.forSections = false;
    const auto fixture = ReadCrtFile(kFixture.toStdString(), plain);
    ASSERT_TRUE(fixture);
    const std::size_t old = fixture->boreholes.size();
    ASSERT_GT(old, 0u);

    Editor e;
    const QString file = e.path("kept.crt");
    ASSERT_TRUE(QFile::copy(kFixture, file));
    // Two new boreholes, named so that they can be told apart when read back.
    e.w.addBoreholeAction->trigger();
    e.w.model().boreholes.back().caption = "new A";
    e.w.model().boreholes.back().position = 120;
    e.w.addBoreholeAction->trigger();
    e.w.model().boreholes.back().caption = "new B";
    e.w.model().boreholes.back().position = 340;
    const arcar added = e.w.model().boreholes;
    ASSERT_EQ(added.size(), 2u);

    // Yes: the file keeps its boreholes and gets the new ones after them.
    e.addToFile = true;
    e.next = {file, 0};
    e.w.saveAction->trigger();
    ASSERT_EQ(e.questions, QStringList {"Add boreholes to existing file - yes, create new - no"});
    EXPECT_TRUE(e.errors.isEmpty()) << e.errors.join('|').toStdString();
    auto read = ReadCrtFile(file.toStdString(), plain);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->boreholes.size(), old + 2);
    for (std::size_t i = 0; i < old; ++i) {
        EXPECT_EQ(read->boreholes[i].caption, fixture->boreholes[i].caption) << i;
        EXPECT_EQ(read->boreholes[i].position, fixture->boreholes[i].position) << i;
        EXPECT_EQ(read->boreholes[i].samples, fixture->boreholes[i].samples) << i;
    }
    EXPECT_EQ(read->boreholes[old].caption, "new A");
    EXPECT_EQ(read->boreholes[old].position, 120);
    EXPECT_EQ(read->boreholes[old + 1].caption, "new B");
    EXPECT_EQ(read->boreholes[old + 1].position, 340);

    // No: the file is made anew with the editor's boreholes alone.
    e.addToFile = false;
    e.w.saveAction->trigger();
    EXPECT_EQ(e.questions.size(), 2);
    read = ReadCrtFile(file.toStdString(), plain);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->boreholes.size(), 2u);
    EXPECT_EQ(read->boreholes[0].caption, "new A");

    // A file of another name is not asked about.
    e.next = {e.path("fresh.crt"), 0};
    e.w.saveAction->trigger();
    EXPECT_EQ(e.questions.size(), 2);
    ASSERT_TRUE(QFile::exists(e.path("fresh.crt")));

    // A file that cannot take them (its lengths in the other unit) is left as it was, and the
    // user is told.
    Editor km;
    km.w.unit = LengthUnit::Kilometres;
    km.w.addBoreholeAction->trigger();
    km.addToFile = true;
    km.next = {file, 0};
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    EXPECT_FALSE(km.w.SaveCrtFile(file));
    EXPECT_EQ(km.errors.size(), 1);
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

// "Save default palette" replaces the file whole: a second name of the old file (a hard link)
// keeps the old palette, which a write in place would have changed under it too.
TEST(BoreholeEditor, SavingThePaletteReplacesTheFileWhole)
{
    Editor e;
    e.w.model().palette[2] = PatternSlot{4, 0x0000FF};
    e.next = {e.path("pal.txt"), 0};
    e.w.savePaletteAction->trigger();
    ASSERT_TRUE(QFile::exists(e.path("pal.txt")));
    ASSERT_EQ(::link(QFile::encodeName(e.path("pal.txt")).constData(),
                     QFile::encodeName(e.path("old.txt")).constData()),
              0);
    e.w.model().palette[2] = PatternSlot{7, 0x00FF00};
    e.w.savePaletteAction->trigger();

    for (const auto &[name, expected] : {std::pair{"pal.txt", PatternSlot{7, 0x00FF00}},
                                         std::pair{"old.txt", PatternSlot{4, 0x0000FF}}}) {
        SCOPED_TRACE(name);
        e.w.model().palette = {};
        e.next = {e.path(name), 0};
        e.w.loadPaletteAction->trigger();
        EXPECT_EQ(e.w.model().palette[2], expected);
    }
    EXPECT_EQ(QDir(e.dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

} // namespace KESTRANE_UNITY_ID
