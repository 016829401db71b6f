/*
 * Builds a tabbed dialog that edits one chart series in place, with pages for its colours and
 * lines, its points and its marks. Each control is filled from the series before it is connected,
 * so building a page changes nothing; after that an edit is written to the series at once and
 * reported through notify() to the changed callback. Which pages and rows appear depends on the
 * run-time type of the series.
 */
#include "charts/plot/series_editor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/plot/series.h"
#include "charts/plot/style_editors.h"

namespace kestrane::plot {

namespace {

// Hands back the pointer it was given, so a widget can be named within the expression that creates
// it.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

// Error gates need both StdError lists, number 0 and number 1; if either is absent, the point page
// leaves out its check box.
bool SeriesEditor::hasGateValues(const Series &series)
{
    return series.valueList(QStringLiteral("StdError"), 0)
        && series.valueList(QStringLiteral("StdError"), 1);
}

SeriesEditor::SeriesEditor(Series &series, QWidget *parent) : QDialog(parent), m_series(series)
{
    setObjectName(QStringLiteral("SeriesEditor"));
    setWindowTitle(tr("Graphic editor"));
    setSizeGripEnabled(true);
    m_tabs = named(new QTabWidget, "pages");
    m_tabs->addTab(formatPage(), tr("Format"));
    // pointPage() casts to LineSeries without a test of its own, so it may only be called behind
    // this one.
    if (dynamic_cast<LineSeries *>(&series))
        m_tabs->addTab(pointPage(), tr("Point"));
    m_tabs->addTab(marksPage(), tr("Marks"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // A Close button has the reject role in Qt, so the box emits rejected(). It leads to accept()
    // because the edits are already in the series and there is nothing to take back.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_tabs);
    main->addWidget(buttons);
}

// The callback is optional: with none set, edits still reach the series.
void SeriesEditor::notify()
{
    if (changed)
        changed();
}

QWidget *SeriesEditor::formatPage()
{
    auto *page = named(new QWidget, "formatPage");
    auto *form = new QFormLayout(page);
    const auto notifier = [this] { notify(); };
    auto *color = named(new ColorButton(m_series.color), "seriesColor");
    connect(color, &ColorButton::colorChanged, this, [this](int c) {
        m_series.color = c;
        notify();
    });
    form->addRow(tr("Color"), color);
    // The first cast that fits decides the rows. A series of none of these types gets the colour
    // row alone.
    if (auto *line = dynamic_cast<LineSeries *>(&m_series)) {
        form->addRow(editorButton<Pen, PenEditor>(tr("Line..."), "linePen", line->linePen,
                                                  notifier, this));
    } else if (auto *area = dynamic_cast<AreaSeries *>(&m_series)) {
        form->addRow(editorButton<Pen, PenEditor>(tr("Line..."), "linePen", area->linePen,
                                                  notifier, this));
        form->addRow(editorButton<Brush, BrushEditor>(tr("Pattern..."), "brush",
                                                      m_series.brush, notifier, this));
    } else if (auto *map = dynamic_cast<MapSeries *>(&m_series)) {
        form->addRow(editorButton<Pen, PenEditor>(tr("Border..."), "pen", m_series.pen,
                                                  notifier, this));
        auto *transparency = named(new QSpinBox, "transparency");
        transparency->setRange(0, 100);
        transparency->setValue(map->transparency);
        // The handler keeps the plain map pointer, so the series has to outlive this dialog.
        connect(transparency, &QSpinBox::valueChanged, this, [this, map](int v) {
            map->transparency = v;
            notify();
        });
        form->addRow(tr("Transparency"), transparency);
    }
    return page;
}

QWidget *SeriesEditor::pointPage()
{
    auto *line = static_cast<LineSeries *>(&m_series);
    auto *page = named(new QWidget, "pointPage");
    auto *layout = new QVBoxLayout(page);
    auto *pointer = new PointerPage(line->pointer, page);
    // Changes on the pointer page are passed on to this dialog's own callback, so the caller
    // listens in one place.
    pointer->changed = [this] { notify(); };
    layout->addWidget(pointer);
    if (hasGateValues(m_series)) {
        auto *gates = named(new QCheckBox(tr("Error gates")), "errorGates");
        gates->setChecked(m_series.ErrorGates);
        connect(gates, &QCheckBox::toggled, this, [this](bool on) {
            m_series.ErrorGates = on;
            notify();
        });
        layout->addWidget(gates);
    }
    layout->addStretch();
    return page;
}

QWidget *SeriesEditor::marksPage()
{
    auto *page = named(new QWidget, "marksPage");
    auto *form = new QFormLayout(page);
    Marks &marks = m_series.marks;
    const auto notifier = [this] { notify(); };
    auto *visible = named(new QCheckBox(tr("Visible")), "marksVisible");
    visible->setChecked(marks.visible);
    // The handlers reach the marks through m_series, since the local reference is gone once this
    // method returns.
    connect(visible, &QCheckBox::toggled, this, [this](bool on) {
        m_series.marks.visible = on;
        notify();
    });
    auto *transparent = named(new QCheckBox(tr("Transparent")), "marksTransparent");
    transparent->setChecked(marks.transparent);
    connect(transparent, &QCheckBox::toggled, this, [this](bool on) {
        m_series.marks.transparent = on;
        notify();
    });
    auto *back = named(new ColorButton(marks.color), "marksColor");
    connect(back, &ColorButton::colorChanged, this, [this](int c) {
        // The back colour is held twice, in the marks and in their brush. Both are set together,
        // or the two would disagree.
        m_series.marks.color = c;
        m_series.marks.brush.color = c;
        notify();
    });
    auto *length = named(new QSpinBox, "marksArrowLength");
    length->setRange(0, 200);
    // QSpinBox clamps to its range: a stored length of 250 is shown as 200, but the series keeps
    // 250 until the user changes the box, because the handler is connected only afterwards.
    length->setValue(marks.arrowLength);
    connect(length, &QSpinBox::valueChanged, this, [this](int v) {
        m_series.marks.arrowLength = v;
        notify();
    });
    form->addRow(visible);
    form->addRow(transparent);
    form->addRow(tr("Back color"), back);
    form->addRow(editorButton<Font, FontEditor>(tr("Font..."), "marksFont", marks.font, notifier,
                                                this));
    form->addRow(editorButton<Pen, PenEditor>(tr("Border..."), "marksPen", marks.pen, notifier,
                                              this));
    form->addRow(editorButton<Pen, PenEditor>(tr("Arrow..."), "marksArrow", marks.arrow,
                                              notifier, this));
    form->addRow(tr("Arrow length"), length);
    form->addRow(editorButton<Gradient, GradientEditor>(tr("Gradient..."), "marksGradient",
                                                        marks.gradient, notifier, this));
    return page;
}

} // namespace kestrane::plot
