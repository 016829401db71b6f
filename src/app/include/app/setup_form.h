#pragma once
// "Program setup": inversion method, smoothing, focusing, stop criteria, parameter limits and the
// cells-grouping table. It reads the window's inversion settings when it opens and writes them
// back on "Apply", each value only when it lies in its range.

#include <QDialog>

#include "interp/program_setup.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

class Prompter;
class TMainForm;

class TSetupForm : public QDialog
{
    Q_OBJECT

public:
    TSetupForm(QWidget *parent, TMainForm &w);

    void LoadSettings();
    void ApplySettings();
    // The table rows follow the mesh rows when grouping is on and data are loaded.
    void SyncCellGroups();
    void FillGroupTable();
    // Right click on the table: "Set widths" (column 1) or "Set heights" (column 2) from `row`
    // down. Cancel changes nothing; an answer that is not an integer in range asks again.
    void askWidths(int row);
    void askHeights(int row);

    void abcPicBtn1Click(); // "Apply"
    void abcPicBtn3Click(); // "Default"
    // The user chose a method.
    void ComboBox10Change(bool chosenByUser);

    QComboBox *ComboBox10, *ComboBox6, *ComboBox3, *ComboBox1, *ComboBox2, *ComboBox5, *ComboBox7,
        *ComboBox4;
    QLineEdit *Edit7, *Edit1, *Edit2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox15;
    QSpinBox *SpinEdit3;
    QGroupBox *focusing;
    QTableWidget *AdvStringGrid1;
    QPushButton *abcPicBtn1, *abcPicBtn2, *abcPicBtn3;

private:
    SetupFields fields() const;
    int meshRows() const;
    void tableEdited(int row, int column);

    TMainForm &m_w;
    bool m_filling = false;
};

// "Program setup" of the "Options" menu and the tool bar's button. Called once when the
// commands exist.
void WireProgramSetup(TMainForm &w);

} // namespace kestrane
