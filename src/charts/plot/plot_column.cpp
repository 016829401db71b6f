/*
 * Lines up the plot areas of several charts by giving them equal left and right insets. Each
 * member's laidOut signal runs align(), which takes the largest own insets among the members not
 * hidden and lays out again those that differ. Members are weak pointers, so deleted charts turn
 * null and are swept out.
 */
#include "charts/plot/plot_column.h"

#include <algorithm>

#include "charts/plot/chart.h"

namespace kestrane::plot {

PlotColumn::PlotColumn(QObject *parent) : QObject(parent) { }

bool PlotColumn::contains(const Chart *chart) const
{
    return std::any_of(m_members.begin(), m_members.end(),
                       [chart](const QPointer<Chart> &m) { return m == chart; });
}

void PlotColumn::add(Chart *chart)
{
    if (!chart || contains(chart))
        return;
    m_members.emplace_back(chart);
    connect(chart, &Chart::laidOut, this, &PlotColumn::align);
    chart->relayout();
}

void PlotColumn::remove(Chart *chart)
{
    if (!chart || !contains(chart))
        return;
    std::erase_if(m_members, [chart](const QPointer<Chart> &m) { return m == chart || !m; });
    // Disconnected before the relayout below, so that the leaving chart no longer triggers
    // align().
    disconnect(chart, &Chart::laidOut, this, &PlotColumn::align);
    chart->data().ColumnLeftInset = 0;
    chart->data().ColumnRightInset = 0;
    chart->relayout();
    chart->update();
    align();
}

void PlotColumn::align()
{
    // A relayout below can signal laidOut and lead back here; the flag stops that recursion.
    if (m_aligning)
        return;
    m_aligning = true;
    std::erase_if(m_members, [](const QPointer<Chart> &m) { return !m; });
    // Hidden members (the section not on show) neither count nor follow until they show.
    double left = 0, right = 0;
    for (const QPointer<Chart> &m : m_members) {
        if (m->isHidden())
            continue;
        left = std::max(left, m->data().layout().ownLeftInset);
        right = std::max(right, m->data().layout().ownRightInset);
    }
    for (const QPointer<Chart> &m : m_members) {
        if (m->isHidden())
            continue;
        ChartData &d = m->data();
        // Own left insets of 40 and 55 give both charts 55; once they match, no further relayout
        // is made.
        if (d.ColumnLeftInset == left && d.ColumnRightInset == right)
            continue;
        d.ColumnLeftInset = left;
        d.ColumnRightInset = right;
        m->relayout();
        m->update();
    }
    m_aligning = false;
}

} // namespace kestrane::plot
