#pragma once
// The main window's side of the progress contract: the stage text on the status bar, the fraction
// on its gauge, pending events served between steps, and the stop answers of the one stop request
// (the Escape key, a second press of the run button) that the window's state holds.

#include "numerics/progress.h"

namespace kestrane {

class MainStatusBar;

class WindowProgress : public Progress
{
public:
    // Status panel of the stage texts.
    static constexpr int kStagePanel = 7;

    // The bar may be null (a test's window without one): then only events are served.
    WindowProgress(const StopRequest &stop, MainStatusBar *bar);

    void stage(std::string_view text) override;
    void fraction(double done) override;
    void pump() override;

private:
    MainStatusBar *m_bar;
    int m_gauge = -1; // the position last set, so the bar is repainted only when it moves
};

} // namespace kestrane
