#pragma once
// The two dialogs of the logging-curve import: the import table ("Export text data"), where the
// user gives the columns of a text or LAS file their roles and units and picks the rows, and a
// curve's display settings ("Settings").

#include <QDialog>

#include <string>

#include "boreholes/las_import.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kestrane {

class CurveImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CurveImportDialog(QWidget *parent = nullptr);

    // LoadFile: the table of a file's text (roles "None", rows from the file).
    void LoadText(std::string_view text);
    const ImportTable &table() const { return m_table; }
    // The table's selected row (-1 without one): the start row when none was set.
    int selectedRow() const;
    // The curves of the table (BuildCurves) with the file's null value.
    std::vector<ImportedCurve> BuildCurves(double nullValue, LengthUnit unit) const;

    QTableWidget *grid() const { return m_grid; }
    QComboBox *roleBox(int column) const;
    QComboBox *unitBox(int column) const;
    QPushButton *startButton = nullptr;
    QPushButton *endButton = nullptr;
    QPushButton *okButton = nullptr;

private:
    void fillGrid();
    void fillUnits(int column);
    void colourRows();
    void onStart();
    void onEnd();

    ImportTable m_table = ClearImportTable();
    QTableWidget *m_grid = nullptr;
};

// A curve's display settings.
struct CurveSettings {
    bool logscale = false;
    int norming = 0; // 0 "common limits", 1 "common limits/med", 2 "med"
    int dataindex = 0;
    int color = 0; // Windows colour
    std::string caption;
    std::string depthUnit = "m"; // "m", "km", "ft"
};

class CurveSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CurveSettingsDialog(QWidget *parent = nullptr);

    void setSettings(const CurveSettings &s);
    CurveSettings settings() const;
    // The depth unit list, disabled for LAS files (their table names the unit).
    void setDepthUnitsEnabled(bool on);

    QCheckBox *logBox = nullptr;
    QComboBox *normingBox = nullptr;
    QSpinBox *dataIndexBox = nullptr;
    QPushButton *colorButton = nullptr;
    QLineEdit *titleEdit = nullptr;
    QComboBox *depthUnitBox = nullptr;
    QPushButton *closeButton = nullptr;

private:
    void showColor();
    int m_color = 0;
};

} // namespace kestrane
