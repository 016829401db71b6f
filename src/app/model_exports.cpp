/*
 * Writes the model and its pictures out: SEGY through a dialog, an Excel sheet, a bitmap, a
 * section file with its picture, and DXF. Most of these take the mesh from the block section, and
 * several add its left axis offset to shift the depths. SaveBitmap, SaveSectionFile and ExportDXF
 * return their errors for the caller to show, while Model2Click shows its own. The file chooser
 * and the SEGY dialog sit in a holder that is made on first use and belongs to the window.
 */
#include "app/model_exports.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "boreholes/section_file.h"
#include "charts/contour/pseudo_section.h"
#include "charts/picture_files.h"
#include "charts/plot/export.h"
#include "charts/plot/image_item.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/polygon/polygon_dxf.h"
#include "charts/section2d/mesh_dxf.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "numerics/file_replace.h"
#include "views/model_sheet.h"
#include "views/segy_export.h"
#include "views/ui/segy_dialog.h"

#pragma push_macro("slots")
#undef slots
#include "interp/borehole_command.h"
#include "interp/chart_services.h"
#include "interp/sounding_services.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// Has to match the context literal in the QT_TRANSLATE_NOOP marks below. Those mark the strings
// for the translation tools, while the lookup at run time uses this value, and a mismatch would
// leave the texts untranslated.
const char *const kContext = "kestrane::ModelExports";

QString text(const char *source) { return QCoreApplication::translate(kContext, source); }

// Keeps the export dialogs and the file choices as long as the window.
class ModelExportsHolder : public QObject
{
public:
    explicit ModelExportsHolder(TMainForm &w) : QObject(&w)
    {
        setObjectName(QStringLiteral("ModelExports"));
        chooseSheetFile = [&w] {
            return QFileDialog::getSaveFileName(
                &w, text(QT_TRANSLATE_NOOP("kestrane::ModelExports", "Export to Excel")), QString(),
                text(QT_TRANSLATE_NOOP("kestrane::ModelExports", "Excel files"))
                    + QStringLiteral(" (*.xlsx)"));
        };
    }
    SheetFileChooser chooseSheetFile;
    // Null until segyDialog is first called.
    SegyDialog *segy = nullptr;
};

ModelExportsHolder &holderOf(TMainForm &w)
{
    auto *h = w.findChild<ModelExportsHolder *>(QStringLiteral("ModelExports"),
                                                Qt::FindDirectChildrenOnly);
    // Made on demand, so the functions here work even before WireModelExports has run. The
    // constructor hands the new object to the window, which deletes it.
    if (!h)
        h = new ModelExportsHolder(w);
    return *h;
}

bool checked(TMainForm &w, std::string_view name)
{
    const QAction *a = w.views().menus->action(name);
    return a && a->isChecked();
}

// Gives null when the window has no such chart, so the result needs a test before use.
plot::Chart *chartOf(TMainForm &w, SectionChart chart)
{
    const MainWindowViews &v = w.views();
    switch (chart) {
    case SectionChart::Polygon:
        return v.polygonChart;
    case SectionChart::Mesh:
        return v.blockSection;
    case SectionChart::Contour:
        return v.contourSection;
    }
    return nullptr;
}

Expected<void> writeText(const std::filesystem::path &file, const std::string &bytes)
{
    return ReplaceFileContents(file, bytes);
}

std::filesystem::path pathOf(const QString &name) { return std::filesystem::path(name.toStdString()); }

} // namespace

SheetFileChooser &sheetFileChooser(TMainForm &w) { return holderOf(w).chooseSheetFile; }

SegyDialog &segyDialog(TMainForm &w)
{
    ModelExportsHolder &h = holderOf(w);
    if (!h.segy) {
        h.segy = new SegyDialog(w.views().window);
        TTModelSection2d *section = w.views().blockSection;
        // Called when the dialog needs the model, so it sees the mesh of that moment. The result
        // holds pointers into the section's model and must not be kept while that changes. The
        // empty table is static because its address leaves the function.
        h.segy->model = [section] {
            const MeshModel &m = section->model();
            static const std::vector<std::vector<double>> none;
            return SegyModelInput {&m, m.grids.empty() ? &none : &m.grids.front(),
                                   section->leftAxis().DisplayOffset};
        };
    }
    return *h.segy;
}

void ExportmodeltoSEGY1Click(TMainForm &w) { segyDialog(w).exec(); }

void Model2Click(TMainForm &w)
{
    // An unset chooser is treated like a cancelled dialog.
    QString name = holderOf(w).chooseSheetFile ? holderOf(w).chooseSheetFile() : QString();
    if (name.isEmpty())
        return;
    name = WithPictureExtension(name, QStringLiteral(".xlsx"));
    TTModelSection2d &section = *w.views().blockSection;
    const MeshModel &mesh = section.model();
    const double offset = section.leftAxis().DisplayOffset;
    LayeredModelDialog *layered = w.commands().parts().layeredModel;
    SheetTable table;
    // The layer sheet needs both the layered button down and the dialog that holds the layers. In
    // every other case the mesh itself is written, with an empty table standing in when it has no
    // grids.
    if (checked(w, "SpeedButton21") && layered) {
        // The parameter names as the layered-model settings list them.
        const char *const kinds[] = {"Gravity", "Magnetic", "Velocity", "Resistivity"};
        std::vector<std::string> names;
        for (const char *k : kinds)
            names.push_back(QCoreApplication::translate("kestrane::LayeredModelSettingsDialog", k)
                                .toStdString());
        table = LayerSheet(mesh, layered->layers(), names, offset);
    } else {
        static const std::vector<std::vector<double>> none;
        table = MeshSheet(mesh, mesh.grids.empty() ? none : mesh.grids.front(), offset,
                          section.leftAxis().DisplayFactor);
    }
    const Expected<void> written = WriteSheetXlsx(pathOf(name), table);
    if (!written)
        w.prompter().error(TranslatedError(written.error()));
}

void Outputsettings1Click(TMainForm &w)
{
    PictureSettingsDialog::instance(w.views().window).exec();
}

// Polygon goes before mesh, and contour is the answer when neither is visible, so a contour result
// does not prove that the contour chart is on screen.
SectionChart ShownSectionChart(TMainForm &w)
{
    MainWindowCommands &c = w.commands();
    if (c.chartVisible(SectionChart::Polygon) && w.views().polygonChart)
        return SectionChart::Polygon;
    if (c.chartVisible(SectionChart::Mesh))
        return SectionChart::Mesh;
    return SectionChart::Contour;
}

// With modelOnly the section alone is saved at the scale of the picture settings. Otherwise the
// data graph and the section are drawn one above the other on a single sheet.
Expected<void> SaveBitmap(TMainForm &w, const QString &fileName, bool modelOnly)
{
    plot::Chart *section = chartOf(w, ShownSectionChart(w));
    if (!section)
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "No section is shown."));
    if (modelOnly)
        return PictureSettingsDialog::instance(w.views().window)
            .SaveScaledBitmap(fileName, *section);
    // Lets waiting resize and paint events finish, so the chart sizes read below are current.
    QCoreApplication::processEvents();
    plot::Chart *graph = w.views().dataGraph;
    const QImage top = plot::renderChartImage(graph->data(), graph->size());
    const QImage bottom = plot::renderChartImage(section->data(), section->size());
    // As wide as the wider chart: neither is cut, and what neither covers stays white.
    QImage sheet(std::max(top.width(), bottom.width()), top.height() + bottom.height(),
                 QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        // The inner block ends the painter before the sheet is saved; an image should not be used
        // elsewhere while a painter is still active on it.
        QPainter p(&sheet);
        p.drawImage(0, 0, top);
        p.drawImage(0, top.height(), bottom);
    }
    return SaveBitmapFile(sheet, WithPictureExtension(fileName, QStringLiteral(".bmp")));
}

Expected<void> SaveSectionFile(TMainForm &w, const QString &fileName, SectionChart chart)
{
    const std::filesystem::path sec = SectionFileName(pathOf(fileName));
    TPseudoSection2d *contour = w.views().contourSection;
    // Only a contour section without smoothing is saved as vector SVG. The other cases go through
    // an image, and the same flag decides the picture's file name.
    const bool vector = chart == SectionChart::Contour && !contour->section().smoothmode;
    const std::filesystem::path pictureFile = SectionPictureName(sec, vector);
    const QString picture = QString::fromStdString(pictureFile.string());
    const MeshModel &mesh = w.views().blockSection->model();

    // The picture first: a section file never names a picture that was not written.
    QImage image;
    if (vector) {
        const QRect shown = contour->pictureRect();
        const QPicture &pic = contour->picture();
        const QRectF source = contour->imagetool && contour->imagetool->pictureRect.isValid()
            ? contour->imagetool->pictureRect
            : QRectF(pic.boundingRect());
        // The visible rectangle gives the size if it is usable, otherwise the picture's own bounds
        // do. If those are empty too, 1 by 1 is used, so the SVG is never given an empty size.
        const QSize size = shown.isValid() && !shown.isEmpty() ? shown.size()
                                                               : pic.boundingRect().size();
        if (auto saved = SavePictureSvg(pic, source, size.isEmpty() ? QSize(1, 1) : size, picture);
            !saved)
            return saved;
    } else {
        // A polygon request without a polygon chart falls through to the contour image. If no
        // branch yields an image, the function fails before any file is written.
        if (chart == SectionChart::Polygon && w.views().polygonChart)
            image = w.views().polygonChart->GetAreaBitmap(mesh.xmin, mesh.xmax, mesh.ztop,
                                                          mesh.zbottom);
        else if (chart == SectionChart::Mesh)
            image = w.views().blockSection->picture();
        else if (contour->imagetool)
            image = contour->imagetool->image;
        if (image.isNull())
            return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The section has no picture to save."));
        if (auto saved = SaveBitmapFile(image, picture); !saved)
            return saved;
    }
    const SectionCorners box {mesh.xmin, mesh.ztop, mesh.xmax, mesh.zbottom};
    if (auto written = writeText(sec, SectionFileText(pictureFile.string(), box)); !written)
        return written;
    // The question comes after both files are written. A yes overwrites the picture under the same
    // name, so the section file still points to it. Vector pictures are not offered this, as no
    // image was made for them.
    if (!vector
        && w.prompter().askYesNo(
            text(QT_TRANSLATE_NOOP("kestrane::ModelExports",
                                   "Would you like create grayscale image?")))) {
        BitmapToGray(image);
        return SaveBitmapFile(image, picture);
    }
    return {};
}

// Returns true when the file is written and false when the user cancels the scales dialog, which
// is not an error. The cancel comes before the view is touched.
Expected<bool> ExportDXF(TMainForm &w, const QString &fileName)
{
    OutputScales scales;
    if (!OutputScalesDialog::instance(w.views().window).edit(scales))
        return false;
    // The contour chart carries the bands and isolines: it is shown for the export and the mesh
    // section comes back afterwards, whatever the export's outcome.
    SectionPresentation &sections = *w.views().sections;
    TTModelSection2d &block = *w.views().blockSection;
    // The destructor puts the view back, so it happens on each way out of the function, failure
    // included. Both flags are stored before the switch to the contour chart, which may change the
    // values they come from. If the mesh section was not shown, nothing is switched in either
    // direction.
    struct ViewBack {
        SectionPresentation &sections;
        bool meshShown;
        bool smooth;
        ~ViewBack()
        {
            if (!meshShown)
                return;
            if (smooth)
                sections.Smoothsection1Click();
            else
                sections.Blocksection1Click();
        }
    } back {sections, w.common().ModelType == 1, block.smoothmode};
    if (back.meshShown)
        sections.Contoursection1Click();
    const MeshModel &mesh = block.model();
    static const ararofdoubleM none;
    MeshDxfInput in;
    in.mesh = &mesh;
    // The input keeps an address, so the empty grid is static and not a temporary.
    in.grid = mesh.grids.empty() ? &none : &mesh.grids.front();
    in.valueColor = [&block](double v) { return block.ValueToColor(v); };
    in.displayOffset = block.leftAxis().DisplayOffset;
    in.contours = w.views().contourSection;
    in.boreholes = &w.state().shownboreholes;
    // Borehole heads on the active line's relief, as the sections draw them.
    in.reliefDepth = [&mesh](double x) { return SectionReliefDepth(mesh, x); };
    if (auto written = ExportMeshDXF(fileName.toStdString(), in, scales); !written)
        return fail(written.error());
    return true;
}

void WireModelExports(TMainForm &w)
{
    // Called for its side effect: the holder exists from here on, before a menu item is used.
    holderOf(w);
    MainMenus &menus = *w.views().menus;
    menus.wire("ExportmodeltoSEGY1", [&w] { ExportmodeltoSEGY1Click(w); });
    menus.wire("Model2", [&w] { Model2Click(w); });
    menus.wire("Outputsettings1", [&w] { Outputsettings1Click(w); });
}

} // namespace kestrane
