#pragma once
// The one guard of the main window's commands: while a calculation runs (an inversion, a
// forward problem it started) the commands that would replace what it works on (opening a file,
// switching the line or the method, a forward calculation) do nothing. Each such command runs
// through the runner; the rule of what counts as running lives here only.

#include <functional>
#include <utility>

namespace kestrane {

class CommandRunner
{
public:
    // `calculating` answers whether a calculation runs now.
    explicit CommandRunner(std::function<bool()> calculating) : m_calculating(std::move(calculating))
    {
    }

    bool busy() const { return m_calculating && m_calculating(); }

    // Runs the command unless a calculation runs; true when it ran.
    template<typename Command> bool run(Command &&command) const
    {
        if (busy())
            return false;
        std::forward<Command>(command)();
        return true;
    }

private:
    std::function<bool()> m_calculating;
};

} // namespace kestrane
