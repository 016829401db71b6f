#pragma once
// The mesh section's two cell windows: "Cell setup" edits the value, fixed flag and value limits
// of the clicked cell or of every selected cell; "Cells summarization" previews merging the cells
// into blocks ("Blocks") or smoothing them ("Smooth") in a read-only copy of the section and
// applies the preview to the section on request.

#include <QDialog>

#include "numerics/arrays.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace kestrane {

class TTModelSection2d;

class CellSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CellSetupDialog(QWidget *parent = nullptr);

    TTModelSection2d *Section = nullptr;
    int CellColumn = 0;
    int CellRow = 0;

    // Fills the controls from the clicked cell.
    void LoadCell();
    // Writes the controls into the selected cells or the clicked cell. A value or limit that is
    // not a number is refused (its field marked) and nothing is written: false.
    bool ApplySettings();

    QLineEdit *valueEdit = nullptr; // " Value"
    QCheckBox *fixedBox = nullptr; // " Fixed"
    QLineEdit *minEdit = nullptr; // " Min value"
    QLineEdit *maxEdit = nullptr; // " Max value"
    QCheckBox *valueSelected = nullptr, *fixedSelected = nullptr, *minSelected = nullptr,
              *maxSelected = nullptr; // the selection's check boxes
    QPushButton *applyButton = nullptr;
    QPushButton *cancelButton = nullptr;

private:
    QString m_loadedValue; // the value's text as loaded
};

class CellsSummarizationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CellsSummarizationDialog(QWidget *parent = nullptr);

    TTModelSection2d *Source = nullptr;
    double ValueMin = 0, ValueMax = 0;
    int ValueScale = 0; // 0 linear, 1 logarithmic, 2 pseudo-logarithmic

    // Copies the source into the preview and computes the preview.
    void SetSection(TTModelSection2d &source);
    // The preview of the present operation with `factor` (classes of "Blocks", passes of
    // "Smooth").
    void Summarize(int factor);
    // The preview's values into the source, which is drawn again.
    void ApplyToSource();

    TTModelSection2d *preview = nullptr; // "TModelSection2d1"
    QToolButton *applyButton = nullptr; // "SpeedButton1"
    QComboBox *operation = nullptr; // "Blocks", "Smooth"
    QSpinBox *factorEdit = nullptr; // "SpinEdit1"
    QSpinBox *layerEdit = nullptr; // "SpinEdit2"
    QLabel *factorLabel = nullptr; // "Panel3"
    QLabel *layerLabel = nullptr; // "Panel1"

protected:
    void showEvent(QShowEvent *event) override;

private:
    void operationChanged();
    int cellRows() const;
};

} // namespace kestrane
