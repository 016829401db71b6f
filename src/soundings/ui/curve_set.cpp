/*
 * Turns a small set of colour rules into one colour per curve, styles a family of chart series
 * with them, and lets the user edit the rules in a modal dialog. Settings travel as text in both
 * directions, so defaults can be kept as strings and restored later. Apply is where everything
 * meets: it matches the series to the curve count, builds the colours, lays the common style on
 * each curve and then overrides its colours. The dialog copies the rules into its widgets with
 * load, writes them back with store, and calls Apply for a live preview.
 */
#include "soundings/ui/curve_set.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <random>

#include "charts/plot/chart.h"
#include "charts/plot/series_editor.h"
#include "charts/plot/style_editors.h"
#include "charts/settings_text.h"
#include "numerics/color_values.h"
#include "soundings/ui/curve_set_dialog.h"

namespace kestrane {

namespace {

// The function-local static is built on the first call and shared by all curve sets, so a refill
// changes the random colours each set will get the next time it builds them.
std::vector<int> &randomTable()
{
    static std::vector<int> table;
    return table;
}

} // namespace

void RefillRandomColors()
{
    std::random_device seed;
    std::mt19937 gen(seed());
    std::vector<int> &t = randomTable();
    t.resize(kRandomColorCount);
    // The mask clears the top bit of the 32-bit draw, so the value fits a signed int and is never
    // negative.
    for (int &v : t)
        v = int(gen() & 0x7FFFFFFFu);
}

const std::vector<int> &randomcolors()
{
    // The table is filled on first use, which also guarantees that the modulo by its size in
    // BuildCurveColors never divides by zero.
    if (randomTable().empty())
        RefillRandomColors();
    return randomTable();
}

arofintM BuildCurveColors(const CurveColors &c, int count)
{
    arofintM out;
    // A zero or negative count gives an empty list; without this test a negative count would turn
    // into a huge size in the resize below.
    if (count <= 0)
        return out;
    out.resize(std::size_t(count));
    switch (c.colormode) {
    case 1:
        std::fill(out.begin(), out.end(), c.constcolor);
        break;
    case 2: {
        const std::vector<int> &table = randomcolors();
        // The table's integers carry bits above the colour; only red, green and blue are drawn.
        for (int i = 0; i < count; ++i)
            out[std::size_t(i)] = table[std::size_t(i) % table.size()] & 0xFFFFFF;
        break;
    }
    // Mode 0 and any value other than 1 or 2 end up here, so an unknown mode read from a text
    // still yields a colour for each curve.
    default: {
        const arofintM keys(c.keycolors.begin(), c.keycolors.end());
        // The argument is the last curve index rather than the number of curves; the code below
        // reads entries 0 to count - 1 of the result.
        const arofintM smooth = InterpolateColors(count - 1, keys);
        if (c.interpolated || count == 1 || c.palettesteps < 2) {
            // One curve has no span to step along: it takes the first key colour.
            if (!c.interpolated && count == 1)
                out[0] = smooth.front();
            else
                std::copy_n(smooth.begin(), count, out.begin());
            break;
        }
        // Only a stepped palette with at least two curves and two steps gets this far, which keeps
        // both divisors, n - 1 and steps - 1, above zero.
        const int n = count;
        const int steps = c.palettesteps;
        for (int i = 0; i < n; ++i) {
            // Curves are split into bands, and each band takes the smooth colour at an evenly
            // spaced index. With 10 curves and 4 steps, curve 5 gives floor(5 / 9 * 4) = 2 and
            // then index 9 * 2 / 3 = 6. The last curve would give band 4, so the minimum holds it
            // at 3, which is index 9, the end of the palette.
            const int d = std::min(steps - 1, int(std::floor(double(i) / (n - 1) * steps)));
            const int k = roundToInt(double(n - 1) * d / (steps - 1));
            out[std::size_t(i)] = smooth[std::size_t(std::clamp(k, 0, n - 1))];
        }
        break;
    }
    }
    return out;
}

QString CurveSettingsToText(const CurveColors &c)
{
    // The order is the text format: CurveSettingsFromText reads by position, so a new value may
    // only be added at the end. The flags are written as 0 or 1.
    const int v[] = {c.keycolors[0], c.keycolors[1], c.keycolors[2], c.keycolors[3], c.constcolor,
                     c.applyline, c.applyfill, c.applypen, c.linecolor, c.pencolor, c.fillcolor,
                     c.colormode, c.interpolated, c.palettesteps};
    QStringList parts;
    for (int x : v)
        parts << QString::number(x);
    return parts.join(QLatin1Char(' '));
}

bool CurveSettingsFromText(CurveColors &c, const QString &text)
{
    const TEEarofint v = SplitToInts(text);
    // The length is tested before anything is written, so a text that is too short leaves the
    // rules wholly untouched.
    if (v.size() < 12)
        return false;
    for (int i = 0; i < 4; ++i)
        c.keycolors[std::size_t(i)] = v[std::size_t(i)];
    c.constcolor = v[4];
    c.applyline = v[5] != 0;
    c.applyfill = v[6] != 0;
    c.applypen = v[7] != 0;
    c.linecolor = v[8];
    c.pencolor = v[9];
    c.fillcolor = v[10];
    // The mode is stored as read, without a range check; BuildCurveColors and load each cope with
    // values outside 0 to 2.
    c.colormode = v[11];
    if (v.size() >= 14) {
        c.interpolated = v[12] != 0;
        c.palettesteps = v[13];
    } else {
        c.interpolated = true;
        c.palettesteps = 4;
    }
    return true;
}

multigraph::multigraph() = default;

// Clearing Group keeps a later call of of() from returning a destroyed set. The loop writes to the
// series, so they must still exist at this point.
multigraph::~multigraph()
{
    // The chart owns the curves; they only forget their set.
    for (plot::LineSeries *s : curves)
        if (s)
            s->Group = nullptr;
}

// The cast is unchecked: it relies on Group holding either null or the pointer that Apply stored
// there.
multigraph *multigraph::of(const plot::Series *series)
{
    return series ? static_cast<multigraph *>(series->Group) : nullptr;
}

// Resets rules and style and records both as the default texts that the dialog's Default button
// restores. It does not touch the chart; the curves change at the next Apply.
void multigraph::SetDefaults()
{
    RefillRandomColors();
    // Assigning through the base class resets the colour rules alone and leaves the chart, the
    // curve count and the curves as they are.
    static_cast<CurveColors &>(*this) = CurveColors{};
    // The default curve style: small circles with a white filling and a black border, marks
    // showing the point labels in black without frame.
    plot::LineSeries style;
    style.pointer.visible = true;
    style.pointer.style = plot::PointerStyle::Circle;
    style.pointer.horizSize = 2;
    style.pointer.vertSize = 2;
    style.pointer.color = plot::kColorWhite;
    style.pointer.brush.color = plot::kColorWhite;
    style.pointer.pen.color = plot::kColorBlack;
    style.marks.visible = true;
    style.marks.transparent = true;
    style.marks.style = plot::MarksStyle::Label;
    style.marks.font.color = plot::kColorBlack;
    style.marks.font.size = 7;
    style.marks.pen.visible = false;
    style.marks.arrowLength = 0;
    style.color = plot::kColorBlack;
    // The style survives only as text: the local series is a template that never joins a chart.
    defseriestext = SeriesToStr(&style);
    seriestext = defseriestext;
    settingstext = SettingsToText();
    defsettingstext = settingstext;
}

void multigraph::ClearCurves()
{
    for (plot::LineSeries *s : curves)
        if (s)
            s->clear();
}

// Takes the curves off the chart and forgets them. Without a chart the pointers are merely
// dropped.
void multigraph::freeCurves()
{
    for (plot::LineSeries *s : curves)
        if (s && chart)
            chart->data().removeSeries(s);
    curves.clear();
}

void multigraph::Apply()
{
    if (!chart)
        return;
    // A changed count discards all the curves instead of adding or removing a few; with an equal
    // count the existing series are reused.
    if (curvecount != int(curves.size()))
        freeCurves();
    ClearCurves();
    // After a change of count the slots are null, which is the sign for the loop below to create a
    // series. A negative count is treated as zero.
    curves.resize(std::size_t(std::max(0, curvecount)), nullptr);
    // The colours must be rebuilt before the loop, which indexes curvecolors up to curvecount - 1.
    BuildColors();
    for (int i = 0; i < curvecount; ++i) {
        plot::LineSeries *&s = curves[std::size_t(i)];
        if (!s) {
            s = chart->data().addSeries<plot::LineSeries>();
            // The extra value lists are added only at creation, so a reused series does not
            // collect them twice.
            for (const char *name : {"StdError", "TMPINT", "TMPINT1", "TMPINT2"})
                s->addValueList(QString::fromLatin1(name));
            s->Group = this;
        }
        // The common style goes on first, because the title and colours set after it must win over
        // whatever the text carries.
        StrToSeries(s, seriestext);
        s->title = QString::number(i + 1);
        const int own = curvecolors[std::size_t(i)];
        s->color = applyline ? linecolor : own;
        s->linePen.color = s->color;
        s->pointer.pen.color = applypen ? pencolor : own;
        s->pointer.color = applyfill ? fillcolor : own;
        s->pointer.brush.color = s->pointer.color;
    }
    // The handler captures nothing and finds the set through the series it is given, so several
    // sets on one chart can install it over one another without harm. It returns false for a
    // series that belongs to no set.
    chart->OnSeriesGroupSettings = [](plot::Series &s) {
        multigraph *set = multigraph::of(&s);
        if (!set)
            return false;
        set->SetupDialog(&s);
        return true;
    };
    chart->update();
}

// Which curve was picked does not matter, since the dialog edits the whole set. Loading happens
// before exec, while the dialog is still hidden, so it triggers no preview.
void multigraph::SetupDialog(plot::Series *)
{
    CurveSetDialog dialog(*this, chart);
    dialog.load();
    dialog.exec();
}

// ---- "Graphics setup" ----------------------------------------------------------------------

CurveSetDialog::CurveSetDialog(multigraph &set, QWidget *parent) : QDialog(parent), m_set(set)
{
    setObjectName(QStringLiteral("setMG"));
    setWindowTitle(tr("Graphics setup"));
    auto *top = new QVBoxLayout(this);
    colorSchemeCombo = new QComboBox;
    colorSchemeCombo->setObjectName(QStringLiteral("ComboBox1"));
    colorSchemeCombo->setToolTip(tr("Sets way how colors assigned to graphics"));
    // The order of the items is the numbering of colormode, because load and store use the combo
    // index directly.
    colorSchemeCombo->addItems({tr("Interpolate"), tr("Constant"), tr("Random")});
    top->addWidget(colorSchemeCombo);

    paletteGroup = new QGroupBox(tr(" Palette"));
    paletteGroup->setObjectName(QStringLiteral("GroupBox9"));
    paletteGroup->setToolTip(tr("Colors for  interpolate palette"));
    auto *grid = new QGridLayout(paletteGroup);
    const QString labels[4] = {tr("  Min color"), tr("  1/3 color"), tr("  2/3 color"), tr("  Max color")};
    for (int i = 0; i < 4; ++i) {
        keyLabels[std::size_t(i)] = new QLabel(labels[i]);
        keyBoxes[std::size_t(i)] = new plot::ColorButton;
        keyBoxes[std::size_t(i)]->setObjectName(QStringLiteral("abcColorComboBox%1").arg(i + 1));
        grid->addWidget(keyLabels[std::size_t(i)], i, 0);
        grid->addWidget(keyBoxes[std::size_t(i)], i, 1);
    }
    // Sits in the same row as the first key label, which modeChanged keeps visible in constant
    // mode as the caption of this box.
    constBox = new plot::ColorButton;
    constBox->setObjectName(QStringLiteral("abcColorComboBox8"));
    grid->addWidget(constBox, 0, 2);
    top->addWidget(paletteGroup);

    // The pointers are taken by reference so that the helper fills the dialog's own members.
    auto applyRow = [&](QCheckBox *&check, plot::ColorButton *&box, const QString &caption,
                        const QString &hint, const char *name) {
        auto *row = new QHBoxLayout;
        check = new QCheckBox(caption);
        box = new plot::ColorButton;
        box->setObjectName(QString::fromLatin1(name));
        box->setToolTip(hint);
        row->addWidget(check);
        row->addWidget(box);
        top->addLayout(row);
    };
    applyRow(applyLinesCheck, lineBox, tr("Apply"), tr("Lines color"), "abcColorComboBox5");
    applyRow(applyFillingsCheck, fillBox, tr("Apply"), tr("Pointers filling color"),
             "abcColorComboBox6");
    applyRow(applyBordersCheck, penBox, QString(), tr("Color of pointer border"),
             "abcColorComboBox7");
    // The border controls are hidden but still loaded and stored, so applypen and pencolor pass
    // through the dialog unchanged.
    applyBordersCheck->hide();
    penBox->hide();

    auto *steps = new QHBoxLayout;
    steppedCheck = new QCheckBox;
    steppedCheck->setObjectName(QStringLiteral("CheckBox4"));
    steppedCheck->setToolTip(tr("Interpolated or stepped mode"));
    stepsSpin = new QSpinBox;
    stepsSpin->setObjectName(QStringLiteral("SpinEdit1"));
    stepsSpin->setToolTip(tr("Number of steps in color palette"));
    // The lower limit of two matches BuildCurveColors, which draws a smooth palette for fewer
    // steps.
    stepsSpin->setRange(2, 20);
    steps->addWidget(steppedCheck);
    steps->addWidget(stepsSpin);
    top->addLayout(steps);

    auto *buttons = new QHBoxLayout;
    optionsButton = new QPushButton(tr("Options"));
    optionsButton->setToolTip(tr("Addition graphic settings"));
    defaultButton = new QPushButton(tr("Default"));
    closeButton = new QPushButton(tr("Close"));
    buttons->addWidget(optionsButton);
    buttons->addWidget(defaultButton);
    buttons->addWidget(closeButton);
    top->addLayout(buttons);

    // Kept as a callable member. optionsClicked reads the series right after the call, so it must
    // not return before the editing is finished.
    editSeries = [this](plot::Series &s) {
        plot::SeriesEditor editor(s, this);
        editor.exec();
    };

    connect(colorSchemeCombo, &QComboBox::currentIndexChanged, this, [this] {
        modeChanged();
        changed();
    });
    for (plot::ColorButton *b : {keyBoxes[0], keyBoxes[1], keyBoxes[2], keyBoxes[3], constBox, lineBox,
                                 fillBox, penBox})
        connect(b, &plot::ColorButton::colorChanged, this, [this] { changed(); });
    for (QCheckBox *c : {applyLinesCheck, applyFillingsCheck, applyBordersCheck, steppedCheck})
        connect(c, &QCheckBox::toggled, this, [this] {
            enableStates();
            changed();
        });
    connect(stepsSpin, &QSpinBox::valueChanged, this, [this] { changed(); });
    connect(optionsButton, &QPushButton::clicked, this, &CurveSetDialog::optionsClicked);
    connect(defaultButton, &QPushButton::clicked, this, &CurveSetDialog::defaultClicked);
    connect(closeButton, &QPushButton::clicked, this, [this] {
        m_set.Apply();
        accept();
    });
}

void CurveSetDialog::load()
{
    // Setting the widgets fires their change signals; without the flag, a reload of a visible
    // dialog would store half-loaded widgets over the set.
    m_loading = true;
    colorSchemeCombo->setCurrentIndex(std::clamp(m_set.colormode, 0, 2));
    for (int i = 0; i < 4; ++i)
        keyBoxes[std::size_t(i)]->setColor(m_set.keycolors[std::size_t(i)]);
    constBox->setColor(m_set.constcolor);
    applyLinesCheck->setChecked(m_set.applyline);
    lineBox->setColor(m_set.linecolor);
    applyFillingsCheck->setChecked(m_set.applyfill);
    fillBox->setColor(m_set.fillcolor);
    applyBordersCheck->setChecked(m_set.applypen);
    penBox->setColor(m_set.pencolor);
    steppedCheck->setChecked(!m_set.interpolated);
    stepsSpin->setValue(m_set.palettesteps);
    m_loading = false;
    // Called explicitly because the combo box sends no signal when its index stays the same.
    // enableStates comes second, as it reads whether steppedCheck is enabled.
    modeChanged();
    enableStates();
}

// The counterpart of load: a field added to one needs its partner in the other. Disabled and
// hidden widgets are stored too, so switching modes loses no colours.
void CurveSetDialog::store()
{
    m_set.colormode = colorSchemeCombo->currentIndex();
    for (int i = 0; i < 4; ++i)
        m_set.keycolors[std::size_t(i)] = keyBoxes[std::size_t(i)]->color();
    m_set.constcolor = constBox->color();
    m_set.applyline = applyLinesCheck->isChecked();
    m_set.linecolor = lineBox->color();
    m_set.applyfill = applyFillingsCheck->isChecked();
    m_set.fillcolor = fillBox->color();
    m_set.applypen = applyBordersCheck->isChecked();
    m_set.pencolor = penBox->color();
    m_set.interpolated = !steppedCheck->isChecked();
    m_set.palettesteps = stepsSpin->value();
}

void CurveSetDialog::modeChanged()
{
    const int mode = colorSchemeCombo->currentIndex();
    const bool interpolate = mode == 0, constant = mode == 1;
    paletteGroup->setEnabled(mode != 2);
    for (int i = 0; i < 4; ++i) {
        keyBoxes[std::size_t(i)]->setEnabled(interpolate);
        keyBoxes[std::size_t(i)]->setVisible(!constant);
        keyLabels[std::size_t(i)]->setVisible(!constant || i == 0);
    }
    constBox->setVisible(constant);
    keyLabels[0]->setText(constant ? tr("  Color") : tr("  Min color"));
    steppedCheck->setEnabled(interpolate);
    stepsSpin->setEnabled(interpolate && steppedCheck->isChecked());
}

void CurveSetDialog::enableStates()
{
    lineBox->setEnabled(applyLinesCheck->isChecked());
    fillBox->setEnabled(applyFillingsCheck->isChecked());
    penBox->setEnabled(applyBordersCheck->isChecked());
    stepsSpin->setEnabled(steppedCheck->isEnabled() && steppedCheck->isChecked());
}

void CurveSetDialog::changed()
{
    // The live preview: only while the dialog is on screen.
    if (m_loading || !isVisible())
        return;
    store();
    m_set.Apply();
}

// Uses the first curve as the sample for the whole set: the user edits it, its colours become the
// fixed ones, and its style text is applied to all curves.
void CurveSetDialog::optionsClicked()
{
    if (m_set.curves.empty() || !m_set.curves.front())
        return;
    plot::LineSeries &first = *m_set.curves.front();
    editSeries(first);
    m_set.linecolor = first.color;
    m_set.fillcolor = first.pointer.color;
    m_set.pencolor = first.pointer.pen.color;
    // A preview started by these setters would call Apply, which restyles the first curve from the
    // old seriestext and would wipe out the edits before they are saved below.
    m_loading = true;
    lineBox->setColor(m_set.linecolor);
    fillBox->setColor(m_set.fillcolor);
    penBox->setColor(m_set.pencolor);
    m_loading = false;
    // The text must be taken before Apply, since Apply overwrites this very curve from seriestext.
    m_set.seriestext = SeriesToStr(&first);
    m_set.Apply();
}

void CurveSetDialog::defaultClicked()
{
    m_set.SettingsFromText(m_set.defsettingstext);
    m_set.seriestext = m_set.defseriestext;
    m_set.Apply();
    // The widgets are refreshed last, from the restored rules; otherwise the next change would
    // store the old widget values back.
    load();
}

} // namespace kestrane
