#pragma once
// "Stations locations": the plan coordinates of every station of the line layout in a table, to
// review and correct them. The dialog works on the caller's station array: typed or pasted
// coordinates, the check boxes and coordinates loaded from a text file change the stations
// themselves. Stations that share a location are shown in red.

#include <QDialog>

#include <functional>
#include <vector>

class QTableWidget;
class QTableWidgetItem;
class QToolButton;

namespace kestrane {

// The survey's headers use names that Qt's keywords take; the station record is enough here.
struct obs;
using adata = std::vector<obs>;

class StationLocationsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit StationLocationsDialog(QWidget *parent = nullptr);

    // Shares the caller's stations (which must outlive the dialog's use) and fills the table:
    // name, X, Y, Z with 2 decimals, a check box for the active flag.
    void setStations(adata *stations);
    adata *stations() const { return m_stations; }

    // A typed X, Y or Z is stored when it reads as a number; other text is refused and the cell
    // shows the station's value again.
    void validateCell(int row, int column);
    // Whether another station has exactly the same X and Y (the row's text is red).
    bool sharedLocation(int row) const;
    // Ctrl+C: the selected cells as tab-separated lines. Ctrl+V: the text pasted from the current
    // cell on, never adding rows or columns, then every station's X, Y and Z read back from its
    // row (kMissing where a cell does not read as a number).
    void copySelection();
    void paste(const QString &text);
    // The tool bar's button: coordinates from a text file chosen through chooseFile (an open
    // dialog "Coordinates text file" unless replaced), read through the one guard. False when
    // the file cannot be read; `why` then gets the guard's message where it refused the file.
    bool loadCoordinatesFile(const QString &path, QString *why = nullptr);
    void onLoadClicked();
    std::function<QString()> chooseFile;

    QTableWidget *table;
    QToolButton *loadButton;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRow(int row, int decimals);
    void writeCoordinates(int row, int decimals);
    void refreshColors();
    void onItemChanged(QTableWidgetItem *item);

    adata *m_stations = nullptr;
    bool m_filling = false;
};

} // namespace kestrane
