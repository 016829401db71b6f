#pragma once
// The print preview of a report page: several panels on one page, each a chart or a picture (a
// table drawn by its window, a logo place filled with a user logo, a compass rose or a map).
// Panels are moved and resized on the page with the mouse, their layout and pictures are kept
// in the settings file, the page prints (panels from the last to the first, charts as vectors
// or as bitmaps) and saves as a 300 dpi BMP or 16-bit PNG picture.
//
// Panel placement is kept as margins in percent of the page; on screen a panel's rectangle is in
// widget pixels. Charts are laid out on a page of the paper's size at 96 pixels per inch and
// scaled to the device, so the screen page and the printed page look alike.

#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "numerics/expected.h"
#include "numerics/ini_file.h"

class QCheckBox;
class QMenu;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace kestrane {
class YesNoQuestions;
}

namespace kestrane::plot {

class ChartData;

inline constexpr int kPanelTable = 2;       // a table picture, edited by a right click
inline constexpr int kPanelLogo = 3;        // a logo place, filled from the picture menu
inline constexpr int kPanelBitmapChart = 6; // a chart that always prints as a bitmap

// Picture kinds of the picture menu.
inline constexpr int kPictureNone = -1;
inline constexpr int kPictureUserLogo = 0;
inline constexpr int kPictureCompassN = 1; // 1 to 8: N, NE, E, SE, S, SW, W, NW
inline constexpr int kPictureMap = 9;

// 300 dots per inch in pixels per metre (300 * 39.37007874, rounded).
inline constexpr int kSavedPageDotsPerMeter = 11811;

struct PanelMargins {
    int left = 0; // percent of the page width
    int top = 0;  // percent of the page height
    int right = 0;
    int bottom = 0;
    friend bool operator==(const PanelMargins &, const PanelMargins &) = default;
};

struct PreviewPanel {
    QString name;               // the print job's title when the preview has none
    ChartData *chart = nullptr; // the chart drawn in the panel; none for a picture panel
    PanelMargins margins;
    // The chart keeps its proportions (those of `chartSize`) inside the margins; a drag on the
    // page switches it off.
    bool PrintProportional = false;
    QSize chartSize;

    int PanelNumber = 0;
    QString PictureFile;
    QImage Picture; // null: none
    bool IsPicture = false;
    bool StretchPicture = false;
    QRect PagePlacement; // where the panel was last drawn on the screen page
    int PanelKind = 0;
    std::function<void(PreviewPanel &)> OnBeforePicture; // the owner redraws Picture
    std::function<void(PreviewPanel &)> OnTableEdit;
};

// The picture menu's state, one for the program, living across previews.
struct PreviewPictureState {
    int kind = kPictureNone;
    QImage picture;       // the picture chosen last
    QString pictureFile;  // the last user logo
    bool printAsMetafile = false;
    // Draws a map of the given size in pixels; a null image when it has nothing to draw.
    std::function<QImage(int width, int height)> mapProvider;
    int currentPanelIndex = 0;
};

// The margins of a rectangle on a page, rounded to whole percents.
PanelMargins MarginsFromRect(const QRectF &rect, const QRectF &page);
QRectF RectFromMargins(const PanelMargins &margins, const QRectF &page);

// Puts a chosen picture on a panel whose rectangle on `page` is its PagePlacement: the map, and
// a user logo not kept at its real size, are stretched over a rectangle that fits the panel;
// a compass and a logo kept at its real size take the picture's own size. Only a user logo names
// a file: the panel keeps the logo's file name, and after a map or a compass no file at all.
void PlacePicture(PreviewPanel &panel, const QRectF &page, int kind, const QImage &picture,
                  bool keepRealSize, const QString &logoFile);

// The eight compass pictures, index 0 to 7: N, NE, E, SE, S, SW, W, NW.
QImage CompassPicture(int index);

// Reads a picture file: through the PNG reader when the lower-cased extension holds "png", as a
// BMP file otherwise. A null image when it cannot be read.
QImage ReadPictureFile(const QString &fileName);

// How panels are drawn: on the screen page (pictures at their own size, logo frames) or on a
// printed page (pictures stretched over their rectangles, charts as vectors or bitmaps).
enum class PanelPaintMode { Screen, Print };

// Draws the panels onto `page` (device pixels of the painter), from the last to the first. On
// screen each panel's PagePlacement is set. `vectorCharts`: charts (other than bitmap-only ones)
// are drawn as vectors, else as bitmaps.
void PaintPanels(QPainter &p, const std::vector<PreviewPanel *> &panels, const QRectF &page,
                 const QSizeF &logicalPage, PanelPaintMode mode, bool vectorCharts);

// The page with its panels, moved and resized with the mouse (TTeePreviewPanel).
class PanelPreviewPage : public QWidget {
    Q_OBJECT

public:
    explicit PanelPreviewPage(QWidget *parent = nullptr);
    ~PanelPreviewPage() override;

    bool AllowMove = true;
    bool AllowResize = true;

    // Panels in front-to-back order; the first is in front. A panel stays where it is in memory
    // while the order changes.
    PreviewPanel &addPanel();
    int panelCount() const { return int(m_panels.size()); }
    PreviewPanel &panel(int i) const { return *m_panels[std::size_t(i)]; }
    std::vector<PreviewPanel *> panels() const;
    PreviewPanel *currentPanel() const { return m_current; }

    void setPageLayout(const QPageLayout &layout);
    const QPageLayout &pageLayout() const { return m_layout; }
    // The paper in widget pixels and at 96 pixels per inch.
    QRectF pageRect() const;
    QSizeF logicalPageSize() const;

    // Each panel in section name + PanelNumber: "left", "right", "top", "bottom", "filename",
    // "stre".
    void SavePanels(IniFile &ini, std::string_view name) const;
    // Reads what SavePanels wrote; what is missing keeps the panel's current value, and a
    // picture file that does not exist (or does not read) keeps the panel's current picture.
    void LoadPanels(const IniFile &ini, std::string_view name);

    // The page picture at the widget's page size, as the screen shows it.
    QImage pagePicture();

Q_SIGNALS:
    // A drag moved or resized the current panel.
    void marginsChanged(kestrane::plot::PreviewPanel *panel);
    // A right click on a logo place (it is the current panel, first in the list).
    void logoMenuRequested(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum class Zone { None, TopLeft, TopRight, BottomLeft, BottomRight, Left, Top, Right, Bottom, Move };
    Zone zoneAt(const PreviewPanel &panel, const QPoint &pos) const;
    PreviewPanel *panelAt(const QPoint &pos) const;
    void bringToFront(PreviewPanel *panel);
    void drag(const QPoint &pos, bool proportional);
    void updateHover(const QPoint &pos);

    std::vector<std::unique_ptr<PreviewPanel>> m_panels;
    PreviewPanel *m_current = nullptr;
    QPageLayout m_layout;
    Zone m_dragZone = Zone::None;
    QPoint m_dragLast;
    QRectF m_dragRect;
};

// The preview window (TChartPreview): the page, "Print", "print as metafile", "Save" and the
// picture menu of its logo places.
class ChartPreview : public QDialog {
    Q_OBJECT

public:
    // `questions` asks whether a user logo keeps its real size; message boxes when null.
    ChartPreview(PreviewPictureState &state, YesNoQuestions *questions, QWidget *parent = nullptr);
    ~ChartPreview() override;

    PanelPreviewPage &page() { return *m_page; }
    // The print job's title; without one the current panel's name.
    QString title;

    Expected<void> printPage(QPrinter &printer);
    // Draws the page for printing onto any paint device (the printer, a PDF writer, an image).
    Expected<void> printPage(QPaintDevice &device);
    // A BMP, or for a ".png" name a 16-bit RGB PNG, of the page at the screen page's size with
    // 11811 pixels per metre.
    Expected<void> savePage(const QString &fileName);

    // The picture menu (built once); its items in order: "User logo", a separator, "MAP",
    // "compass N" … "compass NW".
    QMenu *pictureMenu() const { return m_menu; }
    // Chooses a picture of a kind for the current panel, as the menu item does. A user logo
    // asks for its file (or takes `logoFile`) and whether to keep its real size.
    void choosePicture(int kind, const QString &logoFile = {});

protected:
    void done(int result) override;

private:
    void buildMenu();
    void placeChosen();
    void saveWithDialog();
    void printWithDialog();

    PreviewPictureState &m_state;
    YesNoQuestions *m_questions;
    PanelPreviewPage *m_page;
    QCheckBox *m_metafile;
    QMenu *m_menu = nullptr;
};

} // namespace kestrane::plot
