/*
 * Shows topography as a table in two dialogs, one that inserts points from a table file and one
 * that edits altitudes by position. In the first, m_grid holds the data and the widget mirrors it:
 * readlnf() fills both, cell edits and role choices are written back to m_grid, and the insert
 * button works from m_grid alone. In the second, the table itself holds the altitudes, setRows()
 * fills it and altitudes() reads it back. Both raise m_filling while code writes cells, so that
 * the itemChanged handlers react to edits and not to the fill.
 */
#include "io/ui/topography_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "charts/table_text.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// Items are editable by default, so only the read-only case touches the flags. The caller hands
// the new item to a table, which then owns it.
QTableWidgetItem *centred(const QString &text, bool editable)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

// --- "Coordinates" ---------------------------------------------------------------------------

TopographyCoordinatesDialog::TopographyCoordinatesDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("crdfrm"));
    setWindowTitle(tr("Coordinates"));
    auto *layout = new QVBoxLayout(this);
    table = new QTableWidget(this);
    table->setObjectName(QStringLiteral("AdvStringGrid1"));
    table->setToolTip(tr("Select column headers  in first row"));
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    layout->addWidget(table, 1);
    insertButton = new QPushButton(tr("Insert topography"), this);
    insertButton->setObjectName(QStringLiteral("SpeedButton2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(insertButton);
    layout->addLayout(buttons);
    connect(insertButton, &QPushButton::clicked, this,
            &TopographyCoordinatesDialog::onInsertClicked);
    connect(table, &QTableWidget::itemChanged, this, &TopographyCoordinatesDialog::onItemChanged);
    resize(560, 420);
}

// Uses topopoints and importmode, so both must be set before the call. On failure the table is
// still refilled, from an empty input, and the error goes to the caller; a grid from an earlier
// file does not stay on screen.
Expected<void> TopographyCoordinatesDialog::readlnf(const QString &file)
{
    arofdoubleM positions;
    for (const arc2 &p : topopoints)
        positions.push_back(p.position);
    Expected<TopoGrid> g = ReadTopoTableFile(file.toStdString(), positions, importmode);
    if (!g) {
        setGrid(*ReadTopoTable({}, positions, importmode));
        return Unexpected<Error>(g.error());
    }
    setGrid(*g);
    return {};
}

// Replaces the whole grid: the copy in m_grid comes first, then cells, then one drop-down of roles
// over row 0 for each column from 1 on.
void TopographyCoordinatesDialog::setGrid(const TopoGrid &grid)
{
    m_grid = grid;
    // setItem() emits itemChanged, which would send each cell straight back into m_grid through
    // onItemChanged().
    m_filling = true;
    table->clear();
    table->setRowCount(m_grid.rows());
    table->setColumnCount(m_grid.cols());
    for (int r = 0; r < m_grid.rows(); ++r)
        for (int c = 0; c < m_grid.cols(); ++c) {
            // Row 0 takes the roles through its drop-downs; columns 0 and 2 are numbering.
            const bool editable = r > 0 && c != 0 && c != 2;
            table->setItem(r, c, centred(qs(m_grid.at(r, c)), editable));
        }
    for (int c = 1; c < m_grid.cols(); ++c) {
        auto *box = new QComboBox(table);
        for (std::string_view role : croles)
            box->addItem(QString::fromLatin1(role.data(), static_cast<int>(role.size())));
        // findText() gives -1 for a text that is not among the roles, and max() turns that into
        // the first entry.
        box->setCurrentIndex(std::max(0, box->findText(qs(m_grid.at(0, c)))));
        // The activated signal comes from a user's choice and not from setCurrentIndex(), so
        // setRole() can set the box without calling itself again.
        connect(box, &QComboBox::activated, this,
                [this, c, box](int) { setRole(c, box->currentText()); });
        table->setCellWidget(0, c, box);
    }
    m_filling = false;
}

// Keeps three places in step: m_grid, the item under the drop-down and the drop-down itself.
// Column 0 has no drop-down and is refused, as is a column outside the grid.
void TopographyCoordinatesDialog::setRole(int column, const QString &role)
{
    if (column <= 0 || column >= m_grid.cols())
        return;
    m_grid.at(0, column) = role.toStdString();
    m_filling = true;
    table->item(0, column)->setText(role);
    if (auto *box = qobject_cast<QComboBox *>(table->cellWidget(0, column)))
        box->setCurrentIndex(std::max(0, box->findText(role)));
    m_filling = false;
}

void TopographyCoordinatesDialog::onItemChanged(QTableWidgetItem *item)
{
    if (m_filling || item->row() >= m_grid.rows() || item->column() >= m_grid.cols())
        return;
    m_grid.at(item->row(), item->column()) = item->text().toStdString();
}

bool TopographyCoordinatesDialog::InsertCoordinates()
{
    // The qualified name is needed because this method hides the free function of the same name.
    return kestrane::InsertCoordinates(m_grid, topopoints, importmode, replaced);
}

void TopographyCoordinatesDialog::onInsertClicked()
{
    // A refused insert leaves the dialog open with the grid as it was edited.
    if (InsertCoordinates())
        accept();
}

// --- "Topography editor" ---------------------------------------------------------------------

TopographyEditor::TopographyEditor(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("tmedfrm"));
    setWindowTitle(tr("Topography editor"));
    auto *layout = new QVBoxLayout(this);
    table = new QTableWidget(0, 3, this);
    table->setObjectName(QStringLiteral("AdvStringGrid1"));
    table->setHorizontalHeaderLabels({tr("#"), tr("Position, m"), tr("Altitude")});
    table->verticalHeader()->setVisible(false);
    // Routes the table's key presses through eventFilter(), which takes copy and paste before the
    // table sees them.
    table->installEventFilter(this);
    layout->addWidget(table, 1);
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(okButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(table, &QTableWidget::itemChanged, this, &TopographyEditor::onItemChanged);
    resize(360, 480);
}

// Makes one row for each position. Heights may be fewer: with 5 positions and 3 heights, the last
// two rows get kMissing.
void TopographyEditor::setRows(const arofdoubleM &positions, const arofdoubleM &heights)
{
    // Without this, setItem() on column 2 would reach validateCell() before m_accepted has an
    // entry for that row.
    m_filling = true;
    const int n = static_cast<int>(positions.size());
    table->setRowCount(n);
    m_accepted.clear();
    for (int r = 0; r < n; ++r) {
        const double h = r < static_cast<int>(heights.size()) ? heights[std::size_t(r)] : kMissing;
        table->setItem(r, 0, centred(QString::number(r + 1), false));
        table->setItem(r, 1, centred(qs(ValueToStr(positions[std::size_t(r)], 1, true)), false));
        const QString height = qs(ValueToStr(h, 1, true));
        table->setItem(r, 2, centred(height, true));
        m_accepted << height;
    }
    m_filling = false;
}

// Returns one value per row in row order, with kMissing for text that gives no finite number.
// Relies on setRows() having put an item in column 2 of each row.
arofdoubleM TopographyEditor::altitudes() const
{
    arofdoubleM out;
    for (int r = 0; r < table->rowCount(); ++r) {
        const double v = StrToValue(table->item(r, 2)->text().toStdString());
        out.push_back(std::isfinite(v) ? v : kMissing);
    }
    return out;
}

// Checks an altitude after an edit or a paste. A finite, non-missing value becomes the row's new
// accepted text; anything else puts the last accepted text back.
void TopographyEditor::validateCell(int row, int column)
{
    if (column != 2 || row < 0 || row >= table->rowCount())
        return;
    QTableWidgetItem *item = table->item(row, column);
    const double v = StrToValue(item->text().trimmed().toStdString());
    // Restoring the text emits itemChanged again, and the flag stops that from re-entering this
    // method.
    m_filling = true;
    if (isMissing(v) || !std::isfinite(v))
        item->setText(m_accepted[row]);
    else
        m_accepted[row] = item->text();
    m_filling = false;
}

void TopographyEditor::onItemChanged(QTableWidgetItem *item)
{
    if (!m_filling)
        validateCell(item->row(), item->column());
}

void TopographyEditor::copySelection()
{
    if (table->selectedRanges().isEmpty())
        return;
    const QString text = SelectedCellsText(*table);
    // The final newline leaves one empty piece when the text is split, which paste() drops.
    QApplication::clipboard()->setText(text + QLatin1Char('\n'));
}

// Writes downwards from the current row and adds no rows: with 10 rows and the current row at
// index 8, five pasted lines fill only indexes 8 and 9. It acts only when the altitude column is
// current.
void TopographyEditor::paste(const QString &text)
{
    if (table->currentColumn() != 2)
        return;
    const int rows = table->rowCount();
    const int row0 = std::max(0, table->currentRow());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size() && row0 + i < rows; ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The first field of a pasted line is its altitude.
        const QString cell = line.split(QLatin1Char('\t')).value(0).trimmed();
        // m_filling is off here on purpose, so each pasted text passes through onItemChanged() to
        // validateCell() and a bad one reverts alone.
        table->item(row0 + i, 2)->setText(cell);
    }
}

bool TopographyEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            // Returning true ends the event here, so the table's own key handling does not run as
            // well.
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            paste(QApplication::clipboard()->text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kestrane
