// The mesh section's zones and hints, its five menus, the model keys the window forwards, the
// cursor readout and the mirrored cursor cell of passive charts.

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

#include "charts/core/cells_summary.h"
#include "charts/min_max_dialog.h"
#include "charts/plot/export.h"
#include "charts/questions.h"
#include "charts/section2d/cell_dialogs.h"
#include "charts/section2d/mesh_chart_host.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/model_setup_dialog.h"
#include "charts/section2d/value_scale.h"
#include "charts/section_texts.h"
#include "numerics/number_text.h"
#include "survey/mesh_editing.h"
#include "survey/mesh_node_lines.h"

namespace kestrane {

namespace {

// Captions by SectionTexts base; -1 a separator; -2, -3 and -4 texts of their own.
constexpr int kSep = -1;
// The special captions are negative so that they cannot collide with the text bases, which are
// positive.
constexpr int kSetupText = -2;
constexpr int kRangeText = -3;
constexpr int kSmoothText = -4;

// The position in each of these arrays is the index its click handler receives, and separators
// count: here 92 sits at position 7 and 94 at 8, which are the cases 7 and 8 of CellMenuClick.
// Inserting or removing an entry shifts the handler's cases and the fixed indices in buildMenus
// and the Show functions.
constexpr int kCellItems[] = {66, 68, 70, kSep, 82, 90, kSep, 92, 94};
constexpr int kSelectionItems[] = {72, 74, 76, 78, kSep, 80};
constexpr int kMeshItems[] = {84, 86, 88};
constexpr int kZItems[] = {124, kSep, 126, kSep, 128, 130};
constexpr int kXItems[] = {132, kSep, 134, 136};
// Positions 2, 3, 8 and 11 start hidden in buildMenus but keep their places, so the later indices
// stay valid.
constexpr int kColorBarItems[] = {kSetupText, kRangeText, 110, 112, 114, kSep,
                                  116,        kSep,       118, 120, 122, kSmoothText};
constexpr int kCommonItems[] = {96, 98, 100, 102, 104, 106};

// Edit modes of the selection submenu's items (the last one removes the selection).
constexpr int kSelectionModes[] = {kModeFreeSelect, kModeRect, kModeEllipse, kModeWand};

// Resolves an item's caption; the three special codes are caught first because they are not valid
// bases for SectionText.
QString caption(int base, int language)
{
    switch (base) {
    case kSetupText:
        return language == 1 ? QStringLiteral("Настройки") : QStringLiteral("Setup");
    case kRangeText:
        return language == 1 ? QStringLiteral("Пределы") : QStringLiteral("Set range");
    case kSmoothText:
        return SectionText(138, language);
    default:
        return SectionText(base, language);
    }
}

// Adds one action per array entry, without text; setTexts supplies the captions later. The array
// is taken by reference so that N is deduced from it and the loop cannot run past its end.
template<std::size_t N>
void fillMenu(QMenu *menu, const int (&items)[N], QObject *owner, std::function<void(int)> click)
{
    for (std::size_t i = 0; i < N; ++i) {
        // A separator is an action too, so actions()[i] keeps matching items[i].
        if (items[i] == kSep) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(QString());
        // The lambda holds its own copies of click and i, since both are gone when the user
        // clicks. With owner as the context object the connection ends when the owner is
        // destroyed.
        QObject::connect(a, &QAction::triggered, owner, [click, i] { click(int(i)); });
    }
}

template<std::size_t N> void setTexts(QMenu *menu, const int (&items)[N], int language)
{
    const QList<QAction *> actions = menu->actions();
    // The second condition stops at the shorter of the two lists, so a menu with fewer actions
    // than captions is not read past its end.
    for (std::size_t i = 0; i < N && int(i) < actions.size(); ++i) {
        if (items[i] == kSep)
            continue;
        QAction *a = actions[int(i)];
        // A submenu's action keeps its menu; only its text changes.
        a->setText(caption(items[i], language));
    }
}

// Formats numbers for prompts and position readouts. The same text serves as the default entry in
// askValue, which compares the user's entry with it as text.
QString num(double v)
{
    return QString::fromStdString(ValueToStr(v, 0, true));
}

} // namespace

// --- menus -------------------------------------------------------------------------------------

void TTModelSection2d::buildMenus()
{
    // The chart is the parent of all seven menus and deletes them. This must run before any
    // function that fills or shows a menu, because those use the pointers without a check.
    cellmenu = new QMenu(this);
    cellmenu->setObjectName(QStringLiteral("cellmenu"));
    selectionmenu = new QMenu(this);
    selectionmenu->setObjectName(QStringLiteral("selectionmenu"));
    meshmenu = new QMenu(this);
    meshmenu->setObjectName(QStringLiteral("meshmenu"));
    zmenu = new QMenu(this);
    zmenu->setObjectName(QStringLiteral("zmenu"));
    xmenu = new QMenu(this);
    xmenu->setObjectName(QStringLiteral("xmenu"));
    colorbarmenu = new QMenu(this);
    colorbarmenu->setObjectName(QStringLiteral("colorbarmenu"));
    commonmenu = new QMenu(this);
    commonmenu->setObjectName(QStringLiteral("commonmenu"));

    fillMenu(cellmenu, kCellItems, this, [this](int i) { CellMenuClick(i); });
    fillMenu(selectionmenu, kSelectionItems, this, [this](int i) { SelectionMenuClick(i); });
    fillMenu(meshmenu, kMeshItems, this, [this](int i) { MeshMenuClick(i); });
    fillMenu(zmenu, kZItems, this, [this](int i) { ZMenuClick(i); });
    fillMenu(xmenu, kXItems, this, [this](int i) { XMenuClick(i); });
    fillMenu(colorbarmenu, kColorBarItems, this, [this](int i) { ColorBarMenuClick(i); });
    fillMenu(commonmenu, kCommonItems, this, [this](int i) { CommonMenuClick(i); });

    // Fixed positions from kCellItems: 2 is the edit mode, 4 and 5 open the selection and mesh
    // submenus.
    const QList<QAction *> cells = cellmenu->actions();
    cells[2]->setCheckable(true);
    cells[4]->setMenu(selectionmenu);
    cells[5]->setMenu(meshmenu);
    // Only the first four are modes that can be ticked; the last item is a plain command.
    const QList<QAction *> sel = selectionmenu->actions();
    for (int i = 0; i < 4; ++i)
        sel[i]->setCheckable(true);
    for (QAction *a : meshmenu->actions())
        a->setCheckable(true);
    const QList<QAction *> bar = colorbarmenu->actions();
    for (int i : {2, 3, 8, 11})
        bar[i]->setVisible(false);
    // Position 6 toggles the logarithmic scale, 10 the histogram colours and 11 the smooth mode.
    for (int i : {6, 10, 11})
        bar[i]->setCheckable(true);
    const QList<QAction *> common = commonmenu->actions();
    for (int i : {0, 1, 3, 4})
        common[i]->setCheckable(true);
    // The actions were created with empty captions and get their first texts here.
    refreshMenuTexts();

    // The editor's right clicks pop the menus.
    connect(this, &TTModelSection2d::cellsMenuRequested, this,
            [this](int column, int row, const QPoint &pos) { ShowCellMenu(column, row, pos); });
    // The zone argument is dropped, since ShowZoneMenu reads the zone that ZoneHint stored in the
    // editor.
    connect(this, &TTModelSection2d::zoneMenuRequested, this,
            [this](int, const QPoint &pos) { ShowZoneMenu(pos); });
}

// Called again before each popup, so a change of LanguageIndex shows the next time a menu opens.
void TTModelSection2d::refreshMenuTexts()
{
    const int l = LanguageIndex;
    setTexts(cellmenu, kCellItems, l);
    setTexts(selectionmenu, kSelectionItems, l);
    setTexts(meshmenu, kMeshItems, l);
    setTexts(zmenu, kZItems, l);
    setTexts(xmenu, kXItems, l);
    setTexts(colorbarmenu, kColorBarItems, l);
    setTexts(commonmenu, kCommonItems, l);
}

// --- zones -------------------------------------------------------------------------------------

void TTModelSection2d::ZoneHint(int x, int y)
{
    const int z = ZoneAt(x, y);
    // Besides driving the tooltip, this stored zone decides which menu ShowZoneMenu opens and what
    // the Up and Down keys do in ChartKeyDown.
    m_editor.zone = z;
    // Indexed by zone, so the constants from kZoneLeft to kZoneAbove must keep this order: left,
    // below, colour bar, above.
    static const char *const kHints[] = {nullptr,
                                         "Use right-click for cells options",
                                         "Use right-click for vertical mesh options",
                                         "Use right-click for horizontal mesh options",
                                         "Use right-click for colorbar options",
                                         "Use right-click for zoom and common options"};
    QString hint;
    if (z == kZonePlot) {
        // Over the cells the hint follows only the menus' own hints.
        if (!toolTip().contains(QLatin1String("Use ")))
            return;
        hint = QLatin1String(kHints[1]);
    } else if (z >= kZoneLeft && z <= kZoneAbove) {
        hint = QLatin1String(kHints[z]);
    }
    // For kZoneNone neither branch ran and hint is empty, so the tooltip is cleared. The
    // comparison avoids setting the same text on every mouse move.
    if (toolTip() != hint)
        setToolTip(hint);
}

// Opens the menu of the zone last stored by ZoneHint; globalPos only places it. Returns true only
// if a menu was shown.
bool TTModelSection2d::ShowZoneMenu(const QPoint &globalPos)
{
    // lastcol and lastrow are the last valid indices, so the zone menus need at least two columns
    // and two rows.
    if (popupsoff || m_model->lastcol < 1 || m_model->lastrow < 1)
        return false;
    refreshMenuTexts();
    QMenu *menu = nullptr;
    switch (m_editor.zone) {
    case kZoneLeft:
        // A passive chart gets no mesh menus, but its colour bar and common menus still open.
        if (!m_model->passive)
            menu = zmenu;
        break;
    case kZoneBelow:
        if (!m_model->passive)
            menu = xmenu;
        break;
    case kZoneColorBar: {
        const QList<QAction *> a = colorbarmenu->actions();
        // Ticks are set from the chart's state just before showing, because keys, dialogs or the
        // owner may have changed it since. setChecked does not emit triggered, so no handler runs.
        a[6]->setChecked(m_view.scaletype != 0);
        a[10]->setChecked(histcolors);
        a[11]->setChecked(smoothmode);
        menu = colorbarmenu;
        break;
    }
    case kZoneAbove: {
        const QList<QAction *> a = commonmenu->actions();
        a[0]->setChecked(showmesh);
        a[1]->setChecked(showborders);
        a[3]->setChecked(showcolorbar);
        a[4]->setChecked(AllowZoom);
        menu = commonmenu;
        break;
    }
    default:
        break;
    }
    if (!menu)
        return false;
    // popup returns at once; the chosen command arrives later through the triggered connection.
    menu->popup(globalPos);
    return true;
}

// Column and row only decide whether the menu may open. The commands themselves work on the cursor
// cell or the whole model, not on these arguments.
bool TTModelSection2d::ShowCellMenu(int column, int row, const QPoint &globalPos)
{
    if (popupsoff || m_model->passive || !validCell(column, row))
        return false;
    refreshMenuTexts();
    const int mode = m_view.editmode;
    cellmenu->actions()[2]->setChecked(mode == kModeEdit);
    const QList<QAction *> sel = selectionmenu->actions();
    for (int i = 0; i < 4; ++i)
        sel[i]->setChecked(mode == kSelectionModes[i]);
    // The three mesh modes are consecutive values from kModeAddLine, so item 1 is ticked for
    // kModeAddLine + 1; MeshMenuClick relies on the same order.
    const QList<QAction *> mesh = meshmenu->actions();
    for (int i = 0; i < 3; ++i)
        mesh[i]->setChecked(mode == kModeAddLine + i);
    cellmenu->popup(globalPos);
    return true;
}

// --- the handlers ------------------------------------------------------------------------------

void TTModelSection2d::clearModel(bool flagsToo)
{
    // Resets the first grid to the half-space value. With flagsToo it also drops the fixed marks,
    // the selection, the cell limits and the free outline.
    MeshModel &m = *m_model;
    if (m.grids.empty())
        return;
    for (arofdoubleM &col : m.grids[0])
        std::fill(col.begin(), col.end(), m.halfspace);
    if (flagsToo) {
        for (auto &col : m.fixedcells)
            col.assign(col.size(), false);
        for (auto &col : m.selected)
            col.assign(col.size(), false);
        // An equal pair means no limits: readoutAt prints them only when re is less than im.
        for (auto &col : m.limits)
            col.assign(col.size(), complexM {0, 0});
        m_view.freeoutline.clear();
    }
    Redraw();
    // The undo state is saved after the change, as with the other commands here.
    m.SaveUndo();
}

void TTModelSection2d::CellMenuClick(int index)
{
    // Cleared ahead of the early returns, so the flag is down even when the command is refused.
    m_editor.busy = false;
    if (m_model->passive || popupsoff)
        return;
    switch (index) {
    case 0: {
        // The menu may have been opened over another cell than the view's cursor cell, which is
        // the one used here, so its validity is checked again.
        const int c = m_view.cursorcol, r = m_view.cursorrow;
        if (!validCell(c, r))
            return;
        // The dialog object is reused between calls, so it has to be pointed at this section and
        // cell, and loaded, before it is run.
        CellSetupDialog &d = cellDialog();
        d.Section = this;
        d.CellColumn = c;
        d.CellRow = r;
        d.LoadCell();
        // exec blocks until the dialog closes, so the redraw and the saved undo state include what
        // was edited.
        d.exec();
        Redraw();
        m_model->SaveUndo();
        break;
    }
    case 1:
        // Takes the cell's value over as the cursor value; the comparison saves a repaint when
        // they already agree.
        if (m_view.cursorvalue != m_view.cellvalue) {
            m_view.cursorvalue = m_view.cellvalue;
            update();
        }
        break;
    case 2:
        m_view.editmode = kModeEdit;
        break;
    case 7:
        clearModel(true);
        break;
    case 8:
        clearModel(false);
        break;
    default:
        break;
    }
    // The readout includes the edit mode's name, so it is rebuilt after a mode change.
    UpdateReadout();
}

void TTModelSection2d::SelectionMenuClick(int index)
{
    m_editor.busy = false;
    // Items 0 to 3 map straight to kSelectionModes; position 4 is the separator and does nothing.
    if (index >= 0 && index < 4) {
        m_view.editmode = kSelectionModes[index];
    } else if (index == 5) {
        // This runs outside a mouse event, so the editor's settings are refreshed first. The
        // matching finishSmoothEdit renders the picture if the removal only marked it as dirty.
        prepareEditor();
        m_editor.RemoveSelection();
        finishSmoothEdit();
    }
    UpdateReadout();
}

void TTModelSection2d::MeshMenuClick(int index)
{
    m_editor.busy = false;
    if (index >= 0 && index < 3)
        m_view.editmode = kModeAddLine + index;
    UpdateReadout();
}

// Common tail of the mesh commands: first the extent from the new nodes, then the chart laid out
// for it, and last the undo state with the finished mesh.
void TTModelSection2d::afterMeshCommand()
{
    refreshExtent();
    ChartResize();
    m_model->SaveUndo();
}

void TTModelSection2d::ZMenuClick(int index)
{
    m_editor.busy = false;
    MeshModel &m = *m_model;
    // Two nodes are the minimum because the first command reads the last but one.
    if (m.passive || m.znodes.size() < 2)
        return;
    switch (index) {
    case 0: {
        // The last but one node is the lower limit for the new bottom. With nodes 0, 10 and 25 the
        // prompt offers 25, an entry of 8 is asked again and 12 gives 0, 10, 12.
        const double above = m.znodes[m.znodes.size() - 2];
        double v = m.znodes.back();
        // A bottom at or above the last-but-one node would leave a row without thickness.
        const bool entered = askValue(
            SectionText(62, LanguageIndex), SectionText(64, LanguageIndex) + num(above), num(v),
            [above](double x) { return x > above; }, v);
        if (!entered)
            return;
        arofdoubleM nodes = m.znodes;
        // Only the bottom changes; the nodes above it are passed on as they were.
        nodes.back() = v;
        m.SetZNodes(nodes);
        m.UpdateRelief();
        m.SetZNodes(m.znodes); // the bottom follows the new relief depth
        afterMeshCommand();
        break;
    }
    case 2:
        m.SetZNodes(int(m.znodes.size()));
        afterMeshCommand();
        break;
    case 4:
        ThickZ(m);
        afterMeshCommand();
        break;
    case 5:
        ThinZ(m);
        afterMeshCommand();
        break;
    // Indices 1 and 3 are separators and never reach a command.
    default:
        break;
    }
}

void TTModelSection2d::XMenuClick(int index)
{
    m_editor.busy = false;
    MeshModel &m = *m_model;
    if (m.passive || m.xnodes.size() < 2)
        return;
    switch (index) {
    case 0:
        m.SetXNodes(int(m.xnodes.size()));
        // Relief depth is a function of x, so it is brought up to date with the new columns before
        // the extent is refreshed.
        m.UpdateRelief();
        afterMeshCommand();
        break;
    case 2:
        ThickX(m);
        afterMeshCommand();
        break;
    case 3:
        ThinX(m);
        afterMeshCommand();
        break;
    default:
        break;
    }
}

// Asks until the entry is a number that passes acceptable, then stores it and returns true. On
// false, value is untouched. An unacceptable entry just brings the same question back with the
// same default, so the predicate must be one the user can satisfy or leave by cancelling.
bool TTModelSection2d::askValue(const QString &caption, const QString &prompt, const QString &deflt,
                                const std::function<bool(double)> &acceptable, double &value)
{
    if (!m_questions)
        return false;
    for (;;) {
        bool ok = false;
        const QString text = m_questions->inputText(caption, prompt, deflt, &ok);
        // Cancel gives back the default text, as does an entry left as it was.
        if (!ok || text == deflt)
            return false;
        const double v = StrToValue(text.toStdString());
        // The missing-value check comes first, so acceptable is never given the result of text
        // that could not be read as a number.
        if (!isMissing(v) && acceptable(v)) {
            value = v;
            return true;
        }
    }
}

void TTModelSection2d::AutomaticRange()
{
    // The sources are tried in order: the host's polygon range, then the values of the layers if
    // the model is layered, then the first grid. With none of them the present range stays and is
    // only put in order.
    double lo = m_view.minvalue, hi = m_view.maxvalue;
    bool found = false;
    if (m_host && m_host->polygonRange(lo, hi)) {
        found = true;
    } else if (m_model->layered) {
        const int kind = m_host ? m_host->layeredKind() : 0;
        bool any = false;
        for (const layer &l : m_model->layers) {
            // The negative test must come first: cast to an unsigned size, -1 would become a huge
            // index. A layer without this parameter is skipped.
            if (kind < 0 || std::size_t(kind) >= l.params.size())
                continue;
            for (const double v : l.params[std::size_t(kind)]) {
                if (!std::isfinite(v) || isMissing(v))
                    continue;
                // The first usable value seeds both ends instead of competing with the old range.
                // Values 3, 1, 7 give 3..3, then 1..3, then 1..7.
                lo = any ? std::min(lo, v) : v;
                hi = any ? std::max(hi, v) : v;
                any = true;
            }
        }
        found = any;
    }
    if (found) {
        // A single distinct value leaves lo equal to hi, for example 3..3, which is the case this
        // call is there for.
        WidenEmptyRange(lo, hi);
    } else if (!m_model->grids.empty()) {
        // The namespace is required: inside this method the plain name finds the member function,
        // which hides the free one.
        kestrane::AutomaticRange(m_model->grids[0], lo, hi);
    }
    if (lo > hi)
        std::swap(lo, hi);
    m_view.minvalue = lo;
    m_view.maxvalue = hi;
    // Both calls read the view's new state, so they follow the range assignment and precede the
    // redraw.
    checkScaleType();
    m_view.CalcPseudoLogPrecision();
    Redraw();
}

void TTModelSection2d::ToggleLogScale()
{
    // Any nonlinear scale goes back to linear. From linear, the lower value limit decides: 0.1
    // gives the logarithmic scale, while 0 or -5 gives the pseudo-logarithmic one, as a plain
    // logarithm needs positive values.
    if (m_view.scaletype != kScaleLinear)
        m_view.scaletype = kScaleLinear;
    else
        m_view.scaletype =
            m_model->valuelimits.active().bounds.re > 0 ? kScaleLog : kScalePseudoLog;
    checkScaleType();
    m_view.CalcPseudoLogPrecision();
    Redraw();
}

void TTModelSection2d::ToggleHistogramColors()
{
    if (histcolors) {
        palette.Positions.clear();
        palette.CheckPositions();
        RebuildColorTable();
        Redraw();
    } else {
        ApplyHistogramColors();
    }
    // The smooth picture takes its colours from a texture, which has to be rebuilt after the
    // palette has changed in either branch.
    if (smoothmode)
        MakePaletteTexture();
    update();
}

// Runs one colour bar command. afterChangeCB is emitted only if something changed, and
// colorBarMenu for each click that did not come from the owner, so an owner forwarding a click
// does not get it echoed.
void TTModelSection2d::ColorBarMenuClick(int index, bool fromOwner)
{
    m_editor.busy = false;
    MeshModel &m = *m_model;
    const int l = LanguageIndex;
    // The pair holds a range: re is the lower bound and im the upper.
    const complexM bounds = m.valuelimits.active().bounds;
    bool changed = false;
    switch (index) {
    case 0:
        setupDialog().LoadFromChart(*this);
        setupDialog().exec();
        if (smoothmode)
            MakePaletteTexture();
        Redraw();
        // Returns rather than breaks, so neither of the signals at the end is emitted for the
        // setup dialog.
        return;
    case 1: {
        MinMaxRequest r;
        r.caption = QStringLiteral("Colorbar range");
        r.kind = 1;
        // A standalone view leaves the request's bounds at their defaults, so the model's value
        // limits do not apply to its colour range.
        if (!m_view.standalone) {
            r.lowBound = bounds.re;
            r.highBound = bounds.im;
        }
        // The dialog works on copies, so cancelling leaves the view's range alone. Note the
        // argument order: high before low.
        double hi = m_view.maxvalue, lo = m_view.minvalue;
        if (AskMinMax(r, hi, lo, this)) {
            m_view.minvalue = lo;
            m_view.maxvalue = hi;
            checkScaleType();
            m_view.CalcPseudoLogPrecision();
            Redraw();
            changed = true;
        }
        break;
    }
    case 2: {
        double v = m_view.maxvalue;
        const double lo = m_view.minvalue;
        const ValueLimits &limits = m.valuelimits;
        if (askValue(
                SectionText(46, l), SectionText(48, l) + num(lo), num(v),
                [&limits, lo](double x) {
                    // The test is made on the clamped value. With a lower end of 2 and an upper
                    // limit of 100, an entry of 500 is judged as 100 and accepted.
                    limits.clamp(x);
                    return x > lo;
                },
                v)) {
            // askValue returns the entry as typed, since the predicate clamped only its own copy,
            // so the accepted value has to be clamped again: 500 is stored as 100.
            limits.clamp(v);
            m_view.maxvalue = v;
            Redraw();
            changed = true;
        }
        break;
    }
    case 3: {
        double f = 1;
        if (askValue(
                SectionText(50, l), SectionText(52, l), QStringLiteral("1"),
                [](double x) { return x > 1 && x < 1000; }, f)) {
            SetRange(0, m_view.maxvalue, m_view.minvalue);
            changed = true;
        }
        break;
    }
    case 4:
        AutomaticRange();
        changed = true;
        break;
    case 6:
        ToggleLogScale();
        changed = true;
        break;
    case 8: {
        // A passive chart changes nothing here, yet colorBarMenu is still emitted below, so the
        // owner learns of the click.
        if (m.passive)
            break;
        // The accepted range is half open: the lower bound itself may be entered, the upper may
        // not.
        double v = m.halfspace;
        if (askValue(
                SectionText(54, l), SectionText(56, l) + num(bounds.re) + ".." + num(bounds.im),
                num(v), [bounds](double x) { return bounds.re <= x && x < bounds.im; }, v)) {
            m.SetHalfSpace(v);
            Redraw();
            m.SaveUndo();
            changed = true;
        }
        break;
    }
    case 9: {
        if (m.passive)
            break;
        double v = m_view.cursorvalue;
        // The cursor value is held to the colour range rather than the model's limits, so it has a
        // place on the bar.
        const double lo = m_view.minvalue, hi = m_view.maxvalue;
        if (askValue(
                SectionText(58, l), SectionText(60, l) + num(lo) + ".." + num(hi), num(v),
                [lo, hi](double x) { return lo <= x && x < hi; }, v)) {
            m_view.cursorvalue = v;
            // No cell changes, so a repaint is enough and the model picture need not be redrawn.
            update();
            changed = true;
        }
        break;
    }
    case 10:
        ToggleHistogramColors();
        changed = true;
        break;
    case 11:
        SetSmoothMode(!smoothmode);
        update();
        changed = true;
        break;
    default:
        break;
    }
    if (changed)
        Q_EMIT afterChangeCB();
    if (!fromOwner)
        Q_EMIT colorBarMenu(index);
}

void TTModelSection2d::CommonMenuClick(int index)
{
    m_editor.busy = false;
    switch (index) {
    case 0:
        showmesh = !showmesh;
        break;
    case 1:
        showborders = !showborders;
        break;
    case 2:
        setupDialog().LoadFromChart(*this);
        setupDialog().exec();
        histcolors = false;
        if (smoothmode)
            MakePaletteTexture();
        break;
    case 3:
        showcolorbar = !showcolorbar;
        break;
    case 4:
        AllowZoom = !AllowZoom;
        // Panning follows zooming. The editor gets the new setting through prepareEditor at the
        // next event.
        AllowPanning = AllowZoom;
        break;
    case 5:
        plot::showChartPrintPreview(data(), size(), this);
        break;
    default:
        break;
    }
    // Shared by all the commands, including the indices that do nothing.
    Redraw();
}

ModelSetupDialog &TTModelSection2d::setupDialog()
{
    // Created on first use and kept. The chart is its parent and deletes it, so callers must
    // neither delete it nor expect a fresh one: they load it before each run.
    if (!m_setup)
        m_setup = new ModelSetupDialog(this);
    return *m_setup;
}

CellSetupDialog &TTModelSection2d::cellDialog()
{
    // Same lazy creation and ownership as setupDialog.
    if (!m_cellSetup)
        m_cellSetup = new CellSetupDialog(this);
    return *m_cellSetup;
}

// --- keys --------------------------------------------------------------------------------------

bool TTModelSection2d::ChartKeyDown(int key)
{
    MeshModel &m = *m_model;
    // False tells the caller that the key was not used, true that it was, even if it had no
    // effect, such as Left in the first column.
    if (m.passive || m.grids.empty() || m.lastcol < 0 || m.lastrow < 0)
        return false;
    MeshView &v = m_view;
    const int c = v.cursorcol, r = v.cursorrow;
    // The cursor cell can be outside the grid, so the commands that index by c and r test this
    // first.
    const bool cursorIn = validCell(c, r);
    // Keys arrive without a mouse event, so the editor's settings may be out of date.
    prepareEditor();
    // Moves the cursor cell, ignoring targets outside the grid or equal to the start. The old
    // outline is erased with the old indices before the view takes the new ones, and cellvalue is
    // read again for the new cell.
    const auto moveTo = [&](int nc, int nr) {
        if (!validCell(nc, nr) || (nc == c && nr == r))
            return;
        EraseCursorCell(c, r);
        v.cursorcol = nc;
        v.cursorrow = nr;
        v.cellvalue = CellValue(nc, nr);
        DrawCursorCell(nc, nr);
    };
    // Writes the cursor value, or the half-space value with the cursor value kept as it was.
    const auto write = [&](bool halfspace) {
        if (!cursorIn)
            return;
        // The editor is given no value, only kWriteValue, so the half-space value is put into
        // cursorvalue for the duration of the write and the user's own value is restored
        // afterwards.
        const double keep = v.cursorvalue;
        if (halfspace)
            v.cursorvalue = m.halfspace;
        // A selected cursor cell stands for the whole selection; otherwise only that one cell is
        // written.
        if (m.selected[std::size_t(c)][std::size_t(r)])
            m_editor.ApplyToSelection(kWriteValue, 0);
        else
            m_editor.WriteCell(c, r, kWriteValue, 0);
        if (halfspace)
            v.cursorvalue = keep;
        // Read back from the model rather than assumed, so the view shows what the cell really
        // holds after the write.
        v.cellvalue = CellValue(c, r);
        m.SaveUndo();
        if (m.OnAfterChangingParameter)
            m.OnAfterChangingParameter();
    };
    switch (key) {
    case Qt::Key_Left:
        if (cursorIn && c > 0)
            moveTo(c - 1, r);
        break;
    case Qt::Key_Right:
        if (cursorIn && c < m.lastcol)
            moveTo(c + 1, r);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down depend on where the mouse last was: over the colour bar they change the
        // cursor value by a factor of 1.1, over the cells they move the cursor, and elsewhere the
        // key is refused.
        if (m_editor.zone == kZoneColorBar) {
            // The value stays on the bar: within the colour range and the value limits.
            double x = key == Qt::Key_Up ? v.cursorvalue * 1.1 : v.cursorvalue / 1.1;
            // std::clamp requires its lower bound not to exceed the upper, hence the min and max
            // of the two ends. In a range of 1 to 10.5, Up takes 10 to 11, which is cut to 10.5.
            x = std::clamp(x, std::min(v.minvalue, v.maxvalue), std::max(v.minvalue, v.maxvalue));
            m.valuelimits.clamp(x);
            SetCursorValue(x);
        } else if (m_editor.zone == kZonePlot && cursorIn) {
            // No row check is needed here: from row 0, Up asks for row -1, which moveTo ignores.
            moveTo(c, key == Qt::Key_Up ? r - 1 : r + 1);
        } else {
            // Leaves before the readout and the signal, as nothing was done.
            return false;
        }
        break;
    case Qt::Key_Insert:
        write(false);
        break;
    case Qt::Key_Delete:
        write(true);
        break;
    case Qt::Key_F:
        if (cursorIn) {
            auto &f = m.fixedcells[std::size_t(c)];
            f[std::size_t(r)] = !f[std::size_t(r)];
            RedrawCell(c, r);
            finishSmoothEdit();
        }
        break;
    case Qt::Key_S:
        if (cursorIn) {
            auto &s = m.selected[std::size_t(c)];
            s[std::size_t(r)] = !s[std::size_t(r)];
            RedrawCell(c, r);
        }
        break;
    case Qt::Key_V:
        m_editor.RemoveSelection();
        break;
    case Qt::Key_X:
        if (cursorIn)
            m_editor.SelectRegion(c, r, {c, r}, {c, r}, wandpct, kSelectWandAdd);
        break;
    case Qt::Key_Z:
        if (cursorIn) {
            // Picks up the value under the cursor cell, so that Insert can then write it
            // elsewhere.
            v.cursorvalue = CellValue(c, r);
            update();
        }
        break;
    default:
        return false;
    }
    // Edits made by the switch may only have marked the smooth picture as dirty. It is rendered
    // first, then the readout is rebuilt, and cursorMove comes last so that listeners find the new
    // texts.
    finishSmoothEdit();
    UpdateReadout();
    Q_EMIT cursorMove();
    return true;
}

// --- readout -----------------------------------------------------------------------------------

void TTModelSection2d::UpdateReadout()
{
    // Position and cell are read at the same mouse position. The cursor cell stays where the
    // mouse left the cells (keys act on it), so off the cells it would name another place than
    // the position: there is no readout there.
    int column = 0, row = 0;
    if (!m_editor.CellAt(m_editor.cursorx, m_editor.cursorz, column, row)) {
        readoutpos.clear();
        readoutvalue.clear();
        readoutmode.clear();
        return;
    }
    readoutAt(column, row);
}

// Rebuilds the readout when the data changed under a resting mouse. Unlike UpdateReadout it never
// clears the texts: if the chart is hidden, shows no value, or the mouse is off the cells, it
// leaves everything as it is and emits nothing.
void TTModelSection2d::RefreshReadout()
{
    int column = 0, row = 0;
    if (isHidden() || readoutvalue.isEmpty()
        || !m_editor.CellAt(m_editor.cursorx, m_editor.cursorz, column, row))
        return;
    readoutAt(column, row);
    Q_EMIT cursorMove();
}

void TTModelSection2d::readoutAt(int column, int row)
{
    const MeshModel &m = *m_model;
    const MeshView &v = m_view;
    if (!validCell(column, row))
        return;
    const plot::Axis &left = data().leftAxis();
    const double x = m_editor.cursorx, z = m_editor.cursorz;
    if (m.layered) {
        // A logarithmic axis takes only the factor, a linear one the offset as well. With z 50,
        // offset -10 and factor 2 the linear axis shows 80 and the logarithmic one 100.
        const double shown = left.Logarithmic ? z * left.DisplayFactor
                                              : (z + left.DisplayOffset) * left.DisplayFactor;
        // D is the depth below the relief at this x, in the model's own units, without the axis
        // offset or factor.
        readoutpos = QStringLiteral("X:") + num(x) + QStringLiteral(" Z:") + num(shown)
            + QStringLiteral(" D:") + num(z - m.ReliefDepthAt(x));
        int layer = 0;
        double value = 0;
        const int kind = m_host ? m_host->layeredKind() : 0;
        // A position where no layer supplies a value gives an empty text instead of a stale
        // number.
        readoutvalue = m.LayerValueAt(z, x, kind, layer, value)
            ? QString::fromStdString(ValueToStr(value, 1, true))
            : QString();
    } else {
        // Cells are counted from 1 for the user, so column 0 and row 0 read as cellX:1 cellZ:1.
        readoutpos = QStringLiteral("X:") + num(x) + QStringLiteral(" Z:")
            + num((z + left.DisplayOffset) * left.DisplayFactor) + QStringLiteral(" cellX:")
            + num(column + 1) + QStringLiteral(" cellZ:") + num(row + 1);
        const auto c = std::size_t(column), r = std::size_t(row);
        QString text = QString::fromStdString(ValueToStr(CellValue(column, row), 1, true));
        if (m_host)
            text += m_host->activeMethod() == 1 ? QStringLiteral(" SGS 10^(-4)")
                                                : QStringLiteral(" g/cm^3");
        // The sizes are tested before the element, so a marks array smaller than the grid counts
        // as not fixed. The limits below are guarded in the same way.
        if (c < m.fixedcells.size() && r < m.fixedcells[c].size() && m.fixedcells[c][r])
            text += SectionText(22, LanguageIndex);
        if (c < m.limits.size() && r < m.limits[c].size() && m.limits[c][r].re < m.limits[c][r].im)
            text += QStringLiteral("(")
                + QString::fromStdString(ValueToStr(m.limits[c][r].re, 1, true))
                + QStringLiteral(", ")
                + QString::fromStdString(ValueToStr(m.limits[c][r].im, 1, true))
                + QStringLiteral(")");
        readoutvalue = text;
    }
    // Caption bases for modes 1 to 9, in steps of two: mode 1 takes 24 and mode 3 takes 28. A new
    // mode needs an entry here and a wider range in the test below.
    static const int kModeTexts[] = {24, 26, 28, 30, 32, 34, 36, 38, 40};
    if (!m.passive && v.editmode >= 1 && v.editmode <= 9)
        readoutmode = SectionText(kModeTexts[v.editmode - 1], LanguageIndex);
    else if (!m.passive)
        readoutmode.clear();
}

// --- the mirrored cursor cell ------------------------------------------------------------------

void TTModelSection2d::ShowCursorCell(double bottomRight, double bottomLeft, double topRight,
                                      double topLeft, double rightX, double leftX)
{
    // Draws the outline of a cell given in model coordinates, for charts that only mirror another
    // one's cursor. The lines go into the model picture itself, so the pixels beneath are saved
    // and put back at the next call.
    if (!m_model->passive)
        return;
    QImage &pic = modelimage->image;
    if (pic.isNull())
        return;
    // The pixels under the last outline come back first.
    if (!m_mirrorSaved.isNull() && m_mirrorRect.isValid()) {
        // The block ends this painter before the second one opens, since an image can have only
        // one active painter at a time.
        QPainter p(&pic);
        // Source mode replaces the pixels outright. With normal blending, saved pixels that are
        // transparent would leave the old outline visible.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(m_mirrorRect.topLeft(), m_mirrorSaved);
    }
    const PictureMap map = pictureMap();
    const int L = map.XToPixel(leftX), R = map.XToPixel(rightX);
    // Each corner has its own height, because the top and bottom of a cell may slope.
    const int tl = map.ZToPixel(topLeft), tr = map.ZToPixel(topRight);
    const int bl = map.ZToPixel(bottomLeft), br = map.ZToPixel(bottomRight);
    // The saved area encloses the sloping outline with a margin for the pen, cut to the picture.
    // With L 10, R 20, tops 5 and 7 and bottoms 15 and 18, it spans x 9 to 21 and y 3 to 20.
    m_mirrorRect = QRect(QPoint(L - 1, std::min(tl, tr) - 2), QPoint(R + 1, std::max(bl, br) + 2))
                       .intersected(pic.rect());
    // The copy must be taken before the outline is drawn, or the next call would restore the
    // outline itself. An outline wholly outside the picture saves nothing, which the restore step
    // tests for.
    m_mirrorSaved = m_mirrorRect.isValid() ? pic.copy(m_mirrorRect) : QImage();
    QPainter p(&pic);
    p.setPen(QPen(Qt::black, 1));
    // The first corner is repeated because a polyline does not close itself.
    const QPoint outline[] = {{L, tl}, {R, tr}, {R, br}, {L, bl}, {L, tl}};
    p.drawPolyline(outline, 5);
    p.end();
    update();
}

} // namespace kestrane
