/*
 * Edits mesh settings in a modal dialog, working on its own copy of the caller's constructor. Form
 * changes flow into the copy's settings through FormToSettings(), and SettingsToForm() carries
 * them back, with a flag that stops the two from triggering each other. Nodes are rebuilt from the
 * settings for the preview, for the node counts and before closing. Each way out of the dialog
 * first has to pass the same node check, because exec() hands settings and nodes back to the
 * caller even when the dialog was not applied.
 */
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

// Draws one rectangle per pair of neighbouring nodes, so 5 X nodes and 4 Z nodes give 4 * 3 = 12
// cells. cellsDrawn holds the count of the latest paint and is 0 when there was nothing to draw.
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
    // Keeps the divisions below from a zero span; written as a negated comparison, it turns NaN
    // away as well.
    if (!(x1 > x0) || !(z1 > z0))
        return;
    // Linear map from model to widget. In a widget 216 wide the area starts at 8 and is 200 wide,
    // so with nodes from 0 to 100, x = 25 lands at 8 + 0.25 * 200 = 58. Z works the same way and
    // grows downwards.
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

MeshConstructorWindow::MeshConstructorWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName("ModConstr");
    setWindowTitle(tr("Mesh constructor"));
    setModal(true);

    pages = new QTabWidget(this);
    auto *settingsPage = new QWidget(pages);

    auto *xGroup = new QGroupBox(tr("X nodes"), settingsPage);
    auto *xForm = new QFormLayout(xGroup);
    xInPointsCheck = new QCheckBox(tr("In points"), xGroup);
    xMinEdit = new QLineEdit(xGroup);
    xMinEdit->setToolTip(tr("Left edge of model, m"));
    xMaxEdit = new QLineEdit(xGroup);
    xMaxEdit->setToolTip(tr("Right edge of model, m"));
    xNodesSpin = new QSpinBox(xGroup);
    xNodesSpin->setRange(kMinAxisNodes, static_cast<int>(kMaxMeshNodes));
    xNodesSpin->setToolTip(tr("Horizontal nodes number."));
    xRegularCheck = new QCheckBox(tr("Regular mesh"), xGroup);
    xForm->addRow(xInPointsCheck);
    xForm->addRow(tr(" Xmin"), xMinEdit);
    xForm->addRow(tr(" Xmax"), xMaxEdit);
    xForm->addRow(tr(" Nodes"), xNodesSpin);
    xForm->addRow(xRegularCheck);

    auto *zGroup = new QGroupBox(tr("Z nodes"), settingsPage);
    auto *zForm = new QFormLayout(zGroup);
    zInPointsCheck = new QCheckBox(tr("In points"), zGroup);
    zFirstLabel = new QLabel(tr(" StartH"), zGroup);
    zFirstEdit = new QLineEdit(zGroup);
    zFirstEdit->setToolTip(tr("First models layer height."));
    zSecondLabel = new QLabel(tr(" Factor"), zGroup);
    zSecondEdit = new QLineEdit(zGroup);
    zNodesSpin = new QSpinBox(zGroup);
    zNodesSpin->setRange(kMinAxisNodes, kMaxZNodesTyped);
    zNodesSpin->setToolTip(tr("Layers number in model."));
    zRegularCheck = new QCheckBox(tr("Regular mesh"), zGroup);
    zMaxLabel = new QLabel(zGroup);
    zForm->addRow(zInPointsCheck);
    zForm->addRow(zFirstLabel, zFirstEdit);
    zForm->addRow(zSecondLabel, zSecondEdit);
    zForm->addRow(tr(" Nodes"), zNodesSpin);
    zForm->addRow(zRegularCheck);
    zForm->addRow(zMaxLabel);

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

    // Signals are connected only now because setRange() above has already moved the spin boxes
    // from 0 to 2, and a connected handler would have run FormToSettings() on an unfinished form.
    connect(applyButton, &QPushButton::clicked, this, &MeshConstructorWindow::accept);
    // Typing: each field is taken only while its text is a number within its bounds.
    const auto typed = [this](QLineEdit *edit) {
        connect(edit, &QLineEdit::textEdited, this, [this] {
            if (!updating_)
                FormToSettings();
        });
    };
    typed(xMinEdit);
    typed(xMaxEdit);
    typed(zFirstEdit);
    typed(zSecondEdit);
    const auto counted = [this](QSpinBox *spin) {
        connect(spin, &QSpinBox::valueChanged, this, [this] {
            if (!updating_)
                FormToSettings();
        });
    };
    counted(xNodesSpin);
    counted(zNodesSpin);
    connect(xRegularCheck, &QCheckBox::clicked, this, &MeshConstructorWindow::regularXClicked);
    connect(zRegularCheck, &QCheckBox::clicked, this, &MeshConstructorWindow::regularZClicked);
    connect(xInPointsCheck, &QCheckBox::clicked, this, &MeshConstructorWindow::xModeClicked);
    connect(zInPointsCheck, &QCheckBox::clicked, this, &MeshConstructorWindow::zModeClicked);
    connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 1 is the preview, by the order of the addTab() calls. Its nodes are refreshed on
        // entering the page, not while typing.
        if (page == 1)
            showPreview();
    });
}

// Reads a setting without requiring the array to be full length: an index past the end, or a
// negative one, which the cast turns into a huge number, gives 0.
double MeshConstructorWindow::slot(int k) const
{
    return static_cast<std::size_t>(k) < maker.meshsettings.size()
               ? maker.meshsettings[static_cast<std::size_t>(k)]
               : 0.0;
}

void MeshConstructorWindow::SettingsToForm()
{
    // setValue() emits valueChanged(). Without this flag the X count below would start
    // FormToSettings() halfway through, and the old Z fields would overwrite settings not yet
    // shown.
    updating_ = true;
    // Settings are stored as doubles, so flags and counts are rounded: 0.4 reads as off, 0.6 as
    // on.
    const auto flag = [this](int k) { return std::lround(slot(k)) != 0; };
    const auto count = [this](int k) { return static_cast<int>(std::lround(slot(k))); };
    xInPointsCheck->setChecked(flag(kMsXInPoints));
    xMinEdit->setText(text(ValueToStr(slot(kMsXMin), 1, true)));
    xMaxEdit->setText(text(ValueToStr(slot(kMsXMax), 1, true)));
    // The spin box clamps to its range: a stored count of 0 is shown as 2, while the setting stays
    // 0 until the next FormToSettings().
    xNodesSpin->setValue(count(kMsXCount));
    xRegularCheck->setChecked(flag(kMsXRegular));
    const bool zPoints = flag(kMsZInPoints);
    zInPointsCheck->setChecked(zPoints);
    // The two Z edits are shared between modes, so the mode decides which pair of settings they
    // show; takeEdits() must use the same pairing.
    zFirstEdit->setText(text(ValueToStr(slot(zPoints ? kMsZMin : kMsFirstLayer), 1, true)));
    zSecondEdit->setText(text(ValueToStr(slot(zPoints ? kMsZMax : kMsFactor), 1, true)));
    zNodesSpin->setValue(count(kMsZCount));
    zRegularCheck->setChecked(flag(kMsZRegular));
    updating_ = false;
}

// Stores the text under index k only if it parses to a value; otherwise the earlier setting stays
// and the text is left as typed. The array must already reach k, which FormToSettings() ensures by
// resizing first.
bool MeshConstructorWindow::takeEdit(QLineEdit *edit, int k, double low, double high)
{
    const double v = StrToValue(edit->text().toStdString(), true, low, high);
    if (isMissing(v))
        return false;
    maker.meshsettings[static_cast<std::size_t>(k)] = v;
    return true;
}

void MeshConstructorWindow::takeEdits()
{
    const arofdoubleM &pos = maker.positions;
    if (!pos.empty()) {
        // The bounds make the mesh span all positions. With positions from 0 to 100, Xmin may be
        // at most 0 and Xmax at least 100. Without positions there is nothing to bound against,
        // and the X edits are not read.
        takeEdit(xMinEdit, kMsXMin, pos.front() - 1e10, pos.front());
        takeEdit(xMaxEdit, kMsXMax, pos.back(), pos.back() + 1e10);
    }
    if (zInPointsCheck->isChecked()) {
        const double lastDepth = maker.depths.empty() ? 0.0 : maker.depths.back();
        // The bottom may not lie above the last depth. The first edit is not read in this mode,
        // where zModeClicked() disables it.
        takeEdit(zSecondEdit, kMsZMax, lastDepth, 1000000.0);
    } else {
        takeEdit(zFirstEdit, kMsFirstLayer, 0.01, 1000.0);
        takeEdit(zSecondEdit, kMsFactor, 1.0, 3.0);
    }
}

// Copies the whole form into the settings, then rebuilds the Z nodes so that the Zmax label
// follows the typing. X nodes are not rebuilt here; callers that need them call BuildXNodes()
// themselves.
void MeshConstructorWindow::FormToSettings()
{
    if (maker.meshsettings.size() < static_cast<std::size_t>(kMeshSettingsCount))
        maker.meshsettings.resize(kMeshSettingsCount, 0.0);
    arofdoubleM &s = maker.meshsettings;
    s[kMsXInPoints] = xInPointsCheck->isChecked() ? 1.0 : 0.0;
    s[kMsXRegular] = xRegularCheck->isChecked() ? 1.0 : 0.0;
    s[kMsXCount] = xNodesSpin->value();
    s[kMsZInPoints] = zInPointsCheck->isChecked() ? 1.0 : 0.0;
    s[kMsZRegular] = zRegularCheck->isChecked() ? 1.0 : 0.0;
    s[kMsZCount] = zNodesSpin->value();
    takeEdits();
    maker.BuildZNodes();
    showZmax();
    // An earlier refusal was about settings that have now changed.
    refusal->clear();
}

void MeshConstructorWindow::showZmax()
{
    if (!maker.znodes.empty())
        zMaxLabel->setText(tr("Zmax=") + text(ValueToStr(maker.znodes.back(), 0, true)));
    else
        zMaxLabel->clear();
}

// Takes the form first, so the nodes are built from what is on screen, then replaces the count
// with the number of nodes actually built and shows it.
void MeshConstructorWindow::regularXClicked()
{
    FormToSettings();
    maker.BuildXNodes();
    maker.meshsettings[kMsXCount] = static_cast<double>(maker.xnodes.size());
    SettingsToForm();
}

void MeshConstructorWindow::regularZClicked()
{
    FormToSettings();
    maker.BuildZNodes();
    maker.meshsettings[kMsZCount] = static_cast<double>(maker.znodes.size());
    SettingsToForm();
}

void MeshConstructorWindow::xModeClicked()
{
    // In points mode the node count comes from the build, so its box is locked; the regular option
    // can be chosen only in that mode.
    xRegularCheck->setEnabled(xInPointsCheck->isChecked());
    xNodesSpin->setEnabled(!xInPointsCheck->isChecked());
    regularXClicked();
}

// Adapts the Z controls to the mode and rebuilds. It also runs from exec(), so the regular flag is
// set to match the mode there too, replacing the stored one.
void MeshConstructorWindow::zModeClicked()
{
    const bool points = zInPointsCheck->isChecked();
    zNodesSpin->setEnabled(!points);
    zRegularCheck->setChecked(points);
    zFirstLabel->setText(points ? tr(" Minimum") : tr(" StartH"));
    zSecondLabel->setText(points ? tr(" Maximum") : tr(" Factor"));
    zFirstEdit->setEnabled(!points);
    zSecondEdit->setEnabled(true);
    zRegularCheck->setEnabled(points);
    // Has to follow the changes above, since it reads the regular box that was just set.
    FormToSettings();
    maker.BuildZNodes();
    maker.meshsettings[kMsZCount] = static_cast<double>(maker.znodes.size());
    SettingsToForm();
}

void MeshConstructorWindow::showPreview()
{
    maker.BuildZNodes();
    maker.BuildXNodes();
    preview->xnodes = maker.xnodes;
    preview->znodes = maker.znodes;
    preview->update();
}

// Rebuilds both axes and allows closing only when there is no limit cause and each axis has at
// least two nodes. Otherwise the reason appears beside the Apply button and the dialog stays open.
bool MeshConstructorWindow::mayClose()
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

void MeshConstructorWindow::accept()
{
    if (mayClose())
        QDialog::accept();
}

// Escape arrives here. Leaving without applying is checked as well, because exec() returns the
// nodes in that case too.
void MeshConstructorWindow::reject()
{
    if (mayClose())
        QDialog::reject();
}

void MeshConstructorWindow::closeEvent(QCloseEvent *event)
{
    if (mayClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Works on a copy and writes back only the settings and the two node lists, after either outcome.
// The result tells the caller whether the dialog was accepted, not whether given has changed.
bool MeshConstructorWindow::exec(MeshConstructor &given, bool zInPointsEnabled)
{
    maker = given;
    if (maker.meshsettings.size() < static_cast<std::size_t>(kMeshSettingsCount))
        maker.meshsettings.resize(kMeshSettingsCount, 0.0);
    xInPointsCheck->setEnabled(maker.XInPointsAllowed());
    zInPointsCheck->setEnabled(zInPointsEnabled);
    // Cleared before the form is filled, so a disabled box cannot show points mode as still on.
    if (!zInPointsEnabled)
        maker.meshsettings[kMsZInPoints] = 0.0;
    SettingsToForm();
    // The dependent controls follow the two modes.
    xRegularCheck->setEnabled(xInPointsCheck->isChecked());
    xNodesSpin->setEnabled(!xInPointsCheck->isChecked());
    // Must come after SettingsToForm(): it reads the form back into the settings, and a form left
    // from an earlier run would overwrite the new ones.
    zModeClicked();
    pages->setCurrentIndex(0);
    refusal->clear();
    const bool applied = QDialog::exec() == QDialog::Accepted;
    // Built from the final settings, so the nodes handed back belong to the settings handed back.
    maker.BuildXNodes();
    maker.BuildZNodes();
    given.meshsettings = maker.meshsettings;
    given.xnodes = maker.xnodes;
    given.znodes = maker.znodes;
    return applied;
}

} // namespace kestrane
