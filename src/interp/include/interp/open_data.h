#pragma once
// Opening a gravity/magnetic data file (".gm"), a Geosoft column file (".xyz") or a project
// (".gmp", ".zgmp"): the file is read beside what is open, the survey lines built from a data
// file's point table (a project brings its own) and laid out, their point orders sorted and the
// field components in use collected. What the window then shows (its caption, its settings from a
// project, the first line's model, the curves) is the window's own work.

#include <string>

#include "interp/main_window_state.h"
#include "numerics/expected.h"
#include "numerics/progress.h"
#include "interp/line_setup.h"
#include "survey/gm_file.h"

namespace kestrane {

class MeshModel;

// The message of a file its reader rejects (no gravity or magnetic column, too few data rows).
inline constexpr const char *kDataFileError =
    QT_TRANSLATE_NOOP("kestrane::Messages", "Error in data file!");
// The reason given with it when no data row carries a usable line number (names of letters only).
inline constexpr const char *kNoUsableLines = QT_TRANSLATE_NOOP(
    "kestrane::Messages", "No data row carries a usable line number, so the file gives no survey line.");
inline constexpr const char *kUnknownFileKind =
    QT_TRANSLATE_NOOP("kestrane::Messages", "This kind of file cannot be opened.");

struct ProjectFile;

// The lower-cased extension of a file name, with its dot.
std::string LowerFileExtension(const std::string &fileName);
// ".gmp" and ".zgmp", in any case.
bool IsProjectFileName(const std::string &fileName);

struct OpenDataInputs {
    SurveyLinesView *view = nullptr; // the line selector, component selector and method buttons
    LineLayoutDialog *layout = nullptr; // "Line settings" for plan data; lines stay as built when null
    Progress *progress = nullptr; // stage, fraction and the Escape stop of reading and building
    RejectedLine *rejectedLine = nullptr; // where and why a refused file goes wrong
    // Receives an opened project's settings (its survey, inversion settings and vertical
    // infinity are taken into the state); untouched for a data file.
    ProjectFile *project = nullptr;
};

// Opens the file. False, changing nothing, when no file of that name exists or when Escape stopped
// the reading or the building of the lines. A folder, a pipe or a device fails with the guard's
// message naming what it is; so does a data file too large for the memory the program may use. A file its reader rejects, or one that gives no line,
// fails with kDataFileError (code kReadRejected; the line and the reason in `rejectedLine`) and a
// file that cannot be read with the reader's message; both leave the state as it was. A project
// is read whole before anything is replaced: a truncated or corrupt one fails with the project
// reader's message and leaves the state as it was; Escape while a compressed one is unpacked
// gives false. On success
// `datafilename` names a ".gm" file read,
// `dataloaded` is set and the layout has made the first line the survey's active line; its model
// is the window's to load (the state's mesh is emptied, so the line gets a new one).
Expected<bool> OpenDataFile(const std::string &fileName, MainWindowState &state,
                            std::string &datafilename, const OpenDataInputs &inputs = {});

// "Add to project": a ".gm" file's lines are added after the survey's present ones. Any other
// kind adds nothing (false). A refused file fails with kDataFileError and changes nothing; Escape
// during the reading gives false. The active line stays active.
Expected<bool> AddDataFile(const std::string &fileName, MainWindowState &state,
                           std::string &datafilename, const OpenDataInputs &inputs = {});

} // namespace kestrane
