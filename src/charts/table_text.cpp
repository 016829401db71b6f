/*
 * Joins the cells of a table's first selected range into text, tabs between cells and line feeds
 * between rows; without a selection the text is empty.
 */
#include "charts/table_text.h"

#include <QStringList>
#include <QTableWidget>

namespace kestrane {

QString SelectedCellsText(const QTableWidget &table)
{
    const QList<QTableWidgetSelectionRange> ranges = table.selectedRanges();
    if (ranges.isEmpty())
        return {};
    const QTableWidgetSelectionRange &r = ranges.front();
    QStringList lines;
    for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
        QStringList cells;
        for (int c = r.leftColumn(); c <= r.rightColumn(); ++c) {
            // A cell without an item gives null; the empty string keeps later columns in place.
            const QTableWidgetItem *item = table.item(row, c);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace kestrane
