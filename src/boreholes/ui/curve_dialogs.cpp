/*
 * Two Qt dialogs, one that marks up a text table for import as curves and one that edits curve
 * display settings. In the import dialog the parsed table is the single source of truth: the grid
 * is rebuilt from it, the combo boxes and the start and end buttons write back to it, and the
 * curves are built from it, not from the grid's items. The settings dialog is a plain value
 * editor: a settings struct is copied into the widgets, and a new one is read back from them.
 */
#include "boreholes/ui/curve_dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "boreholes/borehole_drawing.h"

namespace kestrane {

namespace {

QString q(const std::string &s) { return QString::fromStdString(s); }

QStringList choices(const std::vector<std::string> &list)
{
    QStringList out;
    for (const auto &s : list)
        out << q(s);
    return out;
}

} // namespace

CurveImportDialog::CurveImportDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Export text data"));
    m_grid = new QTableWidget(this);
    m_grid->setToolTip(tr("Select column headers  in first row"));
    m_grid->horizontalHeader()->setVisible(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    startButton = new QPushButton(tr("Start"), this);
    endButton = new QPushButton(tr("End"), this);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setToolTip(tr("Import data"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(endButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    connect(startButton, &QPushButton::clicked, this, &CurveImportDialog::onStart);
    connect(endButton, &QPushButton::clicked, this, &CurveImportDialog::onEnd);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    // Data rows are picked whole, the header rows by cell.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_grid->setSelectionBehavior(row >= 2 ? QAbstractItemView::SelectRows
                                              : QAbstractItemView::SelectItems);
    });
    fillGrid();
    resize(640, 420);
}

// Replaces the whole table, so roles, units and marked rows set for the previous text are dropped
// with it.
void CurveImportDialog::LoadText(std::string_view text)
{
    m_table = LoadImportTable(text);
    fillGrid();
}

QComboBox *CurveImportDialog::roleBox(int column) const
{
    return qobject_cast<QComboBox *>(m_grid->cellWidget(0, column));
}

// Gives null where no combo box was placed, as in column 0 or in a table without a "Type" header;
// fillUnits relies on this.
QComboBox *CurveImportDialog::unitBox(int column) const
{
    return qobject_cast<QComboBox *>(m_grid->cellWidget(1, column));
}

// A table with more than two rows and "Type" in its first cell gets combo boxes over rows 0 and 1.
// Other tables are shown as plain text.
void CurveImportDialog::fillGrid()
{
    m_grid->clear();
    m_grid->setRowCount(m_table.rowCount());
    m_grid->setColumnCount(m_table.columnCount());
    for (int r = 0; r < m_table.rowCount(); ++r)
        for (int c = 0; c < m_table.columnCount(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(q(m_table.cells[std::size_t(r)][std::size_t(c)])));
    if (m_table.rowCount() <= 2 || m_table.cells[0][0] != "Type") {
        colourRows();
        return;
    }
    // Column 0 holds the row labels, so it gets no combo boxes.
    for (int c = 1; c < m_table.columnCount(); ++c) {
        auto *role = new QComboBox(m_grid);
        role->addItems(choices(ImportRoles()));
        // Set before the signal is connected, so that showing the stored role does not count as a
        // change by the user.
        role->setCurrentText(q(m_table.cells[0][std::size_t(c)]));
        // The table must take the new role before fillUnits runs, because fillUnits reads the role
        // from the table.
        connect(role, &QComboBox::currentTextChanged, this, [this, c](const QString &text) {
            SetColumnRole(m_table, c, text.toStdString());
            fillUnits(c);
        });
        m_grid->setCellWidget(0, c, role);
        auto *unit = new QComboBox(m_grid);
        connect(unit, &QComboBox::currentTextChanged, this, [this, c](const QString &text) {
            if (!text.isEmpty())
                m_table.cells[1][std::size_t(c)] = text.toStdString();
        });
        m_grid->setCellWidget(1, c, unit);
        // Needs the unit box already in the grid, since fillUnits looks it up there and returns if
        // it finds none.
        fillUnits(c);
    }
    colourRows();
}

void CurveImportDialog::fillUnits(int column)
{
    QComboBox *unit = unitBox(column);
    if (!unit)
        return;
    const std::string role = m_table.cells[0][std::size_t(column)];
    const std::string chosen = m_table.cells[1][std::size_t(column)];
    // Refilling the box selects its first item. Unblocked, that would write this unit into the
    // table as if the user had picked it.
    QSignalBlocker block(unit);
    unit->clear();
    unit->addItems(choices(UnitChoices(role)));
    unit->setEnabled(unit->count() > 0);
    unit->setCurrentText(q(chosen));
}

// The order of the tests sets the priority: header rows stay yellow even if marked, and a row that
// is both start and end shows green.
void CurveImportDialog::colourRows()
{
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        QColor colour = Qt::white;
        if (r < 2)
            colour = Qt::yellow;
        else if (r == m_table.startRow)
            colour = Qt::green;
        else if (r == m_table.endRow)
            colour = Qt::red;
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (QTableWidgetItem *item = m_grid->item(r, c))
                item->setBackground(colour);
    }
}

// The result is -1 when the grid has no current cell; the lower bounds in onStart and onEnd reject
// that.
int CurveImportDialog::selectedRow() const
{
    return m_grid->currentRow();
}

void CurveImportDialog::onStart()
{
    const int row = selectedRow();
    if (row > 1) {
        m_table.startRow = row;
        colourRows();
    }
}

void CurveImportDialog::onEnd()
{
    const int row = selectedRow();
    if (row > 0) {
        m_table.endRow = row;
        colourRows();
    }
}

// The qualified name is needed because this method hides the free function. The current row is
// passed on as it is, so it can be -1.
std::vector<ImportedCurve> CurveImportDialog::BuildCurves(double nullValue, LengthUnit unit) const
{
    return kestrane::BuildCurves(m_table, nullValue, selectedRow(), unit);
}

CurveSettingsDialog::CurveSettingsDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Settings"));
    logBox = new QCheckBox(tr("To logarithm"), this);
    normingBox = new QComboBox(this);
    normingBox->addItems({tr("common limits"), tr("common limits/med"), tr("med")});
    dataIndexBox = new QSpinBox(this);
    dataIndexBox->setRange(0, 1000);
    colorButton = new QPushButton(tr("Color"), this);
    titleEdit = new QLineEdit(this);
    depthUnitBox = new QComboBox(this);
    depthUnitBox->addItems({QStringLiteral("m"), QStringLiteral("km"), QStringLiteral("ft")});
    closeButton = new QPushButton(tr("Close"), this);
    auto *form = new QFormLayout(this);
    form->addRow(logBox);
    form->addRow(tr("Type of norming"), normingBox);
    form->addRow(tr("Data index"), dataIndexBox);
    form->addRow(colorButton);
    form->addRow(tr("Title"), titleEdit);
    form->addRow(tr("Depth units"), depthUnitBox);
    form->addRow(closeButton);
    connect(colorButton, &QPushButton::clicked, this, &CurveSettingsDialog::showColor);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void CurveSettingsDialog::setSettings(const CurveSettings &s)
{
    logBox->setChecked(s.logscale);
    // The stored value is an index into the three norming entries; anything outside 0 to 2 falls
    // back to the first.
    normingBox->setCurrentIndex(s.norming >= 0 && s.norming <= 2 ? s.norming : 0);
    dataIndexBox->setValue(s.dataindex);
    m_color = s.color;
    titleEdit->setText(q(s.caption));
    depthUnitBox->setCurrentText(q(s.depthUnit));
}

CurveSettings CurveSettingsDialog::settings() const
{
    CurveSettings s;
    s.logscale = logBox->isChecked();
    s.norming = normingBox->currentIndex();
    s.dataindex = dataIndexBox->value();
    s.color = m_color;
    s.caption = titleEdit->text().toStdString();
    s.depthUnit = depthUnitBox->currentText().toStdString();
    return s;
}

// Switching off also resets the unit to "m", so settings() then reports metres. A later
// setSettings() can still change the unit, because disabling only stops user input.
void CurveSettingsDialog::setDepthUnitsEnabled(bool on)
{
    depthUnitBox->setEnabled(on);
    if (!on)
        depthUnitBox->setCurrentText(QStringLiteral("m"));
}

void CurveSettingsDialog::showColor()
{
    const Rgb rgb = WindowsColor(m_color);
    const QColor chosen = QColorDialog::getColor(QColor(rgb.r, rgb.g, rgb.b), this);
    // Cancelling the colour dialog yields an invalid colour, which leaves m_color as it was.
    // Otherwise red goes into the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 128
    // * 256 = 33023.
    if (chosen.isValid())
        m_color = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
}

} // namespace kestrane
