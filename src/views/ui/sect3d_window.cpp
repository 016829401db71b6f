/*
 * Runs a dialog that edits survey lines in a table, draws them on a flat plan and shows their
 * sections, a cutting slice, boreholes and an aerial map in a 3D chart. The window and the chart
 * share one Sect3dState: its rows[0] is the slice and table row i stands for rows[i + 1]. An edit
 * goes from a widget into the state, which is rebuilt in the order meshes, extents, axes, slice,
 * and then a repaint is requested. File choosers, messages, the map source and similar services
 * come in as callable members that are tested before use, except runDialog, which the constructor
 * sets. Slices can also be handed over as data files with a script, and the slice picture can be
 * laid on the plan or saved as KML.
 */
#include "views/ui/sect3d_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <tuple>

#include "boreholes/crt_file.h"
#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette_dialog.h"
#include "charts/plot/axis.h"
#include "charts/plot/chart.h"
#include "charts/plot/image_item.h"
#include "charts/table_text.h"
#include "charts/translated_error.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"
#include "views/slice_maps.h"
#include "views/surfer_bridge.h"
#include "views/ui/axis3d_editor.h"
#include "views/ui/chart3d.h"
#include "views/ui/graphics_map.h"
#include "views/ui/opacity_editor.h"
#include "views/ui/slice_dialog.h"
#include "views/ui/video_window.h"

namespace kestrane {

namespace {

// Columns 2 to 5 hold X0, Y0, X1 and Y1, and column 6 holds the visibility check box.
// endCoordinate depends on this order, so a moved column has to be moved there too.
constexpr int kFirstEndColumn = 2;
constexpr int kLastEndColumn = 5;
constexpr int kVisibleColumn = 6;

// Blanks around the number are dropped before parsing. Callers test the result with isMissing to
// recognise text that is not a number.
double numberOf(const QString &text)
{
    return StrToValue(text.trimmed().toStdString());
}

// Red sits in the lowest byte, the reverse of the usual RGB order, so 255 is pure red and 0xFF0000
// is pure blue.
QColor windowsColor(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The coordinate a cell of columns 2 … 5 shows.
double &endCoordinate(fdata &row, int column)
{
    // The polyline must not be empty, because front() and back() have no meaning then; callers
    // check this first. The result is a reference, so assigning to it changes the row. Column 4,
    // for example, is the last point's re, which is X1.
    complexM &p = column < 4 ? row.polyline.front() : row.polyline.back();
    return column % 2 == 0 ? p.re : p.im;
}

// Value v on the active parameter's histogram scale (its logarithm for a logarithmic one);
// missing when the logarithm has no value.
double scaled(const Sect3dState &s, double v)
{
    // A negative index turns into a huge unsigned number, so the one comparison rejects it
    // together with an index past the end.
    const bool log =
        std::size_t(s.activeparam) < s.paramlog.size() && s.paramlog[std::size_t(s.activeparam)];
    if (!log)
        return v;
    return v > 0.0 ? std::log(v) : kMissing;
}

// The bin of v among `bins` bins over [lo, hi], clamped; equal limits put every value in bin 0.
int binOf(double v, double lo, double hi, int bins, bool rounded)
{
    // Written as a negated comparison so that limits that are not numbers land in bin 0 as well,
    // instead of reaching the division.
    if (!(hi > lo) || !std::isfinite(v))
        return 0;
    double b = 0.0;
    // The two forms space the bins differently. Over 0 to 100, rounded with 50 bins sends 3 to 1.5
    // and so to bin 2, and sends 100 to 50, which the last clamp lowers to 49. The other form with
    // 20 bins sends 50 to 9.5 and so to bin 10, and its two end bins are half as wide as the rest.
    if (rounded)
        b = roundHalfEven((v - lo) * bins / (hi - lo));
    else
        b = roundHalfEven((bins - 1) * std::clamp((v - lo) / (hi - lo), 0.0, 1.0));
    // Clamping happens while the number is still a double, since a value far outside the limits
    // might not fit an int.
    return int(std::clamp(b, 0.0, double(bins - 1)));
}

// Commits an end-point cell only when the window accepts it.
class EndPointDelegate : public QStyledItemDelegate
{
public:
    // The window is also the Qt parent, so it owns the delegate and m_window stays valid for the
    // delegate's whole life.
    EndPointDelegate(Sect3dWindow *window) : QStyledItemDelegate(window), m_window(window) { }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // An editor that is not a line edit gives null here and is committed in the ordinary way.
        const auto *edit = qobject_cast<QLineEdit *>(editor);
        if (edit && index.column() >= kFirstEndColumn && index.column() <= kLastEndColumn) {
            // The table row is raised by one to become an index into state.rows. CellValidate has
            // already stored the number and refreshed the views when it returns true; returning
            // early on false leaves the model's old text in the cell.
            if (!m_window->CellValidate(index.row() + 1, index.column(), edit->text()))
                return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    Sect3dWindow *m_window;
};

QToolButton *toolButton(QWidget *parent, const QString &text, const QString &tip = {})
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip.isEmpty() ? text : tip);
    return b;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Headless helpers.

double TrackBarFactor(int position)
{
    // The scale is logarithmic with 1 in the middle: position 0 gives 0.1, 50 gives 1, 75 gives
    // about 3.16 and 100 gives 10.
    return std::pow(10.0, 2.0 * position / 100.0 - 1.0);
}

// Depth grows downwards, so down multiplies by 1.2 and up divides by it: 10 becomes 12 going down
// and 12 becomes 10 going up. A depth of 0 stays 0, and text that is not a number comes back
// unchanged.
QString SpinDepthText(const QString &text, bool down)
{
    const double v = numberOf(text);
    if (isMissing(v))
        return text;
    return QString::fromStdString(ValueToStr(down ? v * 1.2 : v / 1.2, 0, true));
}

// Cells are filled with this format and Paste compares cell text against it, so both must keep
// using the same function.
QString CoordinateText(double v)
{
    return QString::fromStdString(ValueToStr(v, 0, true));
}

// The rectangle is stored as left, right, top, bottom, so x moves entries 0 and 1 and y moves
// entries 2 and 3. The result tells the caller whether the legend moved; on false the mouse
// handler pans the camera instead.
bool MoveLegend(std::array<int, 4> &rect, QPoint d)
{
    if (d.x() == 0 || d.y() == 0)
        return false;
    rect[0] += d.x();
    rect[1] += d.x();
    rect[2] += d.y();
    rect[3] += d.y();
    return true;
}

// The comparisons are strict: a point on the border is outside, and a rectangle without area
// contains nothing.
bool InsideLegend(const std::array<int, 4> &rect, QPoint p)
{
    return p.x() > rect[0] && p.x() < rect[1] && p.y() > rect[2] && p.y() < rect[3];
}

// Counts the vertex values of the line rows between the active parameter's colour limits. Counting
// starts at row 1, so the slice in row 0 adds nothing. Without limits for the active parameter all
// bins stay zero.
arofintM PaletteHistogram(const Sect3dState &s, int bins)
{
    arofintM h(std::size_t(bins), 0);
    if (std::size_t(s.activeparam) >= s.colorlimits.size())
        return h;
    const complexM lim = s.colorlimits[std::size_t(s.activeparam)];
    const double lo = scaled(s, lim.re), hi = scaled(s, lim.im);
    for (std::size_t r = 1; r < s.rows.size(); ++r)
        for (const p3d &v : s.rows[r].vertices) {
            const double x = scaled(s, v.value);
            // On a logarithmic scale a value that is not positive has no logarithm and is left
            // out. A limit that is not positive leaves every value out, so the histogram is empty.
            if (isMissing(x) || isMissing(lo) || isMissing(hi))
                continue;
            ++h[std::size_t(binOf(x, lo, hi, bins, true))];
        }
    return h;
}

// Unlike PaletteHistogram this includes the slice in row 0, and it leaves out rows whose topparam
// lies below the active index and rows without corners. It also uses the binning form with
// half-width end bins.
arofintM OpacityHistogram(const Sect3dState &s)
{
    constexpr int kBins = 20;
    arofintM h(kBins, 0);
    if (std::size_t(s.activeparam) >= s.colorlimits.size())
        return h;
    const complexM lim = s.colorlimits[std::size_t(s.activeparam)];
    const double lo = scaled(s, lim.re), hi = scaled(s, lim.im);
    for (const fdata &row : s.rows) {
        if (row.topparam < s.activeparam || row.corners.empty())
            continue;
        for (const p3d &v : row.vertices) {
            const double x = scaled(s, v.value);
            if (isMissing(x) || isMissing(lo) || isMissing(hi))
                continue;
            ++h[std::size_t(binOf(x, lo, hi, kBins, false))];
        }
    }
    return h;
}

// Spreads the value part (re) of the opacity table evenly between the colour limits and leaves the
// other part (im) as it is, so a curve keeps its shape when the limits change. With limits 1 and
// 100 and three entries, a logarithmic parameter gets 1, 10, 100 and a linear one gets 1, 50.5,
// 100.
void ResetOpacityValues(Sect3dState &s)
{
    if (std::size_t(s.activeparam) >= s.colorlimits.size())
        return;
    const complexM lim = s.colorlimits[std::size_t(s.activeparam)];
    // Both limits must be positive before a logarithm is taken; otherwise the spacing falls back
    // to linear.
    const bool log = s.paramlog[std::size_t(s.activeparam)] && lim.re > 0.0 && lim.im > 0.0;
    const int n = int(s.opacitytable.size());
    for (int i = 0; i < n; ++i) {
        // A table with one entry would divide by zero, so that entry takes the lower limit.
        const double t = n > 1 ? double(i) / (n - 1) : 0.0;
        s.opacitytable[std::size_t(i)].re = log
            ? std::exp(std::log(lim.re) + (std::log(lim.im) - std::log(lim.re)) * t)
            : lim.re + (lim.im - lim.re) * t;
    }
}

// ---------------------------------------------------------------------------------------------
// The plan.

LinesPlanView::LinesPlanView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(200, 200);
    // Qt paints the palette's Window colour by itself only with this flag set; it is what makes
    // the white background appear before paintEvent runs.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

namespace {

// The plan's 1:1 scale: pixels per plan unit and the plan point at the area's centre.
struct PlanScale {
    double k = 1.0, cx = 0.0, cy = 0.0;
};

// Fits the bounding box of the points into the shorter side of the area. For an area of 600 by 400
// pixels and points spanning 2000 by 1000 units, the scale is 400 / 2000 = 0.2 pixels per unit,
// and the 2000 units take 400 of the 600 pixels.
PlanScale planScale(const std::vector<LinesPlanView::Point> &points, const QRectF &area)
{
    // Without points a unit square around (0.5, 0.5) is assumed, so that conversions still have a
    // usable scale. The lower limit of 1 pixel keeps the scale above zero when the widget is
    // smaller than its margins.
    if (points.empty())
        return {std::max(std::min(area.width(), area.height()), 1.0), 0.5, 0.5};
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const LinesPlanView::Point &q : points) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    // One scale for both axes keeps the plan at 1:1.
    const double span = std::max({x1 - x0, y1 - y0, 1e-9});
    return {std::max(std::min(area.width(), area.height()), 1.0) / span, (x0 + x1) / 2,
            (y0 + y1) / 2};
}

} // namespace

// The wider margins at the left and the bottom leave room for the two axis letters.
QRectF LinesPlanView::plotArea() const
{
    return QRectF(rect()).adjusted(30, 10, -10, -30);
}

// The inverse of toPixel. Both work the scale out afresh from the points and the widget size, so a
// result holds only until either of them changes.
QPointF LinesPlanView::toPlan(QPointF pixel) const
{
    const QRectF area = plotArea();
    const PlanScale s = planScale(points, area);
    return {s.cx + (pixel.x() - area.center().x()) / s.k,
            s.cy - (pixel.y() - area.center().y()) / s.k};
}

QPointF LinesPlanView::toPixel(double x, double y) const
{
    const QRectF area = plotArea();
    const PlanScale s = planScale(points, area);
    return {area.center().x() + (x - s.cx) * s.k, area.center().y() - (y - s.cy) * s.k};
}

void LinesPlanView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF area = plotArea();
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, 28, height()), Qt::AlignCenter, tr("X"));
    p.drawText(QRectF(0, height() - 28, width(), 28), Qt::AlignCenter, tr("Y"));
    // The pictures under the lines, clipped to the plot area; the picture's pixel (0, 0) goes
    // to its first corner whichever way the corners lie.
    p.save();
    p.setClipRect(area);
    // The map is drawn first, so the slice lies over it.
    for (const Overlay *o : {&map, &slice}) {
        if (!o->active || o->image.isNull())
            continue;
        const QPointF a = toPixel(o->x1, o->y1), b = toPixel(o->x2, o->y2);
        // The target needs a positive width and height, so it is built from the smaller corner and
        // the absolute distances; the mirroring below then restores the orientation of the
        // picture.
        const QRectF target(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                            std::abs(b.y() - a.y()));
        // Transparency is a percentage: 60 draws at an opacity of 0.4. The restore after the loop
        // resets both the opacity and the clipping before the frame is drawn.
        p.setOpacity(1.0 - o->transparency / 100.0);
        p.drawImage(target, o->image.mirrored(a.x() > b.x(), a.y() > b.y()));
    }
    p.restore();
    p.setPen(Qt::black);
    p.drawRect(area);
    if (points.empty())
        return;
    const auto at = [&](const Point &q) { return toPixel(q.x, q.y); };
    p.setRenderHint(QPainter::Antialiasing);
    // A point's colour belongs to the segment that starts at it. The last point of a line carries
    // kNone, which keeps it from being joined to the first point of the next line.
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (points[i].color == kNone)
            continue;
        p.setPen(QPen(windowsColor(points[i].color), 2));
        p.drawLine(at(points[i]), at(points[i + 1]));
    }
}

// ---------------------------------------------------------------------------------------------
// The window.

Sect3dWindow::Sect3dWindow(QWidget *parent, Sect3dState &s) : QDialog(parent), state(s)
{
    setWindowTitle(tr("3D sections viewer"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    // The modal dialogs below are run through this member, so whoever replaces it can answer them
    // without showing them. Its result is compared with QDialog::Accepted.
    runDialog = [](QDialog &d) { return d.exec(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);

    openDataButton = toolButton(this, tr("Open data"));
    addRowButton = toolButton(this, tr("Add row"),
                              tr("Add row to table. Every row may be used  for one mod2d file."));
    removeRowButton = toolButton(this, tr("Remove row"),
                              tr("Remove current row from table. If row contains mod2d model, it "
                                 "will be removed from project."));
    // These buttons are children of the window but sit in no layout, so they would appear in its
    // top left corner if they were not hidden. Their signals are connected all the same.
    for (QToolButton *b : {openDataButton, addRowButton, removeRowButton})
        b->hide();
    connect(openDataButton, &QToolButton::clicked, this, &Sect3dWindow::OpenDataClick);
    connect(addRowButton, &QToolButton::clicked, this, &Sect3dWindow::AddRowClick);
    connect(removeRowButton, &QToolButton::clicked, this, &Sect3dWindow::RemoveRowClick);

    saveDataButton = toolButton(this, tr("Save data"));
    mapButton = toolButton(this, tr("Map"),
                               tr("Load bing map from internet. Software should be allowed to get "
                                  "data from internet.\nCheck your firewall settings in case of "
                                  "problems."));
    surferButton = toolButton(this, tr("Surfer"), tr("Build XY slices in surfer"));
    bar->addWidget(saveDataButton);
    connect(saveDataButton, &QToolButton::clicked, this, &Sect3dWindow::SaveDataClick);
    // The left button loads the map, any other removes it: the presses are read directly.
    mapButton->installEventFilter(this);
    bar->addWidget(mapButton);
    bar->addWidget(surferButton);
    connect(surferButton, &QToolButton::clicked, this, &Sect3dWindow::SurferSlicesClick);
    bar->addSeparator();

    meshButton = toolButton(this, tr("Mesh model"));
    polygonsButton = toolButton(this, tr("Polygonal model"));
    layeredButton = toolButton(this, tr("Layered model"));
    // No button group keeps these three exclusive. A click on the active one unchecks it first,
    // and SetModelForm then sets all three again from the mode.
    for (QToolButton *b : {meshButton, polygonsButton, layeredButton}) {
        b->setCheckable(true);
        bar->addWidget(b);
    }
    connect(meshButton, &QToolButton::clicked, this, [this] { SetModelForm(SceneView::Mesh); });
    connect(polygonsButton, &QToolButton::clicked, this,
            [this] { SetModelForm(SceneView::Polygons); });
    connect(layeredButton, &QToolButton::clicked, this,
            [this] { SetModelForm(SceneView::Layers); });
    bar->addSeparator();

    optionsButton = toolButton(this, tr("3D options"));
    bar->addWidget(optionsButton);
    optionsMenu = new QMenu(this);
    options3dAction = optionsMenu->addAction(tr("3D options"), this, &Sect3dWindow::Options3dClick);
    QMenu *axes = optionsMenu->addMenu(tr("Axes settings"));
    xAxisAction = axes->addAction(tr("X-Axis"), this, [this] { EditAxisClick(0); });
    yAxisAction = axes->addAction(tr("Y-Axis"), this, [this] { EditAxisClick(1); });
    zAxisAction = axes->addAction(tr("Z-Axis"), this, [this] { EditAxisClick(2); });
    transparencyAction =
        optionsMenu->addAction(tr("Transparency"), this, &Sect3dWindow::TransparencyClick);
    rotateAction = optionsMenu->addAction(tr("Rotate plot"), this, &Sect3dWindow::RotateClick);
    videoAction = optionsMenu->addAction(tr("Create video"), this, &Sect3dWindow::CreateVideoClick);
    videoAction->setEnabled(false);
    copySliceAction =
        optionsMenu->addAction(tr("Copy slice to map"), this, &Sect3dWindow::CopySliceToMap);
    removeSliceAction =
        optionsMenu->addAction(tr("Remove slice"), this, &Sect3dWindow::RemoveSliceClick);
    removeSliceAction->setEnabled(false);
    // The menu is brought up to date just before it opens, because rotation can also be started
    // and stopped by the video window.
    connect(optionsButton, &QToolButton::clicked, this, [this] {
        rotateAction->setText(rotationTimer->isActive() ? tr("Stop rotation") : tr("Rotate plot"));
        updateVideoAction();
        updateSliceActions();
        optionsMenu->popup(QCursor::pos());
    });

    multiSectionsButton = toolButton(this, tr("Multi sections"));
    printButton = toolButton(this, tr("Print preview"));
    bar->addWidget(multiSectionsButton);
    bar->addWidget(printButton);
    connect(multiSectionsButton, &QToolButton::clicked, this, [this] {
        if (multiSections)
            multiSections();
    });
    connect(printButton, &QToolButton::clicked, this, [this] {
        if (printPreview)
            printPreview();
    });
    // The view's settings on a second bar, so that both fit a narrow window.
    bar = new QToolBar(this);
    layout->addWidget(bar);

    parameterCombo = new QComboBox(this);
    parameterCombo->setToolTip(tr("Sets active parameter to plot image"));
    bar->addWidget(parameterCombo);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // OpenDataClick can reset the list without running ParameterChanged.
    connect(parameterCombo, &QComboBox::activated, this, &Sect3dWindow::ParameterChanged);

    scalesButton = toolButton(this, tr("Scales"), tr("Set individual scales or  X:Y:Z=1:1:1"));
    scalesButton->setCheckable(true);
    bar->addWidget(scalesButton);
    connect(scalesButton, &QToolButton::clicked, this, &Sect3dWindow::IndividualScalesClick);
    scalesEdit = new QLineEdit(QStringLiteral("1:1:1"), this);
    scalesEdit->setToolTip(tr("Sets user defined scales for X:Y:Z axes."));
    scalesEdit->setMaximumWidth(90);
    bar->addWidget(scalesEdit)->setObjectName(QStringLiteral("Edit2Action"));
    // The textEdited signal is not sent by setText, so TrackBarMoved can write the factors here
    // without having them parsed back.
    connect(scalesEdit, &QLineEdit::textEdited, this, &Sect3dWindow::FactorsEdited);
    bar->addSeparator();

    sliceButton = toolButton(this, tr("XY plane"), tr("XY plane visibility"));
    sliceButton->setCheckable(true);
    sliceButton->setChecked(true);
    bar->addWidget(sliceButton);
    connect(sliceButton, &QToolButton::clicked, this, &Sect3dWindow::SliceVisibilityClick);
    cuttingTypeButton = toolButton(this, tr("Depth from surface"),
                                 tr("Select type of cutting XY plane construction.\nAbsolute "
                                    "depth(constant) or\nDepth from surface(>0)  "));
    cuttingTypeButton->setCheckable(true);
    cuttingTypeButton->setChecked(true);
    connect(cuttingTypeButton, &QToolButton::clicked, this, &Sect3dWindow::CuttingTypeClick);
    depthEdit = new QLineEdit(QStringLiteral("0"), this);
    depthEdit->setToolTip(tr("Sets depth of XY plane cutting "));
    depthEdit->setMaximumWidth(80);
    connect(depthEdit, &QLineEdit::textEdited, this, &Sect3dWindow::DepthEdited);
    depthSpin = new QWidget(this);
    auto *spin = new QVBoxLayout(depthSpin);
    spin->setContentsMargins(0, 0, 0, 0);
    spin->setSpacing(0);
    SpinUp = toolButton(depthSpin, QStringLiteral("▲"));
    SpinDown = toolButton(depthSpin, QStringLiteral("▼"));
    spin->addWidget(SpinUp);
    spin->addWidget(SpinDown);
    connect(SpinUp, &QToolButton::clicked, this, [this] { SpinClick(false); });
    connect(SpinDown, &QToolButton::clicked, this, [this] { SpinClick(true); });
    auto *slicePanel = new QWidget(this);
    auto *sliceRow = new QHBoxLayout(slicePanel);
    sliceRow->setContentsMargins(0, 0, 0, 0);
    sliceRow->addWidget(cuttingTypeButton);
    sliceRow->addWidget(depthEdit);
    sliceRow->addWidget(depthSpin);
    bar->addWidget(slicePanel);

    tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);

    // "Lines".
    auto *lines = new QWidget(tabs);
    auto *linesRow = new QHBoxLayout(lines);
    linesTable = new QTableWidget(0, 7, lines);
    linesTable->setHorizontalHeaderLabels(
        {tr("#"), tr("Line"), tr("X0"), tr("Y0"), tr("X1"), tr("Y1"), tr("v")});
    linesTable->horizontalHeader()->setDefaultSectionSize(60);
    linesTable->verticalHeader()->hide();
    linesTable->setItemDelegate(new EndPointDelegate(this));
    linesTable->setSelectionMode(QAbstractItemView::ContiguousSelection);
    linesRow->addWidget(linesTable, 1);
    linesPlan = new LinesPlanView(lines);
    linesRow->addWidget(linesPlan, 1);
    tabs->addTab(lines, tr("Lines"));
    // The current cell also changes while rows are being filled or removed; m_filling blocks the
    // redraw then, when the table and the state may not match.
    connect(linesTable, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) {
                if (!m_filling && row >= 0)
                    DrawLinesPlan(row + 1);
            });
    connect(linesTable, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling)
            return;
        if (item->column() != kVisibleColumn) {
            FitLinesColumns(); // an edited coordinate may be longer
            return;
        }
        // Table row 0 is state row 1. The bounds check covers a table row that has no row in the
        // state.
        const std::size_t r = std::size_t(item->row() + 1);
        if (r < state.rows.size()) {
            state.rows[r].visible = item->checkState() == Qt::Checked;
            repaintChart();
        }
    });

    // "3D View". The OpenGL chart joins the window when the tab is first shown: until then the
    // window paints without OpenGL, which the platforms without it (offscreen) need.
    m_chartHost = new QWidget(tabs);
    auto *hostLayout = new QVBoxLayout(m_chartHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // Created without a parent so that it stays out of the window's widget tree. Until the tab
    // handler below puts it into the layout, the destructor has to delete it.
    view3d = new Chart3d(nullptr);
    view3d->setState(&state);
    view3d->installEventFilter(this);
    tabs->addTab(m_chartHost, tr("3D View"));
    // The chart is moved into its host on the first visit only; on each visit the axes are brought
    // in line with the state.
    connect(tabs, &QTabWidget::currentChanged, this, [this, hostLayout](int index) {
        if (tabs->widget(index) != m_chartHost)
            return;
        if (view3d->parentWidget() != m_chartHost) {
            hostLayout->addWidget(view3d);
            view3d->show();
        }
        ApplyAxisScales();
    });
    connect(tabs, &QTabWidget::currentChanged, this, [this] { updateVideoAction(); });

    // "Options".
    auto *options = new QWidget(tabs);
    auto *form = new QFormLayout(options);
    boreholesButton = toolButton(options, tr("Load..."));
    form->addRow(tr("Boreholes"), boreholesButton);
    connect(boreholesButton, &QToolButton::clicked, this, &Sect3dWindow::BoreholesClick);
    drawBoreholesCheck = new QCheckBox(tr("Draw boreholes"), options);
    drawBoreholesCheck->setChecked(true);
    form->addRow(drawBoreholesCheck);
    connect(drawBoreholesCheck, &QCheckBox::toggled, this, [this](bool on) {
        view3d->setBoreholes(&viewerboreholes, on);
        repaintChart();
    });
    paletteButton = toolButton(options, tr("Palette"));
    form->addRow(paletteButton);
    connect(paletteButton, &QToolButton::clicked, this, &Sect3dWindow::PaletteClick);
    MSuseext = new QCheckBox(tr("Automatic color scale"), options);
    MSuseext->setChecked(true);
    // Set by hand because setChecked does not send the clicked signal that would run
    // AutomaticColorsClick.
    state.automaticColors = true;
    form->addRow(MSuseext);
    connect(MSuseext, &QCheckBox::clicked, this, &Sect3dWindow::AutomaticColorsClick);
    MSextmin = new QLineEdit(options);
    MSextmax = new QLineEdit(options);
    // The limits can be typed only while the automatic scale is off; AutomaticColorsClick switches
    // the two edits.
    MSextmin->setEnabled(false);
    MSextmax->setEnabled(false);
    form->addRow(tr("Color scale minimum"), MSextmin);
    form->addRow(tr("Color scale maximum"), MSextmax);
    connect(MSextmin, &QLineEdit::textEdited, this, [this] { LimitEdited(false); });
    connect(MSextmax, &QLineEdit::textEdited, this, [this] { LimitEdited(true); });
    const QString axisNames[3] = {tr("X factor"), tr("Y factor"), tr("Z factor")};
    // Position 50 stands for a factor of 1. It is set before the signal is connected, since
    // valueChanged also answers changes made by code and would overwrite the factors in the state.
    for (int k = 0; k < 3; ++k) {
        auto *t = new QSlider(Qt::Horizontal, options);
        t->setRange(0, 100);
        t->setValue(50);
        t->setEnabled(false);
        form->addRow(axisNames[k], t);
        connect(t, &QSlider::valueChanged, this, [this, k](int p) { TrackBarMoved(k, p); });
        TrackBars[std::size_t(k)] = t;
    }
    tabs->addTab(options, tr("Options"));

    statusBar = new QStatusBar(this);
    layout->addWidget(statusBar);
    connect(view3d, &Chart3d::boreholesSkipped, this, [this](const QStringList &names) {
        statusBar->showMessage(Chart3d::skippedBoreholesMessage(names));
    });

    rotationTimer = new QTimer(this);
    rotationTimer->setInterval(100);
    connect(rotationTimer, &QTimer::timeout, this, &Sect3dWindow::RotationTick);

    // Ctrl+C and Ctrl+V belong to the window whatever has the focus (the table and the edits
    // would take them for themselves).
    qApp->installEventFilter(this);

    // The default palette has to be in place before the strip is built, because the strip takes
    // its colours from it.
    palette.SetDefault();
    RebuildPaletteStrip();
    view3d->setBoreholes(&viewerboreholes, true);
    SetModelForm(SceneView::Mesh);
    resize(1000, 700);
}

// If the 3D tab was never opened, the chart has no parent and nobody else would delete it. Once it
// has a parent, Qt deletes it with the other children and a delete here would not be needed.
Sect3dWindow::~Sect3dWindow()
{
    if (!view3d->parentWidget())
        delete view3d;
}

// Only asks for a repaint: Qt merges several requests into one, so methods that call each other
// may all call this without drawing several times.
void Sect3dWindow::repaintChart()
{
    view3d->update();
}

// Gives an index into state.rows. Without a current table row the result is 0, the slice row,
// which RemoveRowClick refuses and DrawLinesPlan matches with no line.
int Sect3dWindow::currentRow() const
{
    return linesTable->currentRow() + 1;
}

// Rebuilds the whole table from the state. While m_filling is set, the handlers for changed items
// and current cells do nothing, so the texts written here are not taken for edits.
void Sect3dWindow::FillLinesTable()
{
    m_filling = true;
    // The slice in row 0 is not listed. With no rows at all n is -1, so the row count is limited
    // to zero.
    const int n = int(state.rows.size()) - 1;
    linesTable->setRowCount(std::max(n, 0));
    for (int k = 1; k <= n; ++k) {
        const fdata &row = state.rows[std::size_t(k)];
        const auto set = [&](int column, const QString &text, bool editable) {
            // The table takes ownership of the new item and deletes the one it replaces.
            auto *item = new QTableWidgetItem(text);
            item->setTextAlignment(Qt::AlignCenter);
            if (!editable)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            linesTable->setItem(k - 1, column, item);
        };
        set(0, QString::number(k), false);
        set(1,
            row.modelfile.empty() ? tr("Line") + QString::number(k)
                                  : QString::fromStdString(row.modelfile),
            false);
        // A row without a polyline has no end points to show. Its cells are blank and stay that
        // way, because CellValidate refuses such a row.
        for (int c = kFirstEndColumn; c <= kLastEndColumn; ++c)
            set(c,
                row.polyline.empty() ? QString()
                                     : CoordinateText(endCoordinate(state.rows[std::size_t(k)], c)),
                true);
        auto *check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        check->setCheckState(row.visible ? Qt::Checked : Qt::Unchecked);
        linesTable->setItem(k - 1, kVisibleColumn, check);
    }
    m_filling = false;
    FitLinesColumns();
}

void Sect3dWindow::FitLinesColumns()
{
    // Plan coordinates in metres ("6100400") and model file names are wider than the default
    // column: each column takes the width of its widest text.
    const int least = linesTable->horizontalHeader()->defaultSectionSize();
    // Fitting to the contents may also narrow a column, such as the one with the check boxes, so
    // the default width is applied as a minimum afterwards.
    for (int c = 0; c < linesTable->columnCount(); ++c) {
        linesTable->resizeColumnToContents(c);
        linesTable->setColumnWidth(c, std::max(least, linesTable->columnWidth(c)));
    }
}

// The argument is an index into state.rows of the line to highlight; a negative one means the
// table's current line.
void Sect3dWindow::DrawLinesPlan(int row)
{
    if (row < 0)
        row = currentRow();
    linesPlan->points.clear();
    for (std::size_t r = 1; r < state.rows.size(); ++r) {
        const arofcomplexM &line = state.rows[r].polyline;
        for (std::size_t i = 0; i < line.size(); ++i) {
            // The last point ends its line with kNone. The segments of the chosen row are red
            // (255) and the others are black (0).
            const int color = i + 1 == line.size() ? LinesPlanView::kNone : int(r) == row ? 255 : 0;
            linesPlan->points.push_back({line[i].re, line[i].im, color});
        }
    }
    linesPlan->update();
}

// Call this after meshes have been rebuilt. The extents come first because automatic axes are set
// from them, and the slice and the plan follow so that they show the new end points.
void Sect3dWindow::GeometryChanged()
{
    state.ComputeExtents();
    ApplyAxisScales();
    RebuildSlice();
    repaintChart();
    DrawLinesPlan(-1);
}

// Takes an index into state.rows, not a table row. A false result makes the delegate keep the old
// text: this happens when arealData reports true, for a row or column without an end point and for
// text that is not a number. Otherwise the coordinate is stored, this row's mesh is rebuilt and
// the views are refreshed.
bool Sect3dWindow::CellValidate(int row, int column, const QString &text)
{
    if (arealData && arealData())
        return false;
    if (row < 1 || std::size_t(row) >= state.rows.size() || column < kFirstEndColumn
        || column > kLastEndColumn || state.rows[std::size_t(row)].polyline.empty())
        return false;
    const double v = numberOf(text);
    if (isMissing(v))
        return false;
    endCoordinate(state.rows[std::size_t(row)], column) = v;
    state.BuildLineMesh(row);
    GeometryChanged();
    return true;
}

void Sect3dWindow::CopySelection()
{
    if (linesTable->selectedRanges().isEmpty())
        return;
    const QString text = SelectedCellsText(*linesTable);
    QApplication::clipboard()->setText(text);
}

// Works in two passes. The first writes the clipboard texts into the cells; the second compares
// each end-point cell with the state, takes over new numbers and puts the stored text back where
// the cell has no number. Errors in the clipboard therefore never reach the state.
void Sect3dWindow::Paste()
{
    const int rowsBefore = linesTable->rowCount(),
              columnsBefore = linesTable->columnCount();
    const int r0 = linesTable->currentRow(), c0 = linesTable->currentColumn();
    // Stays set through both passes, so the item handler does not resize the columns for each
    // cell; FitLinesColumns runs once at the end.
    m_filling = true;
    if (linesTable->hasFocus() && r0 >= 0 && c0 >= kFirstEndColumn) {
        QString text = QApplication::clipboard()->text();
        text.remove(QLatin1Char('\r'));
        // Text copied from a spreadsheet usually ends with a line break. Left in, it would give
        // one more empty line and blank a cell in the next row until the second pass restores it.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        const QStringList lines = text.split(QLatin1Char('\n'));
        // A paste never adds rows or columns: what falls outside is dropped.
        for (int i = 0; i < lines.size() && r0 + i < rowsBefore; ++i) {
            const QStringList cells = lines[i].split(QLatin1Char('\t'));
            for (int j = 0; j < cells.size() && c0 + j < columnsBefore; ++j) {
                // The check box column takes no text. Three cells pasted at column 4 fill columns
                // 4 and 5, and the third is dropped.
                if (c0 + j > kLastEndColumn)
                    continue;
                QTableWidgetItem *item = linesTable->item(r0 + i, c0 + j);
                if (item)
                    item->setText(cells[j]);
            }
        }
    }
    bool changed = false;
    for (int i = 0; i < linesTable->rowCount(); ++i) {
        const std::size_t r = std::size_t(i + 1);
        if (r >= state.rows.size() || state.rows[r].polyline.empty())
            continue;
        bool rowChanged = false;
        for (int c = kFirstEndColumn; c <= kLastEndColumn; ++c) {
            QTableWidgetItem *item = linesTable->item(i, c);
            if (!item)
                continue;
            double &coordinate = endCoordinate(state.rows[r], c);
            const QString stored = CoordinateText(coordinate);
            const double v = numberOf(item->text());
            // Texts are compared rather than numbers: if the shown text has fewer digits than the
            // coordinate, an untouched cell must not replace the coordinate with its shorter form.
            if (!isMissing(v) && item->text().trimmed() != stored) {
                coordinate = v;
                rowChanged = true;
            } else {
                item->setText(stored);
            }
        }
        // One mesh rebuild for each changed row, whatever the number of changed cells in it; the
        // views are refreshed once, after the loop.
        if (rowChanged) {
            state.BuildLineMesh(int(r));
            changed = true;
        }
    }
    m_filling = false;
    FitLinesColumns();
    if (changed)
        GeometryChanged();
}

// The slice in row 0 and the first line in row 1 cannot be removed, so at least one line row
// remains.
void Sect3dWindow::RemoveRowClick()
{
    const int row = currentRow();
    if (state.rows.size() <= 2 || row <= 1 || std::size_t(row) >= state.rows.size())
        return;
    state.rows.erase(state.rows.begin() + row);
    // Removing a table row can move the current cell, and its handler must not run in the middle
    // of the change.
    m_filling = true;
    linesTable->removeRow(row - 1);
    m_filling = false;
    state.ComputeExtents();
    ApplyAxisScales();
    state.AutoColorLimits();
    repaintChart();
}

// The state and the table grow by one row together, which keeps table row i matched with rows[i +
// 1]. The new line has no end points yet.
void Sect3dWindow::AddRowClick()
{
    state.rows.emplace_back();
    m_filling = true;
    const int n = linesTable->rowCount();
    linesTable->setRowCount(n + 1);
    // An untouched cell has no item and item() would return null, so each column gets one before
    // the number is written.
    for (int c = 0; c < linesTable->columnCount(); ++c)
        linesTable->setItem(n, c, new QTableWidgetItem);
    linesTable->item(n, 0)->setText(QString::number(n + 1));
    m_filling = false;
    repaintChart();
}

void Sect3dWindow::SaveDataClick()
{
    // The chooser gets a copy, so giving up leaves the remembered file type as it was.
    int type = m_dataFileType;
    const QString chosen = chooseDataFile ? chooseDataFile(m_dataFileName, type) : QString();
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The suffix and its dot are cut off and the one belonging to the type is added, so lines.txt
    // becomes lines.dat for the text types. A name without a suffix is kept whole.
    QString name = info.suffix().isEmpty() ? chosen
                                           : chosen.left(chosen.size() - info.suffix().size() - 1);
    // Kept without an extension because the KML type writes two files from it, one .png and one
    // .kml.
    const QString base = name;
    name += type == kDataProject ? QStringLiteral(".prj")
        : type == kDataKml       ? QStringLiteral(".kml")
                                 : QStringLiteral(".dat");
    m_dataFileName = name;
    m_dataFileType = type;
    const std::filesystem::path file = name.toStdString();
    Expected<void> written;
    if (type == kDataKml) {
        // Without the slice on the plan there is no picture to lay on the ground.
        if (!linesPlan->slice.active) {
            if (showMessage)
                showMessage(tr("Copy the slice to the map first"));
            return;
        }
        written = saveKml(base);
    } else if (type == kDataProject)
        written = state.SaveProject(file);
    else if (type == kDataXYPlane)
        written = ReplaceFileContents(file, XYPlaneText(state.rows[0].vertices));
    else
        written = ReplaceFileContents(file, VoxlerGridText(state.rows));
    // Each branch leaves its outcome in written, so a failure is reported in one place whichever
    // format was chosen.
    if (!written && showError)
        showError(TranslatedError(written.error()));
}

Expected<void> Sect3dWindow::saveKml(const QString &base)
{
    // The slice picture over the whole image, north at the top, on white where the slice has no
    // field; RGB of 16 bits a sample.
    constexpr int kSize = 1000;
    QImage picture(kSize, kSize, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the picture is converted; an image should not be
        // read while a painter is still active on it.
        QPainter p(&picture);
        p.drawImage(QRect(0, 0, kSize, kSize), linesPlan->slice.image);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.convertToFormat(QImage::Format_RGBX64).save(&buffer, "PNG"))
        return fail(
            Error(QT_TRANSLATE_NOOP("kestrane::Messages", "The picture could not be encoded.")));
    // The picture is written before the KML that refers to it, and a failure here returns at once,
    // so no new KML is written for a picture that was not saved.
    const QString pngName = base + QStringLiteral(".png");
    if (auto w = ReplaceFileContents(pngName.toStdString(),
                                     std::string_view(png.constData(), std::size_t(png.size())));
        !w)
        return w;
    // The box uses the corners kept by the last CopySliceToMap and the unit factor chosen when the
    // map was loaded. Without a zone callback the zone is 0.
    const KmlLatLonBox box = SliceKmlBox(zone ? zone() : 0, m_sliceLow, m_sliceHigh, m_unitFactor);
    // The KML gets the picture's file name without its folder, so the two files have to stay side
    // by side.
    return ReplaceFileContents((base + QStringLiteral(".kml")).toStdString(),
                               SliceKmlText(QFileInfo(pngName).fileName().toStdString(), box));
}

// Built on first use and then kept, so later copies of the slice reuse the same chart. Both axes
// are linear because they carry plan coordinates.
TPseudoSection2d &Sect3dWindow::sliceContour()
{
    if (!m_contour) {
        m_contour = std::make_unique<TPseudoSection2d>();
        m_contour->leftAxis().setLogarithmic(false);
        m_contour->bottomAxis().setLogarithmic(false);
        // Never shown: a size of its own for the layout its picture is made in.
        m_contour->resize(640, 480);
    }
    return *m_contour;
}

namespace {

// The contour chart's picture as a raster of size x size pixels, its first row at the north
// edge and its first column at the west edge.
QImage sliceRaster(const plot::ImageItem &item, int size)
{
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    // The item holds either a raster image, which is stretched to the square, or a recorded
    // picture, which is scaled below.
    if (!item.image.isNull()) {
        p.drawImage(QRectF(0, 0, size, size), item.image);
    } else {
        const QRectF r =
            item.pictureRect.isEmpty() ? QRectF(item.picture.boundingRect()) : item.pictureRect;
        if (r.width() > 0 && r.height() > 0) {
            // Painter transformations act on a point in reverse order, so the shift to the origin
            // happens before the scaling. With left = 100, width = 500 and size = 1000, the factor
            // is 2: x = 100 goes to 0 and x = 600 goes to 1000.
            p.scale(size / r.width(), size / r.height());
            p.translate(-r.left(), -r.top());
            p.drawPicture(0, 0, item.picture);
        }
    }
    // Painting has to be finished before the image is read for mirroring.
    p.end();
    // The picture's pixel (0, 0) lies at the item's first corner.
    return out.mirrored(item.x1 > item.x2, item.y1 < item.y2);
}

} // namespace

// Feeds the slice's points to a hidden contour chart, turns the chart's picture into a raster and
// lays that on the plan, and also on the graphics map if one is visible. The colours use the
// limits and palette of the 3D view.
void Sect3dWindow::CopySliceToMap()
{
    if (!sliceButton->isChecked())
        return;
    // The slice is rebuilt first so that the copied points match what the depth controls say now.
    RebuildSlice();
    TPseudoSection2d &c = sliceContour();
    ContourSection &s = c.section();
    s.clearPoints();
    const arp3d &v = state.rows[0].vertices;
    // Entry 0 holds no point.
    for (std::size_t i = 1; i < v.size(); ++i)
        s.AddPoint(false, v[i].x, v[i].y, v[i].value);
    const std::size_t p = std::size_t(std::max(state.activeparam, 0));
    if (p < state.colorlimits.size()) {
        // A fixed range keeps a value in the same colour as in the 3D view; otherwise the contour
        // would be free to use the range of the slice alone.
        s.userrange = true;
        s.usermin = state.colorlimits[p].re;
        s.usermax = state.colorlimits[p].im;
    }
    c.setPalette(palette);
    s.logscale = p < state.paramlog.size() && state.paramlog[p];
    s.showisolines = false;
    // A stepped palette of 6 steps needs the 5 levels between them, and at least one level is
    // kept. A smooth palette is approximated with 100.
    s.levelcount = palette.Stepped ? std::max(palette.Steps - 1, 1) : 100;
    s.levels.clear();
    s.fixedlevels = false;
    // The points keep their plan coordinates.
    s.rawtriangulation = true;
    c.Rebuild(true);
    // Too few points or triangles give no picture. The slice already on the plan is then hidden,
    // so that it is not taken for the present one.
    if (s.pointcount() < 2 || s.trianglecount() < 3) {
        linesPlan->slice.active = false;
        linesPlan->update();
        updateSliceActions();
        return;
    }
    c.imagetool->active = true;
    c.MakeLevels();
    c.Redraw();

    const arp3d &corners = state.rows[0].corners;
    // Corners 0 and 2 lie opposite each other; sorting their coordinates gives the south-west and
    // north-east corners. They are kept as members because saveKml needs them later. With fewer
    // than three corners the previous box stays in use.
    if (corners.size() >= 3) {
        m_sliceLow = {std::min(corners[0].x, corners[2].x), std::min(corners[0].y, corners[2].y)};
        m_sliceHigh = {std::max(corners[0].x, corners[2].x), std::max(corners[0].y, corners[2].y)};
    }
    LinesPlanView::Overlay &o = linesPlan->slice;
    o.image = sliceRaster(*c.imagetool, 1000);
    // North-west pixel first.
    o.x1 = m_sliceLow.re;
    o.y1 = m_sliceHigh.im;
    o.x2 = m_sliceHigh.re;
    o.y2 = m_sliceLow.im;
    // Over a map the slice is drawn 60 % transparent so that the map shows through. This is
    // decided at the moment of copying.
    o.transparency = linesPlan->map.active ? 60 : 0;
    o.active = true;
    linesPlan->update();
    updateSliceActions();

    // The picture is flipped so that its first row is the south edge, which matches the corners
    // passed here, low before high.
    if (GraphicsMap *g = graphicsMap ? graphicsMap() : nullptr; g && g->isVisible())
        g->ShowSlicePicture(o.image.mirrored(false, true), m_sliceLow.re, m_sliceLow.im,
                            m_sliceHigh.re, m_sliceHigh.im);
}

void Sect3dWindow::RemoveSliceClick()
{
    linesPlan->slice.active = false;
    linesPlan->update();
    updateSliceActions();
}

void Sect3dWindow::updateSliceActions()
{
    copySliceAction->setEnabled(sliceButton->isChecked());
    removeSliceAction->setEnabled(linesPlan->slice.active);
}

// Fetches a picture for exactly the area the plan shows, then cuts out the part inside the 3D
// extent as a ground texture. Corners go to fetchAerial multiplied by the unit factor, while the
// overlay keeps plan units.
void Sect3dWindow::AerialMapClick()
{
    int z = zone ? zone() : 0;
    bool km = false;
    if (askZone) {
        std::tie(z, km) = askZone(z);
        if (setZone)
            setZone(z);
    }
    // With plan coordinates in kilometres, 6100.4 becomes 6100400 in the request. The factor is
    // kept because saveKml uses it as well.
    m_unitFactor = km ? 1000.0 : 1.0;
    const double f = m_unitFactor;
    const QRectF area = linesPlan->plotArea();
    // The top left pixel is the north-west corner, so first has the smaller x and the larger y.
    const QPointF first = linesPlan->toPlan(area.topLeft());
    const QPointF second = linesPlan->toPlan(area.bottomRight());
    LinesPlanView::Overlay &m = linesPlan->map;
    m.x1 = first.x();
    m.y1 = first.y();
    m.x2 = second.x();
    m.y2 = second.y();
    m.active = true;
    // Asked for in the plot area's pixel size, so the picture fits the plan without being
    // stretched at its present size.
    m.image = fetchAerial
        ? fetchAerial(int(std::lround(area.width())), int(std::lround(area.height())), z,
                      first.x() * f, first.y() * f, second.x() * f, second.y() * f)
        : QImage();
    // The ground texture: the part of the picture inside the 3D extent.
    const Chart3dAxes &ax = view3d->axes();
    // An axis may run in either direction, so its ends are sorted before the cut is worked out.
    const MapTextureCut cut = CutMapTexture(
        m.image.width(), m.image.height(), {first.x(), first.y()}, {second.x(), second.y()},
        std::min(ax.bottom.minimum, ax.bottom.maximum),
        std::max(ax.bottom.minimum, ax.bottom.maximum),
        std::min(ax.depth.minimum, ax.depth.maximum), std::max(ax.depth.minimum, ax.depth.maximum));
    // With no picture, or none of it inside the extent, the texture is cleared so that an earlier
    // one does not stay on the ground.
    if (m.image.isNull() || cut.empty()) {
        m_mappicture = QImage();
        m_mapcorners.clear();
    } else {
        m_mappicture =
            m.image.copy(QRect(cut.left, cut.top, cut.right - cut.left, cut.bottom - cut.top));
        m_mapcorners = cut.corners;
    }
    view3d->setMapPicture(m_mappicture, m_mapcorners);
    linesPlan->update();
    repaintChart();
}

// The overlay is only marked inactive, while the ground texture is emptied and the empty one is
// passed on to the chart.
void Sect3dWindow::RemoveAerialMap()
{
    linesPlan->map.active = false;
    m_mappicture = QImage();
    m_mapcorners.clear();
    view3d->setMapPicture(m_mappicture, m_mapcorners);
    linesPlan->update();
    repaintChart();
}

// The window owns the dialog and keeps the same one, so its entries are still there the next time
// it is opened.
SliceDialog &Sect3dWindow::sliceDialog()
{
    if (!m_sliceDialog)
        m_sliceDialog = new SliceDialog(this);
    return *m_sliceDialog;
}

// Asks for depths, then writes a level file, one data file for each slice and a script that uses
// them into a chosen folder. Each failure ends the run with a message, and files written before it
// stay in the folder.
void Sect3dWindow::SurferSlicesClick()
{
    const bool fromSurface = cuttingTypeButton->isChecked();
    SliceDialog &d = sliceDialog();
    d.range = SetSliceDepthRange(state.rows, fromSurface);
    d.setWindowTitle(fromSurface ? tr("Depths from surface") : tr("Absolute depths "));
    d.SetSliceCount(d.sliceCountSpin->value());
    if (runDialog(d) != QDialog::Accepted || d.depths.empty())
        return;
    arofdoubleM depths = d.depths;
    const bool fence = d.fenceCheck->isChecked();
    OrderSliceDepths(depths, fromSurface, fence);
    // Fewer than two line rows: nothing to map.
    if (state.rows.size() < 3)
        return;
    const QString folder = chooseHandOverFolder ? chooseHandOverFolder(handOverFolder) : QString();
    if (folder.isEmpty())
        return;
    const auto fail = [this](const Error &e) {
        if (showError)
            showError(TranslatedError(e));
    };
    const std::filesystem::path dir = folder.toStdString();
    // The script's path is settled before anything is written, so an unsuitable folder is refused
    // while it is still untouched.
    const Expected<std::filesystem::path> bas =
        HandOverFile(dir, QCoreApplication::applicationDirPath().toStdString(), "tmp.bas");
    if (!bas)
        return fail(bas.error());
    handOverFolder = folder;

    // The slice row's visibility comes back on every path.
    struct Restore {
        // This is a reference into state.rows, so no row may be added or removed while the guard
        // exists.
        fdata &row;
        bool visible;
        ~Restore() { row.visible = visible; }
    } restore {state.rows[0], state.rows[0].visible};
    state.rows[0].visible = true;

    const int p = std::clamp(state.activeparam, 0, int(state.colorlimits.size()) - 1);
    const complexM limits = p >= 0 ? state.colorlimits[std::size_t(p)] : complexM {};
    const bool logarithmic = p >= 0 && std::size_t(p) < state.paramlog.size() && state.paramlog[std::size_t(p)];
    bool linear = false;
    const arofdoubleM levels = SliceLevelValues(limits.re, limits.im, logarithmic, palette.Stepped,
                                                palette.Steps, &linear);
    SliceScriptInput in;
    in.folder = (dir / "").string();
    in.nx = d.xGridSpin->value();
    in.ny = d.yGridSpin->value();
    in.depths = depths;
    in.levelColors = palette.GetColors(int(levels.size()));
    in.levelCount = int(levels.size());
    if (auto w = ReplaceFileContents(dir / "cont.lvl",
                                     SliceLevelFileText(levels, in.levelColors, palette.Stepped));
        !w)
        return fail(w.error());
    // The folder is remembered only after a first file has been written into it.
    if (rememberHandOverFolder)
        rememberHandOverFolder(folder);
    if (fence && depths.size() >= 2)
        if (auto w = ReplaceFileContents(dir / "box.dat", BoxDataText(state.rows, state.xmin, state.xmax,
                                                                      state.ymin, state.ymax));
            !w)
            return fail(w.error());
    // The callback can only answer true or false, so an error is parked here. Once it is set,
    // further calls return false without building anything.
    std::optional<Error> sliceError;
    in.buildSlice = [&](int k, double depth) {
        if (sliceError)
            return false;
        // The depth edit follows the slice being built and keeps the last depth afterwards. Since
        // setText does not send textEdited, DepthEdited does not build the slice a second time.
        depthEdit->setText(QString::fromStdString(ValueToStr(depth, 1, true)));
        const SliceRequest request {sliceButton->isChecked(), depth, fromSurface};
        const Expected<bool> built =
            state.BuildSlice(0, dir / ("data" + std::to_string(k)), request);
        if (!built) {
            sliceError = built.error();
            return false;
        }
        return *built;
    };
    const std::optional<std::string> program = fence ? FenceScript(in) : SlicesScript(in);
    // The parked error is looked at before the missing script, because it says why the run failed
    // and the message about no slice does not.
    if (sliceError)
        return fail(*sliceError);
    if (!program) {
        if (showMessage)
            showMessage(tr("No slice could be built"));
        return;
    }
    // The script comes last, so it is written only when the data files it refers to have been
    // made.
    if (auto w = ReplaceFileContents(*bas, *program); !w)
        return fail(w.error());
    QString message = tr("Surfer is not available on this system; the Scripter program and its "
                         "data were written to %1")
                          .arg(QDir::toNativeSeparators(folder));
    if (linear)
        message += QLatin1Char('\n')
            + tr("The logarithmic colour scale has limits that are not positive: the levels are "
                 "linear.");
    if (showMessage)
        showMessage(message);
}

void Sect3dWindow::OpenDataClick()
{
    const QString name = chooseProjectFile ? chooseProjectFile() : QString();
    if (name.isEmpty())
        return;
    // Messages raised during loading are shown through the callback as they come, while the result
    // decides whether the load worked. On failure the method returns without refreshing any view.
    const Expected<void> loaded =
        state.LoadProject(name.toStdString(), [this](const Error &message) {
            if (showError)
                showError(TranslatedError(message));
        });
    if (!loaded) {
        if (showError)
            showError(TranslatedError(loaded.error()));
        return;
    }
    Camera3d &cam = view3d->camera();
    // The project stores its viewing angles in the state, but the chart draws from its own camera,
    // so they are copied over.
    cam.zoom = state.angles.zoom;
    cam.rotation = state.angles.rotation;
    cam.elevation = state.angles.elevation;
    if (parameterCombo->count() > 0)
        parameterCombo->setCurrentIndex(0);
    FillLinesTable();
    ApplyAxisScales();
    RebuildPaletteStrip();
    DrawLinesPlan(-1);
    repaintChart();
}

void Sect3dWindow::SetModelForm(SceneView::Mode mode)
{
    meshButton->setChecked(mode == SceneView::Mesh);
    polygonsButton->setChecked(mode == SceneView::Polygons);
    layeredButton->setChecked(mode == SceneView::Layers);
    view3d->setViewMode(mode);
    repaintChart();
}

void Sect3dWindow::ParameterChanged(int index)
{
    if (index < 0)
        return;
    state.activeparam = index;
    // The line meshes are rebuilt for the new parameter from row 1 on; RebuildSlice below takes
    // care of row 0.
    for (std::size_t r = 1; r < state.rows.size(); ++r)
        state.BuildLineMesh(int(r));
    // Limits typed by hand belong to the previous parameter, so the automatic scale is switched on
    // just long enough to find limits for the new one. The user's choice is then put back.
    const bool automatic = state.automaticColors;
    state.automaticColors = true;
    state.ComputeExtents();
    state.AutoColorLimits();
    state.automaticColors = automatic;
    DrawLinesPlan(-1);
    ApplyAxisScales();
    RebuildSlice();
    repaintChart();
}

void Sect3dWindow::updateSliceControls()
{
    const bool on = sliceButton->isChecked();
    cuttingTypeButton->setVisible(on);
    depthSpin->setVisible(on);
    depthEdit->setVisible(on);
}

// The three controls are the source of the slice settings: they are copied into state.slice before
// each build. The outcome is dropped, so a slice that cannot be built raises no message.
void Sect3dWindow::RebuildSlice()
{
    state.slice.visible = sliceButton->isChecked();
    state.slice.number = numberOf(depthEdit->text());
    state.slice.fromSurface = cuttingTypeButton->isChecked();
    (void)state.BuildSlice(0, {}, state.slice);
}

void Sect3dWindow::SliceVisibilityClick()
{
    // The row's own flag is set along with state.slice.visible, which RebuildSlice takes from the
    // same button.
    state.rows[0].visible = sliceButton->isChecked();
    updateSliceControls();
    updateSliceActions();
    RebuildSlice();
    repaintChart();
}

void Sect3dWindow::CuttingTypeClick()
{
    if (isMissing(numberOf(depthEdit->text())))
        return;
    RebuildSlice();
    repaintChart();
}

void Sect3dWindow::DepthEdited()
{
    // While a number is being typed the text may be empty or a lone minus sign; the present slice
    // then stays until the text is a number again.
    if (isMissing(numberOf(depthEdit->text())))
        return;
    RebuildSlice();
    repaintChart();
}

void Sect3dWindow::SpinClick(bool down)
{
    if (isMissing(numberOf(depthEdit->text())))
        return;
    depthEdit->setText(SpinDepthText(depthEdit->text(), down));
    // The text was changed by code, which does not trigger DepthEdited, so the slice is rebuilt
    // here.
    RebuildSlice();
    repaintChart();
}

void Sect3dWindow::ApplyAxisScales()
{
    // The namespace has to be written out, because inside the class the plain name finds this
    // method and hides the free function.
    kestrane::ApplyAxisScales(state, view3d->axes());
    repaintChart();
}

void Sect3dWindow::IndividualScalesClick()
{
    state.userfactors = scalesButton->isChecked();
    for (QSlider *t : TrackBars)
        t->setEnabled(state.userfactors);
    scalesEdit->setVisible(state.userfactors);
    // Without user factors the extents are computed again before the axes are set from them.
    if (!state.userfactors)
        state.ComputeExtents();
    ApplyAxisScales();
}

// Reads up to three numbers separated by colons or blanks, so 2:1:0.5 sets x, y and z. A shorter
// entry such as 2:1 leaves z as it was. The lower limit of 0.01 keeps a factor from becoming zero
// or negative, so an entry of 0 is stored as 0.01.
void Sect3dWindow::FactorsEdited()
{
    QString text = scalesEdit->text();
    text.replace(QLatin1Char(':'), QLatin1Char(' '));
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    double *factors[3] = {&state.xfactor, &state.yfactor, &state.zfactor};
    int k = 0;
    for (const QString &p : parts) {
        const double v = numberOf(p);
        if (isMissing(v))
            continue;
        if (k < 3)
            *factors[k++] = std::max(v, 0.01);
    }
    ApplyAxisScales();
}

void Sect3dWindow::TrackBarMoved(int axis, int position)
{
    double *factors[3] = {&state.xfactor, &state.yfactor, &state.zfactor};
    *factors[axis] = TrackBarFactor(position);
    // All three factors are written out again, though one slider moved, so the edit shows the
    // complete set. Moving the first slider to 100 from 1:1:1 gives 10:1:1.
    scalesEdit->setText(CoordinateText(state.xfactor) + QLatin1Char(':')
                        + CoordinateText(state.yfactor) + QLatin1Char(':')
                        + CoordinateText(state.zfactor));
    ApplyAxisScales();
}

// Switching the automatic scale on computes new limits at once. Switching it off keeps the present
// limits until one of the edits changes them.
void Sect3dWindow::AutomaticColorsClick()
{
    const bool automatic = MSuseext->isChecked();
    state.automaticColors = automatic;
    MSextmin->setEnabled(!automatic);
    MSextmax->setEnabled(!automatic);
    if (automatic) {
        state.AutoColorLimits();
        repaintChart();
    }
}

// The limits are kept as one pair for each parameter, re for the minimum and im for the maximum.
// Only the active parameter's pair changes, and text that is not a number is ignored.
void Sect3dWindow::LimitEdited(bool maximum)
{
    QLineEdit *edit = maximum ? MSextmax : MSextmin;
    const double v = numberOf(edit->text());
    if (isMissing(v) || std::size_t(state.activeparam) >= state.colorlimits.size())
        return;
    complexM &lim = state.colorlimits[std::size_t(state.activeparam)];
    (maximum ? lim.im : lim.re) = v;
    repaintChart();
}

// The state works with colours handed over here and not with the palette itself, so call this
// after each palette change and before the repaint.
void Sect3dWindow::RebuildPaletteStrip()
{
    state.BuildPaletteStrip(palette.GetColors(kPaletteStripSize - 1), palette.Stepped,
                            palette.Steps);
}

void Sect3dWindow::PaletteClick()
{
    GradPaletteDialog d(this);
    // The dialog works on the window's own palette through this pointer. For that reason the strip
    // is rebuilt afterwards whatever the dialog returned.
    d.Palette = &palette;
    d.PaletteHistogram = PaletteHistogram(state, 50);
    if (std::size_t(state.activeparam) < state.colorlimits.size()) {
        const complexM lim = state.colorlimits[std::size_t(state.activeparam)];
        // A logarithmic axis cannot start at zero or below, so such a lower limit gets a linear
        // axis.
        const bool log = state.paramlog[std::size_t(state.activeparam)] && lim.re > 0.0;
        plot::Axis &axis = d.valueAxisChart->bottomAxis();
        axis.setLogarithmic(log);
        // Equal limits would give the axis no width.
        if (lim.im > lim.re)
            axis.setMinMax(lim.re, lim.im);
    }
    d.LoadPalette();
    runDialog(d);
    RebuildPaletteStrip();
    repaintChart();
}

void Sect3dWindow::BoreholesClick()
{
    const QString name = chooseBoreholeFile ? chooseBoreholeFile() : QString();
    if (name.isEmpty())
        return;
    CrtReadContext context;
    context.forSections = false;
    Expected<CrtReading> read = ReadCrtFile(name.toStdString(), context);
    if (!read) {
        if (showError)
            showError(TranslatedError(read.error()));
        return;
    }
    // A file of anything else reads as an empty older list: say so rather than drop what is shown.
    if (read->boreholes.empty()) {
        if (showError)
            showError(tr("No boreholes in file %1").arg(QFileInfo(name).fileName()));
        return;
    }
    // The list is replaced only here, after the file has been read and found to hold boreholes; on
    // the earlier returns the shown ones remain.
    viewerboreholes = std::move(read->boreholes);
    view3d->setBoreholes(&viewerboreholes, drawBoreholesCheck->isChecked());
    repaintChart();
}

void Sect3dWindow::Options3dClick()
{
    QDialog d(this);
    d.setWindowTitle(tr("3D options"));
    auto *form = new QFormLayout(&d);
    Camera3d &cam = view3d->camera();
    // The fields show whole numbers within their range. Accepting the dialog therefore stores a
    // zoom of 112.4 as 112 even if the field was not touched.
    const auto spin = [&](const QString &label, double lo, double hi, double v) {
        auto *s = new QDoubleSpinBox(&d);
        s->setRange(lo, hi);
        s->setDecimals(0);
        s->setValue(v);
        form->addRow(label, s);
        return s;
    };
    QDoubleSpinBox *zoom = spin(tr("Zoom, %"), 5, 5000, cam.zoom);
    QDoubleSpinBox *rotation = spin(tr("Rotation"), 0, 359, cam.rotation);
    QDoubleSpinBox *elevation = spin(tr("Elevation"), -90, 90, cam.elevation);
    QDoubleSpinBox *perspective = spin(tr("Perspective, %"), 0, 100, cam.perspective);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (runDialog(d) != QDialog::Accepted)
        return;
    // The camera is written only after acceptance. The fields belong to the dialog, which lives
    // until the end of this method, so they can still be read.
    cam.zoom = zoom->value();
    cam.rotation = rotation->value();
    cam.elevation = elevation->value();
    cam.perspective = perspective->value();
    repaintChart();
}

void Sect3dWindow::EditAxisClick(int which)
{
    // X along the bottom, Y into the depth, Z up the side; Z shows elevations.
    Chart3dAxes &axes = view3d->axes();
    Axis3d *const axis[] = {&axes.bottom, &axes.depth, &axes.left};
    const QString captions[] = {tr("X-Axis"), tr("Y-Axis"), tr("Z-Axis")};
    if (which < 0 || which > 2)
        return;
    // The Z axis passes -1 because it shows elevations while the axis itself runs in the opposite
    // sense; the other two pass 1.
    Axis3dEditor d(captions[which], Axis3dSettingsOf(*axis[which]), which == 2 ? -1.0 : 1.0, this);
    if (runDialog(d) != QDialog::Accepted)
        return;
    ApplyAxis3dSettings(d.settings(), *axis[which]);
    // An axis back on automatic takes the extents at once.
    kestrane::ApplyAxisScales(state, axes);
    repaintChart();
}

void Sect3dWindow::TransparencyClick()
{
    if (std::size_t(state.activeparam) >= state.paramlog.size())
        return;
    const bool log = state.paramlog[std::size_t(state.activeparam)];
    const arofintM counts = OpacityHistogram(state);
    // The colour limits may have changed since the last visit, so the table's values are spread
    // over the present ones before the editor opens.
    ResetOpacityValues(state);
    OpacityEditor d(this, state, counts, log);
    // Lets the editor refresh the chart while it is still open, so that changes can be watched.
    d.repaintViewer = [this] { repaintChart(); };
    runDialog(d);
    repaintChart();
}

void Sect3dWindow::RotateClick()
{
    if (rotationTimer->isActive())
        rotationTimer->stop();
    else
        rotationTimer->start();
    updateVideoAction();
}

void Sect3dWindow::updateVideoAction()
{
    // A video needs the plot to be turning and the 3D tab to be in front. This is called again
    // whenever either may have changed.
    videoAction->setEnabled(rotationTimer->isActive() && tabs->currentWidget() == m_chartHost);
}

void Sect3dWindow::CreateVideoClick()
{
    // One video window at a time: the pointer is cleared again when that window reports its
    // closing.
    if (m_video)
        return;
    // Not modal and no loop of its own: the window reports its closing.
    auto *v = new VideoWindow(this);
    v->move(50, 50);
    // Clearing the lowest bit makes both sides even, so 641 becomes 640.
    v->frameSize = QSize(view3d->width() & ~1, view3d->height() & ~1);
    v->grabFrame = [this] { return view3d->grabFramebuffer(); };
    v->rotationTimer = rotationTimer;
    if (showError)
        v->showError = showError;
    connect(v, &VideoWindow::closed, this, [this, v] {
        rotationTimer->stop();
        updateVideoAction();
        m_video = nullptr;
        // The window is still sending its signal at this point, so its deletion is left to the
        // event loop.
        v->deleteLater();
    });
    m_video = v;
    v->show();
    rotationTimer->start();
}

// Turns by 4 degrees at each tick. At one tick every 100 ms a full turn from 0 takes 90 ticks, or
// 9 seconds. Passing 360 restarts at exactly 0, so 357 goes to 0 and not to 1.
void Sect3dWindow::RotationTick()
{
    double &a = view3d->camera().rotation;
    a += 4;
    if (a >= 360)
        a = 0;
    repaintChart();
}

// Brings the widgets in line with the state, which may have changed while the window was hidden.
// Setting a button by code does not send clicked, so no handler runs and changes the state in
// return.
void Sect3dWindow::PrepareShow()
{
    RebuildPaletteStrip();
    ApplyAxisScales();
    scalesEdit->setVisible(state.userfactors);
    scalesButton->setChecked(state.userfactors);
    for (QSlider *t : TrackBars)
        t->setEnabled(state.userfactors);
    updateSliceControls();
    tabs->setCurrentIndex(0);
    SetModelForm(SceneView::Mesh);
}

void Sect3dWindow::showEvent(QShowEvent *event)
{
    PrepareShow();
    QDialog::showEvent(event);
}

// Sees the events of the whole application as well as those of mapButton and the chart. A chart
// event for which this returns false comes through a second time, by the filter on the chart
// itself, so those branches must give the same result when repeated.
bool Sect3dWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The application filter also receives objects that are not widgets, so the kind is checked
    // before the cast. Comparing window() leaves the keys of other windows and dialogs alone.
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == this) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool copy = key->matches(QKeySequence::Copy);
        if (copy || key->matches(QKeySequence::Paste)) {
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept(); // comes back as a key press
                return true;
            }
            if (copy) {
                if (linesTable->hasFocus())
                    CopySelection();
            } else {
                Paste();
            }
            return true;
        }
    }
    if (watched == mapButton && event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            AerialMapClick();
        else
            RemoveAerialMap();
        return true;
    }
    if (watched != view3d)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        const QPoint p = e->position().toPoint();
        // Noted for any button, but it takes effect only for a drag with the right button, in the
        // move branch below.
        m_legendDrag = InsideLegend(state.legendrect, p);
        if (e->button() == Qt::RightButton) {
            // The starting point of the drag; without it the first movement would be measured from
            // the end of the previous one.
            m_lastMouse = p;
            return true;
        }
        return false; // the chart rotates
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        view3d->setFocus();
        if (!(e->buttons() & Qt::RightButton))
            return false;
        const QPoint p = e->position().toPoint();
        const QPoint d = p - m_lastMouse;
        // A drag that began inside the legend moves the legend; otherwise, or when MoveLegend
        // reports no move, the same distance pans the camera.
        if (!(m_legendDrag && MoveLegend(state.legendrect, d))) {
            view3d->camera().panX += d.x();
            view3d->camera().panY += d.y();
        }
        // Distances are measured from one event to the next, so the position is renewed after each
        // step.
        m_lastMouse = p;
        repaintChart();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_legendDrag)
            repaintChart();
        // The flag is cleared for any released button, and the event goes on to the chart so that
        // it can finish its own drag.
        m_legendDrag = false;
        return false;
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(event);
        // Qt reports 120 units for one notch of a usual wheel, so 240 means two notches and -120
        // one notch back.
        const int notches = e->angleDelta().y() / 120;
        view3d->camera().zoom = ZoomAfterWheel(view3d->camera().zoom, notches);
        repaintChart();
        return true;
    }
    default:
        return false;
    }
}

} // namespace kestrane
