#pragma once
// Point tables as the data file reader leaves them, for the tests of the line builder and of the
// commands that lay lines out.

#include <vector>

#include "survey/survey.h"
#include "survey/survey_lines.h"

namespace kestrane::fixture {


struct Row {
    double line;
    double x = kMissing;
    double y = kMissing;
    double position = kMissing;
    double grav = 1.0;
    double mag = kMissing;
    double z = kMissing;
    double gravheight = 0.0;
    double magheight = 0.0;
    double gravcomp = 0;
    double magcomp = 0;
};

// A point table row as the data file reader leaves it.
inline arofdoubleM tableRow(const Row &r)
{
    arofdoubleM row(kPointTableColumns, kMissing);
    row[ptcol::line] = r.line;
    row[ptcol::x] = r.x;
    row[ptcol::y] = r.y;
    row[ptcol::z] = r.z;
    row[ptcol::position] = r.position;
    row[ptcol::grav] = r.grav;
    row[ptcol::mag] = r.mag;
    row[ptcol::gravheight] = r.gravheight;
    row[ptcol::magheight] = r.magheight;
    row[ptcol::gravweight] = row[ptcol::magweight] = 1.0;
    row[ptcol::gravcomp] = r.gravcomp;
    row[ptcol::magcomp] = r.magcomp;
    row[ptcol::gravheighttype] = row[ptcol::magheighttype] = 0.0;
    row[ptcol::gravbase] = row[ptcol::magbase] = 1.0;
    return row;
}

inline ModuleState tableOf(const std::vector<Row> &rows)
{
    ModuleState st;
    for (const auto &r : rows)
        st.pointtable.push_back(tableRow(r));
    return st;
}

inline survey built(const std::vector<Row> &rows, int mode = kReplaceLines, survey s = {})
{
    ModuleState st = tableOf(rows);
    BuildSurveyLines(mode, s, st);
    return s;
}

template <class Points> arofdoubleM positionsOf(const Points &points)
{
    arofdoubleM p;
    for (const auto &o : points)
        p.push_back(o.position);
    return p;
}

} // namespace kestrane::fixture
