#pragma once
// "Program setup" without its window: the texts of the inversion settings it edits with the range
// each must meet, and the cells-grouping table that merges mesh cells into inversion blocks.

#include <string>

#include "engine/inversion_settings.h"

namespace kestrane {

// The texts and marks of the dialog. A text that is not a number or lies outside its range
// leaves its setting as it was.
struct SetupFields {
    int InversionStyle = 1;
    std::string DampingFac, es, sharpness, alfa, minRMS, FlatnessRatio;
    std::string minres0, maxres0, minres1, maxres1;
    int IterNumb = 10;
    bool UseIterNumb = true, useRms = false, cellgrouping = false;
};

// How the dialog shows a setting: fixed point with n + c decimals, c = 1 for |x| >= 1 or 0, else
// the count of leading decimal places.
std::string SetupNumberText(double x, int n);

SetupFields LoadSetupFields(const InversionSettings &s);
void ApplySetupFields(const SetupFields &f, InversionSettings &s);

// The settings "Default" gives: the inversion defaults, and with data a grouping of `rows` mesh
// rows, the top row one cell and every other row two, each row its own group.
void DefaultSetup(InversionSettings &s, bool dataLoaded, int rows);

// The cells-grouping table: one (cells merged, group) pair per mesh row, top row first. Groups
// start at 0 on the top row; rows of one group form a layer of inversion blocks.
class CellGroupTable
{
public:
    explicit CellGroupTable(points &groups) : m_groups(groups) { }

    int rows() const { return static_cast<int>(m_groups.size()); }
    // One row per mesh row, each (1, its own group), when the count differs.
    void Sync(int meshRows);
    // Every row of the row's group merges n cells; refused unless 0 < n < 20.
    bool SetGroupCells(int row, int n);
    // Moves a row to group g, closing the gaps below; refused for the top row, for g outside
    // 0..last row, or when a row below has a smaller group.
    bool SetGroupIndex(int row, int g);
    // "Set widths": the row's group and every row from it down merge n cells (0 < n < 20).
    bool SetWidths(int row, int n);
    // "Set heights": from the row down, every k rows form one group (0 < k < 10).
    bool SetHeights(int row, int k);

private:
    bool valid(int row) const { return row >= 0 && row < rows(); }
    points &m_groups;
};

} // namespace kestrane
