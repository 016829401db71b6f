// The cells of a table's first selected range as text other programs paste: tab between cells,
// a line per row.
#pragma once

#include <QString>

class QTableWidget;

namespace kestrane {

// Empty when nothing is selected; no line break after the last row.
QString SelectedCellsText(const QTableWidget &table);

} // namespace kestrane
