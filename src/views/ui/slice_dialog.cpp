/*
 * Collects grid sizes, a slice count and one depth per slice. A change of the count runs
 * SetSliceCount, which proposes depths from range and refills the table; the user may then edit
 * them. Build reads the table's texts back into depths and accepts the dialog, so range has to be
 * set before either step.
 */
#include "views/ui/slice_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "numerics/number_text.h"

namespace kestrane {

SliceDialog::SliceDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("srffrm"));
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto spin = [&](const QString &label, const QString &hint, int low, int high, int value) {
        auto *s = new QSpinBox(this);
        // The range goes first: a new spin box stops at 99, so a value of 100 set before it would
        // be cut.
        s->setRange(low, high);
        s->setValue(value);
        s->setToolTip(hint);
        form->addRow(label, s);
        return s;
    };
    xGridSpin = spin(tr("X grid number"), tr("Grid dimension in X direction"), 10, 10000, 100);
    yGridSpin = spin(tr("Y grid number"), tr("Grid dimension in Y direction"), 10, 10000, 100);
    sliceCountSpin = spin(tr("XY slice number"), tr("Number of slices to plot"), 1, 6, 3);
    depthTable = new QTableWidget(0, 2, this);
    depthTable->setHorizontalHeaderLabels({tr("# slice"), tr("Depth")});
    depthTable->verticalHeader()->hide();
    depthTable->setToolTip(tr("Depth of sleces can be edited here"));
    layout->addWidget(depthTable);
    fenceCheck = new QCheckBox(tr("3D"), this);
    fenceCheck->setChecked(true);
    fenceCheck->setToolTip(tr("Check on for 3D fence from slices\nCheck off for separate slices on one sheet  "));
    layout->addWidget(fenceCheck);
    buildButton = new QPushButton(tr("Build"), this);
    buildButton->setToolTip(tr("Plot in surfer directly"));
    layout->addWidget(buildButton);
    // Connected after the spin box got its 3, so construction itself fills no rows; the table
    // stays empty until SetSliceCount runs.
    connect(sliceCountSpin, &QSpinBox::valueChanged, this, [this](int n) { SetSliceCount(n); });
    connect(buildButton, &QPushButton::clicked, this, &SliceDialog::onBuildClicked);
}

void SliceDialog::SetSliceCount(int n)
{
    // Depths typed in earlier are dropped here, since every row is proposed anew for the new
    // count.
    depths = ProposedSliceDepths(range, n);
    depthTable->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        auto *number = new QTableWidgetItem(QString::number(i));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        auto *depth = new QTableWidgetItem(
            QString::fromStdString(ValueToStr(depths[std::size_t(i)], 0, true)));
        for (QTableWidgetItem *item : {number, depth})
            item->setTextAlignment(Qt::AlignCenter);
        // The table takes ownership of the items and deletes those they replace.
        depthTable->setItem(i, 0, number);
        depthTable->setItem(i, 1, depth);
    }
}

void SliceDialog::onBuildClicked()
{
    std::vector<std::string> cells;
    for (int i = 0; i < depthTable->rowCount(); ++i) {
        const QTableWidgetItem *item = depthTable->item(i, 1);
        // A row without an item still adds an empty string, so that cell i stays the depth of
        // slice i.
        cells.push_back(item ? item->text().toStdString() : std::string());
    }
    depths = AcceptedSliceDepths(cells, range);
    accept();
}

} // namespace kestrane
