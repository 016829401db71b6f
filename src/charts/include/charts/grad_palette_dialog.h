#pragma once
// The "Color palette" dialog: edits a palette in place (there is no cancel). Key colours are
// marks above the colour scale: Ctrl+click adds or removes one, dragging moves an inner one, the
// colour table below recolours the selected one; predefined palettes, the stepped setting and
// colour-scale files (".csf", ".clr") complete it. Callers create it, set Palette (and
// optionally PaletteHistogram), call LoadPalette, show it modally and release it.

#include <QDialog>

#include "charts/grad_palette.h"
#include "numerics/expected.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace kestrane {

namespace plot {
class Chart;
}

// Draws the dialog's scale, `width` x `height` pixels: the marks of the key colours in the top
// strip (y 0..10, the selected one outlined red), the colours from x = 10 to width - 11, a black
// frame, and the histogram of the coloured values (more than 11 bins) in the lower half.
void DrawPaletteScale(QPainter &p, int width, int height, TGradPalette &palette, int selectedTick,
                      const arofintM &histogram);

class GradPaletteDialog : public QDialog {
    Q_OBJECT

public:
    explicit GradPaletteDialog(QWidget *parent = nullptr);
    ~GradPaletteDialog() override;

    TGradPalette *Palette = nullptr;
    arofintM PaletteHistogram; // counts per equal bin of the value range, set by the caller
    int SelectedTick = 0;
    int DraggedTick = -1;

    // Shows the palette's settings and redraws the scale.
    void LoadPalette();
    void DrawScale();

    // The file commands behind the open and save buttons, without their file dialogs. Saving
    // gives the name the extension ".csf".
    Expected<void> openFile(const QString &fileName);
    Expected<void> saveFile(QString &fileName);

    // Mouse and keys on the scale, in its pixels.
    void scaleMouseMove(const QPoint &pos);
    void scaleMouseDown(const QPoint &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void scaleMouseUp();
    void deleteSelected();
    void pickColor(int row, int column);

    QWidget *scaleView;
    QComboBox *presetCombo;
    QTableWidget *colorTable;
    QCheckBox *continuousCheck;
    QSpinBox *stepsSpin;
    QLabel *stepsLabel;
    QToolButton *openButton;
    QToolButton *saveButton;
    plot::Chart *valueAxisChart;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void updateStepControls();

    double m_xPercent = 0;
    double m_yPercent = 0;
    QPoint m_pixel;
    bool m_loading = false;
};

} // namespace kestrane
