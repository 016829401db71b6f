#pragma once
// Runs a reader program of the tests (python3 with a Debian library, ffprobe) with its standard
// output in a file, and gives that output's lines.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kestrane::test {

struct ProgramOutput {
    bool started = false;
    int exitCode = -1; // -1 when it did not start or did not exit by itself
    std::vector<std::string> lines;
};

// `argv[0]` is the program's full path; standard output goes to `out`, standard error to
// /dev/null when `quiet`.
inline ProgramOutput RunProgram(std::vector<std::string> argv, const std::filesystem::path &out,
                                bool quiet = false)
{
    ProgramOutput r;
    const std::string outName = out.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char *> args;
    for (std::string &a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    r.started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!r.started)
        return r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        r.lines.push_back(line);
    return r;
}

// A python3 script with its arguments, run by Debian's interpreter isolated from the user's
// modules and PYTHON* settings, so that the readers are those of Debian's packages.
inline ProgramOutput RunPython(const std::string &script, const std::vector<std::string> &args,
                               const std::filesystem::path &out)
{
    std::vector<std::string> argv = {"/usr/bin/python3", "-I", "-c", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(std::move(argv), out);
}

} // namespace kestrane::test
