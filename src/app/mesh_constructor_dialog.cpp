#include "app/mesh_constructor_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString text(const std::string &s) { return QString::fromStdString(s); }

// Fewer than two nodes on an axis give no mesh.
constexpr int kMinAxisNodes = 2;
// The Z node count the typing takes.
constexpr int kMaxZNodesTyped = 1000;

} // namespace

void MeshPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    cellsDrawn = 0;
    if (xnodes.size() < 2 || znodes.size() < 2)
        return;
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    const double x0 = xnodes.front(), x1 = xnodes.back();
    const double z0 = znodes.front(), z1 = znodes.back();
    if (!(x1 > x0) || !(z1 > z0))
        return;
    const auto px = [&](double x) { return area.left() + (x - x0) / (x1 - x0) * area.width(); };
    const auto pz = [&](double z) { return area.top() + (z - z0) / (z1 - z0) * area.height(); };
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::white);
    for (std::size_t i = 0; i + 1 < xnodes.size(); ++i)
        for (std::size_t j = 0; j + 1 < znodes.size(); ++j) {
            p.drawRect(QRectF(QPointF(px(xnodes[i]), pz(znodes[j])),
                              QPointF(px(xnodes[i + 1]), pz(znodes[j + 1]))));
            ++cellsDrawn;
        }
}

TModConstr::TModConstr(QWidget *parent) : QDialog(parent)
{
    setObjectName("ModConstr");
    setWindowTitle(tr("Mesh constructor"));
    setModal(true);

    pages = new QTabWidget(this);
    auto *settingsPage = new QWidget(pages);

    auto *xGroup = new QGroupBox(tr("X nodes"), settingsPage);
    auto *xForm = new QFormLayout(xGroup);
    CheckBox3 = new QCheckBox(tr("In points"), xGroup);
    Edit1 = new QLineEdit(xGroup);
    Edit1->setToolTip(tr("Left edge of model, m"));
    Edit2 = new QLineEdit(xGroup);
    Edit2->setToolTip(tr("Right edge of model, m"));
    SpinEdit1 = new QSpinBox(xGroup);
    SpinEdit1->setRange(kMinAxisNodes, static_cast<int>(kMaxMeshNodes));
    SpinEdit1->setToolTip(tr("Horizontal nodes number."));
    CheckBox1 = new QCheckBox(tr("Regular mesh"), xGroup);
    xForm->addRow(CheckBox3);
    xForm->addRow(tr(" Xmin"), Edit1);
    xForm->addRow(tr(" Xmax"), Edit2);
    xForm->addRow(tr(" Nodes"), SpinEdit1);
    xForm->addRow(CheckBox1);

    auto *zGroup = new QGroupBox(tr("Z nodes"), settingsPage);
    auto *zForm = new QFormLayout(zGroup);
    CheckBox4 = new QCheckBox(tr("In points"), zGroup);
    Label8 = new QLabel(tr(" StartH"), zGroup);
    Edit8 = new QLineEdit(zGroup);
    Edit8->setToolTip(tr("First models layer height."));
    Label9 = new QLabel(tr(" Factor"), zGroup);
    Edit9 = new QLineEdit(zGroup);
    SpinEdit4 = new QSpinBox(zGroup);
    SpinEdit4->setRange(kMinAxisNodes, kMaxZNodesTyped);
    SpinEdit4->setToolTip(tr("Layers number in model."));
    CheckBox2 = new QCheckBox(tr("Regular mesh"), zGroup);
    Label1 = new QLabel(zGroup);
    zForm->addRow(CheckBox4);
    zForm->addRow(Label8, Edit8);
    zForm->addRow(Label9, Edit9);
    zForm->addRow(tr(" Nodes"), SpinEdit4);
    zForm->addRow(CheckBox2);
    zForm->addRow(Label1);

    auto *groups = new QHBoxLayout;
    groups->addWidget(xGroup);
    groups->addWidget(zGroup);
    auto *settingsLayout = new QVBoxLayout(settingsPage);
    settingsLayout->addLayout(groups);
    auto *note = new QLabel(
        tr("Applying replaces the line's mesh: its polygon and layered models are emptied."),
        settingsPage);
    note->setWordWrap(true);
    settingsLayout->addWidget(note);
    pages->addTab(settingsPage, tr("Settings"));

    preview = new MeshPreview(pages);
    preview->setMinimumSize(320, 200);
    pages->addTab(preview, tr("Preview"));

    refusal = new QLabel(this);
    refusal->setWordWrap(true);
    refusal->setStyleSheet("color: #b00000");
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName("abcPicBtn1");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(refusal, 1);
    buttons->addWidget(applyButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(buttons);

    connect(applyButton, &QPushButton::clicked, this, &TModConstr::accept);
    // Typing: each field is taken only while its text is a number within its bounds.
    const auto typed = [this](QLineEdit *edit) {
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!updating_)
                FormToSettings();
        });
    };
    typed(Edit1);
    typed(Edit2);
    typed(Edit8);
    typed(Edit9);
    const auto counted = [this](QSpinBox *spin) {
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!updating_)
                FormToSettings();
        });
    };
    counted(SpinEdit1);
    counted(SpinEdit4);
    connect(CheckBox1, &QCheckBox::clicked, this, &TModConstr::regularXClicked);
    connect(CheckBox2, &QCheckBox::clicked, this, &TModConstr::regularZClicked);
    connect(CheckBox3, &QCheckBox::clicked, this, &TModConstr::xModeClicked);
    connect(CheckBox4, &QCheckBox::clicked, this, &TModConstr::zModeClicked);
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            showPreview();
    });
}

double TModConstr::slot(int k) const
{
    return static_cast<std::size_t>(k) < maker.meshsettings.size()
               ? maker.meshsettings[static_cast<std::size_t>(k)]
               : 0.0;
}

void TModConstr::SettingsToForm()
{
    updating_ = true;
    const auto flag = [this](int k) { return std::lround(slot(k)) != 0; };
    const auto count = [this](int k) { return static_cast<int>(std::lround(slot(k))); };
    CheckBox3->setChecked(flag(kMsXInPoints));
    Edit1->setText(text(ValueToStr(slot(kMsXMin), 1, true)));
    Edit2->setText(text(ValueToStr(slot(kMsXMax), 1, true)));
    SpinEdit1->setValue(count(kMsXCount));
    CheckBox1->setChecked(flag(kMsXRegular));
    const bool zPoints = flag(kMsZInPoints);
    CheckBox4->setChecked(zPoints);
    Edit8->setText(text(ValueToStr(slot(zPoints ? kMsZMin : kMsFirstLayer), 1, true)));
    Edit9->setText(text(ValueToStr(slot(zPoints ? kMsZMax : kMsFactor), 1, true)));
    SpinEdit4->setValue(count(kMsZCount));
    CheckBox2->setChecked(flag(kMsZRegular));
    updating_ = false;
}

bool TModConstr::takeEdit(QLineEdit *edit, int k, double low, double high)
{
    const double v = StrToValue(edit->text().toStdString(), true, low, high);
    if (isMissing(v))
        return false;
    maker.meshsettings[static_cast<std::size_t>(k)] = v;
    return true;
}

void TModConstr::takeEdits()
{
    const arofdoubleM &pos = maker.positions;
    if (!pos.empty()) {
        takeEdit(Edit1, kMsXMin, pos.front() - 1e10, pos.front());
        takeEdit(Edit2, kMsXMax, pos.back(), pos.back() + 1e10);
    }
    if (CheckBox4->isChecked()) {
        const double lastDepth = maker.depths.empty() ? 0.0 : maker.depths.back();
        takeEdit(Edit9, kMsZMax, lastDepth, 1000000.0);
    } else {
        takeEdit(Edit8, kMsFirstLayer, 0.01, 1000.0);
        takeEdit(Edit9, kMsFactor, 1.0, 3.0);
    }
}

void TModConstr::FormToSettings()
{
    if (maker.meshsettings.size() < static_cast<std::size_t>(kMeshSettingsCount))
        maker.meshsettings.resize(kMeshSettingsCount, 0.0);
    arofdoubleM &s = maker.meshsettings;
    s[kMsXInPoints] = CheckBox3->isChecked() ? 1.0 : 0.0;
    s[kMsXRegular] = CheckBox1->isChecked() ? 1.0 : 0.0;
    s[kMsXCount] = SpinEdit1->value();
    s[kMsZInPoints] = CheckBox4->isChecked() ? 1.0 : 0.0;
    s[kMsZRegular] = CheckBox2->isChecked() ? 1.0 : 0.0;
    s[kMsZCount] = SpinEdit4->value();
    takeEdits();
    maker.BuildZNodes();
    showZmax();
    refusal->clear();
}

void TModConstr::showZmax()
{
    if (!maker.znodes.empty())
        Label1->setText(tr("Zmax=") + text(ValueToStr(maker.znodes.back(), 0, true)));
    else
        Label1->clear();
}

void TModConstr::regularXClicked()
{
    FormToSettings();
    maker.BuildXNodes();
    maker.meshsettings[kMsXCount] = static_cast<double>(maker.xnodes.size());
    SettingsToForm();
}

void TModConstr::regularZClicked()
{
    FormToSettings();
    maker.BuildZNodes();
    maker.meshsettings[kMsZCount] = static_cast<double>(maker.znodes.size());
    SettingsToForm();
}

void TModConstr::xModeClicked()
{
    CheckBox1->setEnabled(CheckBox3->isChecked());
    SpinEdit1->setEnabled(!CheckBox3->isChecked());
    regularXClicked();
}

void TModConstr::zModeClicked()
{
    const bool points = CheckBox4->isChecked();
    SpinEdit4->setEnabled(!points);
    CheckBox2->setChecked(points);
    Label8->setText(points ? tr(" Minimum") : tr(" StartH"));
    Label9->setText(points ? tr(" Maximum") : tr(" Factor"));
    Edit8->setEnabled(!points);
    Edit9->setEnabled(true);
    CheckBox2->setEnabled(points);
    FormToSettings();
    maker.BuildZNodes();
    maker.meshsettings[kMsZCount] = static_cast<double>(maker.znodes.size());
    SettingsToForm();
}

void TModConstr::showPreview()
{
    maker.BuildZNodes();
    maker.BuildXNodes();
    preview->xnodes = maker.xnodes;
    preview->znodes = maker.znodes;
    preview->update();
}

bool TModConstr::mayClose()
{
    maker.BuildZNodes();
    maker.BuildXNodes();
    const std::string cause = maker.NodeLimitCause();
    if (cause.empty() && maker.xnodes.size() >= 2 && maker.znodes.size() >= 2)
        return true;
    refusal->setText(cause.empty()
                         ? tr("Each axis needs at least two nodes.")
                         : tr("The settings give too many nodes: %1.").arg(text(cause)));
    return false;
}

void TModConstr::accept()
{
    if (mayClose())
        QDialog::accept();
}

void TModConstr::reject()
{
    if (mayClose())
        QDialog::reject();
}

void TModConstr::closeEvent(QCloseEvent *event)
{
    if (mayClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

bool TModConstr::exec(MeshConstructor &given, bool zInPointsEnabled)
{
    maker = given;
    if (maker.meshsettings.size() < static_cast<std::size_t>(kMeshSettingsCount))
        maker.meshsettings.resize(kMeshSettingsCount, 0.0);
    CheckBox3->setEnabled(maker.XInPointsAllowed());
    CheckBox4->setEnabled(zInPointsEnabled);
    if (!zInPointsEnabled)
        maker.meshsettings[kMsZInPoints] = 0.0;
    SettingsToForm();
    // The dependent controls follow the two modes.
    CheckBox1->setEnabled(CheckBox3->isChecked());
    SpinEdit1->setEnabled(!CheckBox3->isChecked());
    zModeClicked();
    pages->setCurrentIndex(0);
    refusal->clear();
    const bool applied = QDialog::exec() == QDialog::Accepted;
    maker.BuildXNodes();
    maker.BuildZNodes();
    given.meshsettings = maker.meshsettings;
    given.xnodes = maker.xnodes;
    given.znodes = maker.znodes;
    return applied;
}

} // namespace kestrane
