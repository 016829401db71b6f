#pragma once
// The model exchange commands of the main window: "Save MOD1D/2D file", "Load MOD1D/2D file",
// the focused filter's "Load", the "Model parts" selections and 1D logs, "Export model to
// geosoft", the polygon file commands and the MOD1D branch of "Load borehole data".

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QComboBox;

namespace kestrane {

class TMainForm;
class MinMaxValuesDialog;
class DataProjection;

// The "Data projection" dialog over the active line, as the sounding and model readers use it.
std::unique_ptr<DataProjection> ActiveLineProjection(TMainForm &w);

// What a file dialog gave: the file (empty when cancelled) and the 0-based filter chosen.
struct ModelFileChoice {
    QString file;
    int filter = 0;
};
// The file dialogs of these commands, given the filters ("A (*.a);;B (*.b)") and whether the
// dialog saves; tests replace it.
using ModelFileDialog = std::function<ModelFileChoice(const QString &filters, bool save)>;
ModelFileDialog &modelFileDialog(TMainForm &w);

// "Parameters": a drop-down list of names, the first selected; closing it in any way takes the
// entry then selected.
class ParameterPicker : public QDialog
{
    Q_OBJECT

public:
    ParameterPicker(const QStringList &names, QWidget *parent);
    QComboBox *parameterCombo = nullptr;
    static int pick(const QStringList &names, QWidget *parent);
};

// The distance range of the 1D log commands: the dialog "Set min/max distanse, m" opened at the
// centre of the shown section, with the range marked on it while the dialog is open. Gives
// (minimum, maximum) as the fields hold them when it closes (kMissing for a text that is no
// number).
std::pair<double, double> AskDistanceRange(TMainForm &w);

// Called once when the main window has made its commands.
void WireModelFiles(TMainForm &w);

} // namespace kestrane
