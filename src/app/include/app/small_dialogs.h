#pragma once
// Small dialogs of the main window, each made once through the DialogHub and reused: "Infinite
// nodes" and "Project information" with their menu commands; "Bouguer&Free air", "Stations
// positions", "Set rectangle" and "Set minmax values", whose callers fill them, show them and read
// them back.

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

class TMainForm;

// "Infinite nodes": the horizontal infinity of the active line ("*" automatic), the vertical
// infinity in percent of it, and the infinite mode.
class InfiniteNodesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InfiniteNodesDialog(QWidget *parent);

    // "Apply": the values into the program, then a new forward calculation.
    std::function<void()> onApply;

    QLineEdit *horizontalEdit = nullptr; // "Horizontal infinity, m"
    QSpinBox *verticalSpin = nullptr; // "Vertical infinity, %", 0..200
    QCheckBox *infiniteModeCheck = nullptr; // "Infinite mode"
    QPushButton *applyButton = nullptr; // "Apply"
    QPushButton *closeButton = nullptr; // "Close"

    void onApplyClicked();
};

// "Project information": ten texts of the project. `onMirror` (column, row, text) copies a typed
// text of the seven mirrored fields into the print previews' information grid.
class ProjectInfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ProjectInfoDialog(QWidget *parent);

    std::function<void(int column, int row, const QString &text)> onMirror;
    QLineEdit *Edit[10] = {};
};

// "Set minmax values": while the user types, `lowvalue` and `highvalue` follow the two texts and
// `OnValuesChange` is called when both are numbers in order.
class MinMaxValuesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MinMaxValuesDialog(QWidget *parent);

    QLineEdit *minimumEdit = nullptr; // "  Minimal value"
    QLineEdit *maximumEdit = nullptr; // "  Maximal value"
    double lowvalue = 0.0;
    double highvalue = 0.0;
    std::function<void(MinMaxValuesDialog &)> OnValuesChange;

    // A typed change of either text.
    void valuesTyped();
};

// "Bouguer&Free air": the reduction density, shown in kg/m^3, used in g/cm^3.
class BouguerDensityDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BouguerDensityDialog(QWidget *parent);

    QLineEdit *densityEdit = nullptr; // the density in kg/m^3, "2500" at first
    QPushButton *applyButton = nullptr; // "Apply": closes with OK

    // The density in g/cm^3; nothing when the text is not a number.
    std::optional<double> density() const;
};

// "Stations positions": one row per station with its number, name, position and a "use" box.
// The callers fill it, show it and take back the positions that are numbers and the boxes.
class StationPositionsWindow : public QDialog
{
    Q_OBJECT

public:
    explicit StationPositionsWindow(QWidget *parent);

    struct Station {
        QString name;
        double position = 0.0; // m
    };
    struct Answer {
        double position = 0.0; // the missing value when the cell is not a number
        bool use = true;
    };

    // Row i (from 1): i, the name, the position with 2 decimals, a checked box.
    void fill(const std::vector<Station> &stations);
    // One answer per row, in the order filled.
    std::vector<Answer> answers() const;

    QTableWidget *stationTable = nullptr;
};

// "Synthetic survey": the layout of a survey without data, read back by the command that shows it.
class SyntheticSurveyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SyntheticSurveyDialog(QWidget *parent);

    QLineEdit *minimumEdit = nullptr; // " Line's minimum, m", "0"
    QLineEdit *maximumEdit = nullptr; // " Line's maximum, m", "300"
    QSpinBox *pointsSpin = nullptr; // " Points number", 3 to 5000
    QCheckBox *gravityCheck = nullptr; // "   Gravity"
    QCheckBox *magneticCheck = nullptr; // "   Magnetic"
    QPushButton *applyButton = nullptr; // "Apply": closes with OK

    // The line's ends; the missing value for a text that is not a number.
    double minimum() const;
    double maximum() const;
};

// "Set rectangle": four coordinates and "Insert topography". Enter applies the edits through
// `OnApplyRect` while a caller has set it (the dialog stays open).
class RectangleDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RectangleDialog(QWidget *parent);

    QLineEdit *leftEdit = nullptr;  // "  Left"
    QLineEdit *topEdit = nullptr;   // "  Top"
    QLineEdit *rightEdit = nullptr; // "  Right"
    QLineEdit *bottomEdit = nullptr; // "  Bottom"
    QCheckBox *topographyCheck = nullptr; // "  Insert topography"
    QCheckBox *transparentWhiteCheck = nullptr; // "Transparent white", hidden
    std::function<void()> OnApplyRect;

    // Left, top, right, bottom; the missing value for a text that is not a number.
    std::array<double, 4> values() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The rectangle dialog (under `caption` when one is given) with its four fields preset (with
// `decimals`), shown again until all four are numbers, the field that is not marked; nothing
// when cancelled. "Insert topography" is offered only when `withTopography` is set; the caller
// reads its check from the dialog.
std::optional<std::array<double, 4>> AskRectangle(TMainForm &w, const std::array<double, 4> &prefill,
                                                  const QString &caption = {},
                                                  bool withTopography = false, int decimals = 3);

// "Infinite borders" and "Project information" of the "Options" menus. Called once when the
// commands exist.
void WireSmallDialogs(TMainForm &w);

} // namespace kestrane
