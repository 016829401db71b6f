/*
 * Reports a running calculation in the status bar, as stage text and a percent gauge, and serves
 * events in between; without a bar the reports are dropped.
 */
#include "app/window_progress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

#include "app/status_bar.h"
#include "numerics/arrays.h"
#include "numerics/translatable.h"

namespace kestrane {

WindowProgress::WindowProgress(const StopRequest &stop, MainStatusBar *bar)
    : Progress(&stop), m_bar(bar)
{
}

void WindowProgress::stage(std::string_view text)
{
    if (m_bar)
        m_bar->setPanelText(kStagePanel, TranslatedStageText(std::string(text)));
}

void WindowProgress::fraction(double done)
{
    if (!m_bar || !std::isfinite(done))
        return;
    // The program's rounding, as the inversion's own gauge steps round.
    const int position = roundToInt(std::clamp(done, 0.0, 1.0) * 100.0);
    // Progress within the same percent does not touch the gauge: 0.421 and 0.424 both give 42.
    if (position == m_gauge)
        return;
    m_gauge = position;
    m_bar->gauge()->setValue(position);
}

void WindowProgress::pump()
{
    // Served events may lead back into pump(), so the nesting is counted and restored on leaving.
    const QScopedValueRollback<int> serving(m_serving, m_serving + 1);
    QCoreApplication::processEvents();
}

} // namespace kestrane
