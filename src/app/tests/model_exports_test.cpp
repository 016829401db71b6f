// The model's exports through the menu: SEG-Y, the spreadsheet, the picture settings, and the
// picture choices of "Save data file" (worksheet, model picture, section file).

#include "app/model_exports.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/model_commands.h"
#include "app/project_commands.h"
#include "app_test_util.h"
#include "boreholes/section_file.h"
#include "charts/contour/pseudo_section.h"
#include "charts/picture_files.h"
#include "charts/polygon/polygon_dxf.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"
#include "views/ui/segy_dialog.h"

#pragma push_macro("slots")
#undef slots
#include "interp/chart_services.h"
#pragma pop_macro("slots")

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

struct Window {
    test::TestMainWindow window;
    // The window's own scratch folder: ctest runs this fixture's tests side by side.
    fs::path dir = window.settings.dir() / "model_exports";
    Window()
    {
        fs::create_directories(dir);
        EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(test::kExampleData.string())));
    }
    TMainForm &form() const { return *window.form; }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    ProjectCommands &project() const
    {
        return *window->findChild<ProjectCommands *>(QStringLiteral("ProjectCommands"));
    }
    // "Save file" with the type and the name answered.
    void save(int type, const fs::path &file)
    {
        project().runSaveDialog = [this, type, file](const QString &) {
            project().saveType = type;
            return QString::fromStdString(file.string());
        };
        action("Savefile1")->trigger();
    }
};

std::string bytesOf(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ModelExports, SegyAndSpreadsheetThroughTheMenu)
{
    Window w;
    const MeshModel &mesh = w.form().views().blockSection->model();
    ASSERT_GE(mesh.xnodes.size(), 2u);

    // SEG-Y: the dialog asks for the step, then the file.
    SegyDialog &segy = segyDialog(w.form());
    segy.chooseFile = [&] { return QString::fromStdString((w.dir / "model").string()); };
    test::DialogWatch<SegyDialog> watch([](SegyDialog &d) {
        d.depthStepEdit->setText(QStringLiteral("5"));
        d.okButton->click();
    });
    ASSERT_TRUE(w.action("ExportmodeltoSEGY1")->isEnabled());
    w.action("ExportmodeltoSEGY1")->trigger();
    EXPECT_EQ(watch.shown, 1);
    const fs::path sgy = w.dir / "model.sgy";
    ASSERT_TRUE(fs::exists(sgy));
    const std::string head = bytesOf(sgy);
    ASSERT_GE(head.size(), 3600u);
    // The trace count of the binary header: one more than the X nodes.
    EXPECT_EQ(std::uint8_t(head[3212]) | std::uint8_t(head[3213]) << 8, int(mesh.xnodes.size() + 1));

    // "Export to Excel" → "Model": an .xlsx (a zip container) whatever the name's extension.
    sheetFileChooser(w.form()) = [&] { return QString::fromStdString((w.dir / "model.xls").string()); };
    ASSERT_TRUE(w.action("Model2")->isEnabled());
    w.action("Model2")->trigger();
    EXPECT_EQ(bytesOf(w.dir / "model.xlsx").substr(0, 2), "PK");
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
}

TEST(ModelExports, PictureSettingsAndThePictureChoicesOfSave)
{
    Window w;
    // "Bitmap output settings" shows the dialog; its fields stay for the next pictures.
    test::DialogWatch<PictureSettingsDialog> settings([](PictureSettingsDialog &d) {
        d.verticalScaleEdit->setText(QStringLiteral("100"));
        d.horizontalScaleEdit->setText(QStringLiteral("100"));
        d.okButton->click();
    });
    ASSERT_TRUE(w.action("Outputsettings1")->isEnabled());
    w.action("Outputsettings1")->trigger();
    EXPECT_EQ(settings.shown, 1);

    const MainWindowViews &v = w.form().views();
    // The worksheet: the data graph above the section chart, as wide as the wider one.
    w.save(ProjectCommands::kSaveWorksheet, w.dir / "sheet.gmp");
    const QImage sheet(QString::fromStdString((w.dir / "sheet.bmp").string()));
    ASSERT_FALSE(sheet.isNull());
    const SectionChart shown = ShownSectionChart(w.form());
    const QWidget *section = shown == SectionChart::Mesh
        ? static_cast<QWidget *>(v.blockSection)
        : static_cast<QWidget *>(v.contourSection);
    EXPECT_EQ(sheet.width(), std::max(v.dataGraph->width(), section->width()));
    EXPECT_EQ(sheet.height(), v.dataGraph->height() + section->height());

    // The model picture through the picture settings.
    w.save(ProjectCommands::kSaveModelPicture, w.dir / "section");
    EXPECT_FALSE(QImage(QString::fromStdString((w.dir / "section.bmp").string())).isNull());

    // The section file of the mesh section: a bitmap, turned grey on Yes.
    w.action("Blocksection1")->trigger();
    ASSERT_EQ(ShownSectionChart(w.form()), SectionChart::Mesh);
    w.window.prompter.answers = {Prompter::Answer::Yes};
    w.save(ProjectCommands::kSaveSectionFile, w.dir / "mesh.gmp");
    const auto read = ReadSectionFile(w.dir / "mesh.sec");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->picture, w.dir / "mesh.bmp");
    const MeshModel &mesh = v.blockSection->model();
    // The model box in the section file's 23-character number text.
    const SectionCorners box {mesh.xmin, mesh.ztop, mesh.xmax, mesh.zbottom};
    EXPECT_NEAR(read->corners.x1, box.x1, 1e-9 * std::fabs(box.x1) + 1e-12);
    EXPECT_NEAR(read->corners.z1, box.z1, 1e-9 * std::fabs(box.z1) + 1e-12);
    EXPECT_NEAR(read->corners.x2, box.x2, 1e-9 * std::fabs(box.x2) + 1e-12);
    EXPECT_NEAR(read->corners.z2, box.z2, 1e-9 * std::fabs(box.z2) + 1e-12);
    EXPECT_EQ(w.window.prompter.questions.size(), 1);
    const QImage grey(QString::fromStdString(read->picture.string()));
    ASSERT_FALSE(grey.isNull());
    for (int x = 0; x < grey.width(); x += 7)
        for (int y = 0; y < grey.height(); y += 7) {
            const QRgb c = grey.pixel(x, y);
            ASSERT_TRUE(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c)) << x << " " << y;
        }

    // The contour section showing its vector picture: an SVG, and no grey question.
    w.action("Contoursection1")->trigger();
    ASSERT_EQ(ShownSectionChart(w.form()), SectionChart::Contour);
    ASSERT_FALSE(v.contourSection->section().smoothmode);
    w.save(ProjectCommands::kSaveSectionFile, w.dir / "contours");
    const auto vector = ReadSectionFile(w.dir / "contours.sec");
    ASSERT_TRUE(vector);
    EXPECT_EQ(vector->picture, w.dir / "contours.svg");
    QProcess xmllint;
    xmllint.start(QStringLiteral("/usr/bin/xmllint"),
                  {QStringLiteral("--noout"), QString::fromStdString(vector->picture.string())});
    ASSERT_TRUE(xmllint.waitForFinished(60000)) << "xmllint (libxml2-utils) is missing";
    EXPECT_EQ(xmllint.exitCode(), 0) << xmllint.readAllStandardError().toStdString();
    EXPECT_NE(bytesOf(vector->picture).find("<svg"), std::string::npos);
    EXPECT_EQ(w.window.prompter.questions.size(), 1);
    EXPECT_TRUE(w.window.prompter.errors.isEmpty()) << w.window.prompter.errors.join('\n').toStdString();
}

TEST(ModelExports, MeshDxfThroughTheMenuWithTheViewBroughtBack)
{
    Window w;
    w.action("Smoothsection1")->trigger();
    ASSERT_EQ(w.form().common().ModelType, 1);
    test::DialogWatch<OutputScalesDialog> scales([](OutputScalesDialog &d) { d.accept(); });
    dxfFileChooser(w.form()) = [&] { return QString::fromStdString((w.dir / "mesh.txt").string()); };
    ASSERT_TRUE(w.action("ExporttoDXF1")->isEnabled());
    w.action("ExporttoDXF1")->trigger();
    EXPECT_EQ(scales.shown, 1);
    const std::string dxf = bytesOf(w.dir / "mesh.dxf");
    for (const char *layer : {"boreholes", "mesh", "contours", "isolines", "cutting", "colorbar"})
        EXPECT_NE(dxf.find(layer), std::string::npos) << layer;
    EXPECT_TRUE(w.window.prompter.errors.isEmpty());
    // The mesh section in its smooth view again.
    EXPECT_EQ(w.form().common().ModelType, 1);
    EXPECT_TRUE(w.form().views().blockSection->smoothmode);

    // A file that cannot be written: the message, and the block view back as it was.
    w.action("Blocksection1")->trigger();
    dxfFileChooser(w.form()) = [&] { return QString::fromStdString((w.dir / "no folder" / "m").string()); };
    w.action("ExporttoDXF1")->trigger();
    EXPECT_EQ(w.window.prompter.errors.size(), 1);
    EXPECT_EQ(w.form().common().ModelType, 1);
    EXPECT_FALSE(w.form().views().blockSection->smoothmode);
}

}  // namespace KESTRANE_UNITY_ID
