/*
 * Shows stations in a table and writes edits straight into the caller's list, whose pointer is
 * kept, so the list must outlive its use here and keep its length while shown: row r stands for
 * station r. Typed cells come in through the table's change signal, while pasted text and loaded
 * files change stations in bulk and then recolour the rows. Since the table signals the program's
 * own writes too, these run under one flag that makes the change handler ignore them. Stations
 * sharing the same X and Y are shown in red.
 */
#include "io/ui/station_locations_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <utility>

#include "charts/table_text.h"
#include "charts/translated_error.h"
#include "numerics/codepage.h"
#include "numerics/data_file.h"
#include "numerics/number_text.h"
#include "survey/line_layout.h"

namespace kestrane {

namespace {

enum Column { kName = 0, kX = 1, kY = 2, kZ = 3, kActive = 4, kColumns = 5 };

double &coordinate(obs &o, int column)
{
    // Anything other than kX or kY ends at z, so callers must pass a coordinate column; the loops
    // here run from kX to kZ.
    return column == kX ? o.x : column == kY ? o.y : o.z;
}

} // namespace

StationLocationsDialog::StationLocationsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("locfrm"));
    setWindowTitle(tr("Stations locations"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    loadButton = new QToolButton(bar);
    loadButton->setObjectName(QStringLiteral("SpeedButton1"));
    loadButton->setText(tr("Load coordinates"));
    bar->addWidget(loadButton);
    layout->addWidget(bar);
    connect(loadButton, &QToolButton::clicked, this, &StationLocationsDialog::onLoadClicked);

    table = new QTableWidget(0, kColumns, this);
    table->setObjectName(QStringLiteral("AdvStringGrid1"));
    table->setHorizontalHeaderLabels({QStringLiteral("name"), QStringLiteral("X"),
                                               QStringLiteral("Y"), QStringLiteral("Z"),
                                               QStringLiteral("v")});
    table->verticalHeader()->setVisible(false);
    // The dialog sees the table's key presses first and can take copy and paste from it.
    table->installEventFilter(this);
    layout->addWidget(table, 1);
    connect(table, &QTableWidget::itemChanged, this, &StationLocationsDialog::onItemChanged);

    // Kept as a replaceable callable, so that loading can run without the file dialog. An empty
    // path means nothing was chosen.
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            tr("Coordinates text file") + QStringLiteral(" (*)"));
    };
    resize(460, 520);
}

void StationLocationsDialog::setStations(adata *stations)
{
    m_stations = stations;
    // Set before the table is cleared and filled, or each new item would come back through
    // onItemChanged as a user's edit. A null list gives zero rows.
    m_filling = true;
    const int n = stations ? int(stations->size()) : 0;
    table->clearContents();
    table->setRowCount(n);
    for (int r = 0; r < n; ++r)
        fillRow(r, 2);
    m_filling = false;
    refreshColors();
}

void StationLocationsDialog::fillRow(int row, int decimals)
{
    const obs &o = (*m_stations)[std::size_t(row)];
    // Labels are held in code page 1251, while fromStdString expects UTF-8; without the conversion
    // Cyrillic names would come out garbled.
    auto *name = new QTableWidgetItem(QString::fromStdString(cp1251ToUtf8(o.label.str())));
    name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable); // the fixed column
    table->setItem(row, kName, name);
    // The empty items must exist before writeCoordinates, which sets text on them without checking
    // for null.
    for (int c = kX; c <= kZ; ++c)
        table->setItem(row, c, new QTableWidgetItem());
    writeCoordinates(row, decimals);
    auto *check = new QTableWidgetItem();
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(o.active ? Qt::Checked : Qt::Unchecked);
    table->setItem(row, kActive, check);
    for (int c = 0; c < kColumns; ++c)
        table->item(row, c)->setTextAlignment(Qt::AlignCenter);
}

void StationLocationsDialog::writeCoordinates(int row, int decimals)
{
    // The old flag is put back instead of false, because fillRow calls this while setStations is
    // still filling; clearing it here would let the rest of the fill through as edits.
    const bool wasFilling = std::exchange(m_filling, true);
    obs &o = (*m_stations)[std::size_t(row)];
    for (int c = kX; c <= kZ; ++c)
        table->item(row, c)->setText(
            QString::fromStdString(ValueToStr(coordinate(o, c), decimals, true)));
    m_filling = wasFilling;
}

bool StationLocationsDialog::sharedLocation(int row) const
{
    if (!m_stations || row < 0 || row >= int(m_stations->size()))
        return false;
    const obs &o = (*m_stations)[std::size_t(row)];
    // Compares X and Y exactly and leaves Z out, the same rule as the red colouring; the row
    // itself is skipped.
    for (std::size_t i = 0; i < m_stations->size(); ++i)
        if (int(i) != row && (*m_stations)[i].x == o.x && (*m_stations)[i].y == o.y)
            return true;
    return false;
}

void StationLocationsDialog::refreshColors()
{
    if (!m_stations)
        return;
    // Count every location once instead of comparing all pairs.
    std::map<std::pair<double, double>, int> count;
    for (const obs &o : *m_stations)
        ++count[{o.x, o.y}];
    // Setting a colour also raises itemChanged. Without the flag, validateCell would call this
    // method, whose colouring would call validateCell again.
    const bool wasFilling = std::exchange(m_filling, true);
    for (int r = 0; r < table->rowCount(); ++r) {
        const obs &o = (*m_stations)[std::size_t(r)];
        const QBrush brush = count[{o.x, o.y}] > 1 ? QBrush(Qt::red) : QBrush(Qt::black);
        // Starts at kX, so the name keeps its own colour while the check box column is coloured
        // with the coordinates.
        for (int c = kX; c < kColumns; ++c)
            if (QTableWidgetItem *item = table->item(r, c))
                item->setForeground(brush);
    }
    m_filling = wasFilling;
}

// Takes a typed coordinate into its station. Text that gives no valid number is replaced by the
// station's present value with two decimals; accepted text stays as typed. Rows or columns outside
// the coordinates are ignored.
void StationLocationsDialog::validateCell(int row, int column)
{
    if (!m_stations || row < 0 || row >= int(m_stations->size()) || column < kX || column > kZ)
        return;
    QTableWidgetItem *item = table->item(row, column);
    const double v = StrToValue(item->text().toStdString());
    obs &o = (*m_stations)[std::size_t(row)];
    if (isValid(v)) {
        coordinate(o, column) = v;
    } else {
        const bool wasFilling = std::exchange(m_filling, true);
        item->setText(QString::fromStdString(ValueToStr(coordinate(o, column), 2, true)));
        m_filling = wasFilling;
    }
    // A moved station can join or leave a shared location, which changes the colour of other rows
    // as well, so the whole table is recoloured.
    refreshColors();
}

void StationLocationsDialog::onItemChanged(QTableWidgetItem *item)
{
    if (m_filling || !m_stations)
        return;
    const int row = item->row(), column = item->column();
    // The check box is stored directly and needs no recolouring, since the colour depends on X and
    // Y alone.
    if (column == kActive) {
        if (row >= 0 && row < int(m_stations->size()))
            (*m_stations)[std::size_t(row)].active = item->checkState() == Qt::Checked;
        return;
    }
    validateCell(row, column);
}

void StationLocationsDialog::copySelection()
{
    if (table->selectedRanges().isEmpty())
        return;
    const QString text = SelectedCellsText(*table);
    // The closing line break makes the text end like a spreadsheet's; paste drops the empty last
    // line it causes.
    QApplication::clipboard()->setText(text + QLatin1Char('\n'));
}

void StationLocationsDialog::paste(const QString &text)
{
    if (!m_stations)
        return;
    const int rows = table->rowCount();
    // With no current cell Qt reports -1, which becomes row 0. A current name cell moves to X, so
    // names are not overwritten: "5", tab, "6" pasted there goes to X and Y.
    const int row0 = std::max(0, table->currentRow());
    const int col0 = std::max(int(kX), table->currentColumn());
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    m_filling = true;
    // Cells beyond the last row or column are dropped; a paste adds no rows.
    for (int i = 0; i < lines.size() && row0 + i < rows; ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList cells = line.split(QLatin1Char('\t'));
        for (int k = 0; k < cells.size() && col0 + k < kColumns; ++k)
            table->item(row0 + i, col0 + k)->setText(cells[k]);
    }
    for (int r = 0; r < rows; ++r) {
        obs &o = (*m_stations)[std::size_t(r)];
        for (int c = kX; c <= kZ; ++c)
            coordinate(o, c) = StrToValue(table->item(r, c)->text().toStdString());
        // Pasted text can reach the check box column, where it has no meaning; the check state is
        // left as it was.
        table->item(r, kActive)->setText(QString());
    }
    m_filling = false;
    refreshColors();
}

bool StationLocationsDialog::loadCoordinatesFile(const QString &path, QString *why)
{
    if (!m_stations)
        return false;
    // Through the one guard: a pipe, a device, a folder or a file above 64 MB is refused.
    const Expected<std::string> bytes = ReadTextFileBytes(
        path.toStdString(), 64u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a coordinates file."));
    if (!bytes) {
        if (why)
            *why = TranslatedError(bytes.error());
        return false;
    }
    // The rows are rewritten in place after this, now with one decimal, where setStations shows
    // two.
    LoadStationCoordinates(*m_stations, *bytes);
    for (int r = 0; r < table->rowCount(); ++r)
        writeCoordinates(r, 1);
    refreshColors();
    return true;
}

void StationLocationsDialog::onLoadClicked()
{
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty())
        return;
    QString why;
    // The reason stays empty when there is no station list, hence the general message as a
    // fallback.
    if (!loadCoordinatesFile(path, &why))
        QMessageBox::warning(this, windowTitle(),
                             why.isEmpty() ? tr("Cannot read the file %1.").arg(path) : why);
}

bool StationLocationsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == table && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the key from the table, which would otherwise handle it too.
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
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
