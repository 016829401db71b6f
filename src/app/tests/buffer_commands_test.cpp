// The "Buffer" menu, the two secondary section windows and the shaded map, clicked on the
// offscreen window with the example's two lines open.

#include "app/buffer_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/section_windows.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "dialog_watch.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

// Bound by reference, so the path is not copied while the program's statics are still being set
// up.
const std::filesystem::path &kExample = kestrane::test::kExampleData;

// A main window of its own for each test, so that the survey, the model buffers and the prompter's
// queued answers do not carry over between tests. Commands are run through their menu actions,
// which tests the wiring from action to command along with the command itself.
struct Window {
    kestrane::test::TestMainWindow window;
    explicit Window(bool open = true)
    {
        // EXPECT and not ASSERT, because the ASSERT macros return from the enclosing function and
        // cannot be used in a constructor. A failed opening is recorded, but the test body still
        // runs after it.
        if (open) {
            EXPECT_TRUE(window->commands().OpenData(QString::fromStdString(kExample.string())));
        }
    }
    // With this, w->x reaches the main form and w.x the helpers below. The pointer is not const
    // although the method is, so the const helpers can still change the form's state.
    TMainForm *operator->() const { return window.form.get(); }
    test::ScriptedPrompter &prompter() { return window.prompter; }
    QAction *action(std::string_view name) const { return window->views().menus->action(name); }
    void click(std::string_view name) const
    {
        QAction *a = action(name);
        ASSERT_NE(a, nullptr) << name;
        // A disabled action ignores trigger() without a word, so a test that expects no effect
        // would pass for the wrong reason. A failed ASSERT here leaves only click(); the calling
        // test goes on.
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // Emits by hand the signal that Qt sends before a menu opens, so the captions and ticks are
    // refreshed without a popup on the screen.
    void openBufferMenu() const { Q_EMIT window->views().menus->menu("Buffer1")->aboutToShow(); }
    MeshModel &mesh() const { return window->state().mesh; }
    tlinesd &line() const
    {
        // Needs an open line: activeline is used as an index unchecked. The reference returned
        // points into the lines vector and is lost when lines are added or removed.
        survey &s = window->state().survdata;
        return s.lines[std::size_t(s.activeline)];
    }
    // Every cell of a grid at base + small steps, so that each model is told from the others.
    static void fill(ararofdoubleM &grid, double base, double step)
    {
        // Cells with the same c + r get the same value: base 2.0 and step 0.01 give 2.05 in cell
        // (3, 2). A step of 0 makes the grid uniform, and an empty grid is left alone.
        for (std::size_t c = 0; c < grid.size(); ++c)
            for (std::size_t r = 0; r < grid[c].size(); ++r)
                grid[c][r] = base + step * double(c + r);
    }
};

TEST(ModelBuffers, TheFirstClickStoresTheSecondAsksToStoreOrRestore)
{
    Window w;
    ASSERT_FALSE(w.mesh().xnodes.empty());
    Window::fill(w.mesh().grids[0], 2.0, 0.01);
    // Kept as a value of its own, since the grid is overwritten twice below and compared with this
    // one after each change.
    const ararofdoubleM stored = w.mesh().grids[0];

    // One name is queued and the first store uses it up. The name question at the end of the test
    // therefore finds no answer, which counts as cancelling.
    w.prompter().inputs = {"ten iterations"};
    w.click("Model31");
    EXPECT_TRUE(w.prompter().choiceCalls.isEmpty()); // an empty slot is filled without asking
    ASSERT_EQ(w.prompter().inputCalls.size(), 1);
    // The last field is the text offered for editing; an unnamed slot offers its own caption.
    EXPECT_EQ(w.prompter().inputCalls[0], "||Model 3");
    // The first store makes room for the five slots at once. "Model 3" is index 2, one less than
    // the number in its caption.
    ASSERT_EQ(w.line().buffers.size(), 5u);
    EXPECT_EQ(w.line().buffers[2].cellvalues[0], stored);

    // The name typed is the caption at the next opening; only the filled slot is checked.
    w.openBufferMenu();
    EXPECT_EQ(w.action("Model31")->text(), "ten iterations");
    EXPECT_TRUE(w.action("Model31")->isChecked());
    EXPECT_FALSE(w.action("Model11")->isChecked());
    EXPECT_EQ(w.action("Model51")->text(), "Model 5");

    // The model changes; "From buffer" brings the stored one back.
    Window::fill(w.mesh().grids[0], 3.0, 0.02);
    // The answer is the index of the button in the question: 0 is "To buffer" and 1 is "From
    // buffer".
    w.prompter().choices = {1};
    w.click("Model31");
    ASSERT_EQ(w.prompter().choiceCalls.size(), 1);
    EXPECT_EQ(w.prompter().choiceCalls[0],
              "Working with buffer|Working with buffer|To buffer|From buffer");
    EXPECT_EQ(w.mesh().grids[0], stored);

    // Closing the question changes nothing.
    Window::fill(w.mesh().grids[0], 4.0, 0.03);
    const ararofdoubleM edited = w.mesh().grids[0];
    // The queued choice was used up by the click before, so this question is closed without an
    // answer.
    w.click("Model31");
    EXPECT_EQ(w.mesh().grids[0], edited);
    EXPECT_EQ(w.line().buffers[2].cellvalues[0], stored);

    // "To buffer" stores the edited model; cancelling the name keeps it.
    w.prompter().choices = {0};
    w.click("Model31");
    EXPECT_EQ(w.line().buffers[2].cellvalues[0], edited);
    EXPECT_EQ(w.line().buffers[2].name, "ten iterations");
}

TEST(ModelBuffers, RestoringBringsBackAnotherMeshWithBothMethodsAndLimits)
{
    Window w;
    Window::fill(w.mesh().grids[0], 2.0, 0.01);
    if (!w.mesh().secondgrid.empty())
        Window::fill(w.mesh().secondgrid, 0.01, 0.001);
    // Limits unlike a new model's, so that the comparison at the end shows they came back from the
    // buffer.
    w.mesh().limits[0][0] = {1.5, 3.5};
    const MeshModel before = w.mesh();
    // No name is queued, so the name question is cancelled; the model is stored all the same, as
    // the restore below shows.
    w.click("Model11");

    arofdoubleM x = w.mesh().xnodes;
    // Taking out the second node changes the number of columns. Copying back only the cell values
    // would then leave grid and nodes of different sizes, so the restore must replace the nodes
    // too.
    x.erase(x.begin() + 1);
    w.mesh().SetXNodes(x);
    ASSERT_NE(w.mesh().xnodes, before.xnodes);

    w.prompter().choices = {1};
    w.click("Model11");
    EXPECT_EQ(w.mesh().xnodes, before.xnodes);
    EXPECT_EQ(w.mesh().znodes, before.znodes);
    EXPECT_EQ(w.mesh().grids[0], before.grids[0]);
    EXPECT_EQ(w.mesh().secondgrid, before.secondgrid);
    EXPECT_EQ(w.mesh().limits, before.limits);
    EXPECT_TRUE(w.prompter().errors.isEmpty());
}

TEST(ModelBuffers, OpenShowsTheStoredSlotsInOrderWithOneColourRange)
{
    Window w;
    Window::fill(w.mesh().grids[0], 2.0, 0.01); // densities above 0
    w.prompter().inputs = {"first"};
    w.click("Model11");
    Window::fill(w.mesh().grids[0], -0.3, 0.01); // contrasts below 0
    w.prompter().inputs = {"fourth"};
    w.click("Model41");
    // A fifth slot filled with 9.0 throughout. It gets no pane, and if it were counted in the
    // common range the maximum would reach 9.0, which the check on usermax below would catch.
    Window::fill(w.mesh().grids[0], 9.0, 0.0);
    w.click("Model51"); // never shown

    w.click("Open1");
    BufferSectionsWindow *window = w->dialogs().find<BufferSectionsWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->mode, BufferSectionsWindow::SectionsFromBuffer);
    EXPECT_EQ(window->windowTitle(), "Sections from buffer");
    const auto &p = window->panes;
    // Slots 1 and 4 take the first two panes: the panes are filled in slot order without gaps for
    // the empty slots, and the spare ones are hidden.
    EXPECT_FALSE(p[0]->isHidden());
    EXPECT_FALSE(p[1]->isHidden());
    EXPECT_TRUE(p[2]->isHidden());
    EXPECT_TRUE(p[3]->isHidden());
    EXPECT_EQ(p[0]->data().title.text, "Gravity contour-section first");
    EXPECT_EQ(p[1]->data().title.text, "Gravity contour-section fourth");
    // One range: the smallest minimum and the largest maximum; linear, as it reaches below 0.
    for (int k = 0; k < 2; ++k) {
        const ContourSection &s = p[std::size_t(k)]->section();
        EXPECT_TRUE(s.userrange);
        EXPECT_FALSE(s.logscale) << k;
        EXPECT_EQ(s.usermin, p[0]->section().usermin);
        EXPECT_EQ(s.usermax, p[0]->section().usermax);
        // The stored values rise from 2.0 in one model and from -0.3 in the other. A range worked
        // out for pane 0 alone would start near 2.0 and fail here.
        EXPECT_LT(s.usermin, -0.25) << k;
        EXPECT_GT(s.usermax, 2.0) << k;
        EXPECT_LT(s.usermax, 9.0) << k;
        EXPECT_EQ(s.gridx, w.mesh().xnodes);
    }

    // Densities above 0 in both: logarithmic.
    Window::fill(w.mesh().grids[0], 2.5, 0.01);
    // Slot 4 is in use by now, so the click asks first, and 0 overwrites the contrasts with
    // densities.
    w.prompter().choices = {0};
    w.click("Model41");
    w.click("Open1");
    // p still refers to the panes of the first opening, so this also relies on "Open" filling the
    // same window again.
    EXPECT_TRUE(p[0]->section().logscale);
    EXPECT_TRUE(p[1]->section().logscale);
    window->close();
}

TEST(ModelBuffers, NothingIsStoredOrShownWithoutLines)
{
    Window w(false);
    // click() requires an enabled action, so it is the command and not a greyed item that has to
    // cope with the missing line.
    w.click("Model21");
    w.click("Open1");
    w.openBufferMenu();
    EXPECT_TRUE(w.prompter().inputCalls.isEmpty());
    const BufferSectionsWindow *window = w->dialogs().find<BufferSectionsWindow>();
    // Whether the window object exists is left open; what matters is that nothing is on the
    // screen.
    EXPECT_TRUE(window == nullptr || !window->isVisible());
}

TEST(SectionsWindow, WithMagneticsActiveTheGravityPaneShowsThePartnerGrid)
{
    Window w;
    // The example has to carry both methods, or there would be no partner grid to look at.
    ASSERT_TRUE(w.line().hasgrav && w.line().hasmag);
    w.click("SpeedButton3");
    ASSERT_EQ(w->state().survdata.method, kMagnetics);
    ASSERT_FALSE(w.mesh().secondgrid.empty());
    // With magnetics active, grids[0] holds the magnetic model and secondgrid the gravity one. The
    // two uniform values, 0.02 and 2.5, tell at once which grid a pane was given.
    Window::fill(w.mesh().grids[0], 0.02, 0.0);
    Window::fill(w.mesh().secondgrid, 2.5, 0.0);

    w.click("GravityMagneticsections1");
    GravMagSectionsWindow *window = w->dialogs().find<GravMagSectionsWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Gravity and magnetic sections");
    EXPECT_EQ(window->gravityPane->data().title.text, "Gravity contour section");
    EXPECT_EQ(window->magneticPane->data().title.text, "Magnetic contour section");
    // Uniform grids keep their value under any averaging from cells to nodes, and the tolerance
    // takes up rounding. An empty grid gives false, so that a pane without data cannot pass.
    const auto every = [](const ararofdoubleM &g, double v) {
        for (const arofdoubleM &c : g)
            for (double x : c)
                if (std::fabs(x - v) > 1e-9)
                    return false;
        return !g.empty();
    };
    EXPECT_TRUE(every(window->gravityPane->section().gridvalues, 2.5));
    EXPECT_TRUE(every(window->magneticPane->section().gridvalues, 0.02));
    // Unlike the buffer window, which turns logarithmic when its values are above 0, this pane
    // stays linear with 2.5 throughout.
    EXPECT_FALSE(window->gravityPane->section().logscale);
    window->close();
}

TEST(SectionsWindow, AGravityOnlyLineDoesNothing)
{
    Window w;
    // Only the flag is cleared. The action stays enabled, so the command itself must notice that
    // one method is missing, and it does so before a window is made.
    w.line().hasmag = false;
    w.click("GravityMagneticsections1");
    EXPECT_EQ(w->dialogs().find<GravMagSectionsWindow>(), nullptr);
}

TEST(SectionsWindow, ViewIterationsShowsTheStoredIterationsModally)
{
    Window w;
    alliter &it = w->commands().iterations;
    it.method = 0;
    for (int k = 0; k < 3; ++k) {
        ararofdoubleM grid = w.mesh().grids[0];
        Window::fill(grid, 2.0 + k, 0.01);
        // The three entries get RMS values of 10, 5 and 3.33, and grids that start at 2, 3 and 4.
        it.lists[0].push_back({grid, 10.0 / (k + 1)});
    }
    QString title;
    std::array<bool, 4> visible {};
    QString firstTitle;
    // The dialog is modal, so click() does not return until this callback has closed it. What is
    // to be checked is copied out here, while the dialog is still open.
    test::DialogWatch<BufferSectionsWindow> watch([&](BufferSectionsWindow &d) {
        title = d.windowTitle();
        for (std::size_t k = 0; k < 4; ++k)
            visible[k] = !d.panes[k]->isHidden();
        firstTitle = d.panes[0]->data().title.text;
        d.reject();
    });
    w.click("Viewiterations1");
    EXPECT_EQ(watch.shown, 1);
    EXPECT_EQ(title, "Iterations");
    EXPECT_EQ(visible, (std::array<bool, 4> {true, true, true, false}));
    // Iterations are counted from 1 in the titles, so list entry 0 with its RMS of 10 is "iter =
    // 1".
    EXPECT_TRUE(firstTitle.startsWith("Density contour-section, iter = 1, RMS= 10")) << firstTitle.toStdString();
}

// The grey of the shaded map at the centre of cell (i, j) of the block section's picture.
int greyAtCell(const TTModelSection2d &block, const QImage &map, int i, int j)
{
    // The cell lies between nodes i and i + 1 across and j and j + 1 down, so both i + 1 and j + 1
    // must be valid nodes. The map must have the size of the chart's picture, since the pixel
    // comes from the chart's scale.
    const MeshModel &m = block.model();
    const PictureMap pm = block.pictureMap();
    const int x = (pm.XToPixel(m.xnodes[std::size_t(i)]) + pm.XToPixel(m.xnodes[std::size_t(i) + 1])) / 2;
    // The depth is the mean of two opposite corners, which keeps the point inside the cell where
    // relief makes its top slope.
    const int y = (pm.ZToPixel(m.NodeZ(i, j)) + pm.ZToPixel(m.NodeZ(i + 1, j + 1))) / 2;
    return qGray(map.pixel(x, y));
}

TEST(ShadedMap, AFlatModelLiesUnderTheBlockSectionAsOneGrey)
{
    Window w;
    w.click("Blocksection1");
    TTModelSection2d &block = *w->views().blockSection;
    block.resize(900, 400);
    (void)block.grab(); // lays the chart out and sizes its picture
    ASSERT_FALSE(block.modelimage->image.isNull());
    Window::fill(w.mesh().grids[0], 2.67, 0.0);
    // Starts opaque, to show that the command itself sets 50 when no transparency was chosen.
    block.transparency = 0;

    w.click("Createshadedmap1");
    const plot::ImageItem &overlay = *block.overlaytool;
    ASSERT_TRUE(overlay.active);
    ASSERT_EQ(overlay.image.size(), block.modelimage->image.size());
    EXPECT_EQ(block.transparency, 50);
    EXPECT_EQ(block.modelimage->transparency, 50);
    EXPECT_EQ(overlay.x1, block.modelimage->x1);
    EXPECT_EQ(overlay.y2, block.modelimage->y2);
    const MeshModel &m = w.mesh();
    // Samples every third column and every second row. A uniform model has no slopes, so each
    // sampled cell must have the same grey.
    for (int i = 0; i + 1 < int(m.xnodes.size()); i += 3)
        for (int j = 0; j + 1 < int(m.znodes.size()); j += 2)
            EXPECT_EQ(greyAtCell(block, overlay.image, i, j), 239) << i << " " << j;

    // Again over a model with a high cell: the picture is replaced, a transparency the user set
    // is kept.
    block.transparency = 30;
    // The cell near the middle has neighbours on both diagonals, provided that the mesh has at
    // least five nodes in each direction.
    const int ci = int(m.xnodes.size()) / 2, cj = int(m.znodes.size()) / 2;
    w.mesh().grids[0][std::size_t(ci)][std::size_t(cj)] = 3.2;
    block.view().minvalue = 2.6;
    block.view().maxvalue = 3.2;
    w.click("Createshadedmap1");
    EXPECT_EQ(block.transparency, 30);
    EXPECT_EQ(block.modelimage->transparency, 30);
    // Both neighbours still hold 2.67, so a map of plain values would paint them alike. The
    // shading follows the slopes: one side of the high cell is lighter than the side opposite.
    EXPECT_GT(greyAtCell(block, overlay.image, ci - 1, cj - 1),
              greyAtCell(block, overlay.image, ci + 1, cj + 1));
}

TEST(ShadedMap, NothingBeforeDataOrInThePolygonalMode)
{
    Window w(false);
    w.click("Createshadedmap1");
    EXPECT_FALSE(w->views().blockSection->overlaytool->active);

    Window open;
    open.click("SpeedButton9"); // the polygonal mode hides both section charts
    open.click("Createshadedmap1");
    EXPECT_FALSE(open->views().blockSection->overlaytool->active);
}

}  // namespace KESTRANE_UNITY_ID
