/*
 * Turns the engine's callbacks into updates of a view: progress gauge, message processing, graphs,
 * model and misfit text. The callbacks installed by bind hold this object's address, so it must
 * outlive their use by the engine. Steps accumulate progress, the end of a calculation resets it,
 * and a model refresh also stores a newly computed RMS in the engine.
 */
#include "engine/engine_feedback.h"

#include <algorithm>
#include <utility>

#include "engine/misfit.h"
#include "engine/res_forward_invers.h"

namespace kestrane {

namespace {

void call(const std::function<void()> &f)
{
    if (f)
        f();
}

} // namespace

EngineFeedback::EngineFeedback(const survey &data, EngineFeedbackView view)
    : m_data(data), m_view(std::move(view))
{ }

void EngineFeedback::bind(ResForwardInvers &engine)
{
    engine.OnAfterCalcStep = [this](ResForwardInvers &e) { InvAfterCalcStep(e); };
    engine.OnAfterCalc = [this](ResForwardInvers &e) { InvAfterCalc(e); };
    engine.OnRefreshModel = [this](ResForwardInvers &e) { InvRefreshModel(e); };
}

void EngineFeedback::InvAfterCalcStep(ResForwardInvers &engine)
{
    // A run that announced no steps has no scale for the gauge.
    if (engine.GaugeSteps <= 0)
        return;
    m_accumulator += 100.0 / engine.GaugeSteps;
    // With 3 steps the positions are 33, 67 and 100. The unrounded sum is kept, so rounding errors
    // do not build up.
    const int p = roundToInt(std::min(m_accumulator, 100.0));
    const int current = m_view.gaugePosition ? m_view.gaugePosition() : m_gauge;
    if (p <= current)
        return;
    m_gauge = p;
    if (m_view.setGauge)
        m_view.setGauge(p);
    call(m_view.processMessages);
}

void EngineFeedback::InvAfterCalc(ResForwardInvers &)
{
    if (m_view.setGauge)
        m_view.setGauge(100);
    m_accumulator = 0.0;
    m_gauge = 0;
    if (m_view.setGauge)
        m_view.setGauge(0);
    if (m_view.setMisfitText)
        m_view.setMisfitText("*");
}

void EngineFeedback::InvRefreshModel(ResForwardInvers &engine)
{
    call(m_view.processMessages);
    call(m_view.plotGraphs);
    // Without a redrawsModel callback the model is redrawn.
    if (!m_view.redrawsModel || m_view.redrawsModel())
        call(m_view.redrawModel);
    engine.RMS = CalcRMS(m_data);
    if (m_view.setMisfitText)
        m_view.setMisfitText(RMSValueText(engine.RMS));
}

} // namespace kestrane
