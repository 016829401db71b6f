#pragma once
// The one contract between a long calculation and whoever runs it. The calculation reports a
// stage text and how far it has come, lets the caller serve its interface between steps (the GUI
// runs calculations on its own thread, as the program always has), and asks whether it should
// stop. The GUI implements it over the status bar and the event loop, tests with fakes, headless
// callers with nothing (NullProgress).
//
// There is one stop request in the program. It remembers who asked (a second press of a run
// button, the Escape key): a routine tests only the sources its command listens to, so Escape does
// not end a mesh inversion while it does end a polygon inversion's iteration.

#include <atomic>
#include <string_view>

namespace kestrane {

enum class StopSource : unsigned {
    RunButton = 1u << 0, // a second press of the button that started the run
    Escape = 1u << 1,    // the Escape key
};

// Set from the interface (a key, a button) while a calculation runs; read by the calculation,
// possibly from worker threads.
class StopRequest
{
public:
    void request(StopSource source) { m_sources.fetch_or(bit(source)); }
    bool requested(StopSource source) const { return (m_sources.load() & bit(source)) != 0; }
    bool any() const { return m_sources.load() != 0; }
    void clear(StopSource source) { m_sources.fetch_and(~bit(source)); }
    void clear() { m_sources.store(0); }

private:
    static unsigned bit(StopSource s) { return static_cast<unsigned>(s); }
    std::atomic<unsigned> m_sources{0};
};

class Progress
{
public:
    // A progress whose stop answers come from `stop` (none: never stop).
    explicit Progress(const StopRequest *stop = nullptr) : m_stop(stop) {}
    virtual ~Progress() = default;
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // The text of the stage that begins (the status bar's stage panel).
    virtual void stage(std::string_view text) { }
    // How much of the whole routine is done, 0 .. 1.
    virtual void fraction(double done) { }
    // Serves pending interface events; called between steps, never from a worker thread.
    virtual void pump() { }
    // Whether `source` has asked to stop. Routines test it where they can end cleanly.
    virtual bool stopRequested(StopSource source) const
    {
        return m_stop && m_stop->requested(source);
    }

    const StopRequest *stopRequest() const { return m_stop; }

private:
    const StopRequest *m_stop;
};

// Reports nothing; stops when its request (if any) says so.
class NullProgress : public Progress
{
public:
    using Progress::Progress;
};

} // namespace kestrane
