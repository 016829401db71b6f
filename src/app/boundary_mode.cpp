/*
 * Lets the user draw, trace, save and load boundary lines over a section and hands them to the
 * inversion. The lines are chart series listed in boundseries of the window data, with new nodes
 * going to the last one; a chart owns the series, and they move to the other chart when the
 * section type changes. Drawing needs both boundmode and a checked add button, and a right click
 * ends the line. isoseries holds the rubber line to the cursor, isotrace a traced isoline until
 * the mouse is released. WireBoundaries has to run before boundaryMode is called.
 */
#include "app/boundary_mode.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QToolBar>

#include <algorithm>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
#include "charts/translated_error.h"
#include "engine/res_forward_invers.h"
#include "io/boundary_file.h"
#include "numerics/number_text.h"
#include "survey/line_projection.h"

namespace kestrane {

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation.
constexpr const char *kContext = "BoundaryMode";

QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

// One button of the toolbar: its object name, its untranslated hint and whether it stays pressed.
struct ToolButtonRow {
    const char *name;
    const char *hint;
    bool checkable;
};

// The order counts: the constructor picks the buttons and wires their commands by index 0 to 4, so
// a row put in between shifts all that follow.
const ToolButtonRow kToolButtons[] = {
    {"abcToolbarButton2",
     QT_TRANSLATE_NOOP("BoundaryMode", "Enable/Disable apriori boundaries mode."), true},
    {"abcToolbarButton3",
     QT_TRANSLATE_NOOP("BoundaryMode", "Add new boundary.\nUse left mouse button to add boundary "
                                       "node.\nRight button to close boundary."),
     true},
    {"abcToolbarButton4", QT_TRANSLATE_NOOP("BoundaryMode", "Remove all  boundaries"), false},
    {"abcToolbarButton5", QT_TRANSLATE_NOOP("BoundaryMode", "Save boundaries to file"), false},
    {"abcToolbarButton6", QT_TRANSLATE_NOOP("BoundaryMode", "Load boundaries from file"), false},
};

} // namespace

// Also makes the series visible. That suits its callers, since addNewBoundary and loadBoundaries
// go on only while the mode is on.
void SetDefaultBoundaryLook(plot::LineSeries &s)
{
    s.color = plot::kColorBlack;
    s.linePen.color = plot::kColorBlack;
    s.pointer.visible = true;
    s.pointer.horizSize = 1;
    s.pointer.vertSize = 1;
    s.active = true;
    s.showInLegend = false;
    s.NoAutoX = true;
    s.NoAutoY = true;
}

// Leaves out null entries and lines of fewer than two nodes, such as one just begun. Series with
// 0, 1 and 3 nodes give a single line of three points, so positions in the result need not match
// those in the list.
std::vector<arofcomplexM> BoundaryPoints(const std::vector<plot::LineSeries *> &boundaries)
{
    std::vector<arofcomplexM> out;
    for (const plot::LineSeries *s : boundaries) {
        if (!s || s->count() < 2)
            continue;
        arofcomplexM line;
        line.reserve(std::size_t(s->count()));
        for (int i = 0; i < s->count(); ++i)
            line.push_back({s->xValue(i), s->yValue(i)});
        out.push_back(std::move(line));
    }
    return out;
}

// Writes one tab-separated row per point, ended by CR LF. The offset is added to the depth before
// its sign is turned: point (10, -3) with offset 1 and level 5 gives the fields 10, 2 and 5.
QString IsolineClipboardText(const arofcomplexM &points, const arofcomplexM &plan, double level,
                             double offset)
{
    // The two plan columns appear only when there is one plan point for each line point; an empty
    // plan leaves rows of three fields.
    const bool withPlan = plan.size() == points.size();
    const QChar tab(u'\t');
    QString out;
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += FloatToStrGeneral(points[i].re) + tab + FloatToStrGeneral(-(points[i].im + offset))
               + tab + FloatToStrGeneral(level);
        if (withPlan)
            out += tab + FloatToStrGeneral(plan[i].re) + tab + FloatToStrGeneral(plan[i].im);
        out += QStringLiteral("\r\n");
    }
    return out;
}

// Builds the toolbar, hidden at first, and connects both sections, so the window's views must
// already be filled in.
BoundaryMode::BoundaryMode(TMainForm &w) : QObject(&w), m_w(w)
{
    // boundaryMode and LeaveBoundaryMode search for this name.
    setObjectName(QStringLiteral("BoundaryMode"));
    toolWindow = new QToolBar(&w);
    toolWindow->setObjectName(QStringLiteral("abcToolWindow1"));
    toolWindow->setWindowTitle(text(QT_TRANSLATE_NOOP("BoundaryMode", "Boundaries")));
    w.addToolBar(Qt::LeftToolBarArea, toolWindow);
    toolWindow->hide();
    std::vector<QAction *> buttons;
    for (const ToolButtonRow &row : kToolButtons) {
        // The first line becomes the button's caption and the whole hint its tooltip, so "Add new
        // boundary." stands without the mouse instructions.
        const QString hint = text(row.hint);
        QAction *a = toolWindow->addAction(hint.section(QLatin1Char('\n'), 0, 0));
        a->setObjectName(QString::fromLatin1(row.name));
        a->setToolTip(hint);
        a->setCheckable(row.checkable);
        buttons.push_back(a);
    }
    modeButton = buttons[0];
    addButton = buttons[1];
    removeButton = buttons[2];
    saveButton = buttons[3];
    loadButton = buttons[4];
    // Each button's command runs through the window's guard, named by its hint's first line.
    const auto wire = [this, &buttons](std::size_t button,
                                       std::function<void(bool checked)> command) {
        connect(buttons[button], &QAction::triggered, this,
                [this, button, command = std::move(command)](bool checked) {
                    m_w.commands().guard({kToolButtons[button].hint, kContext},
                                         [&] { command(checked); });
                });
    };
    wire(0, [this](bool) { toggleMode(); });
    // addNewBoundary reads the button as it was before the click. From off, the click makes it on,
    // this line off again, and setDrawing(true) on for good. With the mode off the command returns
    // at once and the button is left as it was. setChecked does not emit triggered, so the command
    // is not entered twice.
    wire(1, [this](bool checked) {
        // The click has turned the button already: the command turns it itself.
        addButton->setChecked(!checked);
        addNewBoundary();
    });
    wire(2, [this](bool) { removeAllBoundaries(); });
    wire(3, [this](bool) { saveBoundaries(); });
    wire(4, [this](bool) { loadBoundaries(); });

    const QString filter = text(QT_TRANSLATE_NOOP("BoundaryMode", "Boundary files (*.bnd)"));
    // Both choosers are replaceable members, and an empty name from either means cancel.
    chooseSaveFile = [&w, filter] {
        return QFileDialog::getSaveFileName(&w, QString(), QString(), filter);
    };
    chooseOpenFile = [&w, filter] {
        return QFileDialog::getOpenFileName(&w, QString(), QString(), filter);
    };

    // The contour section passes on raw mouse events, which are interpreted here; the block
    // section sends finished boundary clicks with coordinates.
    const MainWindowViews &v = w.views();
    connect(v.contourSection, &plot::Chart::mousePressed, this,
            [this](plot::ChartMouseEvent *e) { contourPressed(e); });
    connect(v.contourSection, &plot::Chart::mouseReleased, this, [this] { freeTrace(); });
    connect(v.contourSection, &TPseudoSection2d::cursorMove, this, [this] { contourMoved(); });
    connect(v.blockSection, &TTModelSection2d::boundaryClicked, this,
            [this](double x, double z, bool right) { blockClicked(x, z, right); });
    connect(v.blockSection, &TTModelSection2d::boundaryRubber, this,
            [this](double x, double z) { rubberTo(x, z); });
    // The boundaries follow the section type.
    connect(v.sections, &SectionPresentation::sectionChartChanged, this,
            [this] { ShowBoundaries(); });
}

// ModelType 1 means the block section, and every other value the contour section.
plot::Chart &BoundaryMode::visibleSection() const
{
    const MainWindowViews &v = m_w.views();
    if (m_w.common().ModelType == 1)
        return *v.blockSection;
    return *v.contourSection;
}

// The add button may stay checked while the mode is switched off, so the button alone does not
// tell.
bool BoundaryMode::drawing() const
{
    return m_w.data().boundmode && addButton->isChecked();
}

// The block section holds its own copy of this state. Call this after each change of boundmode or
// of the add button; the contour handlers ask drawing directly.
void BoundaryMode::syncBlockSection()
{
    m_w.views().blockSection->boundarydrawing = drawing();
}

void BoundaryMode::Setboundaries1Click()
{
    // Boundaries are drawn over a section that was calculated from loaded data.
    if (!m_w.state().dataloaded || !m_w.state().modelchanged)
        return;
    // Only the toolbar appears; the mode itself starts with its first button.
    toolWindow->show();
}

// Turning the mode off hides the boundaries but keeps them, so they come back with the next
// toggle.
void BoundaryMode::toggleMode()
{
    MainWindowData &d = m_w.data();
    d.boundmode = !d.boundmode;
    for (plot::LineSeries *s : d.boundseries)
        s->active = d.boundmode;
    d.isoseries->active = d.boundmode;
    modeButton->setChecked(d.boundmode);
    syncBlockSection();
    ShowBoundaries();
    // ShowBoundaries returns at once when the mode has just gone off, so the repaint that hides
    // the lines has to be made here.
    visibleSection().update();
}

// Starts a boundary when none is being drawn and ends the current one otherwise. The right-click
// handlers use it to end.
void BoundaryMode::addNewBoundary()
{
    if (!m_w.data().boundmode)
        return;
    setDrawing(!addButton->isChecked());
}

void BoundaryMode::setDrawing(bool on)
{
    MainWindowData &d = m_w.data();
    // Read before the button changes, so that only a real step from on to off counts as an ending.
    const bool ended = !on && addButton->isChecked();
    addButton->setChecked(on);
    if (on) {
        plot::Chart &chart = visibleSection();
        auto *s = chart.data().addSeries<plot::LineSeries>();
        SetDefaultBoundaryLook(*s);
        // The new series goes to the back, where the click handlers add their nodes. Ending does
        // not drop a series that is too short; BoundaryPoints passes over it later.
        d.boundseries.push_back(s);
    }
    d.isoseries->clear();
    syncBlockSection();
    visibleSection().update();
    // Called last, when button, rubber line and block section already show the new state.
    if (ended && onBoundaryEnded)
        onBoundaryEnded();
}

// The series may be on either chart, so both are asked. The caller has to drop its pointer
// afterwards.
void BoundaryMode::removeSeries(plot::LineSeries *s)
{
    const MainWindowViews &v = m_w.views();
    for (plot::Chart *c : {static_cast<plot::Chart *>(v.blockSection),
                           static_cast<plot::Chart *>(v.contourSection)})
        if (c->data().indexOf(s) >= 0) {
            c->data().removeSeries(s);
            c->update();
        }
}

// Moves a series to the given chart by handing over its ownership. The object stays the same, so
// the pointers in boundseries remain valid. Nothing happens when it is already there or when
// neither chart has it.
void BoundaryMode::placeOn(plot::Chart &chart, plot::LineSeries *s)
{
    if (chart.data().indexOf(s) >= 0)
        return;
    const MainWindowViews &v = m_w.views();
    for (plot::Chart *c : {static_cast<plot::Chart *>(v.blockSection),
                           static_cast<plot::Chart *>(v.contourSection)})
        if (auto owned = c->data().takeSeries(s)) {
            chart.data().addSeries(std::move(owned));
            c->update();
            return;
        }
}

void BoundaryMode::removeAllBoundaries()
{
    MainWindowData &d = m_w.data();
    if (!d.boundmode)
        return;
    // Each series leaves its chart before its pointer leaves the list. The add button is not
    // touched, so drawing can stay on with an empty list, which the click handlers test for.
    while (!d.boundseries.empty()) {
        removeSeries(d.boundseries.back());
        d.boundseries.pop_back();
    }
    d.isoseries->clear();
    visibleSection().update();
}

// After a switch from the contour to the block section this carries the boundaries and the rubber
// line over to the block section.
void BoundaryMode::ShowBoundaries()
{
    MainWindowData &d = m_w.data();
    if (!d.boundmode)
        return;
    plot::Chart &chart = visibleSection();
    for (plot::LineSeries *s : d.boundseries)
        placeOn(chart, s);
    placeOn(chart, d.isoseries);
    chart.update();
}

// Drops the flag and the button only. Unlike toggleMode it leaves the series and their visibility
// alone, and drawing turns false through boundmode.
void BoundaryMode::leaveMode()
{
    m_w.data().boundmode = false;
    modeButton->setChecked(false);
    syncBlockSection();
}

void BoundaryMode::saveBoundaries()
{
    MainWindowData &d = m_w.data();
    if (!d.boundmode)
        return;
    const QString chosen = chooseSaveFile ? chooseSaveFile() : QString();
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The last suffix is replaced, or added where there is none: both "line.v2.txt" and
    // "line.v2.dat" become "line.v2.bnd", and "line" becomes "line.bnd".
    const QString file = info.dir().filePath(info.completeBaseName() + QStringLiteral(".bnd"));
    std::vector<BoundaryRecord> records;
    // All boundaries are written, also those with fewer than two nodes that BoundaryPoints would
    // leave out.
    for (const plot::LineSeries *s : d.boundseries) {
        BoundaryRecord r;
        for (int i = 0; i < s->count(); ++i)
            r.nodes.push_back({s->xValue(i), s->yValue(i)});
        r.look = SeriesToStr(s).toStdString();
        records.push_back(std::move(r));
    }
    if (const auto saved = SaveBoundaryFile(file.toStdString(), records); !saved)
        m_w.prompter().error(TranslatedError(saved.error()));
}

void BoundaryMode::loadBoundaries()
{
    MainWindowData &d = m_w.data();
    if (!d.boundmode)
        return;
    const QString file = chooseOpenFile ? chooseOpenFile() : QString();
    if (file.isEmpty())
        return;
    // The file is read whole before anything is replaced: a file that cannot be read leaves the
    // boundaries as they were.
    const auto read = ReadBoundaryFile(file.toStdString());
    if (!read) {
        m_w.prompter().error(TranslatedError(read.error()));
        return;
    }
    // From here the old boundaries are gone; the returns above come before this on purpose of the
    // check on the read.
    removeAllBoundaries();
    plot::Chart &chart = visibleSection();
    for (const BoundaryRecord &r : *read) {
        auto *s = chart.data().addSeries<plot::LineSeries>();
        SetDefaultBoundaryLook(*s);
        // A look that does not read leaves the default one.
        if (!r.look.empty() && !StrToSeries(s, QString::fromStdString(r.look)))
            SetDefaultBoundaryLook(*s);
        // Set again after the look is applied, so that they hold whatever the text in the file
        // contained.
        s->NoAutoX = true;
        s->NoAutoY = true;
        for (const complexM &p : r.nodes)
            s->addXY(p.re, p.im);
        d.boundseries.push_back(s);
    }
    ShowBoundaries();
}

void BoundaryMode::blockClicked(double x, double z, bool rightButton)
{
    MainWindowData &d = m_w.data();
    // back() on an empty vector is undefined, and drawing can be on without any boundary after all
    // were removed.
    if (!drawing() || d.boundseries.empty())
        return;
    d.boundseries.back()->addXY(x, z);
    m_w.views().blockSection->update();
    // The right click has added its own node by now: left, left, right gives a boundary of three
    // nodes.
    if (rightButton)
        addNewBoundary();
}

// Stretches a line from the last node to the cursor. It is cleared and refilled on each move, so
// it has exactly two points; before the first node there is nothing to stretch from.
void BoundaryMode::rubberTo(double x, double z)
{
    MainWindowData &d = m_w.data();
    if (!drawing() || d.boundseries.empty() || d.boundseries.back()->count() < 1)
        return;
    const plot::LineSeries &last = *d.boundseries.back();
    d.isoseries->clear();
    d.isoseries->addXY(last.xValue(last.count() - 1), last.yValue(last.count() - 1));
    d.isoseries->addXY(x, z);
    visibleSection().update();
}

void BoundaryMode::contourMoved()
{
    // With the block section on show, its own boundaryRubber signal supplies the position.
    if (m_w.common().ModelType == 1)
        return;
    const TPseudoSection2d &contour = *m_w.views().contourSection;
    rubberTo(contour.cursorx, contour.cursorz);
}

// While drawing, a plain press adds a node, and a press with Ctrl traces the isoline under the
// cursor and offers it as the boundary. When not drawing, only Ctrl has an effect: the traced
// isoline goes to the clipboard.
void BoundaryMode::contourPressed(plot::ChartMouseEvent *e)
{
    TPseudoSection2d &contour = *m_w.views().contourSection;
    if (!contour.imagetool->active || contour.section().pointcount() < 2)
        return;
    // The position of the press itself, also when no move came before it.
    contour.ChartMouseMove(e->pos.x(), e->pos.y());
    const bool ctrl = e->modifiers.testFlag(Qt::ControlModifier);
    // Outside the picture a right click belongs to the chart's menu.
    if (contour.zone != 0 && e->button == Qt::RightButton && e->buttons == Qt::RightButton
        && e->modifiers == Qt::NoModifier)
        return;
    MainWindowData &d = m_w.data();
    if (drawing()) {
        // Set before the list is tested, so a press while drawing counts as handled even when
        // there is no boundary to extend.
        e->handled = true;
        if (d.boundseries.empty())
            return;
        if (ctrl) {
            double level = 0.0;
            arofcomplexM line;
            // On for this one call only; the trace for the clipboard further down runs with it
            // off.
            contour.coarsetrace = true;
            contour.TraceIsoline(level, line, contour.cursorx, contour.cursorz);
            contour.coarsetrace = false;
            // A trace of fewer than two points is not offered, and the boundary keeps its nodes.
            if (!showTrace(line, level))
                return;
            const bool use = m_w.prompter().askYesNo(text(QT_TRANSLATE_NOOP("BoundaryMode",
                                                                            "Use this boundary?")));
            // Removed after either answer, without waiting for a mouse release. The points remain
            // in the local line.
            freeTrace();
            if (use) {
                plot::LineSeries &b = *d.boundseries.back();
                // An accepted isoline replaces the nodes clicked so far, and the boundary is then
                // ended.
                b.clear();
                for (const complexM &p : line)
                    b.addXY(p.re, p.im);
                addNewBoundary();
            }
            return;
        }
        d.boundseries.back()->addXY(contour.cursorx, contour.cursorz);
        contour.update();
        if (e->button == Qt::RightButton)
            addNewBoundary();
        return;
    }
    if (!ctrl)
        return;
    e->handled = true;
    double level = 0.0;
    arofcomplexM line;
    contour.TraceIsoline(level, line, contour.cursorx, contour.cursorz);
    if (!showTrace(line, level))
        return;
    // The trace stays visible after copying until the release of the mouse removes it.
    copyIsoline(line, level);
}

// Returns false and shows nothing for fewer than two points, so callers can stop there. The series
// is created on first need and refilled if it still exists.
bool BoundaryMode::showTrace(const arofcomplexM &line, double level)
{
    if (line.size() < 2)
        return false;
    TPseudoSection2d &contour = *m_w.views().contourSection;
    if (!isotrace) {
        isotrace = contour.data().addSeries<plot::LineSeries>();
        isotrace->NoAutoX = true;
        isotrace->NoAutoY = true;
        isotrace->NoClick = true;
        isotrace->showInLegend = false;
        isotrace->color = plot::kColorBlack;
        isotrace->linePen.color = plot::kColorBlack;
        isotrace->pointer.visible = false;
        plot::Marks &m = isotrace->marks;
        m.visible = true;
        m.style = plot::MarksStyle::Label;
        m.transparent = true;
        m.font.color = plot::kColorBlack;
        m.font.size = 7;
        m.pen.visible = false;
        m.arrowLength = 0;
    }
    isotrace->clear();
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Only the last point carries the level as its label: of five points, the one at index 4.
        const QString label = i + 1 == line.size()
                                  ? QString::fromStdString(ValueToStr(level, 1, true))
                                  : QString();
        isotrace->addXY(line[i].re, line[i].im, label);
    }
    contour.update();
    return true;
}

// Runs on each mouse release over the contour section, so finding no trace is the usual case. The
// pointer is reset because the next showTrace uses it to decide whether to create a series.
void BoundaryMode::freeTrace()
{
    if (!isotrace)
        return;
    TPseudoSection2d &contour = *m_w.views().contourSection;
    contour.data().removeSeries(isotrace);
    isotrace = nullptr;
    contour.update();
}

void BoundaryMode::copyIsoline(const arofcomplexM &line, double level)
{
    MainWindowState &state = m_w.state();
    const survey &s = state.survdata;
    arofcomplexM plan;
    const arofdoubleM &xnodes = state.mesh.xnodes;
    if (s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size() && xnodes.size() >= 2) {
        const arofcomplexM &polyline = s.lines[std::size_t(s.activeline)].polyline;
        const double first = xnodes.front();
        const double span = xnodes.back() - first;
        // Each point's place along the nodes becomes a fraction of the plan line: nodes from 100
        // to 300 and x 150 give (150 - 100) / 200 = 0.25. A zero span would divide by zero.
        // Without a usable line the plan stays empty and its columns are left out.
        if (polyline.size() > 1 && span != 0.0)
            for (const complexM &p : line)
                plan.push_back(PolylinePointAt(polyline, (p.re - first) / span));
    }
    const double offset = m_w.views().blockSection->leftAxis().DisplayOffset;
    QGuiApplication::clipboard()->setText(IsolineClipboardText(line, plan, level, offset));
}

// The result is not tested for null, so this is only for a window that WireBoundaries has
// prepared.
BoundaryMode &boundaryMode(TMainForm &w)
{
    return *w.findChild<BoundaryMode *>(QStringLiteral("BoundaryMode"),
                                        Qt::FindDirectChildrenOnly);
}

void WireBoundaries(TMainForm &w)
{
    auto *mode = new BoundaryMode(w);
    w.views().menus->wire("Setboundaries1", [mode] { mode->Setboundaries1Click(); });
    // Before every inversion: the boundaries of two nodes or more, taken while the mode is on.
    w.commands().beforeInversion = [&w] {
        // The lines are handed over whether the mode is on or off; the switch set next carries the
        // mode. Taking both at this moment lets the inversion see the latest edits.
        w.engine().Boundaries.Lines = BoundaryPoints(w.data().boundseries);
        w.state().inversion.switches.aprioriBoundaries = w.data().boundmode;
    };
}

// Also works on a window without a mode object, where clearing the flag is all there is to do.
void LeaveBoundaryMode(TMainForm &w)
{
    if (auto *mode = w.findChild<BoundaryMode *>(QStringLiteral("BoundaryMode"),
                                                 Qt::FindDirectChildrenOnly))
        mode->leaveMode();
    else
        w.data().boundmode = false;
}

} // namespace kestrane
