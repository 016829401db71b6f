#pragma once
// The geological editor: a polygon chart of its own over a picture of a section, with boreholes
// on top. The user draws boundaries as polygons and lines; the main window hands it the model
// box, relief, axes and picture, and the active line's polygon models on request.

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "boreholes/section_file.h"
#include "survey/boreholes.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"

class QAction;
class QActionGroup;
class QLabel;
class QPrintPreviewDialog;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace kestrane {

class BoreholeOverlay;
class TPolygonChart;
namespace plot {
class ImageItem;
}

// What the editor takes from the main window.
struct GeologicalSource {
    ModelBox box;             // the model section's box
    arofcomplexM relief;      // the active line's profile relief (position, elevation)
    QImage picture;           // the visible section's picture, boreholes hidden
    SectionCorners corners;   // where the picture lies
    double displayFactor = 1.0;
    double displayOffset = 0.0;
    bool logarithmic = false;
    int transparency = 50;    // of the polygons' fill over the picture
};

// A polygon model of the active line.
struct LinePolygons {
    AllSpolygon polygons;
    Tnodes nodes;
    arofcomplexM relief;
    ModelBox box;
};

class GeologicalEditorWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GeologicalEditorWindow(QWidget *parent = nullptr);
    ~GeologicalEditorWindow() override;

    TPolygonChart &chart() { return *PolygonChart1; }

    // What the editor asks outside; tests replace them.
    struct FileChoice {
        QString name;
        int filter = 0;
    };
    std::function<FileChoice(bool save, const QString &filter)> chooseFile;
    // "Model setup": left, right and bottom texts; nothing when cancelled.
    std::function<std::optional<std::array<QString, 3>>(const std::array<QString, 3> &)>
        askModelSize;
    // The active line's polygon model ("Get from modeling", stored from the main window first)
    // and its layered-mode model; nothing when there is none.
    std::function<std::optional<LinePolygons>()> modelingPolygons;
    std::function<std::optional<LinePolygons>()> layeredPolygons;
    // Runs the picture settings dialog ("Output settings").
    std::function<void()> outputSettings;
    // Saves the chart as a scaled bitmap with the picture settings; false when it failed.
    std::function<bool(const QString &file)> saveScaledBitmap;
    // Whether the picture settings ask for the picture as it is on the screen.
    std::function<bool()> automaticPicture;
    // Runs the print previewer (modally).
    std::function<void(QPrintPreviewDialog &)> runPreview;
    // Tells the user why a command did nothing (a message box).
    std::function<void(const QString &)> inform;
    // Tells the user that a file could not be read (a warning box).
    std::function<void(const QString &)> showError;

    void TakeModelFromMainWindow(const GeologicalSource &source);
    bool OpenSectionFile(const QString &file);
    bool SaveFile(const QString &file);
    // The chart picture: a scaled bitmap, or SVG (in place of a metafile).
    bool SaveMFFile(const QString &file);
    // The box from texts; false (nothing changed) unless left < right and the bottom is above 0.
    bool SetModelSize(const QString &left, const QString &right, const QString &bottom);
    void GetFromModeling();
    void GetFromLayeredMode();
    void RemoveAllPolygons();
    void setBoreholes(const arcar &boreholes);
    const arcar &boreholes() const { return m_boreholes; }
    bool LoadBoreholeFile(const QString &file);
    void DrawBoreholes();
    // The chart with its boreholes on the printer's page.
    void PrintChart(QPrinter &printer);
    // The tool code of the pressed tool button; -1 with none.
    int tool() const;
    // "UnDo": ends an edit in progress, else undoes (left) or redoes (right).
    void undoClicked(Qt::MouseButton button);

    QToolBar *toolBar = nullptr;
    QToolButton *undoButton = nullptr;
    QActionGroup *tools = nullptr;
    QStatusBar *statusBar = nullptr;
    // The status bar's note on how the chosen tool's edit is made and completed.
    QLabel *toolHint = nullptr;
    // That note for a tool code; empty for no tool.
    static QString ToolHintText(int code);
    QAction *loadPolygonsAction = nullptr, *savePolygonsAction = nullptr,
            *showBackgroundAction = nullptr, *removeBackgroundAction = nullptr,
            *exitAction = nullptr, *automaticScalingAction = nullptr, *modelSizeAction = nullptr,
            *layeredAction = nullptr, *savePlgAction = nullptr, *loadPlgAction = nullptr,
            *loadBoreholesAction = nullptr, *removeBoreholesAction = nullptr,
            *outputSettingsAction = nullptr, *removeAllAction = nullptr,
            *modelingAction = nullptr, *lineLookAction = nullptr, *printAction = nullptr;
    // The tool button of a code.
    QAction *toolAction(int code) const;
    plot::ImageItem *background() const { return m_background; }
    BoreholeOverlay &overlay() { return *m_overlay; }

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildActions();
    void toolToggled(QAction *action, bool on);
    void newModel(const ModelBox &box, const arofcomplexM &relief);
    void takePolygons(const std::optional<LinePolygons> &from, const QString &whyNot);
    void onLoadPolygons();
    // A ".plg" file into the chart; a file it cannot take is told of and changes nothing.
    void loadPolygonFile(const QString &file);
    void onSavePolygons();
    void showCursor();

    TPolygonChart *PolygonChart1 = nullptr;
    plot::ImageItem *m_background = nullptr;
    std::unique_ptr<BoreholeOverlay> m_overlay;
    std::map<QAction *, int> m_codes;
    arcar m_boreholes;
    arofcomplexM m_relief;
    QString m_picturePath;
    SectionCorners m_corners;
    int m_transparency = 50;
};

} // namespace kestrane
