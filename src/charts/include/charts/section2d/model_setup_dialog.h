#pragma once
// "Model setup": the display and tool settings of one mesh section (mesh, border, selection and
// fixed-cell colours, the palette, the colour bar's font, the three tool percentages, the
// transparency of the picture and the chart's margins). Made at the first "Setup" of a chart and
// kept; each "Setup" loads it from the chart that asked. "Apply" writes into the chart and keeps
// the dialog open; "Default" applies the chart's handed-over settings text at once.

#include <QDialog>

#include "numerics/arrays.h"

class QPushButton;
class QSpinBox;

namespace kestrane {

class TTModelSection2d;

namespace plot {
class ColorButton;
}

class ModelSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ModelSetupDialog(QWidget *parent = nullptr);

    void LoadFromChart(TTModelSection2d &chart);
    void SaveToChart();
    TTModelSection2d *chart() const { return m_chart; }

    // The buttons' commands.
    void Apply();
    void Default();
    void EditFont();
    void EditPalette();
    // The 50 bins handed to the palette dialog at its last "Palette".
    const arofintM &lastHistogram() const { return m_lastHistogram; }

    plot::ColorButton *meshColor = nullptr; // "  Grid"
    plot::ColorButton *borderColor = nullptr; // "  Body border"
    plot::ColorButton *selectColor = nullptr; // "  Selection"
    QPushButton *invertedButton = nullptr; // "Inverted": the selection colour white
    plot::ColorButton *fixedColor = nullptr; // "  Fixed"
    QSpinBox *contrastEdit = nullptr; // "  Object difference, %"
    QSpinBox *wandEdit = nullptr; // "  Selection admissibility, %"
    QSpinBox *alterEdit = nullptr; // "  Parameter alteration, %"
    QSpinBox *transparencyEdit = nullptr; // "  Transparency"
    QSpinBox *leftEdit = nullptr, *topEdit = nullptr, *rightEdit = nullptr, *bottomEdit = nullptr;
    QPushButton *paletteButton = nullptr;
    QPushButton *fontButton = nullptr;
    QPushButton *applyButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *defaultButton = nullptr;

private:
    TTModelSection2d *m_chart = nullptr;
    arofintM m_lastHistogram;
};

} // namespace kestrane
