#pragma once
// The project side of the main window: the save command ("Save data file", "Save file") with its
// file types and "zipped" choice, the save offer's saver, the window's state collected into a
// project value before a save and applied from one after an open, the reset after every load,
// "Add to project", "Create synthetic survey" and "Import 3D topography".

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#pragma push_macro("slots")
#undef slots
#include "io/project_file.h"
#include "views/surfer_bridge.h"
#pragma pop_macro("slots")

namespace kestrane {

class TMainForm;

class ProjectCommands : public QObject
{
    Q_OBJECT

public:
    explicit ProjectCommands(TMainForm &form);

    // The save dialog's file types, numbered as its full list numbers them. Offered are those
    // whose writers exist: the grid only for the layered model (its point table and blanking
    // file).
    enum SaveType : int {
        kSaveProject = 1,
        kSaveProjectCalculated = 2,
        kSaveWorksheet = 3,
        kSaveModelPicture = 4,
        kSaveGrid = 5,
        kSaveSectionFile = 6,
        kSaveDataText = 7,
    };
    int saveType = kSaveProject; // the type the save dialog shows selected
    bool zipped = false;         // "zipped": projects go to ".zgmp"

    // The extension a save of `type` gives its file.
    static QString SaveExtension(int type, bool zipped);
    // `name` with the extension of `type`; empty when that is the data file `datafile`, which is
    // never proposed for replacement.
    static QString ProposedSaveName(const QString &name, int type, bool zipped,
                                    const QString &datafile);

    // "Save data file" and "Save file": true when a file was written. Nothing without data
    // loaded or a calculation made.
    bool saveFile();
    // The save offer's "Yes": the save command with the project type selected, which is given
    // back afterwards. False when the dialog was cancelled or the save failed.
    bool saveForAskSave();

    // The window's state as a project value (the active line's model stored into its record
    // first), and a read project's settings applied to the window in file order. Values that
    // nothing here shows are kept from the last project for the next save.
    ProjectFile collectProject();
    void applyProject(const ProjectFile &project);
    // The active line's model state into its record without calculating; its geometry-changed
    // flag is kept.
    void storeActiveLine();

    // After new data were loaded (an open, a synthetic survey): save enabled, modes and axes reset.
    // `setupLines` lays out and sorts the lines (an open has done it already).
    void ResetAfterLoad(bool setupLines);
    // Status panel 7: the active line's points and the mesh's blocks.
    void showCounts();
    // The open's last step: a project's default colour range, the counts.
    void afterShown();

    void Addtoproject1Click();    // "Add to project"
    // The lines of a data file added to the project; true when lines were added. A refused file
    // gives its message.
    bool addDataFile(const QString &file);
    void Synteticsurvey1Click();  // "Create synthetic survey"
    void Importtopography1Click(); // "Import 3D topography"

    // Seams for tests: the save dialog (empty: cancelled; it sets saveType and zipped) and the
    // topography file's choice (empty: cancelled).
    std::function<QString(const QString &preset)> runSaveDialog;
    std::function<QString()> chooseTopographyFile;

private:
    QString defaultSaveDialog(const QString &preset);
    // The grid type writes the layered model in the layered mode, with the layered-model
    // dialog; otherwise the mesh model's grid export.
    bool layeredGridSaving() const;
    GridExportInput gridExportInput();
    void selectShownLine();

    TMainForm &m_w;
    ProjectFile m_kept; // the last project's values, survey left out
    std::optional<complexM> m_projectRange; // an opened project's section range, until shown
};

// Makes the project commands, wires their items and, when the program gave none, makes the save
// offer use the real saver.
ProjectCommands *WireProjectCommands(TMainForm &form, std::function<bool()> &saveProject);

} // namespace kestrane
