// The SEG-Y dialog: the step refused before a file is asked for, a cancelled file choice keeps
// the dialog open, a chosen name gets ".sgy".

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <filesystem>

#include "survey/mesh_model.h"
#include "views/ui/segy_dialog.h"

using namespace kestrane;

TEST(SegyDialog, StepFileAndCancel)
{
    QTemporaryDir dir;
    MeshModel mesh;
    mesh.SetMesh({0, 10, 20}, {0, 5, 10}, {}, 2.0);
    const std::vector<std::vector<double>> grid = mesh.grids.front();
    SegyDialog d;
    d.model = [&] { return SegyModelInput {&mesh, &grid, 0.0}; };
    QString answer;
    int asked = 0;
    QStringList errors;
    d.chooseFile = [&] {
        ++asked;
        return answer;
    };
    d.showError = [&](const QString &text) { errors << text; };
    EXPECT_EQ(d.windowTitle(), QStringLiteral("SegY export"));
    EXPECT_EQ(d.depthStepEdit->text(), QStringLiteral("0.1"));

    struct Case {
        const char *step;
    } refused[] = {{"0"}, {"-2"}, {"step"}, {""}};
    d.show();
    for (const Case &c : refused) {
        d.depthStepEdit->setText(QString::fromLatin1(c.step));
        d.okButton->click();
        EXPECT_TRUE(d.isVisible()) << c.step;
    }
    EXPECT_EQ(errors.size(), int(std::size(refused)));
    EXPECT_EQ(asked, 0);

    // Cancelled: nothing written, the dialog stays.
    d.depthStepEdit->setText(QStringLiteral("0.5"));
    d.okButton->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(d.isVisible());

    answer = dir.filePath(QStringLiteral("model.txt"));
    d.okButton->click();
    EXPECT_FALSE(d.isVisible());
    const std::filesystem::path file = dir.filePath(QStringLiteral("model.sgy")).toStdString();
    ASSERT_TRUE(std::filesystem::exists(file));
    // 4 traces of 21 samples (0 .. 10 m at 0.5 m).
    EXPECT_EQ(std::filesystem::file_size(file), 3600u + 4u * (240u + 4u * 21u));
    EXPECT_EQ(errors.size(), int(std::size(refused)));
}
