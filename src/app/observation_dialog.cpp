#include "app/observation_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/prompter.h"
#include "app/section_presentation.h"
#pragma push_macro("slots")
#undef slots
#include "interp/forward_service.h"
#include "interp/main_window_state.h"
#include "interp/observation_settings.h"
#pragma pop_macro("slots")
#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

std::string text(const QLineEdit *e)
{
    return e->text().trimmed().toStdString();
}

QLineEdit *edit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QCheckBox *box(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QCheckBox(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A data-type box: its items, or "multi" alone (disabled) for mixed codes.
void showType(QComboBox *c, const QStringList &items, int type, bool multi)
{
    c->clear();
    if (multi) {
        c->addItem(QStringLiteral("multi"));
        c->setEnabled(false);
        return;
    }
    c->addItems(items);
    c->setCurrentIndex(type >= 0 && type < items.size() ? type : -1);
    c->setEnabled(true);
}

const QStringList kMagneticTypes = {"T", "GrZ", "GrX", "Tx", "Tz"};
const QStringList kGravityTypes = {"Gz", "Grz", "Grx"};

constexpr double kMinDensity = 0.001;
constexpr double kMaxDensity = 10.0;

} // namespace

TFMsetup::TFMsetup(QWidget *parent, MainWindowState &state, Prompter &prompter,
                   std::function<void()> redrawModel)
    : QDialog(parent), m_state(state), m_prompter(prompter), m_redrawModel(std::move(redrawModel))
{
    setObjectName(QStringLiteral("FMsetup"));
    setWindowTitle(tr("Observation settings"));

    magneticGroup = new QGroupBox(tr("Magnetic survey"), this);
    auto *mag = new QFormLayout(magneticGroup);
    Edit5 = edit(magneticGroup, "Edit5");
    Edit6 = edit(magneticGroup, "Edit6");
    Edit7 = edit(magneticGroup, "Edit7");
    Edit1 = edit(magneticGroup, "Edit1");
    CheckBox5 = box(magneticGroup, "CheckBox5", tr("Add incident field"));
    CheckBox5->setChecked(true);
    Edit8 = edit(magneticGroup, "Edit8");
    CheckBox1 = box(magneticGroup, "CheckBox1", tr("Constant level"));
    ComboBox1 = new QComboBox(magneticGroup);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    Edit3 = edit(magneticGroup, "Edit3");
    CheckBox3 = box(magneticGroup, "CheckBox3", tr("Magnetic data"));
    SpeedButton1 = new QPushButton(tr("Geomagnetic field"), magneticGroup);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setEnabled(false); // until the geomagnetic calculator is wired to it
    mag->addRow(tr(" Inclination, deg"), Edit5);
    mag->addRow(tr(" Declination, deg"), Edit6);
    mag->addRow(tr("  Azimuth X , deg"), Edit7);
    mag->addRow(tr(" Incident field, nT"), Edit1);
    mag->addRow(CheckBox5);
    mag->addRow(tr("        Magnetometer elev, m"), Edit8);
    mag->addRow(CheckBox1);
    mag->addRow(tr("  Data type"), ComboBox1);
    mag->addRow(tr("  Gradient base,m"), Edit3);
    mag->addRow(CheckBox3, SpeedButton1);

    gravityGroup = new QGroupBox(tr("Gravity survey"), this);
    auto *grav = new QFormLayout(gravityGroup);
    Edit2 = edit(gravityGroup, "Edit2");
    CheckBox2 = box(gravityGroup, "CheckBox2", tr("Constant level"));
    ComboBox2 = new QComboBox(gravityGroup);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    Edit4 = edit(gravityGroup, "Edit4");
    Edit9 = edit(gravityGroup, "Edit9");
    CheckBox6 = box(gravityGroup, "CheckBox6", tr("Invert DC"));
    SpeedButton2 = new QPushButton(tr("Find from background density"), gravityGroup);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    CheckBox4 = box(gravityGroup, "CheckBox4", tr("Gravity data"));
    grav->addRow(tr("        Gravimeter elev, m"), Edit2);
    grav->addRow(CheckBox2);
    grav->addRow(tr("  Data type"), ComboBox2);
    grav->addRow(tr("  Gradient base,m"), Edit4);
    grav->addRow(tr("  DC shift, mG"), Edit9);
    grav->addRow(CheckBox6, SpeedButton2);
    grav->addRow(CheckBox4);

    CheckBox7 = box(this, "CheckBox7", tr("Copy to other lines"));
    CheckBox7->setVisible(false);
    abcPicBtn3 = new QPushButton(tr("Apply"), this);
    abcPicBtn3->setObjectName(QStringLiteral("abcPicBtn3"));
    abcPicBtn3->setDefault(true);
    abcPicBtn1 = new QPushButton(tr("Cancel"), this);
    abcPicBtn1->setObjectName(QStringLiteral("abcPicBtn1"));

    auto *groups = new QHBoxLayout;
    groups->addWidget(magneticGroup);
    groups->addWidget(gravityGroup);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox7);
    buttons->addStretch();
    buttons->addWidget(abcPicBtn3);
    buttons->addWidget(abcPicBtn1);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttons);

    connect(abcPicBtn3, &QPushButton::clicked, this, &TFMsetup::abcPicBtn3Click);
    connect(abcPicBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFMsetup::SpeedButton2Click);
}

void TFMsetup::LoadLineSettings(const survey &, int, bool showCopy)
{
    // The completion writes into the line: it runs when the dialog is shown on the survey.
    m_showCopy = showCopy;
    CheckBox7->setVisible(showCopy);
    CheckBox7->setChecked(false);
}

bool TFMsetup::exec(survey &s, int line)
{
    m_survey = &s;
    m_line = line;
    kestrane::LoadLineSettings(s, line, m_fields);
    showFields();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    m_survey = nullptr;
    return ok;
}

bool TFMsetup::copyToOtherLines() const
{
    // Read after the dialog closed, when no child is visible any more.
    return m_showCopy && CheckBox7->isChecked();
}

void TFMsetup::showFields()
{
    const ObservationFields &f = m_fields;
    CheckBox6->setChecked(f.invertDC);
    CheckBox3->setEnabled(false);
    CheckBox4->setEnabled(false);
    CheckBox3->setChecked(f.hasMagnetic);
    CheckBox4->setChecked(f.hasGravity);
    magneticGroup->setEnabled(f.hasMagnetic);
    gravityGroup->setEnabled(f.hasGravity);
    for (QWidget *w : {static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit8),
                       static_cast<QWidget *>(CheckBox1), static_cast<QWidget *>(CheckBox2)})
        w->setEnabled(f.heightsEnabled);
    Edit2->setText(text(f.gravHeight));
    Edit8->setText(text(f.magHeight));
    showType(ComboBox2, kGravityTypes, f.gravType, f.gravTypeMulti);
    showType(ComboBox1, kMagneticTypes, f.magType, f.magTypeMulti);
    CheckBox5->setChecked(f.addIncidentField);
    Edit1->setText(text(f.intensity));
    Edit5->setText(text(f.inclination));
    Edit6->setText(text(f.declination));
    Edit7->setText(text(f.azimuth));
    Edit3->setText(text(f.magBase));
    Edit4->setText(text(f.gravBase));
    Edit9->setText(text(f.dcShift));
    CheckBox2->setChecked(f.gravLevel);
    CheckBox1->setChecked(f.magLevel);
}

void TFMsetup::readFields()
{
    ObservationFields &f = m_fields;
    f.invertDC = CheckBox6->isChecked();
    f.gravHeight = text(Edit2);
    f.magHeight = text(Edit8);
    if (ComboBox2->isEnabled())
        f.gravType = ComboBox2->currentIndex();
    if (ComboBox1->isEnabled())
        f.magType = ComboBox1->currentIndex();
    f.addIncidentField = CheckBox5->isChecked();
    f.intensity = text(Edit1);
    f.inclination = text(Edit5);
    f.declination = text(Edit6);
    f.azimuth = text(Edit7);
    f.magBase = text(Edit3);
    f.gravBase = text(Edit4);
    f.dcShift = text(Edit9);
    f.gravLevel = CheckBox2->isChecked();
    f.magLevel = CheckBox1->isChecked();
}

void TFMsetup::abcPicBtn3Click()
{
    if (!m_survey)
        return;
    readFields();
    if (auto done = ApplyLineSettings(*m_survey, m_line, m_fields, copyToOtherLines()); !done) {
        m_prompter.error(tr(done.error().message.c_str()));
        return;
    }
    accept();
}

void TFMsetup::SpeedButton2Click()
{
    survey &s = m_state.survdata;
    const ForwardMatrix &matrix = m_state.forward.forwardmatrix;
    if (s.method != kGravity || matrix.empty())
        return;
    InversionSettings &inv = m_state.inversion;
    bool ok = false;
    const QString answer = m_prompter.inputText(
        tr("Set background density"), QStringLiteral("g/cm^3"),
        text(ValueToStr(std::max(1.0, (inv.minres0 + inv.maxres0) / 2), 1, true)), &ok);
    if (!ok)
        return;
    const double density = StrToValue(answer.trimmed().toStdString(), true, kMinDensity, kMaxDensity);
    if (isMissing(density))
        return;
    const double shift = BackgroundDcShift(s, matrix, density);
    if (isMissing(shift))
        return;
    Edit9->setText(text(ValueToStr(shift, 1, true)));
    MeshModel &mesh = m_state.mesh;
    if (!mesh.grids.empty()) {
        for (arofdoubleM &column : mesh.grids[0])
            std::fill(column.begin(), column.end(), density);
        // The filled model is a step the user can undo.
        mesh.SaveUndo();
    }
    inv.minres0 = std::min(inv.minres0, density - 1.0);
    inv.maxres0 = std::max(inv.maxres0, density + 2.0);
    if (m_redrawModel)
        m_redrawModel();
}

void WireObservationSettings(TMainForm &w)
{
    MainWindowCommands &commands = w.commands();
    TFMsetup &dialog = w.dialogs().get<TFMsetup>(w.state(), w.prompter(), [&w] {
        w.views().sections->RedrawModel();
    });
    commands.parts().observationSettings = &dialog;
    w.views().menus->wire("Linefieldsettings1", [&w, &commands] {
        const Expected<bool> done =
            LineObservationSettings(w.state(), commands.parts(), commands.forwardService());
        if (!done)
            w.prompter().error(QCoreApplication::translate("kestrane::TMainForm",
                                                           done.error().message.c_str()));
    });
}

} // namespace kestrane
