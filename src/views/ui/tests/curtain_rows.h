#pragma once
// The fence viewer's rows of the window tests: n straight curtains across the plan.

#include "views/sect3d.h"

namespace kestrane::test {

// n curtains 2 × 1 cells each, row k from (0, 100 k) to (1000, 100 k), of values k and k + 1
// (parameter 0) and 10 k (parameter 1); extents and automatic colour limits made.
inline void addCurtains(Sect3dState &s, int n)
{
    for (int k = 1; k <= n; ++k) {
        fdata row;
        row.xnodes = {0, 500, 1000};
        row.znodes = {0, 100};
        row.params = {{{double(k)}, {k + 1.0}}, {{10.0 * k}, {10.0 * k}}};
        row.polyline = {{0, 100.0 * k}, {1000, 100.0 * k}};
        row.surveyline = k - 1;
        s.rows.push_back(row);
        s.PrepareLine(k);
        s.BuildLineMesh(k);
    }
    s.ComputeExtents();
    s.paramlog[0] = false;
    s.AutoColorLimits();
}

} // namespace kestrane::test
