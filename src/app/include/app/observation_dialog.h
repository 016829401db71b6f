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

class TFMsetup : public QDialog, public ObservationSettingsDialog
{
    Q_OBJECT

public:
    // `redrawModel` shows the section again after "Find from background density".
    TFMsetup(QWidget *parent, MainWindowState &state, Prompter &prompter,
             std::function<void()> redrawModel);

    void LoadLineSettings(const survey &s, int line, bool showCopy) override;
    bool exec(survey &s, int line) override;
    bool copyToOtherLines() const override;

    // "Apply": the fields into the line; refused (the dialog stays open) on a text that is
    // not a number.
    void abcPicBtn3Click();
    // "Find from background density".
    void SpeedButton2Click();

    QLineEdit *Edit5, *Edit6, *Edit7, *Edit1, *Edit8, *Edit3, *Edit2, *Edit4, *Edit9;
    QCheckBox *CheckBox5, *CheckBox1, *CheckBox3, *CheckBox2, *CheckBox6, *CheckBox4, *CheckBox7;
    QComboBox *ComboBox1, *ComboBox2;
    QGroupBox *magneticGroup, *gravityGroup;
    QPushButton *SpeedButton1, *SpeedButton2, *abcPicBtn3, *abcPicBtn1;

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
