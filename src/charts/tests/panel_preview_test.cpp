// The panel print preview: picture placement, the layout in the settings file, mouse moves and
// resizes on the page, the saved page pictures and the printing order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <set>

#include "charts/plot/chart_data.h"
#include "charts/plot/panel_preview.h"
#include "charts/questions.h"

using namespace kestrane;
using namespace kestrane::plot;

namespace KESTRANE_UNITY_ID {

// Answers yes/no questions with a fixed reply and records their texts, so a test runs without a
// dialog waiting for input and can check what was asked, or that nothing was.
class ScriptedQuestions : public YesNoQuestions {
public:
    explicit ScriptedQuestions(bool answer) : m_answer(answer) {}
    bool askYesNo(const QString &text) override
    {
        asked << text;
        return m_answer;
    }
    QStringList asked;

private:
    bool m_answer;
};

QImage solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Delivers a mouse move straight to the widget and returns once it is handled. Held buttons and
// modifiers are passed in because QTest::mouseMove has no parameters for them, and a drag is
// recognised by both.
void sendMove(QWidget *w, const QPoint &pos, Qt::MouseButtons buttons = {},
              Qt::KeyboardModifiers mods = {})
{
    // A move has no button of its own that changed, hence NoButton; the buttons held down go in
    // the next argument.
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::NoButton,
                  buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Reads a number from a PNG, which stores them with the high byte first. There is no bounds check:
// four bytes must be present from the given offset on.
quint32 bigEndian32(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}

// The counterpart for BMP headers, which store the low byte first; the resolution fields there are
// signed.
qint32 littleEndian32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar *>(b.constData() + at));
}

TEST(PlacePicture, SizesByKindAndAnswer)
{
    const QRectF page(0, 0, 1000, 500);
    struct Case {
        const char *name;
        int kind;
        QSize picture;
        QRect panel;
        // The answer to the question about keeping the real size. It is asked for user logos, so
        // the map and compass rows leave it false.
        bool keep;
        // The size of the panel on the page. The stored picture itself keeps its own pixels, as
        // checked further down.
        QSize expected;
        bool stretched;
    };
    // A 200 by 100 logo in a 150 by 150 panel keeps the width, giving 150 * 100 / 200 = 75 for the
    // height. For the tall logo the panel's shape decides: in a 100 by 150 panel the height stays
    // and the width becomes 150 * 100 / 400 = 37.5, rounded to 38; in a 150 by 100 panel the width
    // stays and the height grows to 600, beyond the panel. The 170 by 170 logo is left at its size
    // but is still marked as stretched, unlike one kept by the answer.
    const Case cases[] = {
        {"logo, No", kPictureUserLogo, {200, 100}, {100, 50, 150, 150}, false, {150, 75}, true},
        {"logo, Yes", kPictureUserLogo, {200, 100}, {100, 50, 150, 150}, true, {200, 100}, false},
        {"logo that fits", kPictureUserLogo, {170, 170}, {100, 50, 150, 150}, false, {170, 170}, true},
        {"tall logo, tall panel", kPictureUserLogo, {100, 400}, {100, 50, 100, 150}, false, {38, 150}, true},
        {"tall logo, wide panel", kPictureUserLogo, {100, 400}, {100, 50, 150, 100}, false, {150, 600}, true},
        {"map", kPictureMap, {400, 300}, {100, 50, 200, 200}, false, {200, 150}, true},
        {"compass", kPictureCompassN + 2, {96, 96}, {100, 50, 200, 200}, false, {96, 96}, false},
    };
    for (const Case &k : cases) {
        PreviewPanel p;
        p.PagePlacement = k.panel;
        // An old name is set first, so that a map or compass has something to clear.
        p.PictureFile = QStringLiteral("/old/logo.png");
        PlacePicture(p, page, k.kind, solid(k.picture.width(), k.picture.height(), Qt::red), k.keep,
                     QStringLiteral("/new/logo.png"));
        EXPECT_EQ(p.PagePlacement.size(), k.expected) << k.name;
        EXPECT_EQ(p.PagePlacement.topLeft(), k.panel.topLeft()) << k.name;
        EXPECT_EQ(p.StretchPicture, k.stretched) << k.name;
        EXPECT_EQ(p.Picture.size(), k.picture) << k.name;
        // Only a logo names a file.
        EXPECT_EQ(p.PictureFile, k.kind == kPictureUserLogo ? "/new/logo.png" : "") << k.name;
        // Margins are whole percentages of the page: 100 of 1000 across and 50 of 500 down both
        // give 10. The right one follows the new width, so 150 gives (900 - 150) / 10 = 75 and 38
        // gives 86.2, rounded to 86.
        EXPECT_EQ(p.margins.left, 10) << k.name;
        EXPECT_EQ(p.margins.top, 10) << k.name;
        EXPECT_EQ(p.margins.right, std::lround((900.0 - k.expected.width()) / 10)) << k.name;
    }
}

TEST(ChartPreview, UserLogoAsksWhetherToKeepItsSize)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.png");
    ASSERT_TRUE(solid(200, 100, Qt::blue).save(file));
    for (const bool keep : {false, true}) {
        PreviewPictureState state;
        ScriptedQuestions answers(keep);
        // Each answer gets a new state and preview, so the second pass does not inherit the panel
        // size left by the first.
        ChartPreview preview(state, &answers);
        preview.page().resize(800, 600);
        PreviewPanel &logo = preview.page().addPanel();
        logo.PanelKind = kPanelLogo;
        logo.IsPicture = true;
        // Placements are in widget coordinates, and the page need not start at the widget's
        // corner, so the offset is counted from the page's own corner.
        const QPoint corner = preview.page().pageRect().topLeft().toPoint() + QPoint(20, 20);
        logo.PagePlacement = QRect(corner, QSize(150, 150));
        preview.choosePicture(kPictureUserLogo, file);
        EXPECT_EQ(answers.asked, QStringList({"Would you like to keep real image dimensions?"}));
        EXPECT_EQ(logo.PagePlacement.size(), keep ? QSize(200, 100) : QSize(150, 75));
        EXPECT_EQ(logo.StretchPicture, !keep);
        EXPECT_EQ(logo.PictureFile, file);
        EXPECT_EQ(state.pictureFile, file);
        EXPECT_EQ(state.kind, kPictureUserLogo);
        // Drawn on the page where it was placed.
        const QImage page = preview.page().pagePicture();
        // The page picture starts at the page's corner, so that corner is subtracted. The
        // placement is read after the picture is drawn, because drawing places the panels.
        const QPoint inside = logo.PagePlacement.center() - preview.page().pageRect().topLeft().toPoint();
        EXPECT_EQ(page.pixelColor(inside), QColor(Qt::blue));
    }
}

TEST(ChartPreview, MapWithoutAPictureChangesNothing)
{
    PreviewPictureState state;
    ScriptedQuestions answers(false);
    ChartPreview preview(state, &answers);
    PreviewPanel &logo = preview.page().addPanel();
    logo.PanelKind = kPanelLogo;
    logo.margins = {10, 10, 60, 60};
    logo.PagePlacement = QRect(30, 30, 150, 150);
    // A full copy, since logo is a reference and would show any change itself.
    const PreviewPanel before = logo;
    preview.choosePicture(kPictureMap); // no provider
    state.mapProvider = [](int, int) { return QImage(); };
    preview.choosePicture(kPictureMap); // a provider with nothing to draw
    EXPECT_EQ(logo.margins, before.margins);
    EXPECT_EQ(logo.PagePlacement, before.PagePlacement);
    EXPECT_TRUE(logo.Picture.isNull());
    // The state must not claim a map that was not drawn.
    EXPECT_EQ(state.kind, kPictureNone);

    // A provider that draws gets the panel's size and fills it.
    QSize asked;
    // The provider captures a local variable by reference, so it must not be called once this test
    // has ended.
    state.mapProvider = [&](int w, int h) {
        asked = QSize(w, h);
        return solid(w, h, Qt::green);
    };
    preview.choosePicture(kPictureMap);
    EXPECT_EQ(asked, QSize(150, 150));
    EXPECT_TRUE(logo.StretchPicture);
    EXPECT_TRUE(logo.PictureFile.isEmpty());
    EXPECT_TRUE(answers.asked.isEmpty());
    // Closing the preview drops the provider.
    preview.reject();
    EXPECT_FALSE(state.mapProvider);
}

TEST(ChartPreview, PictureMenuItemsAndCompasses)
{
    PreviewPictureState state;
    // No question object is needed here, because no user logo is chosen.
    ChartPreview preview(state, nullptr);
    QStringList texts;
    for (const QAction *a : preview.pictureMenu()->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"User logo", "-", "MAP", "compass N", "compass NE", "compass E",
                                  "compass SE", "compass S", "compass SW", "compass W",
                                  "compass NW"}));
    std::set<QByteArray> distinct;
    for (int i = 0; i < 8; ++i) {
        const QImage c = CompassPicture(i);
        ASSERT_FALSE(c.isNull());
        // QByteArray copies the pixels, so the set stays valid after the image is gone. Eight
        // entries in the end mean that no two directions share a picture.
        distinct.insert(QByteArray(reinterpret_cast<const char *>(c.constBits()), c.sizeInBytes()));
    }
    EXPECT_EQ(distinct.size(), 8u);

    // "compass E" from the menu puts that picture, at its own size, on the front panel.
    PreviewPanel &logo = preview.page().addPanel();
    logo.PanelKind = kPanelLogo;
    logo.PagePlacement = QRect(30, 30, 150, 150);
    // The separator counts as an action: User logo is 0, the separator 1, MAP 2, then N, NE and E
    // at 3, 4 and 5. A new menu item above the compasses would shift this index.
    preview.pictureMenu()->actions()[5]->trigger();
    EXPECT_EQ(state.kind, kPictureCompassN + 2);
    EXPECT_EQ(logo.Picture, CompassPicture(2));
    EXPECT_FALSE(logo.StretchPicture);
    EXPECT_EQ(logo.PagePlacement.size(), CompassPicture(2).size());
}

TEST(PanelLayout, SaveAndLoadRoundTripInTheSettingsFile)
{
    QTemporaryDir dir;
    const std::filesystem::path ini = dir.filePath("kestrane.in").toStdString();
    const QString logoFile = dir.filePath("logo.bmp");
    ASSERT_TRUE(solid(40, 20, Qt::red).save(logoFile, "BMP"));
    {
        PanelPreviewPage page;
        PreviewPanel &chart = page.addPanel();
        // The panel number is appended to the section prefix, so this panel is stored under
        // "sectdata11" and the logo under "sectdata13".
        chart.PanelNumber = 1;
        chart.margins = {5, 20, 5, 25};
        PreviewPanel &logo = page.addPanel();
        logo.PanelNumber = 3;
        // The order is left, top, right, bottom. Four different numbers make a swapped pair show
        // up after loading.
        logo.margins = {70, 2, 3, 80};
        logo.PictureFile = logoFile;
        logo.StretchPicture = true;
        IniFile file(ini);
        // SavePanels fills the IniFile in memory; the file on disk is written by save(), and the
        // object created below reads it from there.
        page.SavePanels(file, "sectdata1");
        ASSERT_TRUE(file.save());
    }
    const IniFile file(ini);
    EXPECT_EQ(file.readInteger("sectdata13", "left", -1), 70);
    EXPECT_EQ(file.readInteger("sectdata13", "bottom", -1), 80);
    EXPECT_EQ(file.readString("sectdata13", "filename"), logoFile.toStdString());
    EXPECT_EQ(file.readString("sectdata13", "stre"), "1");
    EXPECT_EQ(file.readInteger("sectdata11", "top", -1), 20);

    PanelPreviewPage page;
    PreviewPanel &logo = page.addPanel();
    // Panels are matched by number and not by their position: the logo was the second panel when
    // saved and is the first one here.
    logo.PanelNumber = 3;
    PreviewPanel &other = page.addPanel();
    other.PanelNumber = 7; // nothing stored: keeps its own
    other.margins = {1, 2, 3, 4};
    page.LoadPanels(file, "sectdata1");
    EXPECT_EQ(logo.margins, (PanelMargins{70, 2, 3, 80}));
    EXPECT_TRUE(logo.StretchPicture);
    EXPECT_EQ(logo.PictureFile, logoFile);
    // Only the file name was stored, so the 40 by 20 picture must have been read from the file
    // during loading.
    EXPECT_EQ(logo.Picture.size(), QSize(40, 20));
    EXPECT_EQ(logo.Picture.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(other.margins, (PanelMargins{1, 2, 3, 4}));

    // A picture file that is gone keeps the panel's picture.
    ASSERT_TRUE(QFile::remove(logoFile));
    // The settings still name the removed file. A different size tells the kept picture from the
    // one loaded before.
    logo.Picture = solid(8, 8, Qt::green);
    page.LoadPanels(file, "sectdata1");
    EXPECT_EQ(logo.Picture.size(), QSize(8, 8));
}

TEST(PanelLayout, MouseMovesAndResizesTheCurrentPanel)
{
    PanelPreviewPage page;
    page.resize(900, 700);
    // The two panels do not overlap: this one spans 60 to 95 percent of the page each way, the
    // other 10 to 50. The first panel added is in front, so the second has to be brought forward
    // by the press below.
    PreviewPanel &back = page.addPanel();
    back.margins = {60, 60, 5, 5};
    PreviewPanel &panel = page.addPanel();
    panel.margins = {10, 10, 50, 50};
    panel.PrintProportional = true;
    (void)page.pagePicture(); // places the panels
    QSignalSpy changed(&page, &PanelPreviewPage::marginsChanged);

    // A press inside the panel makes it the current one and brings it to the front.
    const QRect r0 = panel.PagePlacement;
    QTest::mousePress(&page, Qt::LeftButton, {}, r0.center());
    QTest::mouseRelease(&page, Qt::LeftButton, {}, r0.center());
    EXPECT_EQ(page.currentPanel(), &panel);
    // Index 0 is the front of the stack.
    EXPECT_EQ(&page.panel(0), &panel);

    // Ctrl + drag of the right edge: the height follows in proportion.
    const QRectF pageRect = page.pageRect();
    // QRect::right() is the last pixel inside the rectangle, so the press still lands on the panel
    // and at its edge.
    const QPoint edge(r0.right(), r0.center().y());
    QTest::mousePress(&page, Qt::LeftButton, Qt::ControlModifier, edge);
    // QTest's press and release do not drag by themselves; the move between them carries the held
    // button. Half the width to the right takes the panel from 40 to 60 percent of the page, so
    // the right margin goes from 50 to 30.
    sendMove(&page, edge + QPoint(r0.width() / 2, 0), Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseRelease(&page, Qt::LeftButton, Qt::ControlModifier, edge + QPoint(r0.width() / 2, 0));
    const QRectF r1 = RectFromMargins(panel.margins, pageRect);
    // Margins are whole percentages, and one percent of the page is 1 / 40 = 0.025 of the old
    // width, so the tolerance leaves room for one step of rounding.
    EXPECT_NEAR(r1.width() / QRectF(r0).width(), 1.5, 0.03);
    EXPECT_NEAR(r1.height() / QRectF(r0).height(), 1.5, 0.03);
    EXPECT_EQ(panel.margins.left, 10);
    EXPECT_EQ(panel.margins.top, 10);
    // Resizing by hand clears the proportional flag that was set at the start.
    EXPECT_FALSE(panel.PrintProportional);
    EXPECT_GE(changed.count(), 1);

    // Without Ctrl only the width changes.
    (void)page.pagePicture();
    // The drag changed the margins, so the page is drawn again first to get a placement that
    // matches them.
    const QRect r2 = panel.PagePlacement;
    const QPoint edge2(r2.right(), r2.center().y());
    QTest::mousePress(&page, Qt::LeftButton, {}, edge2);
    sendMove(&page, edge2 - QPoint(40, 0), Qt::LeftButton);
    QTest::mouseRelease(&page, Qt::LeftButton, {}, edge2 - QPoint(40, 0));
    const PanelMargins m2 = panel.margins;
    // The expected bottom margin is computed from the placement before the drag. The right margin
    // must grow, since the edge moved 40 pixels to the left.
    EXPECT_EQ(m2.bottom, MarginsFromRect(QRectF(r2), pageRect).bottom);
    EXPECT_GT(m2.right, MarginsFromRect(QRectF(r2), pageRect).right);

    // A drag from inside moves all four edges.
    (void)page.pagePicture();
    const QRect r3 = panel.PagePlacement;
    QTest::mousePress(&page, Qt::LeftButton, {}, r3.center());
    sendMove(&page, r3.center() + QPoint(90, 70), Qt::LeftButton);
    QTest::mouseRelease(&page, Qt::LeftButton, {}, r3.center() + QPoint(90, 70));
    const QRectF r4 = RectFromMargins(panel.margins, pageRect);
    // Moving rounds the margins to whole percentages again, so sizes and positions may differ by
    // one percent of the page plus a pixel.
    EXPECT_NEAR(r4.width(), r3.width(), pageRect.width() / 100 + 1);
    EXPECT_NEAR(r4.left() - r3.left(), 90, pageRect.width() / 100 + 1);
    EXPECT_NEAR(r4.top() - r3.top(), 70, pageRect.height() / 100 + 1);

    // With moving switched off a drag from inside does nothing.
    page.AllowMove = false;
    const PanelMargins fixed = panel.margins;
    (void)page.pagePicture();
    const QPoint c = panel.PagePlacement.center();
    QTest::mousePress(&page, Qt::LeftButton, {}, c);
    sendMove(&page, c + QPoint(30, 30), Qt::LeftButton);
    QTest::mouseRelease(&page, Qt::LeftButton, {}, c + QPoint(30, 30));
    EXPECT_EQ(panel.margins, fixed);
}

TEST(PanelLayout, HintsAndRightClicksByPanelKind)
{
    PanelPreviewPage page;
    page.resize(900, 700);
    PreviewPanel &table = page.addPanel();
    table.PanelKind = kPanelTable;
    table.IsPicture = true;
    // The table takes the upper left of the page, the logo the upper right and the chart the lower
    // part. None overlap, so the centre of each one belongs to it alone.
    table.margins = {5, 5, 60, 60};
    int edits = 0;
    table.OnTableEdit = [&](PreviewPanel &) { ++edits; };
    PreviewPanel &logo = page.addPanel();
    logo.PanelKind = kPanelLogo;
    logo.margins = {60, 5, 5, 60};
    PreviewPanel &chart = page.addPanel();
    chart.margins = {5, 60, 5, 5};
    (void)page.pagePicture();

    // No button is held, so this is plain hovering and changes the hint without moving the panel.
    sendMove(&page, logo.PagePlacement.center());
    EXPECT_EQ(page.toolTip(), "Upload your logo here(right click)");
    sendMove(&page, table.PagePlacement.center());
    // The two spaces before "table" are part of the hint and have to match.
    EXPECT_EQ(page.toolTip(), "Use right click for  table editing");
    sendMove(&page, chart.PagePlacement.center());
    EXPECT_EQ(page.toolTip(), "Use mouse to move or change size");

    QSignalSpy menu(&page, &PanelPreviewPage::logoMenuRequested);
    QTest::mouseClick(&page, Qt::RightButton, {}, table.PagePlacement.center());
    // A right click on a table goes to its own callback and must not open the logo menu as well.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(menu.count(), 0);
    QTest::mouseClick(&page, Qt::RightButton, {}, logo.PagePlacement.center());
    EXPECT_EQ(menu.count(), 1);
    // The clicked logo comes to the front, and a choice from the picture menu goes to the front
    // panel, so it reaches the logo that was clicked.
    EXPECT_EQ(&page.panel(0), &logo);
}

TEST(ChartPreview, SavedPagePicturesCarry300Dpi)
{
    QTemporaryDir dir;
    PreviewPictureState state;
    ChartPreview preview(state, nullptr);
    preview.page().resize(600, 450);
    PreviewPanel &logo = preview.page().addPanel();
    logo.PanelKind = kPanelLogo;
    logo.margins = {10, 10, 50, 50};
    logo.Picture = solid(30, 30, Qt::red);

    const QString png = dir.filePath("page.png");
    ASSERT_TRUE(preview.savePage(png));
    QFile pf(png);
    ASSERT_TRUE(pf.open(QIODevice::ReadOnly));
    const QByteArray p = pf.readAll();
    // A PNG begins with an 8-byte signature and a 4-byte chunk length, so the first chunk's name
    // is at 12 and its data, starting with width and height, at 16.
    ASSERT_EQ(p.mid(12, 4), "IHDR");
    const QSize pageSize = preview.page().pageRect().size().toSize();
    EXPECT_EQ(bigEndian32(p, 16), quint32(pageSize.width()));
    EXPECT_EQ(bigEndian32(p, 20), quint32(pageSize.height()));
    EXPECT_EQ(int(uchar(p[24])), 16); // bits per sample
    EXPECT_EQ(int(uchar(p[25])), 2);  // RGB
    const qsizetype phys = p.indexOf("pHYs");
    ASSERT_GT(phys, 0);
    // 300 dots per inch are 300 / 0.0254 = 11811.02 dots per metre, stored as 11811. The values
    // follow the four letters of the chunk name.
    EXPECT_EQ(bigEndian32(p, phys + 4), 11811u);
    EXPECT_EQ(bigEndian32(p, phys + 8), 11811u);
    EXPECT_EQ(int(uchar(p[phys + 12])), 1); // per metre
    QImage back(png);
    EXPECT_EQ(back.pixelColor(logo.PagePlacement.center()
                              - preview.page().pageRect().topLeft().toPoint()),
              QColor(Qt::red));

    const QString bmp = dir.filePath("page.bmp");
    ASSERT_TRUE(preview.savePage(bmp));
    QFile bf(bmp);
    ASSERT_TRUE(bf.open(QIODevice::ReadOnly));
    const QByteArray b = bf.readAll();
    ASSERT_EQ(b.left(2), "BM");
    // The BMP header keeps the horizontal and vertical resolution at offsets 38 and 42, also in
    // dots per metre.
    EXPECT_EQ(littleEndian32(b, 38), 11811);
    EXPECT_EQ(littleEndian32(b, 42), 11811);
}

TEST(ChartPreview, PanelsPrintFromTheLastToTheFirst)
{
    QTemporaryDir dir;
    PreviewPictureState state;
    ChartPreview preview(state, nullptr);
    preview.title = QStringLiteral("Report");
    std::vector<std::unique_ptr<ChartData>> charts;
    QStringList order;
    std::vector<int> devices;
    for (int i = 0; i < 3; ++i) {
        charts.push_back(std::make_unique<ChartData>());
        // The index is captured by value, since the loop variable is gone when the chart is drawn.
        // The callback notes the order of drawing and the kind of device painted on.
        charts.back()->OnBeforeDraw = [&, i](QPainter &p, ChartData &) {
            order << QString::number(i);
            devices.push_back(p.device()->devType());
        };
        PreviewPanel &panel = preview.page().addPanel();
        // The panel gets a plain pointer and the vector owns the chart. Through unique_ptr the
        // chart keeps its address when the vector grows.
        panel.chart = charts.back().get();
        // The three panels are 25 percent wide and lie side by side, with left margins of 5, 35
        // and 65 and right margins of 70, 40 and 10.
        panel.margins = {5 + 30 * i, 5, 70 - 30 * i, 50};
        panel.PanelKind = i == 1 ? kPanelBitmapChart : 0;
    }
    // Vector printing into a PDF; the bitmap-only chart still goes as a picture.
    state.printAsMetafile = true;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    ASSERT_TRUE(preview.printPage(printer));
    EXPECT_EQ(order, QStringList({"2", "1", "0"}));
    EXPECT_EQ(printer.docName(), "Report");
    ASSERT_EQ(devices.size(), 3u);
    // The devices are listed in printing order. The middle entry is panel 1, the bitmap-only
    // chart, from either end.
    EXPECT_NE(devices[0], QInternal::Image);
    EXPECT_EQ(devices[1], QInternal::Image);
    EXPECT_NE(devices[2], QInternal::Image);
    QFile pdf(dir.filePath("page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    // As bitmaps every chart is a picture.
    order.clear();
    // The callbacks keep appending, so both lists must be emptied before the second print.
    devices.clear();
    state.printAsMetafile = false;
    QImage page(1123, 794, QImage::Format_RGB32);
    ASSERT_TRUE(preview.printPage(page));
    EXPECT_EQ(order, QStringList({"2", "1", "0"}));
    for (const int d : devices)
        EXPECT_EQ(d, QInternal::Image);
}

TEST(ChartPreview, TheFirstPanelPrintsOnTop)
{
    PreviewPictureState state;
    ChartPreview preview(state, nullptr);
    PreviewPanel &front = preview.page().addPanel();
    front.IsPicture = true;
    front.Picture = solid(10, 10, Qt::red);
    // On the 1000 by 500 page this covers x 100 to 600 and y 50 to 300. The other panel covers x
    // 300 to 900 and y 150 to 450, so they share x 300 to 600 and y 150 to 300.
    front.margins = {10, 10, 40, 40};
    PreviewPanel &back = preview.page().addPanel();
    back.IsPicture = true;
    back.Picture = solid(10, 10, Qt::blue);
    back.margins = {30, 30, 10, 10};
    QImage page(1000, 500, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it keeps a leftover colour from passing for a
    // printed one.
    page.fill(Qt::white);
    ASSERT_TRUE(preview.printPage(page));
    // Pictures are stretched over their rectangles when printed.
    EXPECT_EQ(page.pixelColor(200, 100), QColor(Qt::red));
    // Printing runs from the last panel to the first, so the front panel is painted last and
    // covers the shared area.
    EXPECT_EQ(page.pixelColor(450, 200), QColor(Qt::red)); // the overlap
    EXPECT_EQ(page.pixelColor(800, 400), QColor(Qt::blue));
}

}  // namespace KESTRANE_UNITY_ID
