#pragma once
// "Program setup": inversion method, smoothing, focusing, stop criteria, parameter limits and the
// cells-grouping table. It reads the window's inversion settings when it opens and writes them
// back on "Apply", each value only when it lies in its range.

#include <QDialog>
#include <QWidget>

#include "interp/program_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

class Prompter;
class TMainForm;

// The smoothness ratio as an ellipse: wide for a ratio above 1, flat below.
class SmoothnessEllipse : public QWidget
{
public:
    explicit SmoothnessEllipse(QWidget *parent);
    QSize ellipse {20, 20};

protected:
    void paintEvent(QPaintEvent *event) override;
};

class ProgramSetupDialog : public QDialog
{
    Q_OBJECT

public:
    ProgramSetupDialog(QWidget *parent, TMainForm &w);

    void LoadSettings();
    void ApplySettings();
    // The table rows follow the mesh rows when grouping is on and data are loaded.
    void SyncCellGroups();
    void FillGroupTable();
    // The blocks the table makes, drawn on the mesh section, and the counts in status panel 7:
    // the active line's points and the model's blocks, layered-model nodes or polygons.
    void ShowBlocksAndCounts();
    // Cell rows of the active line's mesh.
    int meshRows() const;
    // Right click on the table: "Set widths" (column 1) or "Set heights" (column 2) from `row`
    // down. Cancel changes nothing; an answer that is not an integer in range asks again.
    void askWidths(int row);
    void askHeights(int row);

    void onApplyClicked(); // "Apply"
    void onDefaultClicked(); // "Default"
    // The user chose a method.
    void onMethodChanged(bool chosenByUser);
    // The ellipse follows a ratio typed in [0.001, 100]; other texts leave it.
    void onSmoothnessRatioChanged();

    QComboBox *methodCombo, *smoothingCombo, *rmsCombo, *minDensityCombo, *maxDensityCombo,
        *minSusceptibilityCombo, *maxSusceptibilityCombo, *smoothnessRatioCombo;
    QLineEdit *thresholdEdit, *sharpnessEdit, *depthSmoothingEdit;
    QCheckBox *iterationsCheck, *rmsCheck, *groupingCheck;
    QSpinBox *iterationsSpin;
    QGroupBox *focusing;
    SmoothnessEllipse *smoothnessEllipse;
    QTableWidget *groupingTable;
    QPushButton *applyButton, *cancelButton, *defaultButton;

private:
    SetupFields fields() const;
    void tableEdited(int row, int column);

    TMainForm &m_w;
    bool m_filling = false;
};

// "Program setup" of the "Options" menu and the tool bar's button. Called once when the
// commands exist.
void WireProgramSetup(TMainForm &w);

} // namespace kestrane
