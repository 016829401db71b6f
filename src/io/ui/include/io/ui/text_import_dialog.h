#pragma once
// "Import text data": a text table or a spreadsheet in a grid whose first two rows tag each
// column with a role and a unit; "Start" and "End" mark the first and last data rows, "Read
// every" the row step. The caller loads a file, shows the dialog and on OK asks for the data
// file's text.

#include <QAbstractTableModel>
#include <QDialog>

#include <optional>
#include <string>

#include "io/text_import.h"

class QSpinBox;
class QTableView;
class QToolButton;

namespace kestrane {

// The grid over the table: row 0 the roles, row 1 the units, then the data rows; column 0 the
// captions and row numbers.
class ImportGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ImportGridModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const ImportTable &table() const { return m_t; }
    void setTable(ImportTable t);
    void setRows(int start, int end, int every);
    // The choices of a role or unit cell; empty for other cells.
    QStringList choices(const QModelIndex &index) const;

private:
    ImportTable m_t;
};

class TextImportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TextImportDialog(QWidget *parent = nullptr);

    QTableView *grid = nullptr;
    QSpinBox *readEverySpin = nullptr; // "Read every"
    QToolButton *okButton = nullptr; // "OK"
    QToolButton *startButton = nullptr; // "Start"
    QToolButton *endButton = nullptr; // "End"

    // Load a table into the grid; a file that cannot be read leaves the grid as it was and gives
    // the message.
    Expected<void> LoadTextFile(const QString &file);
    Expected<void> LoadSpreadsheet(const QString &file);

    // The grid's table as tagged now, with the dialog's row step.
    ImportTable table() const;
    // A role or unit chosen in a column's drop-down list (data column j is grid column j + 1).
    void chooseRole(int column, const QString &role);
    void chooseUnit(int column, const QString &unit);
    // The data file's text of the tagged rows; nothing when the roles are unusable or no row is
    // in the range (see ImportedDataText).
    std::optional<std::string> WriteImportedData(int &utmzone) const;

private:
    void setStartRow();
    void setEndRow();
    ImportGridModel *m_model = nullptr;
};

} // namespace kestrane
