/*
 * Provides small modal dialogs for a pen, brush, gradient, font and pointer, along with a colour
 * button and a pointer page that other dialogs can embed. Each dialog fills its controls from the
 * value it is given, and the static edit() methods run it through runEditor(), which writes the
 * result back only after OK. The pointer page differs: it changes the pointer it refers to at once
 * and reports through a callback. Combo boxes stand for enums by position, so the order of their
 * items is part of the data.
 */
#include "charts/plot/style_editors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "charts/plot/colors.h"

namespace kestrane::plot {

namespace {

// Gives the widget an object name and returns the same pointer, which lets creation, naming and
// assignment stand in one statement.
template <typename W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The OK and Cancel buttons under a form.
QFormLayout *dialogLayout(QDialog *d)
{
    auto *main = new QVBoxLayout(d);
    auto *form = new QFormLayout;
    // The form goes in before the buttons, so rows the caller adds later still appear above them.
    main->addLayout(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    main->addWidget(buttons);
    return form;
}

// The index is the number of the enum value. Items must therefore follow the enum's order without
// gaps, or the dialog would show one value and return another.
QComboBox *enumCombo(const QStringList &items, int current, const char *name)
{
    auto *c = named(new QComboBox, name);
    c->addItems(items);
    c->setCurrentIndex(current);
    return c;
}

// Runs the editor modally on the stack. On Cancel the value is left untouched and the result is
// false; on OK it is overwritten and the result is true, even if the user changed nothing.
template <typename T, typename Editor> bool runEditor(T &value, QWidget *parent)
{
    Editor editor(value, parent);
    if (editor.exec() != QDialog::Accepted)
        return false;
    value = editor.value();
    return true;
}

} // namespace

// --- colour button -------------------------------------------------------------------------------

ColorButton::ColorButton(int color, QWidget *parent) : QPushButton(parent), m_color(color)
{
    // m_color already equals this colour, so the call only paints the swatch and emits no signal.
    setColor(color);
    connect(this, &QPushButton::clicked, this, &ColorButton::pick);
}

void ColorButton::setColor(int color)
{
    // The comparison must come before the assignment. Setting the same colour again redraws the
    // icon but stays silent, so listeners hear of real changes only.
    const bool changed = color != m_color;
    m_color = color;
    QPixmap swatch(24, 12);
    swatch.fill(toQColor(color));
    setIcon(QIcon(swatch));
    if (changed)
        Q_EMIT colorChanged(color);
}

void ColorButton::pick()
{
    const QColor c = QColorDialog::getColor(toQColor(m_color), this);
    // A cancelled colour dialog returns an invalid colour, and the button then keeps the one it
    // has.
    if (c.isValid())
        setColor(fromQColor(c));
}

// --- pen -----------------------------------------------------------------------------------------

PenEditor::PenEditor(const Pen &pen, QWidget *parent) : QDialog(parent), m_pen(pen)
{
    setObjectName(QStringLiteral("PenEditor"));
    setWindowTitle(tr("Border"));
    QFormLayout *form = dialogLayout(this);
    m_visible = named(new QCheckBox(tr("Visible")), "visible");
    m_visible->setChecked(pen.visible);
    m_color = named(new ColorButton(pen.color), "color");
    m_style = enumCombo({tr("Solid"), tr("Dash"), tr("Dot"), tr("Dash dot"), tr("Dash dot dot"),
                         tr("Clear"), tr("Inside frame")},
                        int(pen.style), "style");
    m_width = named(new QSpinBox, "width");
    m_width->setRange(1, 100);
    // A pen of width 0 is shown as 1, and OK then returns 1. Widths above 100 are clamped by the
    // spin box in the same way.
    m_width->setValue(std::max(1, pen.width));
    m_endStyle = enumCombo({tr("Round"), tr("Square"), tr("Flat")}, int(pen.endStyle), "endStyle");
    m_smallDots = named(new QCheckBox(tr("Small dots")), "smallDots");
    m_smallDots->setChecked(pen.smallDots);
    form->addRow(m_visible);
    form->addRow(tr("Color"), m_color);
    form->addRow(tr("Style"), m_style);
    form->addRow(tr("Width"), m_width);
    form->addRow(tr("Ending"), m_endStyle);
    form->addRow(m_smallDots);
}

Pen PenEditor::value() const
{
    // Starting from the pen passed in keeps its fields that have no control here. Its style and
    // ending also serve as the second argument of enumFromInt().
    Pen p = m_pen;
    p.visible = m_visible->isChecked();
    p.color = m_color->color();
    p.style = enumFromInt(m_style->currentIndex(), p.style);
    p.width = m_width->value();
    p.endStyle = enumFromInt(m_endStyle->currentIndex(), p.endStyle);
    p.smallDots = m_smallDots->isChecked();
    return p;
}

bool PenEditor::edit(Pen &pen, QWidget *parent)
{
    return runEditor<Pen, PenEditor>(pen, parent);
}

// --- brush ---------------------------------------------------------------------------------------

BrushEditor::BrushEditor(const Brush &brush, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("BrushEditor"));
    setWindowTitle(tr("Pattern"));
    QFormLayout *form = dialogLayout(this);
    m_color = named(new ColorButton(brush.color), "color");
    // Eight items in the order of BrushStyle: with "Cross" selected the index is 6, and value()
    // turns that number back into the style.
    m_style = enumCombo({tr("Solid"), tr("Clear"), tr("Horizontal"), tr("Vertical"),
                         tr("Diagonal"), tr("Back diagonal"), tr("Cross"), tr("Diagonal cross")},
                        int(brush.style), "style");
    form->addRow(tr("Color"), m_color);
    form->addRow(tr("Style"), m_style);
}

Brush BrushEditor::value() const
{
    // Unlike the pen and font editors, this one starts from a new Brush and fills in only the
    // colour and the style.
    Brush b;
    b.color = m_color->color();
    b.style = enumFromInt(m_style->currentIndex(), BrushStyle::Solid);
    return b;
}

bool BrushEditor::edit(Brush &brush, QWidget *parent)
{
    return runEditor<Brush, BrushEditor>(brush, parent);
}

// --- gradient ------------------------------------------------------------------------------------

GradientEditor::GradientEditor(const Gradient &gradient, QWidget *parent)
    : QDialog(parent), m_gradient(gradient)
{
    setObjectName(QStringLiteral("GradientEditor"));
    setWindowTitle(tr("Gradient"));
    QFormLayout *form = dialogLayout(this);
    m_visible = named(new QCheckBox(tr("Visible")), "visible");
    m_visible->setChecked(gradient.visible);
    m_direction = enumCombo({tr("Top bottom"), tr("Bottom top"), tr("Left right"),
                             tr("Right left"), tr("From center"), tr("From top left"),
                             tr("From bottom left"), tr("Radial"), tr("Diagonal up"),
                             tr("Diagonal down")},
                            int(gradient.direction), "direction");
    m_start = named(new ColorButton(gradient.startColor), "startColor");
    m_useMiddle = named(new QCheckBox(tr("Middle color")), "useMiddle");
    // kColorNone as the middle colour means that the gradient has none. The check box stands for
    // that state, so the sentinel never has to be shown as a colour.
    m_useMiddle->setChecked(gradient.midColor != kColorNone);
    // White is only a first proposal for a gradient without a middle colour; it is used if the
    // user ticks the box.
    m_middle = named(new ColorButton(gradient.midColor == kColorNone ? kColorWhite
                                                                     : gradient.midColor),
                     "middleColor");
    // The signal below fires only on later changes, so the state at opening has to be set by hand.
    m_middle->setEnabled(m_useMiddle->isChecked());
    connect(m_useMiddle, &QCheckBox::toggled, m_middle, &QWidget::setEnabled);
    m_end = named(new ColorButton(gradient.endColor), "endColor");
    m_balance = named(new QSpinBox, "balance");
    m_balance->setRange(0, 100);
    // A balance outside 0 to 100 is clamped for display: 130 appears as 100 and is returned as 100
    // after OK.
    m_balance->setValue(std::clamp(gradient.balance, 0, 100));
    form->addRow(m_visible);
    form->addRow(tr("Direction"), m_direction);
    form->addRow(tr("Start"), m_start);
    form->addRow(m_useMiddle, m_middle);
    form->addRow(tr("End"), m_end);
    form->addRow(tr("Balance"), m_balance);
}

Gradient GradientEditor::value() const
{
    Gradient g = m_gradient;
    g.visible = m_visible->isChecked();
    g.direction = enumFromInt(m_direction->currentIndex(), g.direction);
    g.startColor = m_start->color();
    // Clearing the box drops the middle colour whatever the button shows. The button keeps its
    // colour while the dialog is open, so ticking the box again brings it back.
    g.midColor = m_useMiddle->isChecked() ? m_middle->color() : kColorNone;
    g.endColor = m_end->color();
    g.balance = m_balance->value();
    return g;
}

bool GradientEditor::edit(Gradient &gradient, QWidget *parent)
{
    return runEditor<Gradient, GradientEditor>(gradient, parent);
}

// --- font ----------------------------------------------------------------------------------------

FontEditor::FontEditor(const Font &font, QWidget *parent) : QDialog(parent), m_font(font)
{
    setObjectName(QStringLiteral("FontEditor"));
    setWindowTitle(tr("Font"));
    QFormLayout *form = dialogLayout(this);
    m_name = named(new QLineEdit(font.name), "name");
    m_size = named(new QSpinBox, "size");
    m_size->setRange(1, 200);
    // Sizes are limited to 1 to 200, so a size of 0 opens as 1 and is returned as 1 after OK.
    m_size->setValue(std::clamp(font.size, 1, 200));
    m_color = named(new ColorButton(font.color), "color");
    m_bold = named(new QCheckBox(tr("Bold")), "bold");
    m_bold->setChecked(font.bold);
    m_italic = named(new QCheckBox(tr("Italic")), "italic");
    m_italic->setChecked(font.italic);
    m_underline = named(new QCheckBox(tr("Underline")), "underline");
    m_underline->setChecked(font.underline);
    m_strikeOut = named(new QCheckBox(tr("Strikeout")), "strikeOut");
    m_strikeOut->setChecked(font.strikeOut);
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Size"), m_size);
    form->addRow(tr("Color"), m_color);
    form->addRow(m_bold);
    form->addRow(m_italic);
    form->addRow(m_underline);
    form->addRow(m_strikeOut);
}

Font FontEditor::value() const
{
    Font f = m_font;
    const QString name = m_name->text().trimmed();
    // Spaces around the name are dropped, and a name left empty keeps the old one, so clearing the
    // field cannot produce a nameless font.
    if (!name.isEmpty())
        f.name = name;
    f.size = m_size->value();
    f.color = m_color->color();
    f.bold = m_bold->isChecked();
    f.italic = m_italic->isChecked();
    f.underline = m_underline->isChecked();
    f.strikeOut = m_strikeOut->isChecked();
    return f;
}

bool FontEditor::edit(Font &font, QWidget *parent)
{
    return runEditor<Font, FontEditor>(font, parent);
}

// --- pointer -------------------------------------------------------------------------------------

PointerPage::PointerPage(Pointer &pointer, QWidget *parent) : QWidget(parent), m_pointer(pointer)
{
    setObjectName(QStringLiteral("PointerPage"));
    auto *form = new QFormLayout(this);
    m_visible = named(new QCheckBox(tr("Visible")), "pointerVisible");
    // The position of each item is the number of the pointer style, so new entries must keep to
    // the order of the enum. The index 0 is a placeholder until load() sets the real style.
    m_style = enumCombo({tr("Rectangle"), tr("Circle"), tr("Triangle"), tr("Down triangle"),
                         tr("Cross"), tr("Diagonal cross"), tr("Star"), tr("Diamond"),
                         tr("Small dot"), tr("Nothing"), tr("Left triangle"),
                         tr("Right triangle")},
                        0, "pointerStyle");
    m_width = named(new QSpinBox, "pointerWidth");
    m_height = named(new QSpinBox, "pointerHeight");
    for (QSpinBox *s : {m_width, m_height})
        s->setRange(0, 100);
    const auto notifier = [this] { notify(); };
    form->addRow(m_visible);
    form->addRow(tr("Style"), m_style);
    form->addRow(tr("Width"), m_width);
    form->addRow(tr("Height"), m_height);
    form->addRow(editorButton<Pen, PenEditor>(tr("Border..."), "pointerPen", m_pointer.pen,
                                              notifier, this));
    form->addRow(editorButton<Brush, BrushEditor>(tr("Pattern..."), "pointerBrush",
                                                  m_pointer.brush, notifier, this));
    // Loading before the handlers are connected matters: otherwise setting one control would write
    // back to the pointer while the others still hold their initial values.
    load();
    connect(m_visible, &QCheckBox::toggled, this, [this](bool on) {
        m_pointer.visible = on;
        notify();
    });
    connect(m_style, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index that is no style, such as the -1 of an empty selection, is passed with the
        // current style as the second argument.
        m_pointer.style = enumFromInt(i, m_pointer.style);
        notify();
    });
    connect(m_width, &QSpinBox::valueChanged, this, [this](int v) {
        m_pointer.horizSize = v;
        notify();
    });
    connect(m_height, &QSpinBox::valueChanged, this, [this](int v) {
        m_pointer.vertSize = v;
        notify();
    });
}

void PointerPage::load()
{
    // While this flag is set, notify() stays quiet, so filling the controls does not look like an
    // edit by the user.
    m_loading = true;
    m_visible->setChecked(m_pointer.visible);
    m_style->setCurrentIndex(int(m_pointer.style));
    m_width->setValue(m_pointer.horizSize);
    m_height->setValue(m_pointer.vertSize);
    m_loading = false;
}

void PointerPage::notify()
{
    if (!m_loading && changed)
        changed();
}

// m_pointer is this dialog's own copy. The embedded page edits that copy at once, and the caller's
// pointer changes only when runEditor() assigns the result after OK, so Cancel loses the edits as
// intended.
PointerEditor::PointerEditor(const Pointer &pointer, QWidget *parent)
    : QDialog(parent), m_pointer(pointer)
{
    setObjectName(QStringLiteral("PointerEditor"));
    setWindowTitle(tr("Point"));
    auto *main = new QVBoxLayout(this);
    main->addWidget(new PointerPage(m_pointer, this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    main->addWidget(buttons);
}

bool PointerEditor::edit(Pointer &pointer, QWidget *parent)
{
    return runEditor<Pointer, PointerEditor>(pointer, parent);
}

} // namespace kestrane::plot
