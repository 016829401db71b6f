#pragma once
// "Observation settings": how the active line's data were observed (field direction and
// intensity, azimuth, sensor heights and their reference, data types, gradient bases, the DC
// shift). Made once and reused; the height texts stay between showings.

#include <QDialog>

#include <functional>

// The survey's polygon model has a field named like Qt's keyword macro.
#pragma push_macro("slots")
#undef slots
#include "interp/main_window_view.h"
#include "interp/observation_form.h"
#pragma pop_macro("slots")

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace kestrane {

class Prompter;
struct MainWindowState;

class ObservationSettingsWindow : public QDialog, public ObservationSettingsDialog
{
    Q_OBJECT

public:
    // `redrawModel` shows the section again after "Find from background density".
    ObservationSettingsWindow(QWidget *parent, MainWindowState &state, Prompter &prompter,
             std::function<void()> redrawModel);

    void LoadLineSettings(const survey &s, int line, bool showCopy) override;
    bool exec(survey &s, int line) override;
    bool copyToOtherLines() const override;

    // "Apply": the fields into the line; refused (the dialog stays open) on a text that is
    // not a number.
    void onApplyClicked();
    // "Find from background density".
    void onBackgroundDensityClicked();

    QLineEdit *inclinationEdit, *declinationEdit, *azimuthEdit, *intensityEdit, *magHeightEdit,
        *magBaseEdit, *gravHeightEdit, *gravBaseEdit, *dcShiftEdit;
    QCheckBox *addIncidentFieldCheck, *magLevelCheck, *magneticDataCheck, *gravLevelCheck,
        *invertDcCheck, *gravityDataCheck, *copyToOtherLinesCheck;
    QComboBox *magTypeCombo, *gravTypeCombo;
    QGroupBox *magneticGroup, *gravityGroup;
    QPushButton *geomagneticButton, *backgroundDensityButton, *applyButton, *cancelButton;

private:
    void showFields();
    void readFields();

    MainWindowState &m_state;
    Prompter &m_prompter;
    std::function<void()> m_redrawModel;
    ObservationFields m_fields;
    survey *m_survey = nullptr;
    int m_line = -1;
    bool m_showCopy = false;
};

class TMainForm;

// Makes the dialog the window's observation settings (the forward calculations ask it too) and
// wires "Line's observation settings". Called once when the commands exist.
void WireObservationSettings(TMainForm &w);

} // namespace kestrane
