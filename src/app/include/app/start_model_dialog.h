#pragma once
// "Start model and constraints": the layered start model of "Set 1D model " in a grid (one row per
// layer: number, top, thickness, value, limits) beside its picture over depth, the spread of the
// mesh rows shown as bands behind the layers' step curves. The grid's edits follow the start
// model's rules; a refused cell gets its text back.

#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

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
// values (black) and limits, depth downward. A press within 3 pixels of a drawn step drags it:
// a vertical step moves its layer's value or limit, a horizontal one the top below it. The scales
// stay as they were at the press until the button is released, so the point dragged stays under
// the pointer without moving the pointer.
class StartModelPicture : public QWidget
{
public:
    StartModelPicture(QWidget *parent, StartModel &model);
    int stepsDrawn = 0; // layer steps of the last picture
    std::function<void()> edited; // a drag changed the model

    // Where a value at a depth is drawn now.
    QPointF toPixel(double value, double depth) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Scale {
        double vmin = 0.0, vmax = 1.0, zmax = 1.0;
        QRectF area;
    };
    struct Hit {
        StartModel::Curve curve = StartModel::Curve::Value;
        int layer = -1;      // a value drag of this layer
        int top = -1;        // a boundary drag of this top
    };
    Scale currentScale() const;
    Scale scale() const; // the frozen one while a drag runs
    static QPointF pixel(const Scale &sc, double value, double depth);
    std::optional<Hit> hitAt(const QPointF &at) const;

    StartModel &m_model;
    std::optional<Scale> m_frozen; // the scales while a drag runs
    std::optional<Hit> m_drag;
};

class StartModelDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StartModelDialog(QWidget *parent);

    StartModel model;

    // The model prepared from the mesh, shown; "Apply to all lines" offered when there are more
    // lines than one. True when closed with "Apply".
    bool edit(int method, const arofdoubleM &znodes, const ararofdoubleM &grid, bool severalLines);
    bool applyToAllLines() const;

    // The grid and picture again from the model.
    void ModelToGrid();

    QTableWidget *layerTable = nullptr; // "#", "Z", "H", "P", "min", "max"
    QSpinBox *layersSpin = nullptr;         // "      Number of layers", 1..300
    QCheckBox *limitsCheck = nullptr;       // new layers get limits
    QLineEdit *limitWidthEdit = nullptr;    // "          Set limites +/- "
    QCheckBox *allLinesCheck = nullptr;     // "Apply to all lines"
    QPushButton *applyButton = nullptr;     // "Apply"
    StartModelPicture *picture = nullptr;

    // Ctrl+V in the grid: the clipboard's lines into the current column from the current row
    // down, each cell taken as if typed; the row count stays.
    void pasteIntoColumn(const QString &clipboardText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cellChanged(int row, int column);
    void layerCountChanged(int count);
    bool m_filling = false;
};

} // namespace kestrane
