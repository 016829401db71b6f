#pragma once
// The window of one imported model section: a display-only mesh chart of its own (no zoom, no
// panning, no title) over a model the window owns, its picture clipped to an outline in model
// coordinates, kept above the main window. Ctrl + mouse-up brings its axes to the scale of the
// reference chart (the main window's visible section). The window frees itself when closed.

#include <QWidget>

#include <functional>

#include "numerics/arrays.h"

class QPainter;

namespace kestrane {

class TTModelSection2d;

namespace plot {
class Chart;
class ImageItem;
} // namespace plot

class ImportedSectionWindow : public QWidget
{
    Q_OBJECT

public:
    // `mainWindow`: the window it stays above and is first centred on (may be null).
    explicit ImportedSectionWindow(QWidget *mainWindow = nullptr);
    ~ImportedSectionWindow() override;

    // The chart; its model is passive and belongs to the window.
    TTModelSection2d *TModelSection2d1 = nullptr;
    // (x, depth) points of the polygon inside which the model picture is drawn; empty: all of it.
    arofcomplexM outline;
    // The chart whose scales Ctrl + mouse-up matches; none: nothing happens.
    std::function<plot::Chart *()> referenceChart;

    // Shows the window, the first time centred on the main window.
    void showCentred();

private:
    void FormCreate();
    void ClipToOutline(QPainter &p);
    void Unclip(QPainter &p);
    void ModelSectionMouseUp(Qt::KeyboardModifiers modifiers);

    QWidget *m_main = nullptr;
    bool m_clipped = false;
    bool m_placed = false;
};

} // namespace kestrane
