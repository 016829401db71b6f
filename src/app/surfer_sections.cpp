/*
 * Writes the main window's sections out as data, level and outline files, with a Scripter program
 * that draws them in Surfer. A drawing starts in startDrawing, which asks for the folder and
 * writes the outline, goes on through writeSection for the charts' files and ends in finish, which
 * reports how writing the program went. A failure is shown through the window's prompter and ends
 * the drawing there, so files written before it stay in the folder. The chooser and the folder
 * last accepted live in a holder object that is a child of the window and is made on first use.
 */
#include "app/surfer_sections.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QObject>

#include "app/fence_diagram.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "app/section_windows.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "numerics/file_replace.h"
#include "survey/mesh_model.h"
#include "views/section_maps.h"
#include "views/surfer_bridge.h"

namespace kestrane {

namespace {

// The context literal in each QT_TRANSLATE_NOOP below has to equal this one; otherwise a text is
// extracted under one context, looked up under another and stays untranslated.
const char *const kContext = "kestrane::SurferSections";

QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// Keeps the folder chooser and the folder chosen last as long as the window.
class SurferSectionsHolder : public QObject
{
public:
    explicit SurferSectionsHolder(TMainForm &w) : QObject(&w)
    {
        // holderOf finds the holder by this name; under a different one each call would add
        // another holder, and the chosen folder would be forgotten.
        setObjectName(QStringLiteral("SurferSections"));
        chooseFolder = [&w](const QString &preset) {
            return QFileDialog::getExistingDirectory(
                &w,
                text(QT_TRANSLATE_NOOP("kestrane::SurferSections", "Folder for the Surfer files")),
                preset);
        };
    }
    SurferFolderChooser chooseFolder;
    QString folder;
};

SurferSectionsHolder &holderOf(TMainForm &w)
{
    auto *h = w.findChild<SurferSectionsHolder *>(QStringLiteral("SurferSections"),
                                                  Qt::FindDirectChildrenOnly);
    if (!h)
        h = new SurferSectionsHolder(w);
    return *h;
}

QString name(const std::filesystem::path &p)
{
    return QString::fromStdString(p.string());
}

// The four values are filled in by position, so their order has to follow the fields of
// SectionMapColours.
SectionMapColours coloursOf(const TPseudoSection2d &chart)
{
    const ContourSection &s = chart.section();
    return {s.bandcolors, s.linecolors, s.lineshown, s.showisolines};
}

// One drawing: the folder, the outline of the main window's mesh and the grid of its sections.
struct Drawing {
    std::filesystem::path folder;
    SectionMapGrid grid;
};

// The folder and the model's blanking outline "tmp.bln"; nothing when the user cancelled or a
// file could not be written (said).
std::optional<Drawing> startDrawing(TMainForm &w, int rowFactor)
{
    TTModelSection2d &block = *w.views().blockSection;
    const MeshModel &mesh = block.model();
    // Fewer than two nodes in a direction enclose no cell, so the drawing ends without a message
    // and before the folder question.
    if (mesh.xnodes.size() < 2 || mesh.znodes.size() < 2)
        return std::nullopt;
    const std::optional<std::filesystem::path> folder = ChooseSurferFolder(w);
    if (!folder)
        return std::nullopt;
    const QAction *absolute = w.views().menus->action("Realtopocoordinates1");
    // The left axis's display offset goes into the outline only while this menu item exists and is
    // checked; otherwise 0 is passed.
    const double offset = absolute && absolute->isChecked() ? block.leftAxis().DisplayOffset : 0.0;
    if (auto written = ReplaceFileContents(*folder / "tmp.bln",
                                           WriteBlankingFileText(ModelOutline(mesh), offset));
        !written) {
        w.prompter().error(TranslatedError(written.error()));
        return std::nullopt;
    }
    return Drawing {*folder, SectionMapCounts(mesh.xnodes.size(), mesh.znodes.size(), rowFactor)};
}

// A section's level and data files through the chart's own writers; false when one could not be
// written (said), and then no program follows.
bool writeSection(TMainForm &w, TPseudoSection2d &chart, const SectionMapFiles &files)
{
    Expected<void> written = chart.SaveLevels(QString::fromStdString(files.level));
    // The data file is tried only after the level file succeeded, so `written` holds the first
    // error and at most one message is shown.
    if (written)
        written = chart.SaveXYZ(QString::fromStdString(files.data));
    if (!written)
        w.prompter().error(TranslatedError(written.error()));
    return bool(written);
}

// Only the data and level names vary. The outline and grid names are fixed, so two sections drawn
// into one folder share "tmp.bln" and "tmp.grd".
SectionMapFiles filesIn(const std::filesystem::path &folder, const char *data, const char *level)
{
    return {(folder / data).string(), (folder / level).string(), (folder / "tmp.bln").string(),
            (folder / "tmp.grd").string()};
}

void finish(TMainForm &w, const Drawing &d, const Expected<void> &program)
{
    if (!program) {
        w.prompter().error(TranslatedError(program.error()));
        return;
    }
    w.prompter().inform(text(QT_TRANSLATE_NOOP("kestrane::SurferSections",
                                               "Surfer is not available on this system; the "
                                               "Scripter program and its data were written to %1"))
                            .arg(QDir::toNativeSeparators(name(d.folder))));
}

} // namespace

// Hands out a reference to the stored chooser, so assigning to it replaces the folder dialog of
// this window from then on.
SurferFolderChooser &surferFolderChooser(TMainForm &w)
{
    return holderOf(w).chooseFolder;
}

std::optional<std::filesystem::path> ChooseSurferFolder(TMainForm &w)
{
    SurferSectionsHolder &h = holderOf(w);
    // A folder accepted earlier in this window goes before the remembered one.
    const QString preset = h.folder.isEmpty() ? RememberedHandOverFolder(w) : h.folder;
    const QString folder = h.chooseFolder ? h.chooseFolder(preset) : QString();
    if (folder.isEmpty())
        return std::nullopt;
    const std::filesystem::path dir = folder.toStdString();
    const Expected<std::filesystem::path> program =
        HandOverFile(dir, QCoreApplication::applicationDirPath().toStdString(), "tmp.bas");
    if (!program) {
        w.prompter().error(TranslatedError(program.error()));
        return std::nullopt;
    }
    // Reached only when HandOverFile succeeded, so a folder it refused does not become the next
    // preset.
    h.folder = folder;
    RememberHandOverFolder(w, folder);
    return dir;
}

void DrawSectionsInSurfer(TMainForm &w, GravMagSectionsWindow &window)
{
    const std::optional<Drawing> d = startDrawing(w, kSectionsWindowRowFactor);
    if (!d)
        return;
    const SectionMapFiles first = filesIn(d->folder, "tmp.dat", "tmp.lvl");
    const SectionMapFiles second = filesIn(d->folder, "tmp1.dat", "tmp1.lvl");
    // The second pane is not written once the first has failed, and the program is written only
    // when both panes' files are there.
    if (!writeSection(w, *window.gravityPane, first)
        || !writeSection(w, *window.magneticPane, second))
        return;
    finish(w, *d,
           WriteSurferScript(d->folder / "tmp.bas", d->grid, first, coloursOf(*window.gravityPane),
                             second, coloursOf(*window.magneticPane)));
}

void DrawInSurfer(TMainForm &w)
{
    // With the contour section hidden this returns without a message; DrawmodelinSurfer1Click
    // therefore shows it first.
    if (!w.commands().chartVisible(SectionChart::Contour))
        return;
    const std::optional<Drawing> d = startDrawing(w, kMainWindowRowFactor);
    if (!d)
        return;
    TPseudoSection2d &chart = *w.views().contourSection;
    const SectionMapFiles files = filesIn(d->folder, "tmp.dat", "tmp.lvl");
    if (!writeSection(w, chart, files))
        return;
    finish(w, *d,
           CreatePostMapSCR(d->folder / "tmp.bas", d->grid, files, coloursOf(chart),
                            w.windowTitle().toStdString()));
}

void DrawmodelinSurfer1Click(TMainForm &w)
{
    SectionPresentation &sections = *w.views().sections;
    // The view found comes back on every path.
    struct ViewBack {
        SectionPresentation &sections;
        // Filled from UpdateSectionMenu when `back` is made, before any switch, so it still tells
        // which view to return to.
        SectionPresentation::SectionChecks found;
        bool switched = false;
        ~ViewBack()
        {
            if (!switched)
                return;
            // With neither check set there is no view to go back to, and the contour section stays
            // on show.
            if (found.smooth)
                sections.Smoothsection1Click();
            else if (found.block)
                sections.Blocksection1Click();
        }
    } back {sections, sections.UpdateSectionMenu()};
    if (!w.commands().chartVisible(SectionChart::Contour)) {
        // Set before the switch, so that the destructor also restores the view if the switch
        // itself throws.
        back.switched = true;
        sections.Contoursection1Click();
    }
    DrawInSurfer(w);
}

void WireSurferSections(TMainForm &w)
{
    holderOf(w);
    w.views().menus->wire("DrawmodelinSurfer1", [&w] { DrawmodelinSurfer1Click(w); });
}

} // namespace kestrane
