#pragma once
// The results that a binary workbook (.xls) stores with its formula cells, read from the bytes of
// the file: the compound file's "Workbook" (BIFF8) or "Book" (BIFF5) stream, one sheet's FORMULA
// records and the STRING records that carry text results. Nothing is evaluated: a formula whose
// result the file does not hold in a known form is named as unreadable instead.
//
// FreeXL, which reads the other cells, gives formula cells as empty; this fills them in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

struct XlsFormulaCell {
    enum Kind { Number, Text, Unreadable };
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    Kind kind = Unreadable;
    double number = 0.0;
    std::string text; // Text: UTF-8; an empty text is an empty cell
};

// The formula cells of the sheet named `sheetName` (UTF-8), or of the first sheet when no sheet
// has that name, in the order of the file. Nothing when the bytes are not a compound file with a
// workbook stream of BIFF5 or BIFF8 records that leads to the sheet.
std::optional<std::vector<XlsFormulaCell>> XlsFormulaResults(std::string_view file,
                                                             std::string_view sheetName);

// "B3" for row 2, column 1 (both from 0).
std::string XlsCellName(unsigned row, unsigned column);

} // namespace kestrane
