#pragma once
// Small dialogs of the main window, each made once through the DialogHub and reused: "Infinite
// nodes" and "Project information" with their menu commands, and "Set minmax values" whose
// callers fill it and read it back.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kestrane {

class TMainForm;

// "Infinite nodes": the horizontal infinity of the active line ("*" automatic), the vertical
// infinity in percent of it, and the infinite mode.
class Tinffrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tinffrm(QWidget *parent);

    // "Apply": the values into the program, then a new forward calculation.
    std::function<void()> onApply;

    QLineEdit *Edit1 = nullptr;     // "Horizontal infinity, m"
    QSpinBox *SpinEdit1 = nullptr;  // "Vertical infinity, %", 0..200
    QCheckBox *CheckBox1 = nullptr; // "Infinite mode"
    QPushButton *btn1 = nullptr;    // "Apply"
    QPushButton *Button1 = nullptr; // "Close"

    void btn1Click();
};

// "Project information": ten texts of the project. `onMirror` (column, row, text) copies a typed
// text of the seven mirrored fields into the print previews' information grid.
class Tprjinf : public QDialog
{
    Q_OBJECT

public:
    explicit Tprjinf(QWidget *parent);

    std::function<void(int column, int row, const QString &text)> onMirror;
    QLineEdit *Edit[10] = {};
};

// "Set minmax values": while the user types, `lowvalue` and `highvalue` follow the two texts and
// `OnValuesChange` is called when both are numbers in order.
class Tmmfrm : public QDialog
{
    Q_OBJECT

public:
    explicit Tmmfrm(QWidget *parent);

    QLineEdit *Edit3 = nullptr; // "  Minimal value"
    QLineEdit *Edit1 = nullptr; // "  Maximal value"
    double lowvalue = 0.0;
    double highvalue = 0.0;
    std::function<void(Tmmfrm &)> OnValuesChange;

    // A typed change of either text.
    void valuesTyped();
};

// "Infinite borders" and "Project information" of the "Options" menus. Called once when the
// commands exist.
void WireSmallDialogs(TMainForm &w);

} // namespace kestrane
