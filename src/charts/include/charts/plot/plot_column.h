#pragma once
// Charts stacked one above the other whose plot rectangles share their left and right edges, so
// that one x value falls on one pixel column in all of them (the data graph over the model
// section). Each member lays itself out as usual; the column then gives every shown member the
// largest left and right room any shown member needs and lays the changed ones out again.
// The members are expected to span the same width at the same x.

#include <QObject>
#include <QPointer>

#include <vector>

namespace kestrane::plot {

class Chart;

class PlotColumn : public QObject {
    Q_OBJECT

public:
    explicit PlotColumn(QObject *parent = nullptr);

    // Adding a member twice or removing a stranger does nothing. A removed member's plot is
    // free again.
    void add(Chart *chart);
    void remove(Chart *chart);
    bool contains(const Chart *chart) const;

    // Brings the members' insets up to date (called on every member's layout).
    void align();

private:
    std::vector<QPointer<Chart>> m_members;
    bool m_aligning = false;
};

} // namespace kestrane::plot
