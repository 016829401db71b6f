// The block section of the main window edits with the mouse as it opens: a click paints the
// cursor value into the cell under it, Ctrl+Z takes it back, an inserted mesh line marks the
// sensitivity matrix stale.

#include <gtest/gtest.h>

#include <filesystem>

#include <QSignalSpy>
#include <QTest>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app_test_util.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace {

namespace fs = std::filesystem;

const fs::path kExample =
    fs::weakly_canonical(fs::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm");

QPoint pixelOf(const TTModelSection2d &s, double x, double z)
{
    return {int(std::floor(s.data().bottomAxis().valueToPixel(x) + 0.5)),
            int(std::floor(s.data().leftAxis().valueToPixel(z) + 0.5))};
}

} // namespace

TEST(SectionEditing, TheBlockSectionEditsWithTheMouse)
{
    kestrane::test::TestMainWindow w;
    w->commands().arguments = [] { return QStringList(); };
    w->show();
    ASSERT_TRUE(w->commands().OpenData(QString::fromStdString(kExample.string())))
        << w.prompter.errors.join("|").toStdString();
    TTModelSection2d &section = *w->views().blockSection;
    ASSERT_TRUE(section.isVisible());
    MeshModel &mesh = section.model();
    ASSERT_GE(mesh.lastcol, 2);
    ASSERT_GE(mesh.lastrow, 2);

    const double x = (mesh.xnodes[1] + mesh.xnodes[2]) / 2;
    const double z = (mesh.NodeZ(1, 1) + mesh.NodeZ(1, 2) + mesh.NodeZ(2, 1) + mesh.NodeZ(2, 2)) / 4;
    const double before = mesh.grids[0][1][1];
    const double painted = before == 0.25 ? 0.5 : 0.25;
    section.view().cursorvalue = painted;
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, pixelOf(section, x, z));
    EXPECT_EQ(mesh.grids[0][1][1], painted);
    QTest::keyClick(w.form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(mesh.grids[0][1][1], before);

    // A vertical line put through a horizontal one changes the geometry the matrix was built for.
    w->state().forward.matrixdirty = false;
    section.view().editmode = kModeAddLine;
    const std::size_t columns = mesh.xnodes.size();
    const double lineZ = (mesh.NodeZ(1, 1) + mesh.NodeZ(2, 1)) / 2;
    QTest::mouseClick(&section, Qt::LeftButton, Qt::NoModifier, pixelOf(section, x, lineZ));
    EXPECT_EQ(mesh.xnodes.size(), columns + 1);
    EXPECT_TRUE(w->state().forward.matrixdirty);
}
