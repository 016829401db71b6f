#pragma once
// Runs a command that a test gives a named pipe (or a file beside one): a read that waits for a
// writer would hold the test for ever, so a command still running after a second is let go by a
// writer opening each pipe. Such a reader then reads an empty file; tests tell it by the message.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kestrane::test {

// Runs `command` on this thread; true when it was still running after a second and the pipes
// were opened for it.
inline bool RunLettingWaitingPipesGo(const std::function<void()> &command,
                                     const std::vector<std::filesystem::path> &pipes)
{
    std::mutex m;
    std::condition_variable answered;
    bool done = false, waited = false;
    std::thread guard([&] {
        std::unique_lock lock(m);
        if (!answered.wait_for(lock, std::chrono::seconds(1), [&] { return done; })) {
            waited = true;
            for (const std::filesystem::path &p : pipes) {
                const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });
    command();
    {
        std::lock_guard lock(m);
        done = true;
    }
    answered.notify_one();
    guard.join();
    return waited;
}

} // namespace kestrane::test
