#pragma once
// The two windows of a line's topography: "Coordinates", where the columns of a text table are
// tagged with roles and turned into altitudes of the station positions, and the "Topography
// editor", a table of the positions whose altitudes may be typed or pasted.

#include <QDialog>

#include "io/topography_table.h"

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace kestrane {

class TopographyCoordinatesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TopographyCoordinatesDialog(QWidget *parent = nullptr);

    // The point table the import works on: the caller fills it before the dialog is shown and
    // reads it after OK.
    arc2M topopoints;
    bool importmode = false;
    bool replaced = false;

    // Fills the grid with the positions of `topopoints` and the file's table; the reader's
    // message when the file cannot be read (the grid then shows the stations only).
    Expected<void> readlnf(const QString &file);
    // The same from a table already read.
    void setGrid(const TopoGrid &grid);
    const TopoGrid &grid() const { return m_grid; }
    // A column's role as the drop-down of row 0 sets it.
    void setRole(int column, const QString &role);

    // True when altitudes could be assigned (the table is then complete).
    bool InsertCoordinates();
    // "Insert topography": closes with OK when InsertCoordinates succeeds, else stays open.
    void onInsertClicked();

    QTableWidget *table;
    QPushButton *insertButton;

private:
    void onItemChanged(QTableWidgetItem *item);
    TopoGrid m_grid;
    bool m_filling = false;
};

class TopographyEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TopographyEditor(QWidget *parent = nullptr);

    // One row per position: its number, the position and the height (1 decimal, relative).
    void setRows(const arofdoubleM &positions, const arofdoubleM &heights);
    // The "Altitude" cells read as numbers (kMissing for one that is not).
    arofdoubleM altitudes() const;

    // A typed altitude stays only when it reads as a number; else the cell shows its last value.
    void validateCell(int row, int column);
    // Ctrl+C: the selection as tab-separated lines. Ctrl+V (in the "Altitude" column): one value a
    // line from the current row down, never adding rows.
    void copySelection();
    void paste(const QString &text);

    QTableWidget *table;
    QPushButton *okButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onItemChanged(QTableWidgetItem *item);
    QStringList m_accepted; // the last accepted text of every "Altitude" cell
    bool m_filling = false;
};

} // namespace kestrane
