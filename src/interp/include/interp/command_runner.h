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

// A command as the user knows it: the source text of its caption and the translation context
// that marks it; without a context the reporter's own (the main menu's) applies.
struct CommandName {
    // Implicit: most commands are named by a caption of the main menu.
    CommandName(const char *caption, const char *context = nullptr)
        : caption(caption), context(context)
    { }
    const char *caption;
    const char *context;
};

class CommandRunner
{
public:
    // `calculating` answers whether a calculation runs now; `outOfMemory` reports that the
    // command of that name ran out of memory; the program goes on as the command left it. A mesh
    // forward calculation or inversion that runs out says so itself, as its own failure. A
    // command run inside another one is reported by the inner one only: the outer one never sees
    // the failure.
    explicit CommandRunner(std::function<bool()> calculating,
                           std::function<void(CommandName command)> outOfMemory = {})
        : m_calculating(std::move(calculating)), m_outOfMemory(std::move(outOfMemory))
    {
    }

    bool busy() const { return m_calculating && m_calculating(); }

    // Runs the command unless a calculation runs; true when it ran.
    template<typename Command> bool run(CommandName name, Command &&command) const
    {
        if (busy())
            return false;
        guard(name, std::forward<Command>(command));
        return true;
    }

    // Runs the command whatever runs; an allocation that fails inside it is reported, naming the
    // command, instead of ending the program.
    template<typename Command> void guard(CommandName name, Command &&command) const
    {
        try {
            std::forward<Command>(command)();
        } catch (const std::bad_alloc &) {
            if (m_outOfMemory)
                m_outOfMemory(name);
        }
    }

private:
    std::function<bool()> m_calculating;
    std::function<void(CommandName)> m_outOfMemory;
};

} // namespace kestrane
