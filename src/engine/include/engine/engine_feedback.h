#pragma once
// What the main window does on the inversion engine's three events: advance the progress gauge,
// clear it and the misfit text at the end of a run, and show each accepted model with its misfit.
// The window supplies what it shows through callbacks; an unset callback shows nothing.

#include <functional>
#include <string>

#include "survey/survey.h"

namespace kestrane {

class ResForwardInvers;

struct EngineFeedbackView {
    std::function<int()> gaugePosition; // the gauge's present position (0 .. 100)
    std::function<void(int)> setGauge; // status panel 5
    std::function<void(const std::string &)> setMisfitText; // status panel 6
    std::function<void()> processMessages; // pending window messages
    std::function<void()> plotGraphs; // the observed and calculated curves
    std::function<void()> redrawModel; // the model section of the active method
    // The model section is redrawn after each accepted model only when this says so (the main
    // window's ParameterType is 0 or its ModelType 1); unset means always.
    std::function<bool()> redrawsModel;
};

class EngineFeedback
{
public:
    // `data` is the survey whose active line the engine inverts; it must outlive the feedback.
    EngineFeedback(const survey &data, EngineFeedbackView view);

    // Wires the engine's OnAfterCalcStep, OnAfterCalc and OnRefreshModel to the handlers below;
    // the feedback must outlive the engine's use of them.
    void bind(ResForwardInvers &engine);

    // OnAfterCalcStep: the accumulator advances by 100 / GaugeSteps; the gauge follows its
    // nearest whole value, at most 100, and only forwards, processing messages when it moves.
    void InvAfterCalcStep(ResForwardInvers &engine);
    // OnAfterCalc: gauge to 100, accumulator and gauge to 0, misfit text "*".
    void InvAfterCalc(ResForwardInvers &engine);
    // OnRefreshModel: messages, curves, the section when asked, then engine.RMS = CalcRMS and
    // the misfit text with one decimal.
    void InvRefreshModel(ResForwardInvers &engine);

    double accumulator() const { return m_accumulator; }

private:
    const survey &m_data;
    EngineFeedbackView m_view;
    double m_accumulator = 0.0;
    int m_gauge = 0; // the last position set, for a window that cannot report its own
};

} // namespace kestrane
