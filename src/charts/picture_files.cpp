/*
 * Reads picture files and writes charts and recorded pictures as BMP or SVG. Output is first built
 * whole in memory and then handed to one replacing writer, so a failed encoding does not touch the
 * file. The settings dialog supplies scales and resolution as texts; SaveScaledBitmap turns them
 * into a pixel size, renders the chart at that size and records the resolution in the bitmap's
 * header. Errors go back to the caller as translatable patterns; no message is shown from here.
 */
#include "charts/picture_files.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSvgGenerator>

#include <cmath>
#include <filesystem>
#include <limits>

#include "charts/plot/chart.h"
#include "charts/plot/export.h"
#include "charts/plot/style.h"
#include "numerics/arrays.h"
#include "numerics/data_file.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr double kCmPerInch = 2.54;
constexpr double kInchesPerMetre = 39.37007874;

Unexpected<Error> cannotWrite(const QString &fileName)
{
    return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."),
                    {fileName.toStdString()});
}

Expected<void> writeBytes(const QString &fileName, const QByteArray &bytes)
{
    return ReplaceFileContents(std::filesystem::path(fileName.toStdString()),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// Returns 0 for every unusable text, be it missing, infinite, zero or negative, so callers need
// the single test for above 0.
double positive(const QString &text)
{
    const double v = StrToValue(text.trimmed().toStdString());
    return !isMissing(v) && std::isfinite(v) && v > 0 ? v : 0.0;
}

// Stores the lowest byte first whatever the machine's own byte order: 11811 (hex 2E23) becomes 23
// 2E 00 00. The caller makes sure that four bytes exist at `at`.
void putLe32(QByteArray &b, int at, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((u >> (8 * i)) & 0xFF);
}

std::uint32_t le32(const QByteArray &b, int at)
{
    std::uint32_t u = 0;
    // The step through uint8_t is needed where char is signed: a byte from 80 hex up would
    // otherwise extend its sign into the higher bytes.
    for (int i = 0; i < 4; ++i)
        u |= std::uint32_t(std::uint8_t(b[at + i])) << (8 * i);
    return u;
}

} // namespace

// All or nothing: one unusable text among the three gives no scales at all.
std::optional<PictureScales> ReadPictureScales(const PictureSettings &s)
{
    const PictureScales v {positive(s.verticalScale), positive(s.horizontalScale),
                           positive(s.resolution)};
    if (v.vertical <= 0 || v.horizontal <= 0 || v.dpi <= 0)
        return std::nullopt;
    return v;
}

// The size at which the axis ranges come out at the wanted scales, while the space around the axes
// keeps its present pixels. At 254 dpi a centimetre has 100 pixels: a bottom axis from 0 to 1000
// at 50 units per centimetre takes 2000, and a chart 800 wide whose axis is 700 long adds 100,
// giving 2100.
QSizeF ScaledPictureSize(plot::Chart &chart, const PictureScales &scales)
{
    // valueToPixel works from the last layout, so that has to be current before lengths are
    // measured.
    chart.relayout();
    const double p = scales.dpi / kCmPerInch; // pixels per centimetre
    const plot::Axis &b = chart.bottomAxis();
    const plot::Axis &l = chart.leftAxis();
    // The absolute value is needed because pixels can run against the values, as on an upright
    // axis.
    const double bottomLength = std::fabs(b.valueToPixel(b.Maximum) - b.valueToPixel(b.Minimum));
    const double leftLength = std::fabs(l.valueToPixel(l.Maximum) - l.valueToPixel(l.Minimum));
    const double w = (b.Maximum - b.Minimum) / scales.horizontal * p + (chart.width() - bottomLength);
    const double h = (l.Maximum - l.Minimum) / scales.vertical * p + (chart.height() - leftLength);
    return {w, h};
}

// Changes the two pixels-per-metre fields of a BMP with the 40-byte info header; 54 bytes are the
// 14-byte file header plus that one. Other data or an unusable resolution give false and leave the
// bytes unchanged.
bool SetBitmapResolutionBytes(QByteArray &bytes, double dpi)
{
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || le32(bytes, 14) != 40)
        return false;
    const double perMetre = roundHalfEven(dpi * kInchesPerMetre);
    // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
    if (!(perMetre >= 0 && perMetre <= double(std::numeric_limits<std::int32_t>::max())))
        return false;
    putLe32(bytes, 38, std::int32_t(perMetre));
    putLe32(bytes, 42, std::int32_t(perMetre));
    return true;
}

Expected<QByteArray> ReadPictureBytes(const QString &fileName)
{
    Expected<std::string> bytes = ReadTextFileBytes(
        fileName.toStdString(), std::uintmax_t(1) << 30,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The picture \"%1\" is too large."));
    if (!bytes)
        return fail(bytes.error());
    // The explicit size keeps zero bytes, which are common in picture data, from ending the copy.
    return QByteArray(bytes->data(), qsizetype(bytes->size()));
}

Expected<QImage> ReadPictureImage(const QString &fileName, const char *format)
{
    Expected<QByteArray> bytes = ReadPictureBytes(fileName);
    if (!bytes)
        return fail(bytes.error());
    return DecodePicture(std::move(*bytes), fileName, format);
}

Expected<QImage> DecodePicture(QByteArray bytes, const QString &fileName, const char *format)
{
    // The buffer reads `bytes` in place, which is why the function holds its own copy until the
    // reader is done.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray named = format ? QByteArray(format) : QFileInfo(fileName).suffix().toLatin1();
    QImageReader reader(&buffer, named);
    // The format name is a hint: with detection on, a picture whose suffix does not match its
    // content can still be read.
    reader.setAutoDetectImageFormat(true);
    // Pictures larger than this many pixels are refused rather than allocated.
    constexpr qint64 kMaxPixels = 200'000'000;
    const QSize size = reader.size();
    QImage image;
    // The product is formed in 64 bits, as two int sides could overflow. 20000 x 10000 is exactly
    // the limit and passes. A size the format cannot tell in advance does not stop the reading,
    // and a refused picture ends in the same error as an unreadable one.
    if (!(size.isValid() && qint64(size.width()) * size.height() > kMaxPixels))
        image = reader.read();
    if (image.isNull())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The picture \"%1\" cannot be read."),
                        {fileName.toStdString()});
    return image;
}

Expected<void> SetBitmapResolution(const QString &fileName, double dpi)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot open the file \"%1\"."),
                        {fileName.toStdString()});
    QByteArray bytes = f.readAll();
    f.close();
    // A file without the expected header is left as it is and still counts as success.
    if (!SetBitmapResolutionBytes(bytes, dpi))
        return {};
    return writeBytes(fileName, bytes);
}

Expected<void> SaveBitmapFile(const QImage &image, const QString &fileName, double dpi)
{
    // Works on a copy without an alpha channel, so the caller's image keeps its format. A dpi of 0
    // or less means that no resolution is set.
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    if (dpi > 0) {
        const int perMetre = int(roundHalfEven(dpi * kInchesPerMetre));
        rgb.setDotsPerMeterX(perMetre);
        rgb.setDotsPerMeterY(perMetre);
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The null test covers both an empty input image and a failed conversion.
        if (rgb.isNull() || !rgb.save(&buffer, "BMP"))
            return cannotWrite(fileName);
    }
    if (dpi > 0)
        SetBitmapResolutionBytes(bytes, dpi);
    return writeBytes(fileName, bytes);
}

// Works in place, and the alpha of each pixel is kept. Other formats are converted first, because
// setPixel on an indexed image would take a palette index and not a colour.
void BitmapToGray(QImage &image)
{
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb c = image.pixel(x, y);
            // 0.3 R + 0.6 G + 0.1 B in tenths, rounded half to even without a binary fraction.
            const int n = 3 * qRed(c) + 6 * qGreen(c) + qBlue(c);
            // The colour (10, 20, 35) gives n = 185, so 18 with rest 5, and 18 is even and stays;
            // (10, 20, 45) gives 195, so 19 with rest 5, which goes up to 20. White gives 2550 and
            // ends at 255, so the result stays in range.
            int g = n / 10;
            const int rest = n % 10;
            if (rest > 5 || (rest == 5 && g % 2 == 1))
                ++g;
            image.setPixel(x, y, qRgba(g, g, g, qAlpha(c)));
        }
}

Expected<void> SavePictureSvg(const QPicture &picture, const QRectF &source, QSize size,
                              const QString &fileName)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        QPainter p;
        if (!p.begin(&svg))
            return cannotWrite(fileName);
        // Without a valid `source` the whole drawn area of the picture is used.
        const QRectF from = source.isValid() ? source : QRectF(picture.boundingRect());
        if (from.width() > 0 && from.height() > 0) {
            // The later call acts first on a point: the source's corner moves to the origin, then
            // both directions are stretched separately. A 100 x 50 source at (10, 20) drawn into
            // 200 x 100 takes (110, 70) to (200, 100). An area without width or height is drawn
            // unscaled, which avoids dividing by zero.
            p.scale(size.width() / from.width(), size.height() / from.height());
            p.translate(-from.topLeft());
        }
        p.drawPicture(0, 0, picture);
        // The generator completes its output when painting ends, so this must come before `bytes`
        // is tested and written.
        p.end();
    }
    if (bytes.isEmpty())
        return cannotWrite(fileName);
    return writeBytes(fileName, bytes);
}

// Replaces the last suffix alone and keeps the folder: "a.b.png" with ".bmp" becomes "a.b.bmp".
// `extension` has to bring its own dot.
QString WithPictureExtension(const QString &name, const QString &extension)
{
    const QFileInfo info(name);
    const QString base =
        info.suffix().isEmpty() ? name : name.left(name.size() - info.suffix().size() - 1);
    return base + extension;
}

// --- the dialog --------------------------------------------------------------------------------

PictureSettingsDialog::PictureSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("prntset"));
    setWindowTitle(tr("Picture settings"));
    auto *grid = new QGridLayout(this);
    const auto edit = [&](const char *name, const QString &caption, const QString &hint,
                          const QString &text, int row) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setToolTip(hint);
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    // The fields start from the defaults of PictureSettings, so those are kept in one place.
    const PictureSettings d;
    verticalScaleEdit = edit("Edit1", tr("Vertical scale           1:"),
                             tr("meters in cm of image"), d.verticalScale, 0);
    horizontalScaleEdit = edit("Edit2", tr("Horizontal scale       1:"),
                               tr("meters in cm of image"), d.horizontalScale, 1);
    resolutionEdit = edit("Edit3", tr("Print resolution"), tr("image DPI"), d.resolution, 2);
    fontIncreaseSpin = new QSpinBox(this);
    fontIncreaseSpin->setObjectName(QStringLiteral("SpinEdit1"));
    // The field has no bounds of its own; a font never gets smaller than one point.
    fontIncreaseSpin->setRange(-1000, 1000);
    fontIncreaseSpin->setValue(d.fontIncrease);
    fontIncreaseSpin->setToolTip(tr("Increase font size for imported image"));
    grid->addWidget(new QLabel(tr("Font size                  +"), this), 3, 0);
    grid->addWidget(fontIncreaseSpin, 3, 1);
    automaticCheck = new QCheckBox(tr("Automatic"), this);
    automaticCheck->setObjectName(QStringLiteral("CheckBox1"));
    automaticCheck->setToolTip(tr("Keep image sizes as is  if ON"));
    grid->addWidget(automaticCheck, 4, 0, 1, 2);
    okButton = new QPushButton(tr("Ok"), this);
    okButton->setObjectName(QStringLiteral("BitBtn1"));
    okButton->setToolTip(tr("These settings applied to bmp format only"));
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, &PictureSettingsDialog::accept);
    grid->addWidget(okButton, 5, 1);
}

PictureSettingsDialog &PictureSettingsDialog::instance(QWidget *parent)
{
    // One dialog is shared by all callers, so the settings last from use to use. If its parent
    // deletes it, the QPointer turns null and the next call makes a new one; `parent` matters only
    // when a dialog is made.
    static QPointer<PictureSettingsDialog> dialog;
    if (!dialog)
        dialog = new PictureSettingsDialog(parent);
    return *dialog;
}

PictureSettings PictureSettingsDialog::settings() const
{
    // Filled by position, so the order must follow the members of PictureSettings.
    return {verticalScaleEdit->text(), horizontalScaleEdit->text(), resolutionEdit->text(),
            fontIncreaseSpin->value(), automaticCheck->isChecked()};
}

void PictureSettingsDialog::setSettings(const PictureSettings &s)
{
    verticalScaleEdit->setText(s.verticalScale);
    horizontalScaleEdit->setText(s.horizontalScale);
    resolutionEdit->setText(s.resolution);
    fontIncreaseSpin->setValue(s.fontIncrease);
    automaticCheck->setChecked(s.automatic);
}

// All three texts must be numbers above 0, with Automatic ticked as well. Every bad field turns
// red and the first one gets the focus; the dialog stays open until all are good.
void PictureSettingsDialog::accept()
{
    bool ok = true;
    for (QLineEdit *e : {verticalScaleEdit, horizontalScaleEdit, resolutionEdit}) {
        const bool good = positive(e->text()) > 0;
        e->setStyleSheet(good ? QString() : QStringLiteral("background: #ffc0c0"));
        if (!good && ok)
            e->setFocus();
        ok = ok && good;
    }
    if (ok)
        QDialog::accept();
}

// The file name is given the .bmp suffix in both modes. Automatic renders the chart at its present
// size and sets no resolution; otherwise scales and resolution decide the size.
Expected<void> PictureSettingsDialog::SaveScaledBitmap(const QString &fileName, plot::Chart &chart)
{
    const QString name = WithPictureExtension(fileName, QStringLiteral(".bmp"));
    const PictureSettings s = settings();
    if (s.automatic)
        return SaveBitmapFile(plot::renderChartImage(chart.data(), chart.size()), name);
    const std::optional<PictureScales> scales = ReadPictureScales(s);
    // Checked again because settings() reads the fields as they stand, without accept() having
    // passed them.
    if (!scales)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "The picture's scales and resolution must be numbers above "
                                      "0 (Picture settings)."));
    const QSizeF size = ScaledPictureSize(chart, *scales);
    const double w = roundHalfEven(size.width());
    const double h = roundHalfEven(size.height());
    // The test runs on doubles before the conversion to int, which would be undefined for huge
    // values; the negated form also catches NaN.
    if (!(w >= 1 && h >= 1 && w <= kMaxPictureSide && h <= kMaxPictureSide)) {
        const auto side = [](double v) {
            // A side that is not finite appears as "?" in the message.
            return std::isfinite(v) ? ValueToStr(v, 0) : std::string(1, '?');
        };
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The picture would be %1 x %2 pixels; at most %3 "
                                          "pixels a side can be saved. Choose other scales or a "
                                          "lower resolution."),
                        {side(w), side(h), std::to_string(kMaxPictureSide)});
    }
    QImage image;
    {
        // The enlarged fonts last for this block, so they go into the picture and not into the
        // later layout.
        const plot::ScopedFontIncrease larger(s.fontIncrease);
        image = plot::renderChartImage(chart.data(), QSize(int(w), int(h)));
    }
    // The screen's layout was made again inside the enlargement: once more with the chart's fonts.
    chart.relayout();
    chart.update();
    return SaveBitmapFile(image, name, scales->dpi);
}

} // namespace kestrane
