#pragma once
// The model of a line as a spreadsheet: the cell mesh as a table of cell values, or the layered
// model as a table of points with their parameter values. The tables are built as text (numbers
// by ValueToStr) and written as an .xlsx workbook of one sheet.

#include <filesystem>
#include <string>
#include <vector>

#include "numerics/expected.h"
#include "survey/layers.h"

namespace kestrane {

class MeshModel;

// Rows of cells from (0, 0); an empty text is an empty cell.
struct SheetTable {
    std::vector<std::vector<std::string>> rows;

    void set(std::size_t column, std::size_t row, std::string text);
    const std::string &at(std::size_t column, std::size_t row) const;
};

// The mesh table: row 1 "X" and the X nodes from column 2, row 2 "Elev" and the displayed
// elevation of the relief at each node, then per cell row "Z<r>", its lower Z node and the
// values of grid [column][row] (two decimals, relative precision).
SheetTable MeshSheet(const MeshModel &mesh, const std::vector<std::vector<double>> &grid,
                     double displayOffset, double displayFactor);

// The layer table: a header "#", "X", "Z", "lay" and the parameter names, then the surface
// points of the top layer and, for every deeper layer, one row per boundary node of the second
// layer, each with the five parameters at its X (one decimal, relative precision). The mesh
// gives the X range of the parameter nodes, the X nodes and the relief.
SheetTable LayerSheet(const MeshModel &mesh, const alayers &layers,
                      const std::vector<std::string> &parameterNames, double displayOffset);

// Writes the table as the one sheet of an .xlsx workbook (the file replaced whole).
Expected<void> WriteSheetXlsx(const std::filesystem::path &file, const SheetTable &table);

} // namespace kestrane
