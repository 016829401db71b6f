/*
 * Builds the setup dialog of a 2D section chart and moves settings between its widgets and the
 * chart. LoadFromChart has to run first: it stores the chart's address and fills the fields, and
 * the handlers that need a chart return while that pointer is null. Colour and number edits stay
 * in the widgets until Apply writes them back and refreshes the chart. Default and Font work on
 * the chart itself, and Palette hands the chart's palette to another dialog, so Cancel, which only
 * rejects this dialog, does not restore them.
 */
#include "charts/section2d/model_setup_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/core/cells_summary.h"
#include "charts/grad_palette_dialog.h"
#include "charts/plot/style_editors.h"
#include "charts/section2d/mesh_chart_host.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"

namespace kestrane {

namespace {

// Makes a spin box for 0 to hi, owned by parent through Qt. QSpinBox pulls values outside its
// range to the nearest end, so a chart margin of 150 loaded into a 0 to 100 box shows as 100, and
// Apply then stores 100.
QSpinBox *spin(QWidget *parent, const char *name, int hi, const QString &hint)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, hi);
    s->setToolTip(hint);
    return s;
}

// Black is only a starting value; LoadFromChart replaces it with the chart's colour.
plot::ColorButton *colorButton(QWidget *parent, const char *name, const QString &hint)
{
    auto *b = new plot::ColorButton(plot::kColorBlack, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

ModelSetupDialog::ModelSetupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Setupfrm"));
    setWindowTitle(tr("Model setup"));
    auto *tabs = new QTabWidget(this);

    auto *colors = new QWidget(tabs);
    auto *other = new QGroupBox(tr(" Other"), colors);
    meshColor = colorButton(other, "PSMaxContour", tr("Basic mesh color"));
    borderColor =
        colorButton(other, "dfsColorButton1", tr("Color of borders between contrast cells. "));
    selectColor = colorButton(other, "dfsColorButton2", tr("Color of selection pattern."));
    fixedColor =
        colorButton(other, "dfsColorButton3", tr("Color of fixed pattern (if cell locked)."));
    invertedButton = new QPushButton(QStringLiteral("Inverted"), other);
    invertedButton->setObjectName(QStringLiteral("invertedButton"));
    invertedButton->setToolTip(tr("The contrast colour of each cell"));
    // Only the button's colour changes here. SaveToChart later reads white as the inverted mode,
    // so the chart is not affected before Apply.
    connect(invertedButton, &QPushButton::clicked, this,
            [this] { selectColor->setColor(plot::kColorWhite); });
    // Created without a parent because addRow below hands the layout to the form, which then owns
    // it.
    auto *selectRow = new QHBoxLayout;
    selectRow->addWidget(selectColor);
    selectRow->addWidget(invertedButton);
    auto *otherForm = new QFormLayout(other);
    otherForm->addRow(tr("  Grid"), meshColor);
    otherForm->addRow(tr("  Body border"), borderColor);
    otherForm->addRow(tr("  Selection"), selectRow);
    otherForm->addRow(tr("  Fixed"), fixedColor);
    paletteButton = new QPushButton(tr("Palette"), colors);
    paletteButton->setObjectName(QStringLiteral("BitBtn1"));
    paletteButton->setToolTip(tr("Colorscale settings"));
    connect(paletteButton, &QPushButton::clicked, this, &ModelSetupDialog::EditPalette);
    auto *colorsLayout = new QVBoxLayout(colors);
    colorsLayout->addWidget(other);
    colorsLayout->addWidget(paletteButton);
    tabs->addTab(colors, tr("Colors"));

    auto *options = new QWidget(tabs);
    contrastEdit =
        spin(options, "SpinEdit5", 200,
             tr("If contrast between cells more than defined value, thick line will be drawn.\n"
                "Recommended for modeling mode."));
    wandEdit = spin(
        options, "SpinEdit6", 200,
        tr("For magic wand tool defines tolerance threshold of cells which goes to selection. "));
    alterEdit = spin(options, "SpinEdit7", 200, QString());
    transparencyEdit = spin(options, "SpinEdit1", 80, tr("Transparency of image in percents"));
    auto *margins = new QGroupBox(tr("Box margins (pixels)"), options);
    const QString marginHint =
        tr("Left margin of image. Change it if some parts of of image doesn't fit in window.");
    leftEdit = spin(margins, "PSLeftval", 100, marginHint);
    topEdit =
        spin(margins, "PStopval", 100,
             tr("Top margin of image. Change it if some parts of of image doesn't fit in window."));
    rightEdit = spin(
        margins, "PSRightval", 100,
        tr("Right margin of image. Change it if some parts of of image doesn't fit in window."));
    bottomEdit = spin(
        margins, "PSBottomval", 100,
        tr("Bottom margin of image. Change it if some parts of of image doesn't fit in window."));
    auto *marginForm = new QFormLayout(margins);
    marginForm->addRow(tr("  Left margin"), leftEdit);
    marginForm->addRow(tr("  Top margin"), topEdit);
    marginForm->addRow(tr("  Right margin"), rightEdit);
    marginForm->addRow(tr("  Bottom margin"), bottomEdit);
    fontButton = new QPushButton(tr("Font"), options);
    fontButton->setObjectName(QStringLiteral("Button1"));
    fontButton->setToolTip(tr("Colorscale font settings"));
    connect(fontButton, &QPushButton::clicked, this, &ModelSetupDialog::EditFont);
    auto *optionsForm = new QFormLayout(options);
    optionsForm->addRow(tr("  Object difference, %"), contrastEdit);
    optionsForm->addRow(tr("  Selection admissibility, %"), wandEdit);
    optionsForm->addRow(tr("  Parameter alteration, %"), alterEdit);
    optionsForm->addRow(tr("  Transparency"), transparencyEdit);
    optionsForm->addRow(margins);
    optionsForm->addRow(fontButton);
    tabs->addTab(options, tr("Options"));

    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("abcPicBtn3"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("abcPicBtn4"));
    defaultButton = new QPushButton(tr("Default"), this);
    defaultButton->setObjectName(QStringLiteral("abcPicBtn1"));
    connect(applyButton, &QPushButton::clicked, this, &ModelSetupDialog::Apply);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(defaultButton, &QPushButton::clicked, this, &ModelSetupDialog::Default);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(defaultButton);
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
}

// Can be called again to discard edits that were not applied, as Default does. The chart is kept
// by address, not copied, so it must still exist when a button handler uses it.
void ModelSetupDialog::LoadFromChart(TTModelSection2d &chart)
{
    m_chart = &chart;
    transparencyEdit->setValue(chart.transparency);
    const plot::ChartData &d = chart.data();
    leftEdit->setValue(d.MarginLeft);
    topEdit->setValue(d.MarginTop);
    rightEdit->setValue(d.MarginRight);
    bottomEdit->setValue(d.MarginBottom);
    meshColor->setColor(chart.meshcolor);
    borderColor->setColor(chart.bordercolor);
    // Inverted mode has no widget of its own and is shown as white; the stored selectcolor cannot
    // be seen while the mode is on.
    selectColor->setColor(chart.selectinverted ? plot::kColorWhite : chart.selectcolor);
    fixedColor->setColor(chart.fixedcolor);
    contrastEdit->setValue(chart.contrastpct);
    wandEdit->setValue(chart.wandpct);
    alterEdit->setValue(chart.alterpct);
}

// Copies the widget values without any refresh; Apply does that afterwards.
void ModelSetupDialog::SaveToChart()
{
    if (!m_chart)
        return;
    TTModelSection2d &c = *m_chart;
    c.transparency = transparencyEdit->value();
    plot::ChartData &d = c.data();
    d.MarginLeft = leftEdit->value();
    d.MarginTop = topEdit->value();
    d.MarginRight = rightEdit->value();
    d.MarginBottom = bottomEdit->value();
    c.meshcolor = meshColor->color();
    c.bordercolor = borderColor->color();
    // Picking plain white by hand therefore turns inversion on too, and another colour turns it
    // off. In both cases selectcolor takes the button's colour, so white replaces the colour used
    // before inversion.
    c.selectinverted = selectColor->color() == plot::kColorWhite;
    c.selectcolor = selectColor->color();
    c.fixedcolor = fixedColor->color();
    c.contrastpct = contrastEdit->value();
    c.wandpct = wandEdit->value();
    c.alterpct = alterEdit->value();
}

// The values go into the chart first, because the rebuild and the resize work on the chart and not
// on the widgets. The host, if there is one, is told last and gets the margins just stored.
void ModelSetupDialog::Apply()
{
    if (!m_chart)
        return;
    SaveToChart();
    m_chart->RebuildColorTable();
    m_chart->ChartResize();
    if (MeshChartHost *h = m_chart->host())
        h->modelMarginsApplied(m_chart->data().MarginLeft, m_chart->data().MarginRight);
}

// Reads palettetext with the same parser as the ini settings. A text of 20 words or fewer changes
// nothing in the chart, but the reload still resets the fields to the chart's values. Transparency
// is not part of that text, so its field goes back to the value the chart already has.
void ModelSetupDialog::Default()
{
    if (!m_chart)
        return;
    MeshStrToSettings(*m_chart, m_chart->palettetext);
    m_chart->ChartResize();
    LoadFromChart(*m_chart);
}

void ModelSetupDialog::EditFont()
{
    if (!m_chart)
        return;
    plot::FontEditor::edit(m_chart->colorbarfont, this);
    m_chart->update();
}

void ModelSetupDialog::EditPalette()
{
    if (!m_chart)
        return;
    TTModelSection2d &c = *m_chart;
    const MeshView &v = c.view();
    GradPaletteDialog d(this);
    plot::Axis &axis = d.valueAxisChart->bottomAxis();
    axis.setAutomatic(false);
    axis.setLogarithmic(v.scaletype == 1);
    axis.setMinMax(v.minvalue, v.maxvalue);
    const MeshModel &m = c.model();
    // A model without grids still gets 50 bins, all zero, so the palette dialog has a histogram of
    // the usual size.
    m_lastHistogram = m.grids.empty()
        ? arofintM(50, 0)
        : ValueHistogram50(m.grids[0], v.minvalue, v.maxvalue, v.scaletype == 1);
    d.PaletteHistogram = m_lastHistogram;
    d.Palette = &c.palette;
    // Called once the histogram and the palette pointer are set, so that there is something to
    // load. exec then blocks until the user closes the dialog, which keeps the local object alive
    // for that time.
    d.LoadPalette();
    d.exec();
    d.PaletteHistogram.clear();
}

} // namespace kestrane
