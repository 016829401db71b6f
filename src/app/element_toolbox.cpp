/*
 * Lets the user add, restyle, move and delete polygons, lines and texts on one of three charts.
 * Each element is a record in m_elements plus, at the same index of m_series, a pointer to a
 * series owned by a chart, null while the element is not drawn. An event filter on the attached
 * chart feeds mouse events to the current mode: 0 leaves them to the chart, 1 builds a new element
 * in a temporary rubber series, 2 drags existing ones. Closing the window writes the series back
 * to the records, and opening it makes the series anew from them.
 */
#include "app/element_toolbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/plot/style_editors.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/settings_text.h"
#include "numerics/arrays.h"

namespace kestrane {

namespace {

// Has to equal the context named in the QT_TRANSLATE_NOOP marks below; with a different one
// translate() finds no entry and returns the source text.
constexpr const char *kContext = "ElementToolbox";
// The kinds also serve as indexes: the order of the menu captions in the constructor and of the
// name prefixes in UpdateElementList follows these values, so a new kind has to be added in all of
// these places.
constexpr int kKindPolygon = 0;
constexpr int kKindLine = 1;
constexpr int kKindText = 2;
// A press this close to a point of an element (pixels) takes the point, farther the element.
constexpr double kPointReach = 5.0;

QString text(const char *source)
{
    return QCoreApplication::translate(kContext, source);
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &hint, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setMinimumHeight(30);
    return b;
}

} // namespace

// Draws a polygon as one filled shape and leaves other kinds to the base class.
// QPainter::drawPolygon joins the last point to the first, so the stored points need no closing
// copy.
void ElementSeries::draw(QPainter &p, const plot::DrawContext &ctx) const
{
    if (!filledOutline) {
        LineSeries::draw(p, ctx);
        return;
    }
    QPolygonF outline;
    for (int i = 0; i < count(); ++i)
        if (!isNull(i))
            outline << toPixel(i, ctx);
    // Null points are skipped, so the outline can be shorter than count(). With fewer than two
    // points left there is no shape, but pointers and marks are still drawn.
    if (outline.size() >= 2) {
        // The save and restore keep the outline's pen and brush from carrying over into the
        // pointers and marks drawn next.
        p.save();
        p.setPen(toQPen(linePen, color));
        p.setBrush(toQBrush(brush, brush.color));
        p.drawPolygon(outline);
        p.restore();
    }
    drawPointers(p, ctx);
    drawMarks(p, ctx);
}

// Builds the controls and connects them. The connections use the toolbox as context object, so
// they end with it.
ElementToolbox::ElementToolbox(std::array<plot::Chart *, 3> charts, Prompter &prompter,
                               QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_charts(charts), m_prompter(prompter)
{
    // elementToolbox() finds the window by this object name, so the two strings have to stay
    // equal.
    setObjectName(QStringLiteral("mrkfrm"));
    setWindowTitle(text(QT_TRANSLATE_NOOP("ElementToolbox", "Element's toolbox")));

    addButton = toolButton(this, "SpeedButton1", text(QT_TRANSLATE_NOOP("ElementToolbox", "Add")),
                              text(QT_TRANSLATE_NOOP("ElementToolbox",
                                                     "Add new element. Right click for element's "
                                                     "choice. ")),
                              true);
    editButton = toolButton(this, "SpeedButton2", text(QT_TRANSLATE_NOOP("ElementToolbox", "Edit")),
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Edit element's geometry")),
                              true);
    noActionButton = toolButton(this, "SpeedButton3", text(QT_TRANSLATE_NOOP("ElementToolbox", "None")),
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "No actions applied")), true);
    removeButton = toolButton(this, "SpeedButton6",
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Remove")),
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Remove active element")),
                              false);
    removeAllButton = toolButton(this, "SpeedButton7",
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Remove all")),
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Remove all elements")),
                              false);
    visibilityButton = toolButton(this, "SpeedButton8", text(QT_TRANSLATE_NOOP("ElementToolbox", "Hide")),
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Show or hide elements")),
                              true);
    elementCombo = new QComboBox(this);
    elementCombo->setObjectName(QStringLiteral("ComboBox1"));
    elementCombo->setToolTip(text(QT_TRANSLATE_NOOP("ElementToolbox", "Element's list")));
    lookButton = toolButton(this, "SpeedButton4", text(QT_TRANSLATE_NOOP("ElementToolbox", "Line")),
                              QString(), false);
    patternButton = toolButton(this, "SpeedButton5",
                              text(QT_TRANSLATE_NOOP("ElementToolbox", "Pattern")), QString(), false);
    labelEdit = new QLineEdit(this);
    labelEdit->setObjectName(QStringLiteral("Edit1"));

    auto *bar = new QHBoxLayout;
    for (QWidget *b :
         std::initializer_list<QWidget *> {addButton, editButton, noActionButton, removeButton,
                                           removeAllButton, visibilityButton, elementCombo})
        bar->addWidget(b);
    auto *style = new QHBoxLayout;
    style->addWidget(lookButton);
    style->addWidget(patternButton);
    style->addWidget(labelEdit);
    style->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addLayout(style);

    kindMenu = new QMenu(this);
    kindMenu->setObjectName(QStringLiteral("PopupMenu1"));
    const char *kinds[] = {QT_TRANSLATE_NOOP("ElementToolbox", "Polygon"),
                           QT_TRANSLATE_NOOP("ElementToolbox", "Line"),
                           QT_TRANSLATE_NOOP("ElementToolbox", "Text")};
    for (int k = 0; k < 3; ++k) {
        QAction *a = kindMenu->addAction(text(kinds[k]));
        a->setCheckable(true);
        // k is captured by value because the loop variable is gone by the time the action is
        // triggered; it becomes the kind of the next element added.
        connect(a, &QAction::triggered, this, [this, k] { newkind = k; });
    }

    // Any button but the left one offers the kinds first; every press enters the adding mode.
    addButton->installEventFilter(this);
    connect(addButton, &QToolButton::clicked, this, [this] { setMode(1); });
    // A click has already toggled the checkable button when this runs. With nothing to edit the
    // mode stays as it was, and setButtonsForMode() puts the checked states back in line with it.
    connect(editButton, &QToolButton::clicked, this, [this] {
        if (m_elements.empty()) {
            setButtonsForMode();
            return;
        }
        setMode(2);
    });
    connect(noActionButton, &QToolButton::clicked, this, [this] {
        if (isVisible())
            setMode(0);
        else
            setButtonsForMode();
    });
    connect(removeButton, &QToolButton::clicked, this, [this] {
        if (m_elements.empty())
            return;
        // Removal touches only the records and series; UpdateElementList() has to follow so that
        // the combo box and the active index match the shorter list.
        RemoveElement(elementCombo->currentIndex());
        UpdateElementList();
    });
    connect(removeAllButton, &QToolButton::clicked, this, [this] {
        if (m_elements.empty())
            return;
        ClearElements();
        UpdateElementList();
    });
    // Checked means hidden. Only the series are switched, the records keep no trace of it;
    // newSeries() reads the same button, so an element made while the others are hidden starts
    // hidden too.
    connect(visibilityButton, &QToolButton::toggled, this, [this](bool hidden) {
        syncSeriesList();
        for (ElementSeries *s : m_series)
            if (s)
                s->active = !hidden;
        if (m_chart)
            m_chart->update();
    });
    connect(elementCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // m_filling marks changes made by the code itself, and an index below 0 comes from an
        // emptied list; neither is a choice by the user.
        if (m_filling || index < 0)
            return;
        // The element being left is stored before m_active changes, as afterwards its index is no
        // longer known here.
        StoreElements(m_active);
        m_active = index;
        ShowActiveElement();
    });
    connect(lookButton, &QToolButton::clicked, this, [this] { editLook(); });
    connect(patternButton, &QToolButton::clicked, this, [this] { editPattern(); });
    // textEdited is emitted for typing only, not for setText(), so filling the field in
    // UpdateStyleButtons() does not come back here. Record and drawn label are changed together.
    connect(labelEdit, &QLineEdit::textEdited, this, [this](const QString &label) {
        syncSeriesList();
        if (m_active < 0 || std::size_t(m_active) >= m_elements.size())
            return;
        m_elements[std::size_t(m_active)].label = label.toStdString();
        if (ElementSeries *s = m_series[std::size_t(m_active)]; s && s->count() > 0) {
            s->setLabel(0, label);
            if (m_chart)
                m_chart->update();
        }
    });
    setButtonsForMode();
    UpdateStyleButtons();
}

// The charts go before the toolbox (made earlier); Qt drops the event filter with the toolbox.
ElementToolbox::~ElementToolbox() = default;

// Has to run before m_series is indexed by element number. Existing pointers keep their places;
// added slots are null and can be filled by CreateElementSeries().
void ElementToolbox::syncSeriesList()
{
    // The line switch replaces the element list as a whole: records it brings have no series.
    if (m_series.size() != m_elements.size())
        m_series.resize(m_elements.size(), nullptr);
}

ElementSeries *ElementToolbox::seriesOf(int index) const
{
    if (index < 0 || std::size_t(index) >= m_series.size())
        return nullptr;
    return m_series[std::size_t(index)];
}

// Gives the scales and plot area for converting between pixels and values on the series' own axes.
// m_chart must not be null here. The result is built anew for each call, so it follows the current
// scales.
plot::DrawContext ElementToolbox::contextOf(const plot::Series &s) const
{
    const plot::ChartData &d = m_chart->data();
    return {d.axis(s.horizAxis).scaleMap(), d.axis(s.vertAxis).scaleMap(), d.layout().plotRect};
}

complexM ElementToolbox::valueAt(const plot::Series &s, const QPointF &pixel) const
{
    const plot::DrawContext c = contextOf(s);
    return {c.horiz.pixelToValue(pixel.x()), c.vert.pixelToValue(pixel.y())};
}

QPointF ElementToolbox::pixelOf(const plot::Series &s, int i) const
{
    const plot::DrawContext c = contextOf(s);
    return {c.horiz.valueToPixel(s.xValue(i)), c.vert.valueToPixel(s.yValue(i))};
}

// Takes the element's series off whichever chart holds it. All three charts are searched, since
// the series need not be on the attached one. s is a reference to the slot, so setting it to null
// also clears the entry in m_series; the index must be in range.
void ElementToolbox::freeSeries(int index)
{
    ElementSeries *&s = m_series[std::size_t(index)];
    if (!s)
        return;
    for (plot::Chart *c : m_charts)
        if (c && c->data().indexOf(s) >= 0) {
            c->data().removeSeries(s);
            c->update();
        }
    s = nullptr;
}

void ElementToolbox::ClearElements()
{
    syncSeriesList();
    if (m_elements.empty())
        return;
    // The series have to go while m_series still holds their pointers; after the clear() calls
    // nothing could find them on the charts.
    for (int i = 0; i < int(m_series.size()); ++i)
        freeSeries(i);
    m_elements.clear();
    m_series.clear();
    m_active = -1;
}

void ElementToolbox::AttachChart(SectionChart chart)
{
    AttachChart(m_charts[std::size_t(chart)]);
}

// Moves the toolbox, with its drawn elements and any unfinished rubber series, to another chart.
// Passing null detaches it; the records remain, so the elements can be drawn again later.
void ElementToolbox::AttachChart(plot::Chart *chart)
{
    if (chart == m_chart)
        return;
    syncSeriesList();
    if (m_chart) {
        m_chart->removeEventFilter(this);
        // The series move to the new chart; without one they go.
        for (ElementSeries *&s : m_series) {
            if (!s)
                continue;
            // Ownership passes from the old chart to the new one while the pointer in m_series
            // stays as it is. With no new chart, owned destroys the series at the end of the loop
            // body, and the slot has to become null.
            auto owned = m_chart->data().takeSeries(s);
            if (owned && chart)
                chart->data().addSeries(std::move(owned));
            else
                s = nullptr;
        }
        if (m_rubber) {
            auto owned = m_chart->data().takeSeries(m_rubber);
            if (owned && chart)
                chart->data().addSeries(std::move(owned));
            else
                m_rubber = nullptr;
        }
        m_chart->update();
    }
    m_chart = chart;
    if (m_chart) {
        // The toolbox sees the chart's mouse events first and takes them in modes 1 and 2.
        m_chart->installEventFilter(this);
        m_chart->update();
    }
}

// Adds an empty series set up for the kind and returns a pointer that does not own it, as the
// chart does. Returns null when no chart is attached, and callers must allow for that.
ElementSeries *ElementToolbox::newSeries(int kind)
{
    if (!m_chart)
        return nullptr;
    // The cast is valid because the object handed over was created as an ElementSeries in the same
    // statement.
    auto *s = static_cast<ElementSeries *>(
        m_chart->data().addSeries(std::make_unique<ElementSeries>()));
    s->NoAutoX = true;
    s->NoAutoY = true;
    s->showInLegend = false;
    s->pointer.style = plot::PointerStyle::Circle;
    s->pointer.horizSize = 2;
    s->pointer.vertSize = 2;
    s->filledOutline = kind == kKindPolygon;
    s->ClickInside = kind == kKindPolygon;
    s->active = !visibilityButton->isChecked();
    // A text is a single point whose mark shows the label. Zero callout and arrow lengths leave no
    // stem between the point and its text.
    if (kind == kKindText) {
        s->pointer.style = plot::PointerStyle::SmallDot;
        plot::Marks &m = s->marks;
        m.visible = true;
        m.style = plot::MarksStyle::Label;
        m.callout.brush.color = plot::kColorBlack;
        m.callout.arrowHead = plot::ArrowHead::None;
        m.callout.length = 0;
        m.arrowLength = 0;
        m.shadow = plot::Shadow{};
        m.shadow.horizSize = m.shadow.vertSize = 0;
        m.transparent = true;
    } else {
        s->marks.visible = false;
    }
    return s;
}

// Draws the record at index, or all records for -1, on the attached chart. Elements that already
// have a series are passed over, so a repeated call makes no duplicates.
void ElementToolbox::CreateElementSeries(int index)
{
    syncSeriesList();
    if (index >= int(m_elements.size()) || index < -1)
        return;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        if ((index >= 0 && i != index) || m_series[std::size_t(i)])
            continue;
        const comments &e = m_elements[std::size_t(i)];
        ElementSeries *s = newSeries(e.kind);
        if (!s)
            continue;
        StrToSeries(s, QString::fromStdString(e.look));
        // Clearing after the look is applied leaves the series with exactly the record's points.
        s->clear();
        const QString label = QString::fromStdString(e.label);
        for (const complexM &p : e.points)
            s->addXY(p.re, p.im, e.kind == kKindText ? label : QString());
        m_series[std::size_t(i)] = s;
    }
    if (m_chart)
        m_chart->update();
}

// The reverse of CreateElementSeries(): copies look, label and points from the series into the
// record at index, or into all records for -1. A record without a series keeps what it has.
void ElementToolbox::StoreElements(int index)
{
    syncSeriesList();
    if (index >= int(m_elements.size()) || index < -1)
        return;
    for (int i = 0; i < int(m_elements.size()); ++i) {
        if (index >= 0 && i != index)
            continue;
        ElementSeries *s = m_series[std::size_t(i)];
        if (!s)
            continue;
        comments &e = m_elements[std::size_t(i)];
        const QString look = SeriesToStr(s);
        // The text is read back into the series so that the drawing shows what the stored look
        // gives when it is used again.
        StrToSeries(s, look);
        e.look = look.toStdString();
        e.label = e.kind == kKindText && s->count() > 0 ? s->label(0).toStdString() : std::string();
        e.points.clear();
        for (int k = 0; k < s->count(); ++k)
            e.points.push_back({s->xValue(k), s->yValue(k)});
    }
}

// Removes record and series at the same index, which keeps both lists aligned. An index out of
// range changes nothing.
void ElementToolbox::RemoveElement(int index)
{
    syncSeriesList();
    if (m_elements.empty() || index < 0 || index >= int(m_elements.size()))
        return;
    freeSeries(index);
    m_elements.erase(m_elements.begin() + index);
    m_series.erase(m_series.begin() + index);
    // The active index moves only when it falls off the end: with three elements and the last (2)
    // removed it becomes 1, while after removing the first, 0 stands for the next element.
    // Removing the sole element gives -1.
    if (m_active >= int(m_elements.size()))
        m_active = int(m_elements.size()) - 1;
}

// Checks exactly one of the three mode buttons. They are independent checkable buttons, so nothing
// else makes them exclusive.
void ElementToolbox::setButtonsForMode()
{
    addButton->setChecked(m_mode == 1);
    editButton->setChecked(m_mode == 2);
    noActionButton->setChecked(m_mode == 0);
}

// Switches the mode and ends any drag. Mode 0 also drops an unfinished element. The pointers
// depend on the mode, hence the refresh at the end.
void ElementToolbox::setMode(int mode)
{
    m_mode = mode;
    m_dragindex = -1;
    if (mode == 0)
        freeRubber();
    setButtonsForMode();
    ShowActiveElement();
}

// Brings the combo box, the active index and the buttons in line with the records. It has to be
// called after records were added or removed.
void ElementToolbox::UpdateElementList()
{
    syncSeriesList();
    const int n = int(m_elements.size());
    // clear(), addItems() and setCurrentIndex() can emit currentIndexChanged; without the flag the
    // handler would take that for a choice and store and switch elements halfway through the
    // refill.
    m_filling = true;
    std::array<int, 3> numbers{};
    QStringList entries;
    for (const comments &e : m_elements) {
        const int kind = std::clamp(e.kind, 0, 2);
        static const char *const prefix[] = {"Poly ", "Line ", "Text "};
        entries << QString::fromLatin1(prefix[kind]) + QString::number(++numbers[std::size_t(kind)]);
    }
    // With an unchanged count only the texts are rewritten, which leaves the current entry
    // selected.
    if (elementCombo->count() != n) {
        elementCombo->clear();
        elementCombo->addItems(entries);
    } else {
        for (int i = 0; i < n; ++i)
            elementCombo->setItemText(i, entries[i]);
    }
    elementCombo->setEnabled(n > 1);
    if (n == 0) {
        m_mode = 0;
        m_dragindex = -1;
        setButtonsForMode();
    } else {
        m_active = std::clamp(m_active, 0, n - 1);
        elementCombo->setCurrentIndex(m_active);
    }
    m_filling = false;
    ShowActiveElement();
}

// Shows point markers on the active element alone, and only while adding or editing, so that the
// user sees what the style controls and drags act on.
void ElementToolbox::ShowActiveElement()
{
    syncSeriesList();
    for (int i = 0; i < int(m_series.size()); ++i)
        if (ElementSeries *s = m_series[std::size_t(i)])
            s->pointer.visible = m_mode != 0 && i == m_active;
    if (m_chart)
        m_chart->update();
    UpdateStyleButtons();
}

void ElementToolbox::UpdateStyleButtons()
{
    const bool any = m_active >= 0 && m_active < int(m_elements.size());
    // Without an active element the kind is -1, which matches no constant and so hides the pattern
    // button and the label field.
    const int kind = any ? m_elements[std::size_t(m_active)].kind : -1;
    lookButton->setVisible(any);
    patternButton->setVisible(kind == kKindPolygon);
    labelEdit->setVisible(kind == kKindText);
    lookButton->setText(kind == kKindText ? text(QT_TRANSLATE_NOOP("ElementToolbox", "Format"))
                                            : text(QT_TRANSLATE_NOOP("ElementToolbox", "Line")));
    if (kind == kKindText)
        labelEdit->setText(QString::fromStdString(m_elements[std::size_t(m_active)].label));
}

// Edits the font of a text or the pen of any other kind. A cancelled editor leaves the record
// untouched; an accepted one is stored at once, not only when the window closes.
void ElementToolbox::editLook()
{
    ElementSeries *s = seriesOf(m_active);
    if (!s)
        return;
    if (m_elements[std::size_t(m_active)].kind == kKindText) {
        if (!plot::FontEditor::edit(s->marks.font, this))
            return;
    } else {
        if (!plot::PenEditor::edit(s->linePen, this))
            return;
        // Drawing takes both the pen and the series colour, so the colour has to follow the pen
        // just chosen.
        s->color = s->linePen.color;
    }
    StoreElements(m_active);
    if (m_chart)
        m_chart->update();
}

void ElementToolbox::editPattern()
{
    ElementSeries *s = seriesOf(m_active);
    if (!s || !plot::BrushEditor::edit(s->brush, this))
        return;
    StoreElements(m_active);
    if (m_chart)
        m_chart->update();
}

void ElementToolbox::freeRubber()
{
    if (m_rubber && m_chart)
        m_chart->data().removeSeries(m_rubber);
    m_rubber = nullptr;
}

// --- mouse ---------------------------------------------------------------------------------------

bool ElementToolbox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == addButton && event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        // exec() returns only once the menu is closed, and a chosen action has set newkind by
        // then. Dismissing the menu keeps the old kind but still enters the adding mode. Returning
        // true keeps the press from the button.
        if (me->button() != Qt::LeftButton) {
            const QList<QAction *> kinds = kindMenu->actions();
            for (int k = 0; k < kinds.size(); ++k)
                kinds[k]->setChecked(k == newkind);
            kindMenu->exec(QCursor::pos());
            setMode(1);
            return true;
        }
        return false;
    }
    // In mode 0 the chart handles its mouse events as usual.
    if (watched != m_chart || m_mode == 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        mouseDown(me->position(), me->button());
        return true;
    }
    case QEvent::MouseMove:
        mouseMove(static_cast<QMouseEvent *>(event)->position());
        return true;
    case QEvent::MouseButtonRelease:
        mouseUp(static_cast<QMouseEvent *>(event)->button());
        return true;
    // Qt reports the second press of a quick pair as a double click. It is swallowed here, so it
    // adds no point and does not reach the chart.
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// In mode 2 a left press picks an element. In mode 1 each press adds a corner to the rubber
// series, and a right press adds its corner and then finishes. A text is finished by its first
// press with any button.
void ElementToolbox::mouseDown(const QPointF &pos, Qt::MouseButton button)
{
    if (m_mode == 2) {
        if (button == Qt::LeftButton)
            seriesPress(pos);
        return;
    }
    if (m_mode != 1 || !m_chart)
        return;
    if (!m_rubber) {
        m_rubber = m_chart->data().addSeries<plot::LineSeries>();
        m_rubber->color = plot::kColorRed;
        m_rubber->linePen.color = plot::kColorRed;
        m_rubber->pointer.style = plot::PointerStyle::Circle;
        m_rubber->pointer.horizSize = 2;
        m_rubber->pointer.vertSize = 2;
        m_rubber->showInLegend = false;
        m_rubber->NoAutoX = true;
        m_rubber->NoAutoY = true;
        m_rubber->NoClick = true;
        // While adding, m_dragindex is the number of presses so far and also the index of the
        // point that follows the mouse.
        m_dragindex = 0;
    } else {
        // The point that follows the mouse lies where the press is.
        mouseMove(pos);
    }
    plot::LineSeries &r = *m_rubber;
    const complexM v = valueAt(r, pos);
    if (newkind == kKindLine || newkind == kKindText) {
        r.addXY(v.re, v.im);
        // The first press on a line adds two points, the fixed one and the one that follows the
        // mouse. Each later press adds one more follower, so n presses give n + 1 points.
        if (newkind == kKindLine && m_dragindex == 0)
            r.addXY(v.re, v.im);
    } else if (m_dragindex == 0) {
        // A polygon starts with three equal points: the first corner, the one following the mouse
        // and the closing copy.
        for (int i = 0; i < 3; ++i)
            r.addXY(v.re, v.im);
    } else {
        // The follower, next to last, is fixed at the press and a new closing copy is appended;
        // the old one becomes the next follower. After three presses the five points are three
        // corners, the follower and the closing copy.
        r.setXY(r.count() - 2, v.re, v.im);
        r.addXY(r.xValue(0), r.yValue(0));
    }
    ++m_dragindex;
    m_chart->update();
    if (newkind != kKindText && button != Qt::RightButton)
        return;
    comments record;
    record.kind = newkind;
    // The closing copy of a polygon's first corner stays out of the record.
    const int keep = newkind == kKindText ? 1 : r.count() - (newkind == kKindPolygon ? 2 : 1);
    for (int i = 0; i < keep; ++i)
        record.points.push_back({r.xValue(i), r.yValue(i)});
    AddElement(std::move(record));
}

// In mode 1 moves the loose end of the rubber series; in mode 2 drags a point or the whole
// element. An m_dragindex of -1 means no drag, 0 or more is a point, and -999, set by
// seriesPress(), is the element as a whole.
void ElementToolbox::mouseMove(const QPointF &pos)
{
    if (!m_chart)
        return;
    if (m_mode == 1) {
        if (!m_rubber || m_dragindex < 0 || m_dragindex >= m_rubber->count())
            return;
        const complexM v = valueAt(*m_rubber, pos);
        m_rubber->setXY(m_dragindex, v.re, v.im);
        // The closing copy is renewed so that the rubber outline stays closed on the first corner.
        if (newkind == kKindPolygon)
            m_rubber->setXY(m_rubber->count() - 1, m_rubber->xValue(0), m_rubber->yValue(0));
        m_chart->update();
        return;
    }
    if (m_mode != 2 || m_dragindex == -1)
        return;
    ElementSeries *s = seriesOf(m_active);
    if (!s)
        return;
    if (m_dragindex >= 0) {
        if (m_dragindex >= s->count())
            return;
        const complexM v = valueAt(*s, pos);
        s->setXY(m_dragindex, v.re, v.im);
    } else {
        const double dx = pos.x() - m_lastx, dy = pos.y() - m_lasty;
        // The shift is made in pixels, so each point moves the same distance on screen whatever
        // the axis scales, apart from the rounding. With the last position at x 50 and the mouse
        // at 53, a point at pixel 100 goes to 103 and is converted back to a value.
        for (int i = 0; i < s->count(); ++i) {
            const QPointF p = pixelOf(*s, i);
            const complexM v = valueAt(
                *s, QPointF(roundHalfEven(p.x() + dx), roundHalfEven(p.y() + dy)));
            s->setXY(i, v.re, v.im);
        }
        // The next move is measured from here; keeping the position of the press would add the
        // earlier shift again.
        m_lastx = pos.x();
        m_lasty = pos.y();
    }
    // The record follows every step of the drag, so the points are up to date even if the series
    // is dropped before the window closes.
    comments &e = m_elements[std::size_t(m_active)];
    e.points.clear();
    for (int i = 0; i < s->count(); ++i)
        e.points.push_back({s->xValue(i), s->yValue(i)});
    m_chart->update();
}

void ElementToolbox::mouseUp(Qt::MouseButton button)
{
    // The clicks of a polygon or a line count on between the presses.
    if (m_mode == 1 && button == Qt::LeftButton && newkind != kKindText && m_rubber)
        return;
    m_dragindex = -1;
}

// Finds the element under the press, makes it active and sets up the drag for mouseMove(). A press
// on empty space leaves the active element as it was and starts no drag.
void ElementToolbox::seriesPress(const QPointF &pos)
{
    syncSeriesList();
    m_dragindex = -1;
    int hitElement = -1, hitIndex = -999;
    // The topmost element under the press: a point within reach, else its outline, inside or mark.
    for (int i = int(m_series.size()) - 1; i >= 0 && hitElement < 0; --i) {
        ElementSeries *s = m_series[std::size_t(i)];
        // Hidden elements cannot be picked.
        if (!s || !s->active)
            continue;
        double best = kPointReach;
        int nearest = -1;
        for (int k = 0; k < s->count(); ++k) {
            const QPointF d = pixelOf(*s, k) - pos;
            const double distance = std::hypot(d.x(), d.y());
            // best shrinks to each nearer point: with points 4 and then 3 pixels away the second
            // wins. A distance of exactly 5 still counts, and of two equally near points the later
            // one is taken.
            if (distance <= best) {
                best = distance;
                nearest = k;
            }
        }
        const plot::DrawContext ctx = contextOf(*s);
        if (nearest >= 0) {
            hitElement = i;
            // A text is moved as a whole.
            hitIndex = m_elements[std::size_t(i)].kind == kKindText ? -999 : nearest;
        } else if (s->hitTest(pos, ctx).index != -1 || s->marksHitTest(pos, ctx) >= 0) {
            hitElement = i;
            hitIndex = -999;
        }
    }
    if (hitElement < 0)
        return;
    const bool changed = hitElement != m_active;
    m_active = hitElement;
    m_lastx = pos.x();
    m_lasty = pos.y();
    m_dragindex = hitIndex;
    if (changed) {
        // The press has already chosen the element, so the combo box is set without running its
        // handler.
        m_filling = true;
        elementCombo->setCurrentIndex(m_active);
        m_filling = false;
        ShowActiveElement();
    }
}

// Turns a finished record into an element, or drops it when it has too few points or its text
// prompt is cancelled. On dropping, the rubber series goes and the mode stays 1, so the next press
// starts afresh.
void ElementToolbox::AddElement(comments record)
{
    syncSeriesList();
    const int rubberPoints = m_rubber ? m_rubber->count() : 0;
    // The rubber's extra points are included: a polygon has two more points than presses, a line
    // one more. So a polygon needs three presses, a line two and a text one.
    const int needed = record.kind == kKindPolygon ? 5 : record.kind == kKindLine ? 3 : 1;
    if (rubberPoints < needed) {
        freeRubber();
        m_dragindex = -1;
        return;
    }
    if (record.kind == kKindText) {
        bool ok = false;
        const QString label = m_prompter.inputText(
            text(QT_TRANSLATE_NOOP("ElementToolbox", "Input text")), QString(), QString(), &ok);
        if (!ok || label.isEmpty()) {
            freeRubber();
            m_dragindex = -1;
            return;
        }
        record.label = label.toStdString();
    }
    // Made only after the prompt, so a cancelled text leaves no empty series on the chart. Without
    // a chart it is null and the record is kept undrawn.
    ElementSeries *s = newSeries(record.kind);
    // The look of the last element of the kind, else the first one's own.
    int last = -1;
    for (int i = 0; i < int(m_elements.size()); ++i)
        if (m_elements[std::size_t(i)].kind == record.kind)
            last = i;
    if (s) {
        if (last >= 0) {
            const ElementSeries *model = m_series[std::size_t(last)];
            // A drawn model gives its current look; one without a series gives the look stored in
            // its record.
            StrToSeries(s, model ? SeriesToStr(model)
                                 : QString::fromStdString(m_elements[std::size_t(last)].look));
        } else {
            s->color = plot::kColorBlack;
            s->linePen.color = plot::kColorBlack;
            if (record.kind == kKindPolygon)
                s->brush = {plot::kColorBlack, plot::BrushStyle::Cross};
            if (record.kind == kKindLine)
                s->pointer.visible = false;
        }
        const QString label = QString::fromStdString(record.label);
        for (const complexM &p : record.points)
            s->addXY(p.re, p.im, label);
        record.look = SeriesToStr(s).toStdString();
    }
    freeRubber();
    m_dragindex = -1;
    m_elements.push_back(std::move(record));
    // Pushed even when null, since both lists must grow together to keep their indexes aligned.
    m_series.push_back(s);
    m_active = int(m_elements.size()) - 1;
    UpdateElementList();
    // The new element can be adjusted at once, and the release of the finishing press finds no
    // drag under way.
    setMode(2);
}

// --- window ----------------------------------------------------------------------------------

void ElementToolbox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_elements.empty())
        m_active = 0;
    UpdateElementList();
}

void ElementToolbox::closeEvent(QCloseEvent *event)
{
    // Stored before the mode changes. The series stay on the chart after closing, and the next
    // opening replaces them.
    StoreElements(-1);
    setMode(0);
    QWidget::closeEvent(event);
}

// Opens the toolbox on the first visible chart in the order mesh, contour, polygon; if none is
// visible, the attached chart stays. Old series go before AttachChart(), which would otherwise
// carry them over to the new chart.
void ElementToolbox::Elementstoolbox1Click(QWidget *mainWindow,
                                           const std::array<bool, 3> &chartVisible)
{
    syncSeriesList();
    // Every element is drawn once: series of an earlier opening go before they are made anew.
    for (int i = 0; i < int(m_series.size()); ++i)
        freeSeries(i);
    for (std::size_t c = 0; c < m_charts.size(); ++c)
        if (chartVisible[c]) {
            AttachChart(m_charts[c]);
            break;
        }
    if (m_elements.empty()) {
        if (mainWindow)
            move(mainWindow->geometry().topLeft() + QPoint(20, 20));
    } else {
        // The series are rebuilt from the records alone, so records replaced since the last
        // opening are drawn as they now are.
        CreateElementSeries(-1);
    }
    show();
    raise();
}

// --- wiring ----------------------------------------------------------------------------------

ElementToolbox &elementToolbox(TMainForm &w)
{
    // Valid only after WireElementToolbox() has run for this window, because the result of
    // findChild() is dereferenced without a check.
    return *w.findChild<ElementToolbox *>(QStringLiteral("mrkfrm"));
}

void WireElementToolbox(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    // The main window is the parent and deletes the toolbox. The order of the charts has to match
    // the SectionChart values, which AttachChart() uses as indexes.
    auto *toolbox = new ElementToolbox({v.blockSection, v.contourSection, v.polygonChart}, w.prompter(), &w);
    w.commands().parts().annotations = toolbox;
    w.views().menus->wire("Elementstoolbox1", [&w, toolbox] {
        MainWindowCommands &c = w.commands();
        toolbox->Elementstoolbox1Click(&w, {c.chartVisible(SectionChart::Mesh),
                                            c.chartVisible(SectionChart::Contour),
                                            c.chartVisible(SectionChart::Polygon)});
    });
    // The toolbox follows the visible section chart.
    QObject::connect(v.sections, &SectionPresentation::sectionChartChanged, toolbox, [&w, toolbox] {
        // A closed toolbox does not follow; its series stay where they are until the next opening
        // picks the visible chart.
        if (!toolbox->isVisible())
            return;
        MainWindowCommands &c = w.commands();
        for (SectionChart chart : {SectionChart::Mesh, SectionChart::Contour, SectionChart::Polygon})
            if (c.chartVisible(chart)) {
                toolbox->AttachChart(chart);
                return;
            }
    });
}

} // namespace kestrane
