#pragma once
// Two secondary windows of contour sections that the main window fills: the four-pane window
// (model buffers side by side, or the stored inversion iterations) and the gravity and magnetic
// sections window. Every pane is a contour section in regular-grid mode: node values over the X
// nodes, Z nodes and relief of a mesh. The panes of one window share one colour range.

#include <QDialog>
#include <QString>

#include <array>
#include <vector>

#pragma push_macro("slots")
#undef slots
#include "engine/inversion_context.h"
#pragma pop_macro("slots")
#include "numerics/arrays.h"

class QAction;
class QComboBox;
class QToolBar;

namespace kestrane {

class Sect3dState;
class TGradPalette;
class TPseudoSection2d;

// What one pane shows: node values [X node][Z node] over a mesh, and the left axis's display
// offset and factor of the section it stands beside.
struct PaneGrid {
    ararofdoubleM nodes;
    arofdoubleM x;
    arofdoubleM z;
    arofdoubleM relief; // per X node; empty: flat
    double topocoef = 0.0;
    double axisOffset = 0.0;
    double axisFactor = 1.0;
};

// The pane in regular-grid mode with its own value range (no user range), its points and its
// grid-point series off, shown, and rebuilt in full.
void FillPane(TPseudoSection2d &pane, const PaneGrid &grid, const QString &title,
              const QString &unitTitle, bool logscale);
// The panes take the smallest minimum and the largest maximum of them all as their colour range
// and one scale (logarithmic or linear), then their levels and pictures are made again.
void ShareColourRange(const std::vector<TPseudoSection2d *> &panes, bool logscale);

// Node grid of a cell grid of nx × nz cells: (nx + 1) × (nz + 1) nodes, each the mean of the
// four cells (i − 1, j − 1), (i, j − 1), (i − 1, j), (i, j) with the indices clamped into the
// grid; with `logarithmic` the geometric mean, unless one of the four lies at or below 0 (no
// logarithm), when that node takes the arithmetic mean. An empty grid gives an empty one.
ararofdoubleM NodeGridFromCells(const ararofdoubleM &cells, bool logarithmic);

// The start index after the next and the previous buttons of the four-pane window: in the lines
// mode over rows 1 … lastIndex, in the iterations mode over iterations 0 … lastIndex; the other
// mode keeps the start.
int NextStart(int mode, int start, int lastIndex);
int PreviousStart(int mode, int start);

// The mean of equally sized node grids and their mean relative deviation in percent:
// misfit = (1/r) Σ 100 |v − mean| / max(|v|, |mean|, 1e-7).
void AverageGrids(const std::vector<const ararofdoubleM *> &grids, ararofdoubleM &mean,
                  ararofdoubleM &misfit);

// The axes' and the point series' settings texts of one pane applied to another, with the level
// settings when `levels`.
void CopyPaneSettings(TPseudoSection2d &source, TPseudoSection2d &target, bool levels);

// Colour-bar titles of the density and the susceptibility panes.
QString DensityUnitTitle();
QString SusceptibilityUnitTitle();

// "Sections from buffer" / "Lines sections" / "Iterations": four panes, top left, top right,
// bottom left, bottom right. The mode is read when the window is shown; in the iterations mode
// the window fills its panes itself from the stored iterations from `position` on.
class BufferSectionsWindow : public QDialog
{
    Q_OBJECT

public:
    enum Mode { SectionsFromBuffer = 0, LinesSections = 2, Iterations = 3 };

    explicit BufferSectionsWindow(QWidget *owner);

    std::array<TPseudoSection2d *, 4> panes {}; // "PseudoSection2d1" .. "PseudoSection2d4"
    int mode = SectionsFromBuffer;
    int position = 0; // the first iteration shown

    // What the iterations mode shows: the last inversion's iterations over the mesh of the main
    // window's section (its geometry in `mesh`, node values left empty), in `palette`'s colours.
    const alliter *iterations = nullptr;
    PaneGrid mesh;
    const TGradPalette *palette = nullptr;

    // Up to four iterations of the inverted method from `start` on (moved back so that four are
    // shown when there are); with fewer than two nothing is shown. The number of panes filled.
    int ShowIterations(int start);

    // The lines mode: up to four rows of the 3D viewer from `start` on (row 0, the slice, never),
    // the start moved back so that four are shown when there are, each row's grid of the
    // viewer's active parameter over its own mesh, the depth axis scaled by `depthFactor`, one
    // X range and one colour range. With fewer than two rows nothing is shown. The number of
    // panes filled; `position` becomes the first row shown.
    const Sect3dState *viewer = nullptr;
    double depthFactor = 1.0;
    int ShowLineSections(int start);

    // The previous and the next button ("SpeedButton12", "SpeedButton13"), shown outside the
    // buffer mode.
    QToolBar *toolBar = nullptr;
    QAction *previousAction = nullptr;
    QAction *nextAction = nullptr;
    void previousClicked();
    void nextClicked();

    // The quantity of the iterations shown ("ComboBox1" on a panel of the tool bar): the
    // inverted method's name, then the partner's ("Gravity", "Magnetic" or "Velocity"); filled
    // when the window shows the iterations.
    enum { kSelectGravity = 0, kSelectMagnetic = 1, kSelectVelocity = 2 };
    QWidget *selectorPanel = nullptr;
    QComboBox *quantityCombo = nullptr;

    // The method of the buffer sections (0 gravity, 1 magnetics), for the average's titles.
    int method = 0;
    bool averageShown = false;
    // In the buffer mode, once per showing: the bottom-left pane shows the mean of the panes
    // whose node grids match the first pane's, the bottom-right their mean relative deviation.
    // False when nothing was done.
    bool AverageSections();
    // A pane's axes, series or section settings changed: its axes and point series go to the
    // other panes, with its levels (the user-levels flag, values, flags, section text, colours)
    // unless the average's misfit pane is involved, whose levels are its own.
    void SyncPanes(TPseudoSection2d *changed);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSelector();
};

// "Gravity and magnetic sections": the density section ("PseudoSection2d1") above the
// susceptibility section ("PseudoSection2d2"). It keeps what it was given until it is filled
// again.
class GravMagSectionsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit GravMagSectionsWindow(QWidget *owner);

    TPseudoSection2d *gravityPane = nullptr;
    TPseudoSection2d *magneticPane = nullptr;

    // The tool bar: print preview of both panes ("SpeedButton1"), "Draw in surfer"
    // ("SpeedButton2", enabled once connected) and "Use as background" ("SpeedButton3"), which
    // the main window connects.
    QAction *printAction = nullptr;
    QAction *surferAction = nullptr;
    QAction *backgroundAction = nullptr;
};

} // namespace kestrane
