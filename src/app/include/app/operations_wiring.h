#pragma once
// The Operations menu in the main window: the corrections of the observed data of the line and
// of all lines, "Subtract fields from height" through an equivalent layer and "Smooth data".

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kestrane {

class TMainForm;

// "Bouguer&Free air": the density, entered in kg/m³, in the gap of the reduction formula.
class Tbgfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tbgfrm(QWidget *parent = nullptr);
    QLineEdit *Edit1 = nullptr; // the density
    QPushButton *Button1 = nullptr; // "Apply"
};

// Called once when the main window has made its commands.
void WireOperations(TMainForm &w);

} // namespace kestrane
