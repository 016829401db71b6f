#pragma once
// The borehole editor "Add borehole data": a working copy of boreholes, the current one's layer
// table, the pattern palette, and a chart of the columns over a background picture. The main
// window fills it, shows it modally and takes the boreholes back whatever way it closes.

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>

#include "boreholes/borehole_edit.h"
#include "boreholes/crt_file.h"
#include "boreholes/section_file.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QStatusBar;
class QTableWidget;
class QToolBar;

namespace kestrane {

class BoreholeOverlay;
namespace plot {
class Chart;
class ImageItem;
struct ChartMouseEvent;
} // namespace plot

// A pattern and colour picker of ours: the codes 0 … 56 as swatches and a colour chosen with
// QColorDialog. Gives the chosen pair on OK.
class PatternPicker : public QDialog
{
    Q_OBJECT

public:
    explicit PatternPicker(PatternSlot start, QWidget *parent = nullptr);
    PatternSlot value() const { return m_value; }
    void setValue(PatternSlot v);

    QTableWidget *patterns = nullptr;
    QAction *colorAction = nullptr;

private:
    void showSwatch();
    PatternSlot m_value;
    QLabel *m_swatch = nullptr;
};

class BoreholeEditor : public QDialog
{
    Q_OBJECT

public:
    explicit BoreholeEditor(QWidget *parent = nullptr);
    ~BoreholeEditor() override;

    BoreholeEditModel &model() { return m_model; }
    const BoreholeEditModel &model() const { return m_model; }

    // What the editor needs from outside; tests replace them. A chooser gives the file name and
    // the chosen filter's index; an empty name cancels.
    struct FileChoice {
        QString name;
        int filter = 0;
    };
    // Save: the dialog asks before an existing file is replaced. SaveAskingOurselves: the
    // editor asks its own question about an existing file (add to it or make it anew), so the
    // dialog must not ask one that its answer would contradict.
    enum class FileDialog { Open, Save, SaveAskingOurselves };
    std::function<FileChoice(FileDialog kind, const QString &filter)> chooseFile;
    // An input box: the answer, or nothing when cancelled.
    std::function<std::optional<QString>(const QString &caption, const QString &prompt,
                                         const QString &value)>
        inputText;
    // The pattern and colour editor.
    std::function<std::optional<PatternSlot>(PatternSlot start)> choosePattern;
    // Runs a dialog modally; gives its result.
    std::function<int(QDialog &)> execDialog;
    // A question with Yes and No; true for Yes.
    std::function<bool(const QString &question)> askYesNo;
    // A failure the user must know of.
    std::function<void(const QString &message)> showError;
    // What a file that was read could not give (a data file of a borehole list not found).
    std::function<void(const QString &message)> inform;
    // The plan point and the relief elevation of a position on the active line (UTM input).
    std::function<complexM(double position)> linePosToXY;
    std::function<double(double position)> reliefAt;
    CrtWriteContext writeContext;
    LengthUnit unit = LengthUnit::Metres;

    // Replaces the working copy (columns as layer tables) and shows the first borehole.
    void setBoreholes(arcar boreholes);
    // The chart's horizontal range and the vertical axis's display factor and offset.
    void setAxes(double left, double right, double displayFactor, double displayOffset);
    // The background: a picture stretched over two corners.
    void setBackground(const QImage &picture, const SectionCorners &corners);
    // A background drawn by its source at the size it takes on the editor's chart (an invalid
    // size: the source's own), and drawn again when the chart changes size.
    void setBackgroundSource(std::function<QImage(QSize)> render, const SectionCorners &corners);

    void ShowBorehole(int index);
    void SetMode(int mode); // 0 lithological column mode, 1 logging mode
    int mode() const { return m_mode; }
    void Redraw();
    bool OpenCrtFile(const QString &file);
    bool LoadSectionFile(const QString &file);
    // Writes the boreholes to a borehole file; an existing file is first offered for adding
    // them to it ("Yes") instead of being made anew ("No").
    bool SaveCrtFile(const QString &file);
    // "Bitmaps array": one picture per borehole in the folder; the names written.
    QStringList SaveBitmapsArray(const QString &folder);
    bool LoadPalette(const QString &file);
    bool SavePalette(QString file);

    // Controls, by what they do.
    QTableWidget *layerTable = nullptr;
    QTableWidget *paletteGrid = nullptr;
    QLineEdit *positionBox = nullptr;
    QLineEdit *captionBox = nullptr;
    QLineEdit *angleBox = nullptr;
    QSplitter *splitter = nullptr; // the left panel beside the chart
    plot::Chart *chart = nullptr;
    QStatusBar *statusBar = nullptr;
    QToolBar *toolBar = nullptr;
    QMenu *patternMenu = nullptr;
    QAction *openAction = nullptr, *saveAction = nullptr, *addBoreholeAction = nullptr,
            *removeBoreholeAction = nullptr, *addLayerAction = nullptr,
            *deleteLayerAction = nullptr, *lithologyAction = nullptr, *loggingAction = nullptr,
            *prevAction = nullptr, *nextAction = nullptr, *repaintAction = nullptr,
            *sortAction = nullptr, *chartColorAction = nullptr, *loadPaletteAction = nullptr,
            *savePaletteAction = nullptr, *widthAction = nullptr, *exchangePCAction = nullptr,
            *exchangePAction = nullptr, *exchangeCAction = nullptr, *exitAction = nullptr,
            *removeBackgroundAction = nullptr, *showBackgroundAction = nullptr,
            *pasteAction = nullptr;
    plot::ImageItem *background() const { return m_background; }
    BoreholeOverlay &overlay() { return *m_overlay; }
    // The boreholes as the chart draws them (columns as layer steps).
    const arcar &drawn() const { return m_drawn; }

    // Handlers that tests and the widgets call alike.
    void onPatternCellClicked(int row, Qt::MouseButton button);
    void onPaletteClicked(int slot, Qt::MouseButton button);
    void onPositionPlan(); // right click on the position box
    void onLogging();      // "Logging mode(graphic)"
    void onSetWidth();
    void pasteThicknesses(const QString &clipboard);
    // A press on a column's picture: its borehole becomes current and the layer under the
    // press is selected; a right press opens the pattern editor on that layer.
    void LayerClick(plot::ChartMouseEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void buildLayout();
    void fillTable();
    void fillPalette();
    void onCellChanged(int row, int column);
    void onBoxEdited(QLineEdit *box);
    void onOpen();
    void onSave();
    void onExchange(int which);
    void currentLayerChanged();
    void redrawAll(bool fromButton);
    int currentLayer() const;
    void applyBackground(const QImage &picture, const SectionCorners &corners);
    void refreshBackground();

    BoreholeEditModel m_model;
    arcar m_drawn;
    std::unique_ptr<BoreholeOverlay> m_overlay;
    plot::ImageItem *m_background = nullptr;
    SectionCorners m_cornerValues;
    bool m_hasBackground = false;
    std::function<QImage(QSize)> m_renderBackground;
    bool m_refreshQueued = false;
    int m_mode = 0;
    int m_lastRow = -1;
    bool m_filling = false;
    PatternSlot m_rightClicked;
};

// The picture of one column as "Bitmaps array" saves it: its layers filled with their patterns
// and colours from top to bottom, one pixel row per display unit (at least one), white around.
QImage BoreholeColumnPicture(const carotagedata &b, int width, int height);

} // namespace kestrane
