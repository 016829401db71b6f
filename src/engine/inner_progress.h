#pragma once
// The progress of a routine that runs inside another whose gauge it must not move (a sensitivity
// matrix built during an inversion, whose gauge follows the inversion's own steps): stage texts,
// pumps and stop answers go to the outer progress, fractions are dropped.

#include <string_view>

#include "numerics/progress.h"

namespace kestrane {

class InnerProgress : public Progress
{
public:
    explicit InnerProgress(Progress &outer) : Progress(outer.stopRequest()), m_outer(outer) { }

    void stage(std::string_view text) override { m_outer.stage(text); }
    void fraction(double) override { }
    void pump() override { m_outer.pump(); }
    bool stopRequested(StopSource source) const override { return m_outer.stopRequested(source); }

private:
    Progress &m_outer;
};

} // namespace kestrane
