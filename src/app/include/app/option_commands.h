#pragma once
// The option commands of the "Inversion", "Model" and "Extra" menus: exclusive groups whose marks
// show a value of the inversion settings, the extra layered term's dialog, the gradients
// multiplier and the section presentation items. The settings stay the one store; the marks are
// brought up to date when their menu opens.

#include <QDialog>
#include <QString>

#include "engine/inversion_settings.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

namespace kestrane {

class TMainForm;

// Values of the "Extra layered term " dialog taken into the options however it was closed: the
// pushing factor only when it is a number not above 1000, the others as they stand.
void TakeLayeredTerm(InversionOptions &options, bool enable, const QString &pushingFactor,
                     int topLayersOff, int window);

// A gradients multiplier answer: true (and `value` set) for a number from 1 to 10000.
bool TakeGradientsMultiplier(const QString &answer, double &value);

// "Extra layered term ".
class ExtraLayeredTermDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ExtraLayeredTermDialog(QWidget *parent);

    // Shows the options, runs the dialog and takes its values back.
    void edit(InversionOptions &options);

    QCheckBox *enableCheck = nullptr; // "  Enable"
    QLineEdit *pushingFactorEdit = nullptr; // "  Pushing factor"
    QSpinBox *topLayersOffSpin = nullptr; // "  Num top layers off", 0..5
    QSpinBox *windowSizeSpin = nullptr; // "  Window size", 1..5
};

// Called once when the main window has made its menus and presentation.
void WireOptionCommands(TMainForm &w);

} // namespace kestrane
