#pragma once
// "Opacity vs parameter value" (`OpacityEditor`): the 20 opacity points of the 3D viewer over the
// histogram of the active parameter, with the viewer's colours in a strip under the value axis.
// Points move vertically only; every change goes straight into the viewer's opacity table.

#include <QDialog>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "views/sect3d.h"

namespace kestrane {

class OpacityPlot;

class OpacityEditor : public QDialog
{
    Q_OBJECT

public:
    // `histogram`: counts of the 20 bins at the table's values; `logarithmic`: the value axis.
    OpacityEditor(QWidget *parent, Sect3dState &state, const arofintM &histogram, bool logarithmic);

    Sect3dState &state;
    arofintM histogram;
    bool logarithmic = false;
    // Repaints the viewer's chart; called when the mouse button is released.
    std::function<void()> repaintViewer;

    OpacityPlot *plot = nullptr;

    // Point i dragged to `opacity` (clamped into 0 … 100); with `ctrl` (held at the press) the
    // level goes to every point after i when i lies in the upper half, else to every point before.
    void DragPoint(int i, double opacity, bool ctrl);
    // Every point to `opacity`, clamped.
    void SetAll(double opacity);
};

// The plot of the editor: pixels of the points and the levels under the mouse.
class OpacityPlot : public QWidget
{
    Q_OBJECT

public:
    explicit OpacityPlot(OpacityEditor *editor);

    QRect plotRect() const;
    QPoint pointPixel(int i) const;
    double levelAt(int y) const; // opacity % at a pixel row, unclamped
    double valueAt(int x) const; // parameter value at a pixel column
    int dragged() const { return m_dragged; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    double xOf(double value) const;
    OpacityEditor *m_editor;
    int m_dragged = -1;
    bool m_ctrl = false;
    bool m_shift = false;
};

} // namespace kestrane
