#pragma once
// Pictures of the charts as files: the "Picture settings" dialog with the scaled bitmap it
// describes (so many metres per centimetre of image at a print resolution, fonts enlarged for
// print), bitmap files with their resolution, grey pictures, and vector pictures as SVG.

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

#include "numerics/expected.h"

class QCheckBox;
class QLineEdit;
class QPicture;
class QPushButton;
class QRectF;
class QSpinBox;

namespace kestrane {

namespace plot {
class Chart;
} // namespace plot

// The settings as their fields hold them.
struct PictureSettings {
    QString verticalScale = QStringLiteral("20");   // metres of the left axis per cm of image
    QString horizontalScale = QStringLiteral("50"); // metres of the bottom axis per cm of image
    QString resolution = QStringLiteral("100");     // dots per inch
    int fontIncrease = 0;                           // points added to every font
    bool automatic = false;                         // the size on screen
};

struct PictureScales {
    double vertical = 20.0;
    double horizontal = 50.0;
    double dpi = 100.0;
};

// The three numbers, or nothing when one is not a number above 0.
std::optional<PictureScales> ReadPictureScales(const PictureSettings &settings);

// A scaled picture's size: the plot area at the scales, the margins as on screen. The chart is
// laid out at its own size to measure them.
QSizeF ScaledPictureSize(plot::Chart &chart, const PictureScales &scales);

// The largest side of a saved picture in pixels.
inline constexpr int kMaxPictureSide = 20000;

// A bitmap file's resolution fields (bytes 38 and 42: pixels per metre) set to the DPI; only
// when its info header is 40 bytes long. False, bytes untouched, otherwise.
bool SetBitmapResolutionBytes(QByteArray &bytes, double dpi);
// The same on a file (rewritten whole); a file whose info header is not 40 bytes long is left.
Expected<void> SetBitmapResolution(const QString &fileName, double dpi);

// The image as a 24-bit BMP file; with dpi > 0 its resolution fields are set.
Expected<void> SaveBitmapFile(const QImage &image, const QString &fileName, double dpi = 0.0);

// Every pixel to grey g = round(0.3 R + 0.6 G + 0.1 B), halves to even.
void BitmapToGray(QImage &image);

// A vector picture as an SVG file, `source` (picture units) stretched over `size` pixels.
Expected<void> SavePictureSvg(const QPicture &picture, const QRectF &source, QSize size,
                              const QString &fileName);

// The bytes of a picture file the user picked, through the one guard: a pipe, a device, a folder
// or a file above 1 GB is refused with its message.
Expected<QByteArray> ReadPictureBytes(const QString &fileName);
// A raster picture file read as above and decoded from its bytes: `format` ("PNG", "BMP") or
// else the file's extension names the decoder, the content decides when that one cannot read
// it. A picture of more than 200 million pixels is refused rather than allocated; one that
// cannot be decoded fails with "The picture \"%1\" cannot be read.".
Expected<QImage> ReadPictureImage(const QString &fileName, const char *format = nullptr);
// The decoding of ReadPictureImage alone, on bytes read from `fileName`.
Expected<QImage> DecodePicture(QByteArray bytes, const QString &fileName,
                               const char *format = nullptr);

// The name with its extension replaced (or added).
QString WithPictureExtension(const QString &name, const QString &extension);

class PictureSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PictureSettingsDialog(QWidget *parent = nullptr);

    // The dialog of the run, made at first use over `parent`; its settings last as long.
    static PictureSettingsDialog &instance(QWidget *parent);

    PictureSettings settings() const;
    void setSettings(const PictureSettings &s);

    // The chart as a ".bmp" file (the name's extension replaced): at its size on screen with
    // "Automatic", otherwise at the scales and resolution with the fonts enlarged. Fails, writing
    // nothing, on settings that are not numbers above 0 or a picture over 20,000 pixels a side.
    Expected<void> SaveScaledBitmap(const QString &fileName, plot::Chart &chart);

    QLineEdit *verticalScaleEdit = nullptr; // vertical scale
    QLineEdit *horizontalScaleEdit = nullptr; // horizontal scale
    QLineEdit *resolutionEdit = nullptr; // print resolution
    QSpinBox *fontIncreaseSpin = nullptr; // font increase
    QCheckBox *automaticCheck = nullptr; // "Automatic"
    QPushButton *okButton = nullptr; // "Ok"

public Q_SLOTS:
    // Refuses a scale or resolution that is not a number above 0: that field is marked.
    void accept() override;
};

} // namespace kestrane
