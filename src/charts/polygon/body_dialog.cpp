/*
 * Lets the user edit one polygon body of a chart: its physical values, its caption and its look.
 * The caller picks a body with setBody() and fills the fields with LoadBody(). The look buttons
 * change the drawn shape at once, while fields reach the model only in Apply(), which also moves
 * the look into the body's properties, copies ticked parts of it to other polygons and rebuilds
 * the shapes. Group and sub index name the body in the model; a separate shape index names its
 * drawing and is looked up again around each rebuild.
 */
#include "charts/polygon/body_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "charts/min_max_dialog.h"
#include "charts/plot/style_editors.h"
#include "charts/polygon/polygon_chart.h"
#include "numerics/number_text.h"

// The polygon defaults have a member named "slots".
#undef slots

namespace kestrane {

namespace {

// Entry k is the property slot behind m_edit[k]. LoadBody() and Apply() both walk this table, so
// its order must match the order in which the fields are created.
constexpr int kSlots[5] = {kSlotDensity, kSlotSusceptibility, kSlotRemanentInclination,
                           kSlotRemanentDeclination, kSlotRemanentIntensity};
// The slots the "Apply to all" boxes copy: colour, pen, brush, gradient, caption kind.
constexpr int kLookSlots[5] = {4, 2, 1, 3, 8};

// A slot that reads as a number is formatted with the given decimals; any other content is shown
// as its plain text.
QString slotText(const PolyProp &p, int decimals)
{
    const auto v = PropToDouble(p);
    return QString::fromStdString(v ? ValueToStr(*v, decimals, true) : PropToText(p));
}

} // namespace

BodyDialog::BodyDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Bsetup111"));
    setWindowTitle(tr("Body parameters"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_edit[0] = edit("Edit1");
    m_edit[1] = edit("Edit2");
    // The filter catches right clicks on the density and susceptibility fields, which open their
    // limits instead of the usual menu.
    m_edit[0]->installEventFilter(this);
    m_edit[1]->installEventFilter(this);
    auto *densityLabel = new QLabel(tr("Density, g/cm3"), this);
    auto *susLabel = new QLabel(tr("Susceptibility, 10 SGS -4"), this);
    grid->addWidget(densityLabel, 0, 0);
    grid->addWidget(m_edit[0], 0, 1);
    grid->addWidget(susLabel, 1, 0);
    grid->addWidget(m_edit[1], 1, 1);
    auto *remanenceButton = new QPushButton(tr("R"), this);
    remanenceButton->setObjectName(QStringLiteral("SpeedButton1"));
    remanenceButton->setToolTip(tr("Remanent magnetization"));
    grid->addWidget(remanenceButton, 1, 2);
    connect(remanenceButton, &QPushButton::clicked, this, &BodyDialog::showRemanence);

    m_captionKind = new QComboBox(this);
    m_captionKind->setObjectName(QStringLiteral("ComboBox1"));
    m_captionKind->setToolTip(tr("Type of polygon caption"));
    // The index of the selected item is what slot 8 stores, so reordering the items would change
    // the meaning of saved bodies.
    m_captionKind->addItems(
        {tr("All"), tr("Current"), tr("Density"), tr("Susceptibility"), tr("User text")});
    grid->addWidget(m_captionKind, 2, 0);
    m_captionText = edit("Edit5");
    m_captionText->setToolTip(tr("Edit polygon caption if it user-defined"));
    grid->addWidget(m_captionText, 2, 1);
    layout->addLayout(grid);

    // The look, each with its "Apply to all" box.
    auto *looks = new QGridLayout;
    struct LookButton {
        const char *name;
        QString caption, hint;
        void (BodyDialog::*slot)();
        // Box n is kept in m_all[n - 1] and belongs to kLookSlots[n - 1]: the brush has box 3,
        // hence m_all[2] and slot 1.
        int box; // 0 none
    };
    const LookButton buttons[] = {
        {"Button7", tr("Color"), tr("Polygon color"), &BodyDialog::editColour, 1},
        {"Button5", tr("Pen"), tr("Color of polygon border"), &BodyDialog::editPen, 2},
        {"Button1", tr("Brush"), tr("Pattern for polygon filling"), &BodyDialog::editBrush, 3},
        {"Button2", tr("Gradient"), QString(), &BodyDialog::editGradient, 4},
        {"Button6", tr("Font"), QString(), &BodyDialog::editFont, 0},
    };
    int row = 0;
    for (const LookButton &b : buttons) {
        auto *button = new QPushButton(b.caption, this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(b.hint);
        connect(button, &QPushButton::clicked, this, b.slot);
        looks->addWidget(button, row, 0);
        if (b.box > 0) {
            auto *box = new QCheckBox(tr("Apply to all"), this);
            box->setObjectName(QStringLiteral("CheckBox%1").arg(b.box));
            box->setToolTip(tr("Apply to all"));
            m_all[std::size_t(b.box - 1)] = box;
            looks->addWidget(box, row, 1);
        }
        ++row;
    }
    // The fifth box belongs to the caption kind, so it sits beside that combo box rather than in
    // the table of looks.
    m_all[4] = new QCheckBox(tr("Apply to all"), this);
    m_all[4]->setObjectName(QStringLiteral("CheckBox5"));
    m_all[4]->setToolTip(tr("Apply to all"));
    grid->addWidget(m_all[4], 2, 2);
    layout->addLayout(looks);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->hide();
    layout->addWidget(m_message);

    auto *row2 = new QHBoxLayout;
    auto *apply = new QPushButton(tr("Apply"), this);
    apply->setObjectName(QStringLiteral("Button3"));
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("Button4"));
    auto *asDefault = new QPushButton(tr("As default"), this);
    asDefault->setObjectName(QStringLiteral("Button8"));
    asDefault->setToolTip(tr("Use current settings as default for new polygons"));
    row2->addWidget(apply);
    row2->addWidget(close);
    row2->addWidget(asDefault);
    layout->addLayout(row2);
    connect(apply, &QPushButton::clicked, this, &BodyDialog::Apply);
    // This button applies before it closes. Closing the window by its frame goes to closeEvent(),
    // which does not apply.
    connect(close, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(asDefault, &QPushButton::clicked, this, &BodyDialog::AsDefault);

    // The remanence fields in a tool window of their own.
    m_remanence = new QWidget(this, Qt::Tool);
    m_remanence->setObjectName(QStringLiteral("abcToolWindow1"));
    m_remanence->setWindowTitle(tr("Remanent magnetization"));
    auto *form = new QFormLayout(m_remanence);
    m_edit[2] = new QLineEdit(m_remanence);
    m_edit[2]->setObjectName(QStringLiteral("Edit4"));
    m_edit[3] = new QLineEdit(m_remanence);
    m_edit[3]->setObjectName(QStringLiteral("Edit6"));
    m_edit[4] = new QLineEdit(m_remanence);
    m_edit[4]->setObjectName(QStringLiteral("Edit3"));
    m_edit[4]->setToolTip(tr("Remanent magnetic field intensity, gammas."));
    form->addRow(tr(" Inclination, deg"), m_edit[2]);
    form->addRow(tr(" Declination, deg"), m_edit[3]);
    form->addRow(tr("Intensity, nT"), m_edit[4]);

    // These widgets are shown or hidden as a group by LoadBody(), depending on the chart's
    // showcaptions setting.
    m_physical = {densityLabel,    susLabel,      m_edit[0], m_edit[1],
                  remanenceButton, m_captionKind, m_all[4]};
}

// Only stores the indices, without checking them or refreshing the fields; LoadBody() has to
// follow.
void BodyDialog::setBody(TPolygonChart *chart, int shape, int group, int sub)
{
    m_chart = chart;
    m_shape = shape;
    m_group = group;
    m_sub = sub;
}

// Checked before each use, because the model can change while the dialog is open. The group is
// tested before the sub index, as the latter needs polys[m_group] to exist.
bool BodyDialog::bodyValid() const
{
    if (!m_chart)
        return false;
    const AllSpolygon &polys = m_chart->model().polymodel;
    return m_group >= 0 && m_group < int(polys.size()) && m_sub >= 0
        && m_sub < int(polys[std::size_t(m_group)].size());
}

void BodyDialog::LoadBody()
{
    // Marks left by an earlier Apply() are cleared first, even when there is no valid body to
    // show.
    m_message->hide();
    for (QLineEdit *e : m_edit)
        e->setStyleSheet(QString());
    if (!bodyValid())
        return;
    const bool physical = m_chart->view().showcaptions;
    for (QWidget *w : m_physical)
        w->setVisible(physical);
    const aaa &props = m_chart->model().polymodel[std::size_t(m_group)][std::size_t(m_sub)].props;
    for (std::size_t k = 0; k < 5; ++k)
        m_edit[k]->setText(slotText(props[std::size_t(kSlots[k])], 2));
    // A slot that holds no integer, or a negative one, selects the first item.
    m_captionKind->setCurrentIndex(std::max(0, PropToInt(props[8]).value_or(0)));
    m_captionText->setText(QString::fromStdString(PropToText(props[7])));
    // The boxes start empty for each body, so a choice made for the previous one is not spread by
    // accident.
    for (QCheckBox *b : m_all)
        b->setChecked(false);
}

void BodyDialog::Apply()
{
    if (!bodyValid())
        return;
    TPolygonChart &c = *m_chart;
    // The stored shape index may be out of date, so it is looked up from group and sub index. The
    // look buttons wrote only to that shape; its look must reach the properties before the copy
    // for other polygons is taken below.
    m_shape = c.FindShape(m_group, m_sub);
    c.update();
    c.ShapeToProps(m_group, m_sub, m_shape);
    AllSpolygon &polys = c.model().polymodel;
    aaa &props = polys[std::size_t(m_group)][std::size_t(m_sub)].props;
    QStringList refused;
    for (std::size_t k = 0; k < 5; ++k) {
        const QString text = m_edit[k]->text();
        const double v = StrToValue(text.toStdString());
        // kMissing marks text that gives no value. Such a field turns pink and its slot keeps the
        // old number, while the valid fields are still stored: one bad entry does not hold back
        // the other four.
        const bool valid = v != kMissing;
        m_edit[k]->setStyleSheet(valid ? QString() : QStringLiteral("background: #ffc0c0"));
        if (valid)
            props[std::size_t(kSlots[k])] = v;
        else
            refused << text;
    }
    if (!refused.isEmpty()) {
        m_message->setText(tr("Not a number: %1. The old value is kept.").arg(refused.join(", ")));
        m_message->show();
    } else {
        m_message->hide();
    }
    // A combo box without a selection has index -1, which is stored as 0.
    props[8] = std::max(0, m_captionKind->currentIndex());
    // An empty caption becomes a single space, in the field as well as in the slot, so the stored
    // text is never empty.
    if (m_captionText->text().isEmpty())
        m_captionText->setText(QStringLiteral(" "));
    props[7] = m_captionText->text().toStdString();
    // A copy, since props refers into the very polygons the loop writes to.
    const aaa edited = props;
    for (std::size_t g = 0; g < polys.size(); ++g)
        for (std::size_t s = 0; s < polys[g].size(); ++s) {
            if (isFramePolygon(int(g), int(s)))
                continue;
            // Only the five look slots can spread. Physical values and the caption text stay with
            // their own body, and frame polygons are skipped altogether.
            for (std::size_t k = 0; k < 5; ++k)
                if (m_all[k]->isChecked())
                    polys[g][s].props[std::size_t(kLookSlots[k])] =
                        edited[std::size_t(kLookSlots[k])];
        }
    c.RebuildShapes();
    // Rebuilding can renumber the shapes, so the index is fetched anew before the look buttons use
    // it again.
    m_shape = c.FindShape(m_group, m_sub);
    c.DoChangeModel();
}

void BodyDialog::AsDefault()
{
    // Applying first brings the fields into the body, whose whole property set then becomes the
    // default. A refused entry therefore contributes its old value.
    Apply();
    if (bodyValid())
        m_chart->model().defaultprops.slots =
            m_chart->model().polymodel[std::size_t(m_group)][std::size_t(m_sub)].props;
}

void BodyDialog::EditLimits(bool density)
{
    if (!bodyValid())
        return;
    aaa &props = m_chart->model().polymodel[std::size_t(m_group)][std::size_t(m_sub)].props;
    const std::size_t lowSlot = density ? kSlotDensityLow : kSlotSusceptibilityLow;
    const std::size_t highSlot = density ? kSlotDensityHigh : kSlotSusceptibilityHigh;
    // An unset limit is stored as kUnsetLimitSlot with either sign; the dialog is given kMissing
    // for it, as for a slot that holds no number.
    const auto limit = [&](std::size_t k) {
        const double v = PropToDouble(props[k]).value_or(kMissing);
        return std::abs(v) == kUnsetLimitSlot ? kMissing : v;
    };
    MinMaxRequest r;
    r.caption = tr("Set minmax values");
    r.kind = 1;
    r.decimals = 1;
    r.allowMissing = true;
    // The high limit is passed before the low one.
    MinMaxDialog d(r, limit(highSlot), limit(lowSlot), this);
    d.exec();
    const double lo = StrToValue(d.minEdit()->text().toStdString());
    const double hi = StrToValue(d.maxEdit()->text().toStdString());
    const double v = StrToValue(m_edit[density ? 0 : 1]->text().toStdString());
    // The limits must enclose the value now typed in the field, not the stored one. With 2.67
    // typed, 2.5 and 2.9 are accepted, while 2.7 and 2.9 leave both slots as they were.
    if (!(lo <= v && v <= hi))
        return;
    // The reverse of limit(): a missing value goes back as the negative marker.
    const auto store = [](double x) -> PolyProp {
        return x == kMissing ? PolyProp(-int(kUnsetLimitSlot)) : PolyProp(x);
    };
    props[lowSlot] = store(lo);
    props[highSlot] = store(hi);
}

bool BodyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton
        && (watched == m_edit[0] || watched == m_edit[1])) {
        EditLimits(watched == m_edit[0]);
        return true;
    }
    // The right click was used above, so the context menu event that comes with it is swallowed
    // too; otherwise the line edit would open its own menu.
    if (event->type() == QEvent::ContextMenu && (watched == m_edit[0] || watched == m_edit[1]))
        return true;
    return QDialog::eventFilter(watched, event);
}

void BodyDialog::closeEvent(QCloseEvent *event)
{
    // The remanence fields are a window of their own and are hidden along with the dialog.
    m_remanence->hide();
    QDialog::closeEvent(event);
}

void BodyDialog::showRemanence()
{
    // The size must be settled before it is used for centring. With the dialog at x 100 and 400
    // wide, a window 200 wide goes to 100 + 200 - 100 = 200.
    m_remanence->adjustSize();
    m_remanence->move(int(std::lround(x() + width() / 2.0 - m_remanence->width() / 2.0)),
                      int(std::lround(y() + height() / 2.0 - m_remanence->height() / 2.0)));
    m_remanence->show();
}

void BodyDialog::editBrush()
{
    // A shape index outside the list means there is nothing to edit. The other look buttons that
    // work on a shape make the same test.
    if (!m_chart || m_shape < 0 || m_shape >= int(m_chart->shapeseries->shapes.size()))
        return;
    auto &sh = m_chart->shapeseries->shapes[std::size_t(m_shape)];
    plot::Brush b {sh.color, sh.brushStyle};
    if (plot::BrushEditor::edit(b, this)) {
        sh.brushStyle = b.style;
        // A clear pattern has no visible colour, so the shape keeps its old one for when a pattern
        // is chosen again.
        if (b.style != plot::BrushStyle::Clear)
            sh.color = b.color;
    }
    m_chart->update();
}

void BodyDialog::editGradient()
{
    if (!m_chart || m_shape < 0 || m_shape >= int(m_chart->shapeseries->shapes.size()))
        return;
    // The result of edit() is not needed: after Cancel the gradient is unchanged. As with the
    // other look buttons, the model learns of the edit only in Apply().
    plot::GradientEditor::edit(m_chart->shapeseries->shapes[std::size_t(m_shape)].gradient, this);
    m_chart->update();
}

void BodyDialog::editPen()
{
    if (!m_chart || m_shape < 0 || m_shape >= int(m_chart->shapeseries->shapes.size()))
        return;
    plot::PenEditor::edit(m_chart->shapeseries->shapes[std::size_t(m_shape)].pen, this);
    m_chart->update();
}

void BodyDialog::editColour()
{
    if (!m_chart || m_shape < 0 || m_shape >= int(m_chart->shapeseries->shapes.size()))
        return;
    auto &sh = m_chart->shapeseries->shapes[std::size_t(m_shape)];
    const QColor c = QColorDialog::getColor(plot::toQColor(sh.color), this);
    if (c.isValid())
        sh.color = plot::fromQColor(c);
    m_chart->update();
}

void BodyDialog::editFont()
{
    if (!m_chart)
        return;
    // This font belongs to the marks of the whole series, not to one shape, so it needs no shape
    // index and has no "Apply to all" box.
    plot::FontEditor::edit(m_chart->shapeseries->marks.font, this);
    m_chart->update();
}

} // namespace kestrane
