#pragma once
// A progress whose calls the engine's tests watch: each stage text, fraction and pump can run a
// hook of the test, and the stop answers come from the test's own stop request, which a hook may
// set as a user would while the calculation serves the interface.

#include <functional>
#include <string>
#include <string_view>

#include "numerics/progress.h"

namespace kestrane::fixture {

class TestProgress : public Progress
{
public:
    TestProgress() : Progress(&stop) { }

    StopRequest stop;
    std::function<void(const std::string &)> onStage;
    std::function<void(double)> onFraction;
    std::function<void()> onPump;

    void stage(std::string_view text) override
    {
        if (onStage)
            onStage(std::string(text));
    }
    void fraction(double done) override
    {
        if (onFraction)
            onFraction(done);
    }
    void pump() override
    {
        if (onPump)
            onPump();
    }
};

} // namespace kestrane::fixture
