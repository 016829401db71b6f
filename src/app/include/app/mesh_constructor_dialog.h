#pragma once
// "Mesh constructor": the fifteen mesh settings of a line as controls, on one page, and the cells
// they give, on the other. One instance lives for the whole run (the main window's parts hold it);
// the line switch and the "Mesh constructor" command give it the node maker to show.
//
// Typing that does not parse, or lies outside a field's bounds, is not taken: the setting keeps
// its value. The dialog does not close while a node list has fewer than two nodes; it says why.

#include <QDialog>
#include <QWidget>

#pragma push_macro("slots")
#undef slots
#include "interp/chart_services.h"
#pragma pop_macro("slots")

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kestrane {

// The preview page: every cell of the node lists as a rectangle, depth downward.
class MeshPreview : public QWidget
{
public:
    explicit MeshPreview(QWidget *parent) : QWidget(parent) { }
    arofdoubleM xnodes, znodes;
    int cellsDrawn = 0; // cells of the last picture

protected:
    void paintEvent(QPaintEvent *event) override;
};

class MeshConstructorWindow : public QDialog, public MeshConstructorDialog
{
    Q_OBJECT

public:
    explicit MeshConstructorWindow(QWidget *parent);

    // MeshConstructorDialog: shows the maker's settings and leaves the edited ones and their
    // nodes in it.
    bool exec(MeshConstructor &maker, bool zInPointsEnabled) override;

    MeshConstructor maker; // the dialog's own copy while it is shown

    void SettingsToForm();
    void FormToSettings();

    QTabWidget *pages = nullptr;
    QCheckBox *xInPointsCheck = nullptr; // X "In points"
    QLineEdit *xMinEdit = nullptr;  // "Left edge of model, m"
    QLineEdit *xMaxEdit = nullptr;  // "Right edge of model, m"
    QSpinBox *xNodesSpin = nullptr; // "Horizontal nodes number."
    QCheckBox *xRegularCheck = nullptr; // X "Regular mesh"
    QCheckBox *zInPointsCheck = nullptr; // Z "In points"
    QLabel *zFirstLabel = nullptr;  // " StartH" or " Minimum"
    QLineEdit *zFirstEdit = nullptr; // "First models layer height." or the Z minimum
    QLabel *zSecondLabel = nullptr; // " Factor" or " Maximum"
    QLineEdit *zSecondEdit = nullptr; // the thickness factor or the Z maximum
    QSpinBox *zNodesSpin = nullptr; // "Layers number in model."
    QCheckBox *zRegularCheck = nullptr; // Z "Regular mesh"
    QLabel *zMaxLabel = nullptr;    // "Zmax="
    QLabel *refusal = nullptr;      // why the dialog cannot close
    QPushButton *applyButton = nullptr; // "Apply"
    MeshPreview *preview = nullptr;

public Q_SLOTS:
    void accept() override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Bounds of the typed fields; a bound of 0 is no bound on that side.
    bool takeEdit(QLineEdit *edit, int slot, double low, double high);
    void takeEdits();
    void showZmax();
    void xModeClicked();
    void regularXClicked();
    void regularZClicked();
    void zModeClicked();
    void showPreview();
    // Both node lists hold two nodes or more; otherwise the refusal says why.
    bool mayClose();
    double slot(int k) const;
    bool updating_ = false;
};

} // namespace kestrane
