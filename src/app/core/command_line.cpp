/*
 * Joins the command-line arguments into a file name and decides what to do with it. Both searches
 * try the reversed order first, then the given one. CommandLineFileToOpen relies on the caller's
 * existence test, while CommandLineFileProblem asks the file system itself.
 */
#include "app/core/command_line.h"

#include <filesystem>
#include <system_error>

namespace kestrane {

std::string LowerExtension(const std::string &fileName)
{
    std::string ext = std::filesystem::path(fileName).extension().string();
    // Only A to Z change, so the result doesn't depend on the locale.
    for (char &c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

namespace {

std::string joined(const std::vector<std::string> &arguments, bool backwards)
{
    std::string out;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &a = arguments[backwards ? arguments.size() - 1 - i : i];
        out += (i == 0 ? "" : " ") + a;
    }
    return out;
}

} // namespace

CommandLineProblem CommandLineFileProblem(const std::vector<std::string> &arguments)
{
    CommandLineProblem p;
    if (arguments.empty())
        return p;
    std::error_code ec;
    // The arguments "b.gm" and "my" are tried as "my b.gm", then as "b.gm my". A regular file
    // means no problem, and a folder ends the search at once.
    for (const bool backwards : {true, false}) {
        const std::string name = joined(arguments, backwards);
        if (std::filesystem::is_regular_file(name, ec))
            return p;
        if (std::filesystem::is_directory(name, ec)) {
            p.kind = CommandLineProblem::Folder;
            p.name = name;
            return p;
        }
    }
    p.kind = CommandLineProblem::Missing;
    p.name = joined(arguments, false);
    return p;
}

CommandLineFile CommandLineFileToOpen(const std::vector<std::string> &arguments,
                                      const std::function<bool(const std::string &)> &exists)
{
    CommandLineFile result;
    if (arguments.empty())
        return result;
    std::string backwards, forwards;
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it)
        backwards += (it == arguments.rbegin() ? "" : " ") + *it;
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        forwards += (it == arguments.begin() ? "" : " ") + *it;
    std::string name;
    if (exists(backwards))
        name = backwards;
    else if (exists(forwards))
        name = forwards;
    else
        return result;

    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(name, ec);
    // If no absolute path can be formed, the joined name is used unchanged.
    result.fileName = ec ? name : full.lexically_normal().string();
    const std::string ext = LowerExtension(result.fileName);
    result.action = ext == ".gm" || ext == ".gmp" ? CommandLineAction::Open
                                                  : CommandLineAction::Ignore;
    return result;
}

} // namespace kestrane
