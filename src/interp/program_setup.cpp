/*
 * Moves inversion settings to and from the text fields of a setup form, and edits the table that
 * groups mesh rows into inversion cells. Loading formats the numbers as text; applying parses them
 * back and keeps the old value wherever a text is rejected. In the group table each entry pairs a
 * cell count (x) with a group index (y), one entry per mesh row, and its edits refuse bad input by
 * returning false before changing anything.
 */
#include "interp/program_setup.h"

#include <cmath>

#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr int kMaxCells = 20;   // exclusive
constexpr int kMaxHeights = 10; // exclusive

// The text as a number in [lo, hi] (a bound of 0 is no bound on that side), else the old value.
double take(const std::string &text, double lo, double hi, double old)
{
    // StrToValue reports a rejected text as the missing value, so a bad entry in one field does
    // not stop the others from being applied.
    const double v = StrToValue(text, true, lo, hi);
    return isMissing(v) ? old : v;
}

} // namespace

std::string SetupNumberText(double x, int n)
{
    const double a = std::abs(x);
    // Small numbers need more places to show a nonzero digit: 0.004 has a log10 of about -2.4, so
    // c is 3. Zero is handled apart because its logarithm is infinite.
    const int c = a >= 1.0 || a == 0.0 ? 1 : static_cast<int>(std::ceil(std::abs(std::log10(a))));
    return ValueToStrFixed(x, n + c);
}

SetupFields LoadSetupFields(const InversionSettings &s)
{
    SetupFields f;
    f.InversionStyle = s.InversionStyle;
    f.DampingFac = SetupNumberText(s.DampingFac, 0);
    f.es = SetupNumberText(s.es, 1);
    f.sharpness = SetupNumberText(s.options.sharpness, 1);
    f.alfa = SetupNumberText(s.alfa, 1);
    f.minRMS = SetupNumberText(s.minRMS, 0);
    f.FlatnessRatio = SetupNumberText(s.FlatnessRatio, 0);
    f.minres0 = SetupNumberText(s.minres0, 0);
    f.maxres0 = SetupNumberText(s.maxres0, 0);
    f.minres1 = SetupNumberText(s.minres1, 0);
    f.maxres1 = SetupNumberText(s.maxres1, 0);
    f.IterNumb = s.IterNumb;
    f.UseIterNumb = s.UseIterNumb;
    f.useRms = s.useRms;
    f.cellgrouping = s.cellgrouping;
    return f;
}

void ApplySetupFields(const SetupFields &f, InversionSettings &s)
{
    s.minRMS = take(f.minRMS, 0.001, 10, s.minRMS);
    s.useRms = f.useRms;
    // An iteration count outside 1 to 50 is ignored and the old one kept.
    if (f.IterNumb >= 1 && f.IterNumb <= 50)
        s.IterNumb = f.IterNumb;
    s.UseIterNumb = f.UseIterNumb;
    s.minres0 = take(f.minres0, -20, 20, s.minres0);
    s.maxres0 = take(f.maxres0, -20, 20, s.maxres0);
    s.minres1 = take(f.minres1, -10000, 10000, s.minres1);
    s.maxres1 = take(f.maxres1, -10000, 10000, s.maxres1);
    if (f.InversionStyle >= 0 && f.InversionStyle <= 4)
        s.InversionStyle = f.InversionStyle;
    s.DampingFac = take(f.DampingFac, 0.00001, 25, s.DampingFac);
    s.es = take(f.es, 0.0001, 10, s.es);
    s.alfa = take(f.alfa, 0, 5, s.alfa);
    s.options.sharpness = take(f.sharpness, 0, 1, s.options.sharpness);
    s.FlatnessRatio = take(f.FlatnessRatio, 0.1, 10, s.FlatnessRatio);
    s.cellgrouping = f.cellgrouping;
}

void DefaultSetup(InversionSettings &s, bool dataLoaded, int rows)
{
    // Fields are copied one by one from a default-built object, so settings not named here keep
    // their values.
    const InversionSettings d;
    s.minRMS = d.minRMS;
    s.useRms = d.useRms;
    s.IterNumb = d.IterNumb;
    s.UseIterNumb = d.UseIterNumb;
    s.minres0 = d.minres0;
    s.maxres0 = d.maxres0;
    s.minres1 = d.minres1;
    s.maxres1 = d.maxres1;
    s.InversionStyle = d.InversionStyle;
    s.DampingFac = d.DampingFac;
    s.es = d.es;
    s.alfa = d.alfa;
    s.options.sharpness = d.options.sharpness;
    s.FlatnessRatio = d.FlatnessRatio;
    s.cellgrouping = d.cellgrouping;
    s.cellgroups = d.cellgroups;
    if (dataLoaded) {
        s.cellgrouping = true;
        // The top row gets 1 cell and each row below it 2, every row in its own group: three rows
        // add {1,0}, {2,1}, {2,2}.
        for (int i = 0; i < rows; ++i)
            s.cellgroups.push_back({i == 0 ? 1 : 2, i});
    }
}

void CellGroupTable::Sync(int meshRows)
{
    // Edits survive as long as the row count matches; a different count discards them for one
    // group per row.
    if (rows() == meshRows)
        return;
    m_groups.clear();
    for (int i = 0; i < meshRows; ++i)
        m_groups.push_back({1, i});
}

bool CellGroupTable::SetGroupCells(int row, int n)
{
    if (!valid(row) || n <= 0 || n >= kMaxCells)
        return false;
    // Rows of one group must share a cell count, so the change goes to every row with the same
    // index.
    const int group = m_groups[std::size_t(row)].y;
    for (IntPoint &p : m_groups)
        if (p.y == group)
            p.x = n;
    return true;
}

bool CellGroupTable::SetGroupIndex(int row, int g)
{
    if (!valid(row) || row == 0 || g < 0 || g > rows() - 1)
        return false;
    // Rows below may not have a smaller index than the new one.
    for (int j = row + 1; j < rows(); ++j)
        if (m_groups[std::size_t(j)].y < g)
            return false;
    m_groups[std::size_t(row)].y = g;
    const int top = m_groups.front().y;
    for (IntPoint &p : m_groups)
        p.y -= top;
    // Closes gaps so that indices rise by at most one per row. With 0,1,2,3 and row 1 set to 0,
    // the table is 0,0,2,3; row 2 has an excess of 1, and the result is 0,0,1,2.
    for (int j = 1; j < rows(); ++j) {
        const int excess = m_groups[std::size_t(j)].y - m_groups[std::size_t(j - 1)].y - 1;
        if (excess > 0)
            for (int k = j; k < rows(); ++k)
                m_groups[std::size_t(k)].y -= excess;
    }
    // The moved row brings its cell count to the whole group it joined.
    return SetGroupCells(row, m_groups[std::size_t(row)].x);
}

bool CellGroupTable::SetWidths(int row, int n)
{
    if (!SetGroupCells(row, n))
        return false;
    // SetGroupCells has already covered rows above that share the group; this sets everything from
    // the row down.
    for (int j = row; j < rows(); ++j)
        m_groups[std::size_t(j)].x = n;
    return true;
}

bool CellGroupTable::SetHeights(int row, int k)
{
    if (!valid(row) || k <= 0 || k >= kMaxHeights)
        return false;
    const int c = m_groups[std::size_t(row)].y;
    // Integer division starts a new group every k rows: from row 2 with index 2 and k = 2, the
    // indices run 2,2,3,3,4.
    for (int j = row; j < rows(); ++j)
        m_groups[std::size_t(j)].y = c + (j - row) / k;
    return true;
}

} // namespace kestrane
