/*
 * Lets the user edit the magnetic and gravity survey settings of one line in a modal dialog, and
 * binds that dialog to its menu item. Values travel from the survey into m_fields, from there into
 * the widgets, and on Apply back through m_fields into the survey; a refused value keeps the
 * dialog open. The survey pointer is set only while exec runs. The background density button is
 * different: it changes the model and the inversion range at once, and only the DC shift it finds
 * waits for Apply.
 */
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

// Trims the ends, so that stray spaces do not reach the code that interprets the fields.
std::string text(const QLineEdit *e)
{
    return e->text().trimmed().toStdString();
}

// The parent owns the widget, and the object name makes it reachable through findChild.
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
    // The disabled state is more than decoration: readFields uses it to tell that the box holds no
    // usable type code. The list is rebuilt each time, so a former "multi" entry does not remain.
    c->clear();
    if (multi) {
        c->addItem(QStringLiteral("multi"));
        c->setEnabled(false);
        return;
    }
    c->addItems(items);
    // A code outside the list selects nothing: 3 with the three gravity types gives index -1.
    c->setCurrentIndex(type >= 0 && type < items.size() ? type : -1);
    c->setEnabled(true);
}

// The position in the list is the type code stored in the fields, so entries must not be
// reordered, and additions belong at the end.
const QStringList kMagneticTypes = {"T", "GrZ", "GrX", "Tx", "Tz"};
const QStringList kGravityTypes = {"Gz", "Grz", "Grx"};

// Limits handed to StrToValue for the background density the user types, in g/cm^3.
constexpr double kMinDensity = 0.001;
constexpr double kMaxDensity = 10.0;

} // namespace

// Keeps references to the state and the prompter, which must outlive the window. The redraw
// function may be empty and is tested before use.
ObservationSettingsWindow::ObservationSettingsWindow(QWidget *parent, MainWindowState &state,
                                                     Prompter &prompter,
                                                     std::function<void()> redrawModel)
    : QDialog(parent), m_state(state), m_prompter(prompter), m_redrawModel(std::move(redrawModel))
{
    setObjectName(QStringLiteral("FMsetup"));
    setWindowTitle(tr("Observation settings"));

    magneticGroup = new QGroupBox(tr("Magnetic survey"), this);
    auto *mag = new QFormLayout(magneticGroup);
    inclinationEdit = edit(magneticGroup, "Edit5");
    declinationEdit = edit(magneticGroup, "Edit6");
    azimuthEdit = edit(magneticGroup, "Edit7");
    intensityEdit = edit(magneticGroup, "Edit1");
    addIncidentFieldCheck = box(magneticGroup, "CheckBox5", tr("Add incident field"));
    // Only a starting value; showFields sets the box from the line's fields each time the dialog
    // is run.
    addIncidentFieldCheck->setChecked(true);
    magHeightEdit = edit(magneticGroup, "Edit8");
    magLevelCheck = box(magneticGroup, "CheckBox1", tr("Constant level"));
    magTypeCombo = new QComboBox(magneticGroup);
    magTypeCombo->setObjectName(QStringLiteral("ComboBox1"));
    magBaseEdit = edit(magneticGroup, "Edit3");
    magneticDataCheck = box(magneticGroup, "CheckBox3", tr("Magnetic data"));
    geomagneticButton = new QPushButton(tr("Geomagnetic field"), magneticGroup);
    geomagneticButton->setObjectName(QStringLiteral("SpeedButton1"));
    geomagneticButton->setEnabled(false); // until the geomagnetic calculator is wired to it
    mag->addRow(tr(" Inclination, deg"), inclinationEdit);
    mag->addRow(tr(" Declination, deg"), declinationEdit);
    mag->addRow(tr("  Azimuth X , deg"), azimuthEdit);
    mag->addRow(tr(" Incident field, nT"), intensityEdit);
    mag->addRow(addIncidentFieldCheck);
    mag->addRow(tr("        Magnetometer elev, m"), magHeightEdit);
    mag->addRow(magLevelCheck);
    mag->addRow(tr("  Data type"), magTypeCombo);
    mag->addRow(tr("  Gradient base,m"), magBaseEdit);
    mag->addRow(magneticDataCheck, geomagneticButton);

    gravityGroup = new QGroupBox(tr("Gravity survey"), this);
    auto *grav = new QFormLayout(gravityGroup);
    gravHeightEdit = edit(gravityGroup, "Edit2");
    gravLevelCheck = box(gravityGroup, "CheckBox2", tr("Constant level"));
    gravTypeCombo = new QComboBox(gravityGroup);
    gravTypeCombo->setObjectName(QStringLiteral("ComboBox2"));
    gravBaseEdit = edit(gravityGroup, "Edit4");
    dcShiftEdit = edit(gravityGroup, "Edit9");
    invertDcCheck = box(gravityGroup, "CheckBox6", tr("Invert DC"));
    backgroundDensityButton = new QPushButton(tr("Find from background density"), gravityGroup);
    backgroundDensityButton->setObjectName(QStringLiteral("SpeedButton2"));
    gravityDataCheck = box(gravityGroup, "CheckBox4", tr("Gravity data"));
    grav->addRow(tr("        Gravimeter elev, m"), gravHeightEdit);
    grav->addRow(gravLevelCheck);
    grav->addRow(tr("  Data type"), gravTypeCombo);
    grav->addRow(tr("  Gradient base,m"), gravBaseEdit);
    grav->addRow(tr("  DC shift, mG"), dcShiftEdit);
    grav->addRow(invertDcCheck, backgroundDensityButton);
    grav->addRow(gravityDataCheck);

    copyToOtherLinesCheck = box(this, "CheckBox7", tr("Copy to other lines"));
    copyToOtherLinesCheck->setVisible(false);
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("abcPicBtn3"));
    // Makes Enter apply the settings.
    applyButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("abcPicBtn1"));

    auto *groups = new QHBoxLayout;
    groups->addWidget(magneticGroup);
    groups->addWidget(gravityGroup);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copyToOtherLinesCheck);
    buttons->addStretch();
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto *all = new QVBoxLayout(this);
    all->addLayout(groups);
    all->addLayout(buttons);

    connect(applyButton, &QPushButton::clicked, this, &ObservationSettingsWindow::onApplyClicked);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(backgroundDensityButton, &QPushButton::clicked, this,
            &ObservationSettingsWindow::onBackgroundDensityClicked);
}

void ObservationSettingsWindow::LoadLineSettings(const survey &, int, bool showCopy)
{
    // The completion writes into the line: it runs when the dialog is shown on the survey.
    m_showCopy = showCopy;
    copyToOtherLinesCheck->setVisible(showCopy);
    // Cleared on every call, so a tick from one line does not carry over to the next.
    copyToOtherLinesCheck->setChecked(false);
}

// Fills the fields from the survey, shows them and waits. Returns true only if the settings were
// applied. To offer the copy box, the member LoadLineSettings has to be called beforehand.
bool ObservationSettingsWindow::exec(survey &s, int line)
{
    m_survey = &s;
    m_line = line;
    // The qualified name is needed because the member function of the same name hides the free
    // one, which does the actual loading.
    kestrane::LoadLineSettings(s, line, m_fields);
    showFields();
    const bool ok = QDialog::exec() == QDialog::Accepted;
    // Cleared so that the window does not keep a pointer to a survey that may be gone later;
    // onApplyClicked tests for it.
    m_survey = nullptr;
    return ok;
}

bool ObservationSettingsWindow::copyToOtherLines() const
{
    // Read after the dialog closed, when no child is visible any more.
    return m_showCopy && copyToOtherLinesCheck->isChecked();
}

void ObservationSettingsWindow::showFields()
{
    const ObservationFields &f = m_fields;
    invertDcCheck->setChecked(f.invertDC);
    // These two boxes only display which kinds of data the line has, so they are locked; the same
    // flags enable or disable the whole group beside them.
    magneticDataCheck->setEnabled(false);
    gravityDataCheck->setEnabled(false);
    magneticDataCheck->setChecked(f.hasMagnetic);
    gravityDataCheck->setChecked(f.hasGravity);
    magneticGroup->setEnabled(f.hasMagnetic);
    gravityGroup->setEnabled(f.hasGravity);
    // Both heights and both level boxes are locked together. The casts give the list one common
    // pointer type.
    for (QWidget *w :
         {static_cast<QWidget *>(gravHeightEdit), static_cast<QWidget *>(magHeightEdit),
          static_cast<QWidget *>(magLevelCheck), static_cast<QWidget *>(gravLevelCheck)})
        w->setEnabled(f.heightsEnabled);
    gravHeightEdit->setText(text(f.gravHeight));
    magHeightEdit->setText(text(f.magHeight));
    showType(gravTypeCombo, kGravityTypes, f.gravType, f.gravTypeMulti);
    showType(magTypeCombo, kMagneticTypes, f.magType, f.magTypeMulti);
    addIncidentFieldCheck->setChecked(f.addIncidentField);
    intensityEdit->setText(text(f.intensity));
    inclinationEdit->setText(text(f.inclination));
    declinationEdit->setText(text(f.declination));
    azimuthEdit->setText(text(f.azimuth));
    magBaseEdit->setText(text(f.magBase));
    gravBaseEdit->setText(text(f.gravBase));
    dcShiftEdit->setText(text(f.dcShift));
    gravLevelCheck->setChecked(f.gravLevel);
    magLevelCheck->setChecked(f.magLevel);
}

// The reverse of showFields, except that the data flags and the enabling flags are not read back,
// since the user cannot change them here.
void ObservationSettingsWindow::readFields()
{
    ObservationFields &f = m_fields;
    f.invertDC = invertDcCheck->isChecked();
    f.gravHeight = text(gravHeightEdit);
    f.magHeight = text(magHeightEdit);
    // A disabled box shows "multi" or sits in a disabled group. The stored code is then kept;
    // otherwise the index 0 of the "multi" entry would replace mixed codes by the first type.
    if (gravTypeCombo->isEnabled())
        f.gravType = gravTypeCombo->currentIndex();
    if (magTypeCombo->isEnabled())
        f.magType = magTypeCombo->currentIndex();
    f.addIncidentField = addIncidentFieldCheck->isChecked();
    f.intensity = text(intensityEdit);
    f.inclination = text(inclinationEdit);
    f.declination = text(declinationEdit);
    f.azimuth = text(azimuthEdit);
    f.magBase = text(magBaseEdit);
    f.gravBase = text(gravBaseEdit);
    f.dcShift = text(dcShiftEdit);
    f.gravLevel = gravLevelCheck->isChecked();
    f.magLevel = magLevelCheck->isChecked();
}

void ObservationSettingsWindow::onApplyClicked()
{
    if (!m_survey)
        return;
    readFields();
    // On failure the message is shown and the dialog stays open with what was typed, so it can be
    // corrected; only success reaches accept.
    if (auto done = ApplyLineSettings(*m_survey, m_line, m_fields, copyToOtherLines()); !done) {
        m_prompter.error(tr(done.error().message.c_str()));
        return;
    }
    accept();
}

// Finds the DC shift that goes with a uniform background density and fills the model with that
// density. It works only for the gravity method and with a forward matrix already present.
void ObservationSettingsWindow::onBackgroundDensityClicked()
{
    survey &s = m_state.survdata;
    const ForwardMatrix &matrix = m_state.forward.forwardmatrix;
    if (s.method != kGravity || matrix.empty())
        return;
    InversionSettings &inv = m_state.inversion;
    bool ok = false;
    // Proposes the middle of the inversion range, but at least 1.0: limits 2 and 3 give 2.5, while
    // -0.5 and 0.5 give 0 and so 1.0.
    const QString answer = m_prompter.inputText(
        tr("Set background density"), QStringLiteral("g/cm^3"),
        text(ValueToStr(std::max(1.0, (inv.minres0 + inv.maxres0) / 2), 1, true)), &ok);
    if (!ok)
        return;
    const double density = StrToValue(answer.trimmed().toStdString(), true, kMinDensity, kMaxDensity);
    if (isMissing(density))
        return;
    // Computed before anything is changed, so a missing result leaves the model, the range and the
    // edit as they were.
    const double shift = BackgroundDcShift(s, matrix, density);
    if (isMissing(shift))
        return;
    // Only the edit is filled; the line receives the shift on Apply. The model and range changes
    // below take effect immediately and are not undone by Cancel.
    dcShiftEdit->setText(text(ValueToStr(shift, 1, true)));
    MeshModel &mesh = m_state.mesh;
    if (!mesh.grids.empty()) {
        for (arofdoubleM &column : mesh.grids[0])
            std::fill(column.begin(), column.end(), density);
        // The filled model is a step the user can undo.
        mesh.SaveUndo();
    }
    // Widens the inversion range around the density and never narrows it. For 2.5 the lower limit
    // becomes at most 1.5 and the upper at least 4.5.
    inv.minres0 = std::min(inv.minres0, density - 1.0);
    inv.maxres0 = std::max(inv.maxres0, density + 2.0);
    if (m_redrawModel)
        m_redrawModel();
}

void WireObservationSettings(TMainForm &w)
{
    MainWindowCommands &commands = w.commands();
    // The redraw function looks up the sections view when it is called, not now.
    ObservationSettingsWindow &dialog = w.dialogs().get<ObservationSettingsWindow>(
        w.state(), w.prompter(), [&w] { w.views().sections->RedrawModel(); });
    // The shared parts keep a plain pointer to the dialog, set before the menu item is bound so
    // that the command finds it.
    commands.parts().observationSettings = &dialog;
    w.views().menus->wire("Linefieldsettings1", [&w, &commands] {
        const Expected<bool> done =
            LineObservationSettings(w.state(), commands.parts(), commands.forwardService());
        // The message is a run-time string, looked up in the main form's translation context,
        // unlike the errors shown by the dialog itself, which use its own.
        if (!done)
            w.prompter().error(QCoreApplication::translate("kestrane::TMainForm",
                                                           done.error().message.c_str()));
    });
}

} // namespace kestrane
