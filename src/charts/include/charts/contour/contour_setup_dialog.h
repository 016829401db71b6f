#pragma once
// The contour-section setup ("Contour-section setup"): the chart's margins, the number of levels,
// isolines and their labels, the colour-scale lock ("Fixed"), the user's value limits, the level
// editor ("Settings") and the colour-scale font. "Apply" writes the settings into the chart,
// which rebuilds its field, makes its levels and draws again; the dialog stays open.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrane {

class TPseudoSection2d;
class ContourLevelEditor;

class ContourSetupDialog : public QDialog {
    Q_OBJECT

public:
    explicit ContourSetupDialog(QWidget *parent = nullptr);
    ~ContourSetupDialog() override;

    // The chart's settings into the controls; the chart is the one "Apply" writes to.
    void ShowSection(TPseudoSection2d &section);
    // The controls into the chart, which rebuilds, makes its levels and draws. False (the field
    // marked, nothing written) while a user limit in use is not a number.
    bool ApplyToSection();
    // "Apply": ApplyToSection, the controls shown again from the chart, its picture renewed.
    void applyClicked();
    // "Settings": the level editor on the chart's levels and palettes.
    void settingsClicked();

    // The level editor, made at the first "Settings" and kept.
    ContourLevelEditor &levelEditor();

    QGroupBox *marginsBox;
    QSpinBox *PSLeftval;
    QSpinBox *PStopval;
    QSpinBox *PSRightval;
    QSpinBox *PSBottomval;
    QSpinBox *PSLevNum;
    QCheckBox *PSLinesVisible;
    QCheckBox *labelsCheck; // labels
    QCheckBox *fixedCheck; // "Fixed"
    QCheckBox *PSuseExternal;
    QLineEdit *PSExtMin;
    QLineEdit *PSExtMax;
    QPushButton *colorScaleButton; // "Settings"
    QPushButton *fontButton;  // "Font"
    QPushButton *applyButton; // "Apply"
    QPushButton *cancelButton; // "Cancel"

private:
    void updateEnabled();

    TPseudoSection2d *m_section = nullptr;
    ContourLevelEditor *m_editor = nullptr;
};

} // namespace kestrane
