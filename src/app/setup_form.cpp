#include "app/setup_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_overlays.h"
#include "app/status_bar.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/contour/pseudo_section.h"
#include "engine/res_forward_invers.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr int kFocused = 4;
constexpr int kOccam = 1;
constexpr int kMarquardt = 2;

QComboBox *combo(QWidget *parent, const char *name, const QStringList &items, bool editable = true)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setEditable(editable);
    return c;
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

std::string text(const QComboBox *c)
{
    return c->currentText().trimmed().toStdString();
}

std::string text(const QLineEdit *e)
{
    return e->text().trimmed().toStdString();
}

void showText(QComboBox *c, const std::string &s)
{
    c->setEditText(QString::fromStdString(s));
}

// The cells and group columns of the grouping table: spin editors, and a black line under every
// row whose group differs from the next row's.
class GroupTableDelegate : public QStyledItemDelegate
{
public:
    GroupTableDelegate(QObject *parent, const points &groups)
        : QStyledItemDelegate(parent), m_groups(groups)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() != 1 && index.column() != 2)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *spin = new QSpinBox(parent);
        // Values the table refuses are taken by the editor and spring back in the table.
        spin->setRange(0, 100);
        spin->setAlignment(Qt::AlignCenter);
        return spin;
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, index);
        const std::size_t row = std::size_t(index.row());
        if ((index.column() == 1 || index.column() == 2) && row + 1 < m_groups.size()
            && m_groups[row].y != m_groups[row + 1].y) {
            p->save();
            p->setPen(QPen(Qt::black, 1));
            p->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            p->restore();
        }
    }

private:
    const points &m_groups;
};

const char *const kMethodHints[] = {
    "(J^J+@C^C)dm = J^(d-f(m))",
    "(J^J+@C^C)dm = J^(d-f(m))-@C^C(m-m0)",
    "(J^J+@I)dm = J^(d-f(m)), not recommended  ",
    "(J^J+@I)dm = J^(d-f(m)),  use \"model smooth/raster\" before",
    "(J^J+@FR)m = J^d-@FRm",
};

} // namespace

TSetupForm::TSetupForm(QWidget *parent, TMainForm &w) : QDialog(parent), m_w(w)
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(tr("Program setup"));
    auto *pages = new QTabWidget(this);

    auto *inversion = new QWidget(pages);
    auto *inv = new QFormLayout(inversion);
    ComboBox10 = combo(inversion, "ComboBox10",
                       {tr("Smoothness constrained"), tr("Occam"), tr("Marquardt"), tr("Blocks"),
                        tr("Focused")},
                       false);
    ComboBox6 = combo(inversion, "ComboBox6", {"0.005", "0.01", "0.02", "0.05", "0.1", "0.2", "1"});
    focusing = new QGroupBox(tr("Focusing parameters"), inversion);
    auto *focus = new QFormLayout(focusing);
    Edit7 = edit(focusing, "Edit7");
    Edit1 = edit(focusing, "Edit1");
    focus->addRow(tr(" Threshold"), Edit7);
    focus->addRow(tr(" Sharpness"), Edit1);
    auto *stop = new QGroupBox(tr("Stop criteria"), inversion);
    auto *stopForm = new QFormLayout(stop);
    CheckBox1 = new QCheckBox(tr("        Iterations"), stop);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    SpinEdit3 = new QSpinBox(stop);
    SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
    SpinEdit3->setRange(1, 50);
    CheckBox2 = new QCheckBox(tr("        RMS error"), stop);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    ComboBox3 = combo(stop, "ComboBox3", {"5", "3", "2", "1"});
    stopForm->addRow(CheckBox1, SpinEdit3);
    stopForm->addRow(CheckBox2, ComboBox3);
    Edit2 = edit(inversion, "Edit2");
    inv->addRow(tr("Method"), ComboBox10);
    inv->addRow(tr(" Smoothing factor"), ComboBox6);
    inv->addRow(focusing);
    inv->addRow(stop);
    inv->addRow(tr(" Depth smoothing"), Edit2);
    pages->addTab(inversion, tr("Inversion"));

    auto *options = new QWidget(pages);
    auto *opt = new QVBoxLayout(options);
    CheckBox15 = new QCheckBox(tr(" Cells grouping"), options);
    CheckBox15->setObjectName(QStringLiteral("CheckBox15"));
    AdvStringGrid1 = new QTableWidget(0, 3, options);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels({tr("Row"), tr("Cells"), tr("Group")});
    AdvStringGrid1->verticalHeader()->setVisible(false);
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *model = new QGroupBox(tr("Model"), options);
    auto *modelForm = new QFormLayout(model);
    ComboBox1 = combo(model, "ComboBox1", {"-7", "-5", "-3", "-2", "-1", "0"});
    ComboBox2 = combo(model, "ComboBox2", {"0", "1", "2", "3", "5", "7"});
    ComboBox5 = combo(model, "ComboBox5", {"-1000", "-500", "-100", "-50", "-10", "0"});
    ComboBox7 = combo(model, "ComboBox7", {"0", "10", "50", "100", "500", "1000"});
    ComboBox4 = combo(model, "ComboBox4", {"1", "0.5", "0.1", "2", "10"});
    Shape1 = new SmoothnessEllipse(model);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    modelForm->addRow(tr(" Min density"), ComboBox1);
    modelForm->addRow(tr(" Max density"), ComboBox2);
    modelForm->addRow(tr(" Min susceptibility"), ComboBox5);
    modelForm->addRow(tr(" Max susceptibility"), ComboBox7);
    auto *ratio = new QHBoxLayout;
    ratio->addWidget(ComboBox4);
    ratio->addWidget(Shape1);
    modelForm->addRow(tr(" Smoothness ratio"), ratio);
    opt->addWidget(CheckBox15);
    opt->addWidget(AdvStringGrid1);
    opt->addWidget(model);
    pages->addTab(options, tr("Options"));

    abcPicBtn1 = new QPushButton(tr("Apply"), this);
    abcPicBtn1->setObjectName(QStringLiteral("abcPicBtn1"));
    abcPicBtn2 = new QPushButton(tr("Cancel"), this);
    abcPicBtn2->setObjectName(QStringLiteral("abcPicBtn2"));
    abcPicBtn3 = new QPushButton(tr("Default"), this);
    abcPicBtn3->setObjectName(QStringLiteral("abcPicBtn3"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(abcPicBtn3);
    buttons->addStretch();
    buttons->addWidget(abcPicBtn1);
    buttons->addWidget(abcPicBtn2);
    auto *all = new QVBoxLayout(this);
    all->addWidget(pages);
    all->addLayout(buttons);

    connect(abcPicBtn1, &QPushButton::clicked, this, &TSetupForm::abcPicBtn1Click);
    connect(abcPicBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(abcPicBtn3, &QPushButton::clicked, this, &TSetupForm::abcPicBtn3Click);
    connect(ComboBox10, &QComboBox::activated, this, [this] { ComboBox10Change(true); });
    connect(CheckBox1, &QCheckBox::toggled, SpinEdit3, &QWidget::setEnabled);
    connect(CheckBox2, &QCheckBox::toggled, ComboBox3, &QWidget::setEnabled);
    connect(CheckBox15, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_w.state().dataloaded) {
            CheckBox15->setChecked(false);
            on = false;
        }
        InversionSettings &s = m_w.state().inversion;
        s.cellgrouping = on;
        if (on) {
            m_w.views().blockSection->showmesh = false;
            m_w.views().blockSection->showborders = false;
        } else {
            s.cellgroups.clear();
        }
        SyncCellGroups();
        FillGroupTable();
    });
    connect(ComboBox4, &QComboBox::editTextChanged, this, &TSetupForm::ComboBox4Change);
    AdvStringGrid1->setItemDelegate(new GroupTableDelegate(AdvStringGrid1, w.state().inversion.cellgroups));
    connect(AdvStringGrid1, &QTableWidget::cellChanged, this, &TSetupForm::tableEdited);
    connect(AdvStringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const QModelIndex at = AdvStringGrid1->indexAt(p);
        if (!at.isValid())
            return;
        if (at.column() == 1)
            askWidths(at.row());
        else if (at.column() == 2)
            askHeights(at.row());
    });
}

int TSetupForm::meshRows() const
{
    const MeshModel &mesh = m_w.state().mesh;
    return mesh.znodes.size() >= 2 ? static_cast<int>(mesh.znodes.size()) - 1 : 0;
}

void TSetupForm::LoadSettings()
{
    InversionSettings &s = m_w.state().inversion;
    if (!m_w.state().dataloaded)
        s.cellgrouping = false;
    CheckBox15->setChecked(s.cellgrouping);
    const SetupFields f = LoadSetupFields(s);
    ComboBox10->setCurrentIndex(f.InversionStyle);
    showText(ComboBox6, f.DampingFac);
    Edit7->setText(QString::fromStdString(f.es));
    Edit1->setText(QString::fromStdString(f.sharpness));
    Edit2->setText(QString::fromStdString(f.alfa));
    showText(ComboBox3, f.minRMS);
    showText(ComboBox1, f.minres0);
    showText(ComboBox2, f.maxres0);
    showText(ComboBox5, f.minres1);
    showText(ComboBox7, f.maxres1);
    showText(ComboBox4, f.FlatnessRatio);
    CheckBox1->setChecked(f.UseIterNumb);
    CheckBox2->setChecked(f.useRms);
    SpinEdit3->setValue(f.IterNumb);
    SpinEdit3->setEnabled(f.UseIterNumb);
    ComboBox3->setEnabled(f.useRms);
    ComboBox4->setEnabled(f.InversionStyle != kMarquardt);
    ComboBox10Change(false);
    ComboBox4Change();
}

void TSetupForm::ComboBox4Change()
{
    const double r = StrToValue(text(ComboBox4), true, 0.001, 100);
    if (isMissing(r))
        return;
    constexpr int kSide = 20;
    if (r > 1)
        Shape1->ellipse = {roundToInt(kSide / r), kSide};
    else
        Shape1->ellipse = {kSide, roundToInt(kSide * r)};
    Shape1->update();
}

SmoothnessEllipse::SmoothnessEllipse(QWidget *parent) : QWidget(parent)
{
    setFixedSize(24, 24);
}

void SmoothnessEllipse::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // Centred on the ratio box beside it.
    const QRect r((width() - ellipse.width()) / 2, (height() - ellipse.height()) / 2,
                  ellipse.width(), ellipse.height());
    p.drawEllipse(r);
}

SetupFields TSetupForm::fields() const
{
    SetupFields f;
    f.InversionStyle = ComboBox10->currentIndex();
    f.DampingFac = text(ComboBox6);
    f.es = text(Edit7);
    f.sharpness = text(Edit1);
    f.alfa = text(Edit2);
    f.minRMS = text(ComboBox3);
    f.FlatnessRatio = text(ComboBox4);
    f.minres0 = text(ComboBox1);
    f.maxres0 = text(ComboBox2);
    f.minres1 = text(ComboBox5);
    f.maxres1 = text(ComboBox7);
    f.IterNumb = SpinEdit3->value();
    f.UseIterNumb = CheckBox1->isChecked();
    f.useRms = CheckBox2->isChecked();
    f.cellgrouping = CheckBox15->isChecked();
    return f;
}

void TSetupForm::ApplySettings()
{
    ApplySetupFields(fields(), m_w.state().inversion);
}

void TSetupForm::abcPicBtn1Click()
{
    ApplySettings();
    LoadSettings();
    accept();
}

void TSetupForm::abcPicBtn3Click()
{
    DefaultSetup(m_w.state().inversion, m_w.state().dataloaded, meshRows());
    LoadSettings();
    // With data the grouping is on now: the table opens for editing.
    SyncCellGroups();
    FillGroupTable();
}

void TSetupForm::ComboBox10Change(bool chosenByUser)
{
    InversionSettings &s = m_w.state().inversion;
    const int method = ComboBox10->currentIndex();
    focusing->setEnabled(method == kFocused || s.options.RobustSmoothing);
    ComboBox6->setEnabled(method == kOccam || method == kFocused);
    if (method >= 0 && method < 5)
        ComboBox10->setToolTip(QString::fromLatin1(kMethodHints[method]));
    if (method == kFocused && chosenByUser) {
        const double damping = StrToValue(text(ComboBox6));
        if (isValid(damping) && damping < 0.1)
            ComboBox6->setEditText(QStringLiteral("0.2"));
    }
    if (method != s.InversionStyle) {
        s.InversionStyle = method;
        FillGroupTable();
    }
    if (method == kFocused && !s.switches.N01 && !s.switches.Median1)
        if (QAction *zero = m_w.views().menus->action("N01"))
            zero->trigger();
}

void TSetupForm::SyncCellGroups()
{
    InversionSettings &s = m_w.state().inversion;
    if (m_w.state().dataloaded && CheckBox15->isChecked()) {
        AdvStringGrid1->setEnabled(true);
        CellGroupTable(s.cellgroups).Sync(meshRows());
    } else {
        s.cellgroups.clear();
        AdvStringGrid1->setEnabled(false);
    }
}

void TSetupForm::FillGroupTable()
{
    if (!m_w.state().dataloaded)
        return;
    const points &g = m_w.state().inversion.cellgroups;
    m_filling = true;
    AdvStringGrid1->setRowCount(static_cast<int>(g.size()));
    for (int i = 0; i < static_cast<int>(g.size()); ++i) {
        const int values[3] = {i + 1, g[std::size_t(i)].x, g[std::size_t(i)].y + 1};
        for (int c = 0; c < 3; ++c) {
            // Items are kept and their texts set: the table is refilled while an editor commits
            // into one of them.
            QTableWidgetItem *item = AdvStringGrid1->item(i, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                if (c == 0)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                AdvStringGrid1->setItem(i, c, item);
            }
            item->setText(QString::number(values[c]));
        }
    }
    m_filling = false;
    ShowBlocksAndCounts();
}

void TSetupForm::ShowBlocksAndCounts()
{
    MainWindowState &state = m_w.state();
    const MainWindowViews &views = m_w.views();
    TTModelSection2d &section = *views.blockSection;
    const MeshModel &mesh = section.model();
    if (!(mesh.layered && views.contourSection->isHidden())) {
        section.Redraw();
        const int count = ShowInversionBlocks(m_w.engine(), state.inversion, mesh);
        if (count > 0)
            PaintInversionBlocks(section.modelimage->image, mesh, section.pictureMap(),
                                 m_w.engine().Blocks.CellBlock);
        section.update();
    }
    const long long points = (long long)state.survdata.linepoints.size();
    QString counts;
    if (mesh.layered) {
        counts = CountsText(points, LayeredNodeCount(mesh.layers), CountedParts::Nodes);
    } else if (m_w.commands().polygonChartVisible()) {
        int polygons = 0;
        for (const SPolygon &group : views.polygonChart->model().polymodel)
            polygons += static_cast<int>(group.size());
        counts = CountsText(points, polygons - 1, CountedParts::Polygons);
    } else {
        counts = CountsText(points, m_w.engine().ParamCount, CountedParts::Blocks);
    }
    views.statusBar->setPanelText(7, counts);
}

void TSetupForm::tableEdited(int row, int column)
{
    if (m_filling || column == 0)
        return;
    bool ok = false;
    const int v = AdvStringGrid1->item(row, column)->text().trimmed().toInt(&ok);
    CellGroupTable table(m_w.state().inversion.cellgroups);
    if (ok) {
        if (column == 1)
            table.SetGroupCells(row, v);
        else
            table.SetGroupIndex(row, v - 1);
    }
    // The table shows what was stored: a refused value springs back.
    FillGroupTable();
}

void TSetupForm::askWidths(int row)
{
    points &g = m_w.state().inversion.cellgroups;
    if (row < 0 || row >= static_cast<int>(g.size()))
        return;
    for (;;) {
        bool ok = false;
        const QString answer = m_w.prompter().inputText(
            tr("Set widths"), QString(), QString::number(g[std::size_t(row)].x), &ok);
        if (!ok)
            return;
        bool integer = false;
        const int n = answer.trimmed().toInt(&integer);
        if (integer && CellGroupTable(g).SetWidths(row, n))
            break;
    }
    FillGroupTable();
}

void TSetupForm::askHeights(int row)
{
    points &g = m_w.state().inversion.cellgroups;
    if (row < 0 || row >= static_cast<int>(g.size()))
        return;
    for (;;) {
        bool ok = false;
        const QString answer =
            m_w.prompter().inputText(tr("Set heights"), QString(), QStringLiteral("1"), &ok);
        if (!ok)
            return;
        bool integer = false;
        const int k = answer.trimmed().toInt(&integer);
        if (integer && CellGroupTable(g).SetHeights(row, k))
            break;
    }
    FillGroupTable();
}

void WireProgramSetup(TMainForm &w)
{
    const auto open = [&w] {
        TSetupForm &d = w.dialogs().get<TSetupForm>(w);
        d.LoadSettings();
        // A table made for another mesh (a new line or a new mesh since) follows this one.
        if (static_cast<int>(w.state().inversion.cellgroups.size()) != d.meshRows())
            d.SyncCellGroups();
        d.FillGroupTable();
        TTModelSection2d &view = *w.views().blockSection;
        const bool mesh = view.showmesh;
        const bool borders = view.showborders;
        view.showmesh = false;
        view.showborders = false;
        d.exec();
        view.showmesh = mesh;
        view.showborders = borders;
        // The mesh lines come back and the blocks' borders go.
        view.Redraw();
        if (w.state().forward.matrixdirty)
            w.state().forward.forwardmatrix.clear();
        if (w.state().dataloaded)
            if (QAction *forward = w.views().menus->action("SpeedButton6"))
                forward->trigger();
    };
    w.views().menus->wire("Programsetup1", open);
    w.views().menus->wire("SpeedButton4", open);
}

} // namespace kestrane
