#pragma once
// The main window's side of the progress contract: the stage text on the status bar, the fraction
// on its gauge, pending events served between steps, and the stop answers of the one stop request
// (the Escape key, a second press of the run button) that the window's state holds. Every
// calculation of the window serves events through its pump only, so what runs while it serves
// them knows that a calculation is under way.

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

    // Events are being served from inside a calculation: the commands that would replace its
    // data and the news wait then.
    bool serving() const { return m_serving > 0; }

private:
    MainStatusBar *m_bar;
    int m_serving = 0; // pumps under way: a handler run by one may start a calculation of its own
    int m_gauge = -1; // the position last set, so the bar is repainted only when it moves
};

} // namespace kestrane
