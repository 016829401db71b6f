#pragma once
// The one guard of the main window's commands: while a calculation runs (an inversion, or any
// calculation serving events meanwhile: a forward problem, a transformation, the reading of a
// file) the commands that would replace what it works on (opening a file, switching the line or
// the method, a forward calculation) do nothing. Each such command runs through the runner; the
// window's answer whether a calculation runs is the rule.

#include <functional>
#include <new>
#include <utility>

namespace kestrane {

class CommandRunner
{
public:
    // `calculating` answers whether a calculation runs now; `outOfMemory` reports a command
    // that ran out of memory (the program goes on as the command left it).
    explicit CommandRunner(std::function<bool()> calculating,
                           std::function<void()> outOfMemory = {})
        : m_calculating(std::move(calculating)), m_outOfMemory(std::move(outOfMemory))
    {
    }

    bool busy() const { return m_calculating && m_calculating(); }

    // Runs the command unless a calculation runs; true when it ran.
    template<typename Command> bool run(Command &&command) const
    {
        if (busy())
            return false;
        guard(std::forward<Command>(command));
        return true;
    }

    // Runs the command whatever runs; an allocation that fails inside it is reported instead of
    // ending the program.
    template<typename Command> void guard(Command &&command) const
    {
        try {
            std::forward<Command>(command)();
        } catch (const std::bad_alloc &) {
            if (m_outOfMemory)
                m_outOfMemory();
        }
    }

private:
    std::function<bool()> m_calculating;
    std::function<void()> m_outOfMemory;
};

} // namespace kestrane
