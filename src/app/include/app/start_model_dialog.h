#pragma once
// "Start model and constraints": the layered start model of "Set 1D model " in a grid (one row per
// layer: number, top, thickness, value, limits) beside its picture over depth, the spread of the
// mesh rows shown as bands behind the layers' step curves. The grid's edits follow the start
// model's rules; a refused cell gets its text back.

#include <QDialog>
#include <QWidget>

#pragma push_macro("slots")
#undef slots
#include "interp/start_model.h"
#pragma pop_macro("slots")

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

// "Distribution p vs depth": the mesh rows' ranges (yellow) and bands (blue) behind the layers'
// values (black) and limits, depth downward.
class StartModelPicture : public QWidget
{
public:
    StartModelPicture(QWidget *parent, const StartModel &model)
        : QWidget(parent), m_model(model) { }
    int stepsDrawn = 0; // layer steps of the last picture

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StartModel &m_model;
};

class Tconstrfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tconstrfrm(QWidget *parent);

    StartModel model;

    // The model prepared from the mesh, shown; "Apply to all lines" offered when there are more
    // lines than one. True when closed with "Apply".
    bool edit(int method, const arofdoubleM &znodes, const ararofdoubleM &grid, bool severalLines);
    bool applyToAllLines() const;

    // The grid and picture again from the model.
    void ModelToGrid();

    QTableWidget *AdvStringGrid1 = nullptr; // "#", "Z", "H", "P", "min", "max"
    QSpinBox *SpinEdit1 = nullptr;          // "      Number of layers", 1..300
    QCheckBox *CheckBox1 = nullptr;         // new layers get limits
    QLineEdit *Edit1 = nullptr;             // "          Set limites +/- "
    QCheckBox *CheckBox2 = nullptr;         // "Apply to all lines"
    QPushButton *SpeedButton1 = nullptr;    // "Apply"
    StartModelPicture *Chart1 = nullptr;

private:
    void cellChanged(int row, int column);
    void layerCountChanged(int count);
    bool m_filling = false;
};

} // namespace kestrane
