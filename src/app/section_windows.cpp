#include "app/section_windows.h"

#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "charts/contour/pseudo_section.h"
#include "engine/param_transforms.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

TPseudoSection2d *makePane(QWidget *parent, int number)
{
    auto *pane = new TPseudoSection2d(parent);
    pane->setObjectName(QStringLiteral("PseudoSection2d%1").arg(number));
    pane->SetDefaults();
    pane->gridpointseries->active = false;
    pane->setMinimumSize(120, 90);
    return pane;
}

QSplitter *split(Qt::Orientation orientation, QWidget *parent, const char *name)
{
    auto *s = new QSplitter(orientation, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setChildrenCollapsible(false);
    return s;
}

} // namespace

QString DensityUnitTitle()
{
    return QStringLiteral("<font name=symbol>s<font name=arial size=-3>m");
}

QString SusceptibilityUnitTitle()
{
    return QStringLiteral("<font name=symbol>c<font name=arial size=-3>m");
}

void FillPane(TPseudoSection2d &pane, const PaneGrid &grid, const QString &title,
              const QString &unitTitle, bool logscale)
{
    ContourSection &s = pane.section();
    s.topocoef = grid.topocoef;
    s.clearPoints();
    s.logscale = logscale;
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

void ShareColourRange(const std::vector<TPseudoSection2d *> &panes, bool logscale)
{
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

Tbufffrm::Tbufffrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("bufffrm"));
    setWindowTitle(tr("Sections from buffer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QSplitter *rows = split(Qt::Vertical, this, "abcBiSplit1");
    QSplitter *top = split(Qt::Horizontal, rows, "abcBiSplit2");
    QSplitter *bottom = split(Qt::Horizontal, rows, "abcBiSplit3");
    for (int k = 0; k < 4; ++k)
        panes[std::size_t(k)] = makePane(k < 2 ? top : bottom, k + 1);
    for (QSplitter *s : {rows, top, bottom})
        s->setSizes({1, 1});
    layout->addWidget(rows);
    resize(900, 640);
}

void Tbufffrm::showEvent(QShowEvent *event)
{
    switch (mode) {
    case LinesSections:
        setWindowTitle(tr("Lines sections"));
        break;
    case Iterations:
        setWindowTitle(tr("Iterations"));
        ShowIterations(position);
        break;
    default:
        setWindowTitle(tr("Sections from buffer"));
        break;
    }
    QDialog::showEvent(event);
}

int Tbufffrm::ShowIterations(int start)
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
    const bool magnetics = iterations->method == 1;
    std::vector<TPseudoSection2d *> filled;
    for (int k = 0; k < count; ++k) {
        const int index = *(first + k);
        const iterrec &it = list[std::size_t(index)];
        PaneGrid grid = mesh;
        CellsToNodes(it.grid, grid.nodes);
        const QString title =
            (magnetics ? tr("Magnetic contour-section, iter = ") : tr("Density contour-section, iter = "))
            + QString::number(index + 1) + tr(", RMS= ")
            + QString::fromStdString(ValueToStr(it.objective, 3, true));
        TPseudoSection2d &pane = *panes[std::size_t(k)];
        if (palette)
            pane.setPalette(*palette);
        FillPane(pane, grid, title, magnetics ? SusceptibilityUnitTitle() : DensityUnitTitle(), false);
        filled.push_back(&pane);
    }
    ShareColourRange(filled, false);
    for (int k = count; k < 4; ++k)
        panes[std::size_t(k)]->setVisible(false);
    return count;
}

// --- the gravity and magnetic sections window --------------------------------------------------

Tripifrm::Tripifrm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ripifrm"));
    setWindowTitle(tr("Gravity and magnetic sections"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QSplitter *s = split(Qt::Vertical, this, "abcSBiSplit1");
    gravityPane = makePane(s, 1);
    magneticPane = makePane(s, 2);
    s->setSizes({1, 1});
    layout->addWidget(s);
    resize(800, 700);
}

} // namespace kestrane
