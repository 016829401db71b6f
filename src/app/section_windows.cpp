/*
 * Turns grids of cell values into contour panes and shows them in two windows: one compares up to
 * four sections in a two-by-two layout, the other stacks a gravity pane over a magnetic one. In
 * the four-pane window a grid goes through FillPane, which loads and builds one pane, and then
 * through ShareColourRange, which reads the limits of the built panes and so has to come second.
 * The mode member decides what the Previous and Next buttons and the show event do, and position
 * holds the index of the first section on show. Menu changes on one pane are copied to the others.
 * In buffer mode a double click on the third pane replaces the lower two with an average and its
 * misfit.
 */
#include "app/section_windows.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette.h"
#include "charts/settings_text.h"
#include "engine/param_transforms.h"
#include "numerics/number_text.h"
#include "views/sect3d.h"

namespace kestrane {

namespace {

// The parent passed in is a QSplitter, which takes in a child widget created with it as parent, so
// no addWidget call is needed and the order of the calls is the order of the panes on screen.
TPseudoSection2d *makePane(QWidget *parent, int number)
{
    auto *pane = new TPseudoSection2d(parent);
    pane->setObjectName(QStringLiteral("PseudoSection2d%1").arg(number));
    pane->SetDefaults();
    pane->gridpointseries->active = false;
    pane->setMinimumSize(120, 90);
    return pane;
}

// Collapsing is switched off so that a dragged handle stops at the minimum size set in makePane
// instead of hiding a pane.
QSplitter *split(Qt::Orientation orientation, QWidget *parent, const char *name)
{
    auto *s = new QSplitter(orientation, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setChildrenCollapsible(false);
    return s;
}

} // namespace

ararofdoubleM NodeGridFromCells(const ararofdoubleM &cells, bool logarithmic)
{
    ararofdoubleM nodes;
    const int nx = int(cells.size());
    // Only the first column is tested, and its length sets nz for the whole grid. The result is an
    // empty grid, not a grid of zeros.
    if (nx == 0 || cells[0].empty())
        return nodes;
    const int nz = int(cells[0].size());
    // Indexes outside the grid are clamped to the nearest cell, so an edge node counts its two
    // cells twice and a corner node counts its one cell four times. A column shorter than the
    // first repeats its last value, and an empty column reads as 0.
    const auto cell = [&](int i, int j) {
        const arofdoubleM &c = cells[std::size_t(std::clamp(i, 0, nx - 1))];
        return c.empty() ? 0.0 : c[std::size_t(std::clamp(j, 0, int(c.size()) - 1))];
    };
    nodes.assign(std::size_t(nx) + 1, arofdoubleM(std::size_t(nz) + 1, 0.0));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= nz; ++j) {
            // Node (i, j) lies between columns i - 1 and i and between rows j - 1 and j, which is
            // why both loops run up to and including nx and nz.
            const double v[4] = {cell(i - 1, j - 1), cell(i, j - 1), cell(i - 1, j), cell(i, j)};
            // The logarithm of a cell at or below 0 does not exist: such a node is averaged
            // arithmetically rather than becoming NaN.
            const bool geometric = logarithmic
                && std::all_of(std::begin(v), std::end(v), [](double x) { return x > 0; });
            double sum = 0;
            for (double x : v)
                sum += geometric ? std::log(x) : x;
            nodes[std::size_t(i)][std::size_t(j)] = geometric ? std::exp(sum / 4) : sum / 4;
        }
    return nodes;
}

// Gives the first index after a step forward, held back so that four entries still fit. With
// lastIndex 6 and start 3 the result is min(3, 4) = 3, equal to start, which nextClicked takes as
// nothing to do.
int NextStart(int mode, int start, int lastIndex)
{
    if (mode == BufferSectionsWindow::LinesSections)
        // Fewer than four rows would put the start below the first row.
        return std::max(1, std::min(lastIndex - 3, start + 1));
    // Iterations count from 0, while line rows start at 1, so only the lower bound differs. With
    // two iterations lastIndex - 3 is -2 and the result is 0.
    if (mode == BufferSectionsWindow::Iterations)
        return std::max(0, std::min(lastIndex - 3, start + 1));
    return start;
}

// Steps back by one and stops at the first usable index: 1 for line rows, 0 for iterations. Other
// modes return start unchanged.
int PreviousStart(int mode, int start)
{
    if (mode == BufferSectionsWindow::LinesSections)
        return std::max(1, start - 1);
    if (mode == BufferSectionsWindow::Iterations)
        return std::max(0, start - 1);
    return start;
}

// Computes the node-by-node mean of the grids and the mean relative deviation from it in percent.
// The grids must have at least the first one's shape, since no index is checked here;
// AverageSections filters them beforehand. The outputs are cleared first, so neither may be one of
// the inputs.
void AverageGrids(const std::vector<const ararofdoubleM *> &grids, ararofdoubleM &mean,
                  ararofdoubleM &misfit)
{
    mean.clear();
    misfit.clear();
    if (grids.empty())
        return;
    const double r = double(grids.size());
    // Copying the first grid only gives both results their shape; each value is overwritten below.
    mean = *grids.front();
    misfit = mean;
    for (std::size_t i = 0; i < mean.size(); ++i)
        for (std::size_t j = 0; j < mean[i].size(); ++j) {
            double sum = 0;
            for (const ararofdoubleM *g : grids)
                sum += (*g)[i][j];
            const double m = sum / r;
            double d = 0;
            for (const ararofdoubleM *g : grids) {
                const double v = (*g)[i][j];
                // The deviation is divided by the larger of the two magnitudes, and 1e-7 keeps a
                // node that is zero everywhere from dividing by zero. For values 1 and 3 the mean
                // is 2, the terms are 50 and 33.3, and the misfit is about 41.7 percent.
                d += 100 * std::abs(v - m) / std::max({std::abs(v), std::abs(m), 1e-7});
            }
            mean[i][j] = m;
            misfit[i][j] = d / r;
        }
}

// Copies the left and bottom axes and the grid point series in every case, by writing them to text
// and reading them back. Settings text, levels and colours follow only when levels is true, so
// that panes showing different quantities can still share their axes.
void CopyPaneSettings(TPseudoSection2d &source, TPseudoSection2d &target, bool levels)
{
    for (plot::AxisSide side : {plot::AxisSide::Left, plot::AxisSide::Bottom})
        (void)StrToAxis(target.data().axis(side), AxisToStr(source.data().axis(side)), true);
    StrToSeries(target.gridpointseries, SeriesToStr(source.gridpointseries));
    if (!levels)
        return;
    target.StrToSettings(source.SettingsToStr());
    const ContourSection &from = source.section();
    ContourSection &to = target.section();
    // The level fields are assigned after the settings text is read, so the source's values stand
    // whatever that text has set.
    to.fixedlevels = from.fixedlevels;
    to.levelcount = from.levelcount;
    to.levels = from.levels;
    to.lineshown = from.lineshown;
    to.bandcolors = from.bandcolors;
    to.linecolors = from.linecolors;
}

QString DensityUnitTitle()
{
    return QStringLiteral("<font name=symbol>s<font name=arial size=-3>m");
}

QString SusceptibilityUnitTitle()
{
    return QStringLiteral("<font name=symbol>c<font name=arial size=-3>m");
}

// Loads one grid into a pane, makes the pane visible and builds it with its own value range.
// Callers that want a fixed or common range set it afterwards and rebuild with false.
void FillPane(TPseudoSection2d &pane, const PaneGrid &grid, const QString &title,
              const QString &unitTitle, bool logscale)
{
    ContourSection &s = pane.section();
    s.topocoef = grid.topocoef;
    s.clearPoints();
    s.logscale = logscale;
    // A user range left from an earlier ShareColourRange or average would otherwise carry over to
    // the new grid.
    s.userrange = false;
    s.gridmode = true;
    s.gridvalues = grid.nodes;
    s.gridz = grid.z;
    s.gridrelief = grid.relief;
    s.gridx = grid.x;
    plot::Axis &left = pane.data().leftAxis();
    left.DisplayOffset = grid.axisOffset;
    left.DisplayFactor = grid.axisFactor;
    pane.data().title.text = title;
    pane.colorbartitle = unitTitle;
    pane.gridpointseries->active = false;
    pane.setVisible(true);
    pane.Rebuild(true);
}

// Gives the panes one colour scale, so that equal colours mean equal values across them. The first
// loop must finish before the second starts, as the range has to cover all panes before it is set
// on any. Each pane must have been built by FillPane.
void ShareColourRange(const std::vector<TPseudoSection2d *> &panes, bool logscale)
{
    // The starting limits are inverted so that the first pane replaces both.
    double lo = 1e30, hi = -1e30;
    for (const TPseudoSection2d *pane : panes) {
        lo = std::min(lo, pane->section().minvalue);
        hi = std::max(hi, pane->section().maxvalue);
    }
    for (TPseudoSection2d *pane : panes) {
        ContourSection &s = pane->section();
        s.logscale = logscale;
        s.usermin = lo;
        s.usermax = hi;
        s.userrange = true;
        pane->Rebuild(false);
        pane->MakeLevels();
        pane->Redraw();
    }
}

// --- the four-pane window ----------------------------------------------------------------------

BufferSectionsWindow::BufferSectionsWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("bufffrm"));
    setWindowTitle(tr("Sections from buffer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QSplitter *rows = split(Qt::Vertical, this, "abcBiSplit1");
    QSplitter *top = split(Qt::Horizontal, rows, "abcBiSplit2");
    QSplitter *bottom = split(Qt::Horizontal, rows, "abcBiSplit3");
    // Panes 0 and 1 go to the top row and 2 and 3 to the bottom row. Other methods rely on this
    // order: 2 takes the double click and the average, 3 the misfit.
    for (int k = 0; k < 4; ++k)
        panes[std::size_t(k)] = makePane(k < 2 ? top : bottom, k + 1);
    // QSplitter shares out the space in proportion to the sizes, so two equal values split it in
    // half.
    for (QSplitter *s : {rows, top, bottom})
        s->setSizes({1, 1});
    toolBar = new QToolBar(this);
    previousAction = toolBar->addAction(QStringLiteral("<"));
    previousAction->setObjectName(QStringLiteral("SpeedButton12"));
    previousAction->setToolTip(tr("Previous"));
    nextAction = toolBar->addAction(QStringLiteral(">"));
    nextAction->setObjectName(QStringLiteral("SpeedButton13"));
    nextAction->setToolTip(tr("Next"));
    connect(previousAction, &QAction::triggered, this, &BufferSectionsWindow::previousClicked);
    connect(nextAction, &QAction::triggered, this, &BufferSectionsWindow::nextClicked);
    // The selector of the iterations' quantity: the inverted method, then its partner.
    selectorPanel = new QWidget(toolBar);
    auto *selectorLayout = new QHBoxLayout(selectorPanel);
    selectorLayout->setContentsMargins(4, 0, 0, 0);
    quantityCombo = new QComboBox(selectorPanel);
    quantityCombo->setObjectName(QStringLiteral("ComboBox1"));
    selectorLayout->addWidget(quantityCombo);
    toolBar->addWidget(selectorPanel);
    selectorPanel->setVisible(false);
    // A widget counts as visible only while its window is shown, so index changes made before that
    // do not draw anything.
    connect(quantityCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (selectorPanel->isVisible() && mode == Iterations)
            ShowIterations(position);
    });
    layout->addWidget(toolBar);
    layout->addWidget(rows);
    // A double click on the bottom-left pane shows the average of the buffer sections.
    panes[2]->installEventFilter(this);
    // What the user sets on one pane, the others follow.
    for (TPseudoSection2d *pane : panes) {
        connect(pane, &plot::Chart::axisMenuDone, this, [this, pane] { SyncPanes(pane); });
        connect(pane, &plot::Chart::seriesMenuDone, this, [this, pane] { SyncPanes(pane); });
        connect(pane, &TPseudoSection2d::settingsChanged, this, [this, pane] { SyncPanes(pane); });
    }
    resize(900, 640);
}

// Only the double click on the third pane triggers the average. The event is still passed on, so
// the pane handles it as well.
bool BufferSectionsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == panes[2] && event->type() == QEvent::MouseButtonDblClick)
        AverageSections();
    return QDialog::eventFilter(watched, event);
}

void BufferSectionsWindow::previousClicked()
{
    if (mode != Iterations && mode != LinesSections)
        return;
    // An unchanged start means the first index is already reached, and the panes are left alone.
    // The Show methods store the new position themselves, because they may settle on another index
    // than the one asked for.
    const int start = PreviousStart(mode, position);
    if (start == position)
        return;
    if (mode == Iterations)
        ShowIterations(start);
    else
        ShowLineSections(start);
}

void BufferSectionsWindow::nextClicked()
{
    // Each mode needs its own data pointer; without it the button does nothing. The last index is
    // taken afresh at each click, so a list that has grown is followed.
    if (mode == Iterations && iterations) {
        const int last = int(iterations->lists[0].size()) - 1;
        const int start = NextStart(mode, position, last);
        if (start != position)
            ShowIterations(start);
    } else if (mode == LinesSections && viewer) {
        const int last = int(viewer->rows.size()) - 1;
        const int start = NextStart(mode, position, last);
        if (start != position)
            ShowLineSections(start);
    }
}

// Shows up to four line sections of the active parameter, beginning at the first usable row at or
// after start. Returns the number of panes filled. With fewer than two usable rows it returns 0
// and leaves the panes and position as they were.
int BufferSectionsWindow::ShowLineSections(int start)
{
    if (!viewer)
        return 0;
    const int param = viewer->activeparam;
    // A row is usable when it has a non-empty grid for the active parameter. The null result
    // doubles as the test for the list below, so dereferencing gridOf(row) later is valid for the
    // listed rows.
    const auto gridOf = [param](const fdata &row) -> const ararofdoubleM * {
        if (param < 0 || std::size_t(param) >= row.params.size())
            return nullptr;
        const ararofdoubleM &g = row.params[std::size_t(param)];
        return g.empty() || g[0].empty() ? nullptr : &g;
    };
    std::vector<int> qualifying;
    // Row 0 is left out, which matches the lower bound of 1 in NextStart and PreviousStart.
    for (int k = 1; k < int(viewer->rows.size()); ++k)
        if (gridOf(viewer->rows[std::size_t(k)]))
            qualifying.push_back(k);
    // If too few rows follow start, the window moves back to fill the panes. With usable rows 1,
    // 2, 5, 6, 7 and start 3, the search lands on 5, only three remain, and one step back shows 2,
    // 5, 6 and 7.
    auto first = std::lower_bound(qualifying.begin(), qualifying.end(), std::max(start, 1));
    while (first != qualifying.begin() && qualifying.end() - first < 4)
        --first;
    const int count = int(std::min<std::ptrdiff_t>(qualifying.end() - first, 4));
    if (count < 2)
        return 0;
    position = *first;
    const bool gravity = param == 0;
    double xlo = 1e30, xhi = -1e30;
    std::vector<TPseudoSection2d *> filled;
    for (int k = 0; k < count; ++k) {
        const int index = *(first + k);
        const fdata &row = viewer->rows[std::size_t(index)];
        PaneGrid grid;
        // Densities are averaged geometrically, magnetisations arithmetically.
        grid.nodes = NodeGridFromCells(*gridOf(row), gravity);
        grid.x = row.xnodes;
        grid.z = row.znodes;
        grid.relief = row.surfacez;
        grid.topocoef = row.topocoef;
        grid.axisOffset = 0;
        grid.axisFactor = depthFactor;
        QString name =
            QString::fromStdString(std::filesystem::path(row.modelfile).filename().string());
        // A row without a model file is titled by its index instead.
        if (row.modelfile.empty())
            name = QString::number(index);
        const QString title =
            (gravity ? tr("Gravity contour-section ") : tr("Magnetic contour-section ")) + name;
        TPseudoSection2d &pane = *panes[std::size_t(k)];
        if (palette)
            pane.setPalette(*palette);
        FillPane(pane, grid, title, gravity ? DensityUnitTitle() : SusceptibilityUnitTitle(),
                 false);
        // Collects the X extent of the shown rows. If no row has nodes, xlo stays above xhi and
        // the axes keep their ranges.
        if (!row.xnodes.empty()) {
            xlo = std::min(xlo, *std::min_element(row.xnodes.begin(), row.xnodes.end()));
            xhi = std::max(xhi, *std::max_element(row.xnodes.begin(), row.xnodes.end()));
        }
        filled.push_back(&pane);
    }
    // One X range for all panes.
    if (xlo < xhi)
        for (TPseudoSection2d *pane : panes)
            pane->bottomAxis().setMinMax(xlo, xhi);
    ShareColourRange(filled, false);
    for (int k = count; k < 4; ++k)
        panes[std::size_t(k)]->setVisible(false);
    return count;
}

// Copies the settings of the changed pane to the other three and repaints them. A pane that does
// not belong to this window is ignored.
void BufferSectionsWindow::SyncPanes(TPseudoSection2d *changed)
{
    if (std::find(panes.begin(), panes.end(), changed) == panes.end())
        return;
    // While the average is shown, the fourth pane holds percentages on a 0 to 100 scale. Its
    // levels therefore neither go out to the other panes nor come in from them; axes and point
    // series are still shared.
    const bool misfitChanged = averageShown && changed == panes[3];
    for (TPseudoSection2d *pane : panes) {
        if (pane == changed)
            continue;
        const bool levels = !misfitChanged && !(averageShown && pane == panes[3]);
        CopyPaneSettings(*changed, *pane, levels);
        pane->Redraw();
        pane->update();
    }
}

// Averages the visible buffer sections that have the first pane's shape, then shows the mean in
// pane 2 and the misfit in pane 3. It runs once per showing, because those two panes lose their
// own sections and a second run would average the results. Returns false if nothing was changed.
bool BufferSectionsWindow::AverageSections()
{
    if (mode != SectionsFromBuffer || averageShown)
        return false;
    TPseudoSection2d &first = *panes[0];
    const ContourSection &s0 = first.section();
    if (s0.pointcount() < 9)
        return false;
    const ararofdoubleM &g0 = s0.gridvalues;
    // Compares the length of each column, not just the number of columns, since AverageGrids
    // indexes every grid by the first one's shape.
    const auto sameShape = [&g0](const ararofdoubleM &g) {
        if (g.size() != g0.size())
            return false;
        for (std::size_t i = 0; i < g.size(); ++i)
            if (g[i].size() != g0[i].size())
                return false;
        return true;
    };
    std::vector<const ararofdoubleM *> grids {&g0};
    // isHidden reports only an explicit hide, so a pane with no section of its own is left out
    // whether or not the window itself is on screen.
    for (std::size_t k = 1; k < panes.size(); ++k)
        if (!panes[k]->isHidden() && sameShape(panes[k]->section().gridvalues))
            grids.push_back(&panes[k]->section().gridvalues);
    if (grids.size() < 2)
        return false;
    PaneGrid mean;
    PaneGrid misfit;
    // The pointers refer to grids inside the panes, so the results must be computed into separate
    // grids before panes 2 and 3 are refilled below.
    AverageGrids(grids, mean.nodes, misfit.nodes);
    for (PaneGrid *g : {&mean, &misfit}) {
        g->x = s0.gridx;
        g->z = s0.gridz;
        g->relief = s0.gridrelief;
        g->topocoef = s0.topocoef;
        g->axisOffset = first.data().leftAxis().DisplayOffset;
        g->axisFactor = first.data().leftAxis().DisplayFactor;
    }
    TGradPalette palette;
    first.copyPaletteTo(palette);
    const bool logscale = s0.logscale;
    // The mean is drawn over the first section's value range, so its colours can be compared
    // directly with pane 0.
    const double lo = s0.minvalue, hi = s0.maxvalue;
    const auto show = [&](TPseudoSection2d &pane, const PaneGrid &g, const QString &title,
                          const QString &unit, bool log, double min, double max) {
        pane.setPalette(palette);
        // FillPane switches the user range off, so the limits are set after it and the pane is
        // built a second time.
        FillPane(pane, g, title, unit, log);
        ContourSection &s = pane.section();
        s.usermin = min;
        s.usermax = max;
        s.userrange = true;
        pane.Rebuild(false);
        pane.MakeLevels();
        pane.Redraw();
    };
    const bool magnetics = method == 1;
    show(*panes[2], mean,
         magnetics ? tr("Magnetic contour-section average") : tr("Gravity contour-section average"),
         magnetics ? SusceptibilityUnitTitle() : DensityUnitTitle(), logscale, lo, hi);
    show(*panes[3], misfit, tr("Misfit average %"), QStringLiteral("<font name=arial>%"), false, 0,
         100);
    averageShown = true;
    return true;
}

// Prepares the window for its mode before it appears. Only the iterations are drawn here; in the
// other modes just the title and toolbar are set, and the panes keep what they hold.
void BufferSectionsWindow::showEvent(QShowEvent *event)
{
    averageShown = false;
    toolBar->setVisible(mode != SectionsFromBuffer);
    switch (mode) {
    case LinesSections:
        setWindowTitle(tr("Lines sections"));
        break;
    case Iterations:
        setWindowTitle(tr("Iterations"));
        // The selector comes first, because ShowIterations reads the chosen quantity from it.
        fillSelector();
        ShowIterations(position);
        break;
    default:
        setWindowTitle(tr("Sections from buffer"));
        break;
    }
    QDialog::showEvent(event);
}

// Shows up to four iterations from start on, in the quantity picked in the selector. The window is
// chosen from the inverted method's list, even when the partner's values are drawn, so both
// quantities show the same iterations. Returns the number of panes filled.
int BufferSectionsWindow::ShowIterations(int start)
{
    if (!iterations)
        return 0;
    const std::vector<iterrec> &list = iterations->lists[0];
    std::vector<int> qualifying;
    for (int k = 0; k < int(list.size()); ++k)
        if (list[std::size_t(k)].grid.size() > 1)
            qualifying.push_back(k);
    // From `start` on; moved back over qualifying iterations until four are found.
    auto first = std::lower_bound(qualifying.begin(), qualifying.end(), std::max(start, 0));
    while (first != qualifying.begin() && qualifying.end() - first < 4)
        --first;
    const int count = int(std::min<std::ptrdiff_t>(qualifying.end() - first, 4));
    if (count < 2)
        return 0;
    position = *first;
    // The quantity chosen in the selector; the inverted method's own without one.
    const int inverted = iterations->method == 1 ? kSelectMagnetic : kSelectGravity;
    const int quantity =
        quantityCombo->currentIndex() >= 0 ? quantityCombo->currentData().toInt() : inverted;
    // List 0 belongs to the inverted method and list 1 to its partner.
    const std::vector<iterrec> &source = iterations->lists[quantity == inverted ? 0 : 1];
    std::vector<TPseudoSection2d *> filled;
    for (int k = 0; k < count; ++k) {
        const int index = *(first + k);
        // The partner's list may be shorter than the inverted method's.
        if (std::size_t(index) >= source.size() || source[std::size_t(index)].grid.empty())
            continue;
        const iterrec &it = source[std::size_t(index)];
        // The copy of mesh supplies the coordinates, relief and axis scaling shared by the
        // iterations; only the nodes are replaced.
        PaneGrid grid = mesh;
        CellsToNodes(it.grid, grid.nodes);
        QString head = tr("Density contour-section, iter = ");
        QString unit = DensityUnitTitle();
        if (quantity == kSelectMagnetic) {
            head = tr("Magnetic contour-section, iter = ");
            unit = SusceptibilityUnitTitle();
        } else if (quantity == kSelectVelocity) {
            head = tr("Velocity contour-section, iter = ");
            unit = QStringLiteral("<font name=arial>V<font name=arial size=-3>m");
        }
        const QString title = head + QString::number(index + 1) + tr(", RMS= ")
            + QString::fromStdString(ValueToStr(it.objective, 3, true));
        // Indexing by the number already filled keeps the panes contiguous when an iteration is
        // skipped.
        TPseudoSection2d &pane = *panes[filled.size()];
        if (palette)
            pane.setPalette(*palette);
        FillPane(pane, grid, title, unit, false);
        filled.push_back(&pane);
    }
    if (filled.empty())
        return 0;
    ShareColourRange(filled, false);
    for (std::size_t k = filled.size(); k < 4; ++k)
        panes[k]->setVisible(false);
    return int(filled.size());
}

// Rebuilds the selector with the inverted method first and its partner second, if the joint kind
// has one. Kind 0 pairs gravity with magnetics, kind 2 adds velocity, and other kinds leave one
// entry.
void BufferSectionsWindow::fillSelector()
{
    // Clearing and adding items changes the current index, which would otherwise start a drawing
    // for each change. The caller draws once afterwards.
    const QSignalBlocker quiet(quantityCombo);
    quantityCombo->clear();
    if (!iterations)
        return;
    const bool magnetics = iterations->method == 1;
    quantityCombo->addItem(magnetics ? tr("Magnetic") : tr("Gravity"),
                       magnetics ? kSelectMagnetic : kSelectGravity);
    if (iterations->jointKind == 0)
        quantityCombo->addItem(magnetics ? tr("Gravity") : tr("Magnetic"),
                           magnetics ? kSelectGravity : kSelectMagnetic);
    else if (iterations->jointKind == 2)
        quantityCombo->addItem(tr("Velocity"), kSelectVelocity);
    quantityCombo->setCurrentIndex(0);
    selectorPanel->setVisible(true);
}

// The panel is hidden with the window, because line sections use the same toolbar and only
// fillSelector should bring the selector back.
void BufferSectionsWindow::hideEvent(QHideEvent *event)
{
    selectorPanel->setVisible(false);
    QDialog::hideEvent(event);
}

// --- the gravity and magnetic sections window --------------------------------------------------

GravMagSectionsWindow::GravMagSectionsWindow(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ripifrm"));
    setWindowTitle(tr("Gravity and magnetic sections"));
    // Set in the constructor, before the first show, because changing window flags hides a window
    // that is already visible.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    printAction = tools->addAction(tr("Print preview"));
    printAction->setObjectName(QStringLiteral("SpeedButton1"));
    surferAction = tools->addAction(tr("Draw in surfer"));
    surferAction->setObjectName(QStringLiteral("SpeedButton2"));
    surferAction->setToolTip(tr("Draw in surfer"));
    // Enabled when the main window connects it to the drawing.
    surferAction->setEnabled(false);
    backgroundAction = tools->addAction(tr("Use as background"));
    backgroundAction->setObjectName(QStringLiteral("SpeedButton3"));
    backgroundAction->setToolTip(tr("Use as background"));
    layout->addWidget(tools);
    QSplitter *s = split(Qt::Vertical, this, "abcSBiSplit1");
    gravityPane = makePane(s, 1);
    magneticPane = makePane(s, 2);
    s->setSizes({1, 1});
    layout->addWidget(s);
    resize(800, 700);
}

} // namespace kestrane
