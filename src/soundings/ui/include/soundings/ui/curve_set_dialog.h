#pragma once
// "Graphics setup": the colour scheme and the common style of one curve set, every change shown
// at once on its chart.

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace kestrane {

namespace plot {
class ColorButton;
class Series;
} // namespace plot

class multigraph;

class CurveSetDialog : public QDialog {
    Q_OBJECT

public:
    explicit CurveSetDialog(multigraph &set, QWidget *parent = nullptr);

    // Controls from the curve set, and back.
    void load();
    void store();

    // Named for the tests: the mode box, the key colour boxes and the rest.
    QComboBox *colorSchemeCombo;
    QGroupBox *paletteGroup;
    std::array<QLabel *, 4> keyLabels{};
    std::array<plot::ColorButton *, 4> keyBoxes{};
    plot::ColorButton *constBox;   // abcColorComboBox8
    QCheckBox *applyLinesCheck;    // lines
    plot::ColorButton *lineBox;    // abcColorComboBox5
    QCheckBox *applyFillingsCheck; // fillings
    plot::ColorButton *fillBox;    // abcColorComboBox6
    QCheckBox *applyBordersCheck;  // pointer borders (hidden)
    plot::ColorButton *penBox;     // abcColorComboBox7
    QCheckBox *steppedCheck;       // stepped
    QSpinBox *stepsSpin;
    QPushButton *optionsButton;
    QPushButton *defaultButton;
    QPushButton *closeButton;

    // Opens the series editor on the first curve; the test hook replaces the modal editor.
    std::function<void(plot::Series &)> editSeries;

private:
    void modeChanged();
    void enableStates();
    void changed();
    void optionsClicked();
    void defaultClicked();

    multigraph &m_set;
    bool m_loading = false;
};

} // namespace kestrane
