#pragma once
// "Inversion progress plot": how the terms of the objective develop from iteration to iteration
// of a mesh inversion run with "Display process" ticked. One window for the whole run of the
// program; the inversion driver fills its feed (six series of (iteration, value) points) and
// calls show and repaint, which copy the feed into the chart. The series keep the last run's
// history until the next run clears them.

#include <QWidget>

#include <array>

#pragma push_macro("slots")
#undef slots
#include "engine/inversion_context.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace plot {
class Chart;
class LineSeries;
} // namespace plot

class ProgressPlotWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressPlotWindow(QWidget *parent = nullptr);

    // The feed the engine's context points to.
    InversionProgressPlot &feed() { return m_feed; }

    // Copies the feed's points, legend flags and iteration range into the chart and repaints it.
    void syncFromFeed();

    plot::Chart *chart = nullptr;
    std::array<plot::LineSeries *, InversionProgressPlot::kSeriesCount> series {};

private:
    void FormCreate();

    InversionProgressPlot m_feed;
};

} // namespace kestrane
