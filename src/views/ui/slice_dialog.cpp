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

Tsrffrm::Tsrffrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("srffrm"));
    setWindowFlag(Qt::Tool);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const auto spin = [&](const QString &label, const QString &hint, int low, int high, int value) {
        auto *s = new QSpinBox(this);
        s->setRange(low, high);
        s->setValue(value);
        s->setToolTip(hint);
        form->addRow(label, s);
        return s;
    };
    SpinEdit1 = spin(tr("X grid number"), tr("Grid dimension in X direction"), 10, 10000, 100);
    SpinEdit2 = spin(tr("Y grid number"), tr("Grid dimension in Y direction"), 10, 10000, 100);
    SpinEdit3 = spin(tr("XY slice number"), tr("Number of slices to plot"), 1, 6, 3);
    AdvStringGrid1 = new QTableWidget(0, 2, this);
    AdvStringGrid1->setHorizontalHeaderLabels({tr("# slice"), tr("Depth")});
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->setToolTip(tr("Depth of sleces can be edited here"));
    layout->addWidget(AdvStringGrid1);
    CheckBox1 = new QCheckBox(tr("3D"), this);
    CheckBox1->setChecked(true);
    CheckBox1->setToolTip(tr("Check on for 3D fence from slices\nCheck off for separate slices on one sheet  "));
    layout->addWidget(CheckBox1);
    Button1 = new QPushButton(tr("Build"), this);
    Button1->setToolTip(tr("Plot in surfer directly"));
    layout->addWidget(Button1);
    connect(SpinEdit3, &QSpinBox::valueChanged, this, [this](int n) { SetSliceCount(n); });
    connect(Button1, &QPushButton::clicked, this, &Tsrffrm::Button1Click);
}

void Tsrffrm::SetSliceCount(int n)
{
    depths = ProposedSliceDepths(range, n);
    AdvStringGrid1->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        auto *number = new QTableWidgetItem(QString::number(i));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        auto *depth = new QTableWidgetItem(
            QString::fromStdString(ValueToStr(depths[std::size_t(i)], 0, true)));
        for (QTableWidgetItem *item : {number, depth})
            item->setTextAlignment(Qt::AlignCenter);
        AdvStringGrid1->setItem(i, 0, number);
        AdvStringGrid1->setItem(i, 1, depth);
    }
}

void Tsrffrm::Button1Click()
{
    std::vector<std::string> cells;
    for (int i = 0; i < AdvStringGrid1->rowCount(); ++i) {
        const QTableWidgetItem *item = AdvStringGrid1->item(i, 1);
        cells.push_back(item ? item->text().toStdString() : std::string());
    }
    depths = AcceptedSliceDepths(cells, range);
    accept();
}

} // namespace kestrane
