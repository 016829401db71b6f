#pragma once
// The file named on the command line, which the main window opens one second after its start and
// looks for again every second while it does not exist (a file being copied, a drive being
// mounted). A name with blanks may arrive as several arguments: they are joined by blanks, first
// from the last to the first (the order some launchers hand them over), then from the first to the
// last.

#include <functional>
#include <string>
#include <vector>

namespace kestrane {

enum class CommandLineAction {
    Wait, // no existing file is named yet: look again at the next tick
    Ignore, // an existing file of another kind: stop looking, open nothing
    Open, // an existing ".gm" or ".gmp" file (any letter case): open it and stop looking
};

struct CommandLineFile {
    CommandLineAction action = CommandLineAction::Wait;
    std::string fileName; // with Open: the full name
};

// `arguments` without the program's own name; `exists` tells whether a file of a name exists.
CommandLineFile CommandLineFileToOpen(const std::vector<std::string> &arguments,
                                      const std::function<bool(const std::string &)> &exists);

// Why the command line names nothing to open yet: no arguments, a name of nothing that exists, or
// a folder. `name` is the name as the arguments give it (joined from the first to the last).
struct CommandLineProblem {
    enum Kind { None, Missing, Folder } kind = None;
    std::string name;
};
CommandLineProblem CommandLineFileProblem(const std::vector<std::string> &arguments);

// The extension of a file name lower-cased (ASCII), with its dot: "a.GM" gives ".gm".
std::string LowerExtension(const std::string &fileName);

} // namespace kestrane
