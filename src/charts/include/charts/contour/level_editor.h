#pragma once
// The level editor ("Edit levels"): a table of the contour levels with their band colours, line
// colours and flags, the two palettes with a histogram of the data over the levels, and the level
// files (".lvl" written and read, ".clr" read). The small "Automatic" dialog spreads the levels
// between a minimum and a maximum.
//
// The table's first row is its header. Right button on a colour cell: the colour dialog for that
// colour (the band column's upper half is the band below the level, the lower half the band
// above it). Right button on a header: the band or line palette in the palette dialog, or, on the
// level column, "Automatic". On the flag column's header the left button sets every flag and the
// right button clears them. Only the level and the flag columns are edited in place; a level that
// is not a number is refused.

#include <QDialog>

#include <functional>
#include <optional>

#include "charts/grad_palette.h"
#include "numerics/arrays.h"
#include "numerics/expected.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace kestrane {

// Table columns.
enum LevelColumn { kLevelNumber = 0, kLevelBands, kLevelLine, kLevelValue, kLevelFlag };

// "Automatic": the first and the last level in two edits, "Logarithmic", "Apply".
class AutomaticLevelsDialog : public QDialog {
    Q_OBJECT

public:
    explicit AutomaticLevelsDialog(QWidget *parent = nullptr);

    // The edits show the first and the last level.
    void ShowLevels(const arofdoubleM &levels);
    // "Apply": refused (the field marked) while an edit is not a number.
    bool apply();
    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    bool logarithmic() const;

    QLineEdit *minEdit;
    QLineEdit *maxEdit;
    QCheckBox *logCheck;

private:
    double m_min = kMissing;
    double m_max = kMissing;
};

class ContourLevelEditor : public QDialog {
    Q_OBJECT

public:
    explicit ContourLevelEditor(QWidget *parent = nullptr);
    ~ContourLevelEditor() override;

    arofdoubleM Levels;
    arofintM FillColors; // one more than the levels
    arofintM LineColors;
    arofboolM LevelFlags;
    int LevelCount = 0;
    // The section's palettes, lent while the editor is open.
    TGradPalette *LinePalette = nullptr;
    TGradPalette *FillPalette = nullptr;
    bool LevelsChanged = false;
    arofdoubleM HistogramValues;
    bool HistogramLog = false;

    // Fills the table from the arrays.
    void RefreshTable();

    // Reads a level (".lvl") or colour (".clr") file by its extension and rebuilds the palettes
    // from its colours; a file of another kind, or one without levels, changes nothing (false).
    // `note` receives what the user should know of a damaged file (empty when none).
    Expected<bool> LoadLevels(const QString &fileName, QString *note = nullptr);
    // Writes the levels as a level file; the name takes the extension ".lvl".
    Expected<void> SaveLevels(QString &fileName);

    // The table's commands, as the mouse gives them (row 0 is the header, row k + 1 level k).
    void cellPressed(int row, int column, Qt::MouseButton button, bool upperHalf);
    // An edited level; false (the old text back) when the text is not a number.
    bool setLevelText(int level, const QString &text);
    // The histogram the palette dialog shows.
    arofintM histogram() const;

    QTableWidget *levelTable;
    QToolButton *loadButton;
    QToolButton *saveButton;

    // The colour dialog (replaced by tests): the chosen colour, nothing when cancelled.
    std::function<std::optional<int>(int initial)> chooseColor;

private:
    void editPalette(bool lines);
    void automaticLevels();
    void itemChanged(QTableWidgetItem *item);
    void loadWithDialog();
    void saveWithDialog();

    bool m_refreshing = false;
    AutomaticLevelsDialog *m_automatic = nullptr;
};

} // namespace kestrane
