/*
 * Two dialogs that change the cells of a 2D mesh section. The first loads one cell into its fields
 * and on Apply checks them all before writing to that cell or to the selected ones. The second
 * works on a preview copy of the mesh: changes of its controls recompute the preview from the
 * source's cells, and only Apply copies the result back. Without a section set, neither dialog
 * changes a mesh.
 */
#include "charts/section2d/cell_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "charts/core/cells_summary.h"
#include "charts/section2d/mesh_section.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString cellText(double v)
{
    return QString::fromStdString(ValueToStr(v, 1, true));
}

// Each refused field takes the focus, so after several calls the last refused one has it.
void mark(QLineEdit *edit, bool refused)
{
    edit->setStyleSheet(refused ? QStringLiteral("background-color: #ffb0b0;") : QString());
    if (refused) {
        edit->setFocus();
        edit->selectAll();
    }
}

// A limit's text: "*" (or nothing) is no limit, anything else must be a number.
bool limitText(const QString &text, double &v)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("*")) {
        // No limit is reported as the missing value with a true result, which keeps it apart from
        // text that is not a number.
        v = kMissing;
        return true;
    }
    v = StrToValue(t.toStdString());
    return !isMissing(v);
}

} // namespace

// --- Cell setup --------------------------------------------------------------------------------

CellSetupDialog::CellSetupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CellSetup"));
    setWindowTitle(tr("Cell setup"));
    auto *group = new QGroupBox(tr("Selected cell parameters"), this);
    auto *grid = new QGridLayout(group);
    // The check box goes out through a reference to the member field, so one lambda can build all
    // four rows.
    const auto row = [&](int r, QCheckBox *&sel, const char *selName, const QString &label,
                         QWidget *edit) {
        sel = new QCheckBox(group);
        sel->setObjectName(QLatin1String(selName));
        grid->addWidget(sel, r, 0);
        grid->addWidget(new QLabel(label, group), r, 1);
        grid->addWidget(edit, r, 2);
    };
    valueEdit = new QLineEdit(group);
    valueEdit->setObjectName(QStringLiteral("Edit3"));
    fixedBox = new QCheckBox(group);
    fixedBox->setObjectName(QStringLiteral("CheckBox2"));
    minEdit = new QLineEdit(group);
    minEdit->setObjectName(QStringLiteral("Edit2"));
    maxEdit = new QLineEdit(group);
    maxEdit->setObjectName(QStringLiteral("Edit1"));
    row(0, valueSelected, "CheckBox1", tr(" Value"), valueEdit);
    row(1, fixedSelected, "CheckBox3", tr(" Fixed"), fixedBox);
    row(2, minSelected, "CheckBox4", tr(" Min value"), minEdit);
    row(3, maxSelected, "CheckBox5", tr(" Max value"), maxEdit);
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("abcPicBtn1"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("abcPicBtn2"));
    // The dialog stays open when ApplySettings refuses the input.
    connect(applyButton, &QPushButton::clicked, this, [this] {
        if (ApplySettings())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

// Clears old refusal marks first, then fills the fields from the cell. Without a mesh, or with a
// column or row out of range, the fields keep their earlier contents.
void CellSetupDialog::LoadCell()
{
    for (QLineEdit *e : {valueEdit, minEdit, maxEdit})
        mark(e, false);
    if (!Section)
        return;
    const MeshModel &m = Section->model();
    if (m.grids.empty() || CellColumn < 0 || CellColumn > m.lastcol || CellRow < 0
        || CellRow > m.lastrow)
        return;
    const auto c = std::size_t(CellColumn), r = std::size_t(CellRow);
    m_loadedValue = cellText(Section->CellValue(CellColumn, CellRow));
    valueEdit->setText(m_loadedValue);
    fixedBox->setChecked(m.fixedcells[c][r]);
    const complexM l = m.limits[c][r];
    // A pair of zeros stands for no limits and is shown as "*" in both fields.
    const bool has = !(l.re == 0 && l.im == 0);
    minEdit->setText(has ? cellText(l.re) : QStringLiteral("*"));
    maxEdit->setText(has ? cellText(l.im) : QStringLiteral("*"));
    // For a cell outside the selection the four boxes are cleared and disabled, which leads
    // ApplySettings to write that single cell. For a selected cell they start ticked, and the
    // whole selection is written.
    const bool selected = m.selected[c][r];
    for (QCheckBox *b : {valueSelected, fixedSelected, minSelected, maxSelected}) {
        b->setChecked(selected);
        b->setEnabled(selected);
    }
}

// All checks come before the first write, so a result of false leaves the mesh unchanged.
bool CellSetupDialog::ApplySettings()
{
    if (!Section)
        return false;
    MeshModel &m = Section->model();
    if (m.grids.empty() || CellColumn < 0 || CellColumn > m.lastcol || CellRow < 0
        || CellRow > m.lastrow)
        return false;
    const QString text = valueEdit->text();
    const double v = StrToValue(text.toStdString());
    double lo = 0, hi = 0;
    const bool loOk = limitText(minEdit->text(), lo);
    const bool hiOk = limitText(maxEdit->text(), hi);
    // The order of the mark calls sets the focus: the value, marked last, wins over the minimum,
    // and the minimum over the maximum.
    mark(maxEdit, !hiOk);
    mark(minEdit, !loOk);

    // One ticked box is enough to switch to the selected cells, and then only the ticked fields
    // are written. With none ticked, all four fields go to the current cell.
    const bool many = valueSelected->isChecked() || fixedSelected->isChecked()
        || minSelected->isChecked() || maxSelected->isChecked();
    std::vector<std::pair<int, int>> cells;
    if (many) {
        for (int i = 0; i <= m.lastcol; ++i)
            for (int j = 0; j <= m.lastrow; ++j)
                if (m.selected[std::size_t(i)][std::size_t(j)])
                    cells.emplace_back(i, j);
    } else {
        cells.emplace_back(CellColumn, CellRow);
    }
    const bool valueApplies = !many || valueSelected->isChecked();
    // Compares texts, not numbers: a cell whose displayed text equals the entry is skipped, so an
    // untouched field does not replace the stored number with its rounded text.
    const auto writesValue = [&](int i, int j) {
        return valueApplies && cellText(Section->CellValue(i, j)) != text;
    };
    // A value that is no number would be written as the missing value: refused.
    bool valueRefused = false;
    // Text that is not a number is refused only if some cell would really receive it; a cell that
    // already shows the same text does not object.
    if (isMissing(v))
        for (const auto &[i, j] : cells)
            valueRefused = valueRefused || writesValue(i, j);
    mark(valueEdit, valueRefused);
    if (valueRefused || !loOk || !hiOk)
        return false;

    // One open limit opens both: "*" with 50 becomes the pair 0, 0, which LoadCell reads as no
    // limits.
    if (isMissing(lo) || isMissing(hi))
        lo = hi = 0;
    // A minimum above the maximum, such as 10 and 5, leaves the limits unwritten, while the value
    // and the fixed flag still go in.
    const bool limitsWritten = !(lo > hi);
    // The value goes first: a cell fixed by this dialog keeps the limits as entered rather than
    // limits widened around its new value.
    for (const auto &[i, j] : cells) {
        const auto c = std::size_t(i), r = std::size_t(j);
        if (writesValue(i, j)) {
            // A fresh copy for each cell, so v stays the same for the next one whatever the call
            // does to its argument.
            double x = v;
            m.SetCellValue(i, j, x);
        }
        if (!many || fixedSelected->isChecked())
            m.fixedcells[c][r] = fixedBox->isChecked();
        if (limitsWritten) {
            if (!many || minSelected->isChecked())
                m.limits[c][r].re = lo;
            if (!many || maxSelected->isChecked())
                m.limits[c][r].im = hi;
        }
    }
    return true;
}

// --- Cells summarization -----------------------------------------------------------------------

CellsSummarizationDialog::CellsSummarizationDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("redeskrform"));
    setWindowTitle(tr("Cells summarization"));
    auto *bar = new QToolBar(this);
    applyButton = new QToolButton(bar);
    applyButton->setObjectName(QStringLiteral("SpeedButton1"));
    applyButton->setText(tr("Apply"));
    applyButton->setToolTip(tr("Apply"));
    bar->addWidget(applyButton);
    bar->addWidget(new QLabel(tr("Operation"), bar));
    operation = new QComboBox(bar);
    operation->setObjectName(QStringLiteral("ComboBox1"));
    operation->addItems({tr("Blocks"), tr("Smooth")});
    bar->addWidget(operation);
    factorLabel = new QLabel(bar);
    factorLabel->setObjectName(QStringLiteral("Panel3"));
    bar->addWidget(factorLabel);
    factorEdit = new QSpinBox(bar);
    factorEdit->setObjectName(QStringLiteral("SpinEdit1"));
    factorEdit->setRange(3, 200);
    factorEdit->setValue(20);
    bar->addWidget(factorEdit);
    layerLabel = new QLabel(bar);
    layerLabel->setObjectName(QStringLiteral("Panel1"));
    bar->addWidget(layerLabel);
    layerEdit = new QSpinBox(bar);
    layerEdit->setObjectName(QStringLiteral("SpinEdit2"));
    layerEdit->setRange(0, 200);
    layerEdit->setValue(20);
    bar->addWidget(layerEdit);
    preview = new TTModelSection2d(this);
    preview->setObjectName(QStringLiteral("TModelSection2d1"));
    preview->popupsoff = true;
    preview->setMinimumSize(400, 200);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(preview, 1);

    connect(applyButton, &QToolButton::clicked, this, &CellsSummarizationDialog::ApplyToSource);
    // This handler recomputes for factors up to 100. From 101 to 200 the preview stays as it is
    // until another control calls Summarize with that number.
    connect(factorEdit, &QSpinBox::valueChanged, this, [this](int v) {
        if (v >= 1 && v <= 100)
            Summarize(v);
    });
    connect(layerEdit, &QSpinBox::valueChanged, this, [this] { Summarize(factorEdit->value()); });
    // "Smooth" at first, its labels shown; the layer keeps its initial 20 until a mesh limits it.
    operation->setCurrentIndex(1);
    factorLabel->setText(tr("Smooth factor"));
    layerLabel->setText(tr("End layer"));
    // Connected only after the starting index is set. Otherwise operationChanged would run here
    // and, with no source yet, set the layer to 0.
    connect(operation, &QComboBox::currentIndexChanged, this,
            &CellsSummarizationDialog::operationChanged);
}

// n depth nodes bound n - 1 rows. An empty node list gives -1, which is why the callers clamp the
// result to 0.
int CellsSummarizationDialog::cellRows() const
{
    return Source ? int(Source->model().znodes.size()) - 1 : 0;
}

void CellsSummarizationDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Lowering the maximum can cut the current value, for example from 20 to 12, and the change
    // would start a recomputation; the blocker prevents that.
    const QSignalBlocker block(layerEdit);
    layerEdit->setMaximum(std::max(cellRows(), 0));
}

void CellsSummarizationDialog::operationChanged()
{
    Summarize(factorEdit->value());
    const bool blocks = operation->currentIndex() == 0;
    factorLabel->setText(blocks ? tr("Contrast factor%") : tr("Smooth factor"));
    layerLabel->setText(blocks ? tr("Start layer") : tr("End layer"));
    // Setting the layer emits valueChanged if the number differs, so the preview is then computed
    // again with the new start or end layer.
    layerEdit->setValue(blocks ? 0 : std::max(cellRows(), 0));
}

// Copies mesh, cells, view, axis and palette settings into the preview, then finds the value range
// and scale that Summarize needs. The range must be set before the Summarize call at the end,
// which returns at once while both ends are equal.
void CellsSummarizationDialog::SetSection(TTModelSection2d &source)
{
    Source = &source;
    const MeshModel &s = source.model();
    TTModelSection2d &p = *preview;
    MeshModel &m = p.model();
    m.passive = false;
    arofcomplexM relief;
    for (std::size_t i = 0; i < s.reliefx.size() && i < s.reliefz.size(); ++i)
        relief.push_back({s.reliefx[i], s.reliefz[i]});
    // Fewer than two nodes in either direction make no cell, so no mesh is set then.
    if (s.xnodes.size() >= 2 && s.znodes.size() >= 2)
        p.SetMesh(s.xnodes, s.znodes, relief, s.halfspace);
    if (!s.grids.empty() && !m.grids.empty())
        m.grids[0] = s.grids[0];
    m.reliefon = s.reliefon;
    m.passive = true;
    MeshView &v = p.view();
    v.minvalue = source.view().minvalue;
    v.maxvalue = source.view().maxvalue;
    v.scaletype = source.view().scaletype;
    v.logprecision = source.view().logprecision;
    v.standalone = true;
    p.data().title.text = source.data().title.text;
    const plot::Axis &from = source.leftAxis();
    plot::Axis &to = p.leftAxis();
    to.DisplayOffset = from.DisplayOffset;
    to.DisplayFactor = from.DisplayFactor;
    to.LabelsSize = from.LabelsSize;
    to.LabelsSeparation = from.LabelsSeparation;
    source.palette.CopyTo(p.palette);
    p.palette.ColorTable = p.palette.GetColors(p.colorcount);

    ValueMin = ValueMax = 0;
    if (!s.grids.empty()) {
        bool any = false;
        for (const arofdoubleM &col : s.grids[0])
            for (const double x : col) {
                // The first cell sets both ends, so the starting zeros do not widen a range such
                // as 5 to 9.
                ValueMin = any ? std::min(ValueMin, x) : x;
                ValueMax = any ? std::max(ValueMax, x) : x;
                any = true;
            }
    }
    // Scale type 0 stays 0. Otherwise the result is 1 when the smallest cell is above zero, and 2
    // as soon as one is zero or negative.
    ValueScale = source.view().scaletype == 0 ? 0 : (ValueMin > 0 ? 1 : 2);
    {
        // The layer is limited to the rows of this mesh (the preview follows below).
        const QSignalBlocker block(layerEdit);
        layerEdit->setMaximum(std::max(cellRows(), 0));
    }
    Summarize(factorEdit->value());
    p.Redraw();
}

// Starts from the source's cells each time, so moving a control back and forth does not pile up
// smoothing. The preview changes only if the computation succeeds.
void CellsSummarizationDialog::Summarize(int factor)
{
    if (!Source || ValueMin == ValueMax)
        return;
    const MeshModel &s = Source->model();
    MeshModel &m = preview->model();
    if (s.grids.empty() || m.grids.empty() || s.grids[0].size() != m.grids[0].size())
        return;
    const double precision = preview->view().logprecision;
    Expected<ararofdoubleM> result = s.grids[0];
    if (operation->currentIndex() == 0) {
        result = SummarizeBlocks(ValueScale, s.grids[0], layerEdit->value(), precision, ValueMax,
                                 ValueMin, factor);
    } else {
        // Each pass smooths the previous one's result.
        for (int k = 0; k < factor && result.has_value(); ++k)
            result = SmoothCells(layerEdit->value(), ValueScale, *result, precision);
    }
    if (!result.has_value())
        return;
    m.grids[0] = std::move(*result);
    preview->Redraw();
}

// Only the first grid is copied, and the dialog stays open. Later changes start from the cells
// applied here, so applying again adds to the effect, while the value range remains the one found
// in SetSection.
void CellsSummarizationDialog::ApplyToSource()
{
    if (!Source)
        return;
    MeshModel &s = Source->model();
    const MeshModel &m = preview->model();
    if (s.grids.empty() || m.grids.empty() || s.grids[0].size() != m.grids[0].size())
        return;
    s.grids[0] = m.grids[0];
    Source->Redraw();
}

} // namespace kestrane
