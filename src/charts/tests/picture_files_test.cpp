// Scaled chart pictures, their settings dialog, bitmap resolution fields, grey pictures, SVG
// pictures, and the guarded reading of picked pictures, colour scales and tables.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QCheckBox>
#include <QDir>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>

#include "charts/grad_palette.h"
#include "charts/info_dialog.h"
#include "charts/picture_files.h"
#include "charts/plot/panel_preview.h"
#include "charts/plot/plan_picture.h"
#include "charts/plot/chart.h"
#include "charts/plot/paint.h"
#include "charts/plot/series.h"
#include "pipe_release.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Combines four bytes with the lowest first, as BMP headers store numbers: 61 0F 00 00 gives
// 0x0F61 = 3937. The cast to an unsigned byte comes before the widening, since a signed char of
// 0x80 or above would otherwise spread ones over the higher bits. The caller must make sure that
// at + 3 lies inside the array.
std::uint32_t le32(const QByteArray &b, int at)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
    return u;
}

// EXPECT is used here because gtest's ASSERT macros need a function that returns void. A file that
// can't be opened therefore gives an empty array, and a caller that indexes the result has to
// check its size first.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

// A chart whose plot spans 0 .. 1000 m across and 0 .. 200 m upright.
struct SectionChart {
    plot::Chart chart;
    SectionChart()
    {
        auto *s = chart.data().addSeries<plot::PointSeries>();
        s->addXY(0, 0);
        s->addXY(1000, 200);
        // Fixed limits keep the spans at exactly 1000 and 200, the numbers from which the scaled
        // sizes are worked out.
        chart.bottomAxis().setMinMax(0, 1000);
        chart.leftAxis().setMinMax(0, 200);
        chart.bottomAxis().titleCaption = QStringLiteral("Distance, m");
        chart.resize(600, 400);
        // valueToPixel depends on the last layout, so the chart is laid out before a test measures
        // it.
        chart.relayout();
    }
};

// Length of the axis in pixels under the current layout. The absolute value is needed because Qt's
// y grows downwards, which puts the maximum of the left axis at a smaller pixel than its minimum.
double axisPixels(const plot::Axis &a)
{
    return std::fabs(a.valueToPixel(a.Maximum) - a.valueToPixel(a.Minimum));
}

TEST(PictureFiles, ScaledBitmapGivesThePlotTheScaledSizeAndTheResolution)
{
    QTemporaryDir dir;
    SectionChart c;
    PictureSettingsDialog dialog;
    dialog.verticalScaleEdit->setText(QStringLiteral("20"));
    dialog.horizontalScaleEdit->setText(QStringLiteral("50"));
    dialog.resolutionEdit->setText(QStringLiteral("100"));
    // The name is given with .png, yet the picture is looked up below as section.bmp: saving
    // replaces the extension.
    ASSERT_TRUE(dialog.SaveScaledBitmap(dir.filePath(QStringLiteral("section.png")), c.chart));
    const QString file = dir.filePath(QStringLiteral("section.bmp"));
    const QImage image(file);
    ASSERT_FALSE(image.isNull());
    // Laid out at the picture's size, the plot takes 1000 m / 50 and 200 m / 20 centimetres at
    // 100 DPI: about 787 x 394 pixels.
    plot::layoutChart(c.chart.data(), QRectF(0, 0, image.width(), image.height()));
    // 1000 / 50 = 20 cm, and 20 / 2.54 * 100 = 787.4 pixels; the upright axis has 200 / 20 = 10
    // cm, half of that. One pixel of tolerance covers rounding to whole pixels.
    EXPECT_NEAR(axisPixels(c.chart.bottomAxis()), 787.4, 1.0);
    EXPECT_NEAR(axisPixels(c.chart.leftAxis()), 393.7, 1.0);
    // The measurement above laid the chart out for the picture's rectangle; this puts it back to
    // its own 600 x 400 size.
    c.chart.relayout();
    // The image must be larger than the plot, since the axes' labels and title need room around
    // it.
    EXPECT_GT(image.width(), 787);
    EXPECT_GT(image.height(), 394);
    const QByteArray bytes = bytesOf(file);
    // The last read below covers bytes 42 to 45, so at least 46 bytes are needed before indexing.
    ASSERT_GE(bytes.size(), 46);
    // The info header follows the 14-byte file header and starts with its own size. A size of 40
    // means the resolution fields at 38 and 42 exist.
    EXPECT_EQ(le32(bytes, 14), 40u);
    // The header stores pixels per metre: 100 DPI / 0.0254 = 3937.007, kept as 3937 both across
    // and upright.
    EXPECT_EQ(le32(bytes, 38), 3937u);
    EXPECT_EQ(le32(bytes, 42), 3937u);
}

TEST(PictureFiles, FontIncreaseEnlargesThePictureTextButNotTheChartFonts)
{
    QTemporaryDir dir;
    SectionChart c;
    // Copies, not references: they must keep the values from before the saves so that a font left
    // enlarged would show up in the comparison.
    const plot::Font labels = c.chart.bottomAxis().labelsFont;
    const plot::Font title = c.chart.bottomAxis().titleFont;
    const plot::Font legend = c.chart.data().legend.font;
    PictureSettingsDialog dialog;
    // A name without an extension gets .bmp, as the reading below shows. This first save uses the
    // dialog's initial settings and serves as the reference picture.
    ASSERT_TRUE(dialog.SaveScaledBitmap(dir.filePath(QStringLiteral("plain")), c.chart));
    dialog.fontIncreaseSpin->setValue(4);
    ASSERT_TRUE(dialog.SaveScaledBitmap(dir.filePath(QStringLiteral("large")), c.chart));
    EXPECT_EQ(c.chart.bottomAxis().labelsFont, labels);
    EXPECT_EQ(c.chart.bottomAxis().titleFont, title);
    EXPECT_EQ(c.chart.data().legend.font, legend);
    const QImage plain(dir.filePath(QStringLiteral("plain.bmp")));
    const QImage large(dir.filePath(QStringLiteral("large.bmp")));
    // Images of different sizes also compare unequal, so equal sizes are required first. The
    // difference that follows can then come from the drawn content alone.
    ASSERT_EQ(plain.size(), large.size());
    EXPECT_NE(plain, large);
    // The screen layout is the chart's own again.
    const double before = axisPixels(c.chart.bottomAxis());
    // The length was read right after the saves. If a save had left the picture's layout or larger
    // fonts in force, this fresh layout would change it.
    c.chart.relayout();
    EXPECT_DOUBLE_EQ(axisPixels(c.chart.bottomAxis()), before);
}

TEST(PictureFiles, AutomaticKeepsTheScreenSizeAndBadSettingsAreRefused)
{
    QTemporaryDir dir;
    SectionChart c;
    PictureSettingsDialog dialog;
    // A scale of 1 would ask for 200 cm upright, and the font increase would enlarge the text.
    // With the automatic box checked, the picture still comes out at the chart's own 600 x 400.
    dialog.verticalScaleEdit->setText(QStringLiteral("1"));
    dialog.fontIncreaseSpin->setValue(10);
    dialog.automaticCheck->setChecked(true);
    ASSERT_TRUE(dialog.SaveScaledBitmap(dir.filePath(QStringLiteral("auto.bmp")), c.chart));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("auto.bmp"))).size(), QSize(600, 400));
    dialog.automaticCheck->setChecked(false);
    dialog.fontIncreaseSpin->setValue(0);
    // Each row spoils one field and leaves the other two valid, so a refusal can be traced to that
    // field. In the last row 200 / 0.001 = 200,000 cm, which at 100 DPI is about 7.9 million
    // pixels.
    struct Case {
        const char *vertical, *horizontal, *dpi, *what;
    } cases[] = {{"abc", "50", "100", "not a number"},
                 {"20", "0", "100", "zero"},
                 {"20", "50", "-3", "negative"},
                 {"0.001", "50", "100", "over 20,000 pixels"}};
    for (const Case &k : cases) {
        dialog.verticalScaleEdit->setText(QString::fromLatin1(k.vertical));
        dialog.horizontalScaleEdit->setText(QString::fromLatin1(k.horizontal));
        dialog.resolutionEdit->setText(QString::fromLatin1(k.dpi));
        const QString file = dir.filePath(QStringLiteral("refused.bmp"));
        const Expected<void> saved = dialog.SaveScaledBitmap(file, c.chart);
        EXPECT_FALSE(saved) << k.what;
        // The settings have to be checked before the file is created; a refusal must not leave an
        // empty or partial picture behind.
        EXPECT_FALSE(QFile::exists(file)) << k.what;
    }
    // The dialog's Ok refuses the text too, and stays open.
    dialog.verticalScaleEdit->setText(QStringLiteral("x"));
    // The dialog must be visible first, otherwise the check after the click couldn't tell a
    // refused Ok from a dialog that was not open.
    dialog.show();
    dialog.okButton->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    // The horizontal field still holds the valid 50 from the last case, so correcting these two is
    // enough for Ok to accept.
    dialog.verticalScaleEdit->setText(QStringLiteral("20"));
    dialog.resolutionEdit->setText(QStringLiteral("100"));
    dialog.okButton->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(PictureFiles, ResolutionOnlyInBitmapsWithTheFortyByteHeader)
{
    QTemporaryDir dir;
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString file = dir.filePath(QStringLiteral("plain.bmp"));
    ASSERT_TRUE(SaveBitmapFile(image, file));
    ASSERT_TRUE(SetBitmapResolution(file, 300));
    // 300 / 0.0254 = 11811.02, stored as 11811.
    EXPECT_EQ(le32(bytesOf(file), 38), 11811u);
    // An OS/2 header of 12 bytes: nothing is written.
    QByteArray core(14 + 12 + 3 * 2 * 3 + 2 * 3, '\0');
    // The array has 14 + 12 header bytes, 2 rows of 3 pixels at 3 bytes, and 3 padding bytes for
    // each 9-byte row: 50 in all. Pixels start at byte 26, so writing a resolution at 38 and 42
    // would overwrite picture data.
    core[0] = 'B';
    core[1] = 'M';
    core[14] = 12;
    const QString old = dir.filePath(QStringLiteral("core.bmp"));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(core);
    // Closing flushes the bytes to disk before the next call opens the same file by name.
    f.close();
    // A header without resolution fields counts as success, not as an error.
    ASSERT_TRUE(SetBitmapResolution(old, 300));
    EXPECT_EQ(bytesOf(old), core);
}

TEST(PictureFiles, GreyWeightsRoundHalvesToEven)
{
    // The expected values fit weights of 0.3, 0.6 and 0.1. Red gives 76.5 and goes down to the
    // even 76, blue gives 25.5 and goes up to the even 26, and (10, 20, 30) gives 3 + 12 + 3 = 18.
    struct Case {
        QRgb in;
        int grey;
    } cases[] = {{qRgb(255, 255, 255), 255}, {qRgb(255, 0, 0), 76}, {qRgb(0, 255, 0), 153},
                 {qRgb(0, 0, 255), 26},       {qRgb(0, 0, 0), 0},     {qRgb(10, 20, 30), 18}};
    QImage image(int(std::size(cases)), 1, QImage::Format_RGB32);
    for (int i = 0; i < image.width(); ++i)
        image.setPixel(i, 0, cases[i].in);
    // Works in place, so the pixels are compared with the input table and not with a second image.
    BitmapToGray(image);
    for (int i = 0; i < image.width(); ++i) {
        const QRgb c = image.pixel(i, 0);
        EXPECT_EQ(qRed(c), cases[i].grey) << i;
        EXPECT_EQ(qGreen(c), cases[i].grey) << i;
        EXPECT_EQ(qBlue(c), cases[i].grey) << i;
    }
}

TEST(PictureFiles, VectorPictureAsSvgThatXmllintAccepts)
{
    QTemporaryDir dir;
    QPicture picture;
    {
        // The painter lives in its own block because its destructor ends the recording; the
        // picture has to be complete before it is saved.
        QPainter p(&picture);
        p.setBrush(Qt::red);
        p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(100, 0), QPointF(50, 80)}));
        // The ampersand and angle brackets must be escaped in the SVG, or the XML would not parse.
        p.drawText(QPointF(10, 90), QStringLiteral("0.25 & <x>"));
    }
    const QString file = dir.filePath(QStringLiteral("bands.svg"));
    ASSERT_TRUE(SavePictureSvg(picture, QRectF(0, 0, 100, 100), QSize(300, 200), file));
    QProcess xmllint;
    xmllint.start(QStringLiteral("/usr/bin/xmllint"), {QStringLiteral("--noout"), file});
    // This is also false when the program could not be started, which is why the message speaks of
    // a missing tool.
    ASSERT_TRUE(xmllint.waitForFinished(60000)) << "xmllint (libxml2-utils) is missing";
    EXPECT_EQ(xmllint.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    // xmllint accepts other well-formed XML too, so the svg element is looked for separately.
    EXPECT_TRUE(bytesOf(file).contains("<svg"));
}

// The readers of pictures, colour scales and tables that the dialogs' own file choices feed: a
// pipe, a link to /dev/zero and a folder are refused at once with the guard's message (a writer
// opening the pipe after a second would give a reader that waited an empty file instead), and a
// picture read back through a link has the pixels it was saved with.
TEST(PictureFiles, PickedFilesThatAreNoFilesAreRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto path = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    using Reader = std::function<std::string(const QString &)>;
    // Turns a result into text, with an empty string for success. A reader that wrongly accepts a
    // pipe then fails the comparison with the expected message. The generic parameter lets it
    // serve results with different value types.
    const auto messageOf = [](const auto &r) { return r ? std::string() : r.error().message; };
    const struct {
        const char *name;
        const char *extension;
        Reader read;
    } readers[] = {
        {"picture", ".png", [&](const QString &f) { return messageOf(ReadPictureImage(f)); }},
        {"plan picture", ".bmp", [](const QString &f) { return LoadPlanPicture(f).error.message; }},
        {"plan SVG picture", ".svg", [](const QString &f) { return LoadPlanPicture(f).error.message; }},
        {"colour scale", ".clr",
         [&](const QString &f) {
             TGradPalette palette;
             return messageOf(LoadColorScaleFile(f.toStdString(), palette));
         }},
        {"info table", ".tbl",
         [&](const QString &f) {
             InfoDialog table;
             return messageOf(table.LoadTable(f));
         }},
    };
    // The counter keeps the names apart in the shared folder, since mkfifo and link fail on an
    // existing name. The picture reader comes first, so its pipe is pipe0.png, which is used again
    // after the loop.
    int k = 0;
    for (const auto &r : readers) {
        SCOPED_TRACE(r.name);
        const QString n = QString::number(k++) + QString::fromLatin1(r.extension);
        const QString pipe = path("pipe") + n, zero = path("zero") + n, folder = path("folder") + n;
        ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        // A reader that took this link for a plain file would find no end to it, because /dev/zero
        // keeps supplying bytes.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
        ASSERT_TRUE(QDir().mkdir(folder));
        for (const QString &f : {pipe, zero, folder}) {
            std::string said;
            // The command runs on this thread, so the message can be stored in a local variable
            // without a lock.
            test::RunLettingWaitingPipesGo([&] { said = r.read(f); }, {pipe.toStdString()});
            const std::string what = f == folder ? "it is a folder."
                                                 : "it is a pipe, a device or a socket, not a file.";
            EXPECT_EQ(said, "Cannot read file \"" + f.toStdString() + "\": " + what);
        }
    }
    // The preview's logo gives no picture for them.
    EXPECT_TRUE(plot::ReadPictureFile(path("pipe0.png")).isNull());

    QImage saved(7, 5, QImage::Format_RGB32);
    saved.fill(QColor(10, 200, 30));
    // One pixel of another colour makes the image more than a plain fill, so the comparison checks
    // positions as well as the colour.
    saved.setPixel(3, 2, qRgb(250, 0, 0));
    ASSERT_TRUE(saved.save(path("saved.png"), "PNG"));
    ASSERT_TRUE(QFile::link(path("saved.png"), path("link.png")));
    const Expected<QImage> read = ReadPictureImage(path("link.png"));
    ASSERT_TRUE(read) << read.error().message;
    // PNG is lossless, but the reader may return another pixel format, so the image is brought to
    // the saved one's format before comparing.
    EXPECT_EQ(read->convertToFormat(QImage::Format_RGB32), saved);
    const Expected<QImage> notPicture = ReadPictureImage(path("saved.txt"));
    ASSERT_FALSE(notPicture);
}

}  // namespace KESTRANE_UNITY_ID
