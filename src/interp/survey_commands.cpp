/*
 * Fills the survey without a measured data file and gives existing points their elevations.
 * MakeSyntheticSurvey replaces the survey with one straight line of evenly spaced stations.
 * ImportTopographyFile reads the bytes and hands them to ImportTopography, which takes either
 * scattered points or a height profile, depending on whether the survey is areal. After a relief
 * is applied, the nodes of the affected lines are dropped, so heights must be set before a line's
 * model is built again.
 */
#include "interp/survey_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "interp/data_curves.h"
#include "numerics/data_file.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "survey/list_routines.h"
#include "survey/survey_lines.h"
#include "survey/topography.h"

namespace kestrane {

bool MakeSyntheticSurvey(const SyntheticSurveyInput &input, MainWindowState &state)
{
    if (!input.gravity && !input.magnetics)
        return false;
    // All checks come before the first write, so a refused input leaves the state untouched. Three
    // points or more also keep n - 1 below from being zero.
    if (input.points < 3 || !std::isfinite(input.minimum) || !std::isfinite(input.maximum)
        || isMissing(input.minimum) || isMissing(input.maximum))
        return false;
    survey &s = state.survdata;
    const int n = input.points;
    s.areal = false;
    s.allpoints.assign(static_cast<std::size_t>(n), obs{});
    for (int i = 0; i < n; ++i) {
        obs &p = s.allpoints[static_cast<std::size_t>(i)];
        // Both ends are included: 5 points from 0 to 100 lie at 0, 25, 50, 75 and 100.
        p.position = input.minimum + (input.maximum - input.minimum) * i / (n - 1);
        // A method that was not asked for is marked missing, while a requested one carries the
        // synthetic marker in place of a reading.
        p.grav = input.gravity ? kSyntheticStation : kMissing;
        p.mag = input.magnetics ? kSyntheticStation : kMissing;
        p.gravbase = p.magbase = 1.0;
        p.gravweight = p.magweight = 1.0;
        p.gravcomp = p.magcomp = 0;
    }
    s.linepoints.clear();
    tlinesd line;
    line.sensorkind = 0;
    line.geometrychanged = true;
    line.geocoords = {{input.minimum, 0.0}, {input.maximum, 0.0}};
    line.hasgrav = input.gravity;
    line.hasmag = input.magnetics;
    // The line refers to its stations by index in allpoints; here the two orders are the same.
    line.pointindex.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        line.pointindex[static_cast<std::size_t>(i)] = i;
    s.lines.assign(1, std::move(line));
    s.activeline = 0;
    // Positions, heights and the reader's table would otherwise still describe the survey just
    // replaced.
    s.positions.clear();
    s.heights.clear();
    state.readerstate.pointtable.clear();
    state.dataloaded = false;
    return true;
}

void AddUniqueXY(arofcomplexM &list, complexM pair)
{
    if (isMissing(pair.re))
        return;
    // Both parts must agree within 1e-5 to count as a repeat: (10, 5) and (10.000001, 5) are one
    // pair, but (10, 5) and (10, 6) are both kept.
    for (const complexM &c : list)
        if (std::fabs(c.re - pair.re) < 1e-5 && std::fabs(c.im - pair.im) < 1e-5)
            return;
    list.push_back(pair);
}

namespace {

// A line's models are built again for a new relief.
void dropLineNodes(tlinesd &line)
{
    line.geometrychanged = true;
    line.nodes.clear();
    line.nodes2.clear();
    line.xnodes.clear();
}

bool validActiveLine(const survey &s)
{
    // Guards the indexing of s.lines; the sign is tested before the cast to an unsigned type.
    return s.activeline >= 0 && static_cast<std::size_t>(s.activeline) < s.lines.size();
}

} // namespace

TopographyImport ImportTopography(std::string_view text, survey &s)
{
    TopographyImport result;
    arpoi3d points;
    arofcomplexM pairs;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        const arofdoubleM numbers = ParseDoubleLine(text.substr(start, end - start));
        // The count of numbers decides: three for an areal survey, two for a profile. Other lines,
        // such as headings, are passed over without an error.
        if (s.areal && numbers.size() == 3)
            AddTopoPoint(points, numbers[0], numbers[1], numbers[2]);
        else if (!s.areal && numbers.size() == 2)
            AddUniqueXY(pairs, {numbers[0], numbers[1]});
        start = end + 1;
    }
    // Counted before the list is moved into the survey, and reported even when there are too few
    // points to apply.
    result.arealPoints = static_cast<int>(points.size());
    result.profilePairs = static_cast<int>(pairs.size());

    if (points.size() >= 5) {
        s.topo3d = std::move(points);
        // The triangles have to be built from the new points before TopoElevation is asked for
        // heights.
        BuildTopoTriangles(s);
        for (obs &p : s.allpoints)
            p.z = TopoElevation(s, p.x, p.y);
        // The line's points too, where they are a list of their own.
        for (obs &p : s.linepoints)
            p.z = TopoElevation(s, p.x, p.y);
        // The areal relief lies under all lines, so each one loses its nodes; a profile below
        // affects the active line alone.
        for (tlinesd &line : s.lines)
            dropLineNodes(line);
        result.applied = true;
    }
    if (pairs.size() >= 3 && validActiveLine(s)) {
        // Interpolation runs along ascending positions.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const complexM &a, const complexM &b) { return a.re < b.re; });
        s.profiletopo = pairs;
        // The heights go into linepoints before StoreCurrentLine is called, so that it works with
        // the new ones.
        for (obs &p : s.linepoints)
            p.z = InterpPoints(pairs, p.position);
        StoreCurrentLine(s);
        dropLineNodes(s.lines[static_cast<std::size_t>(s.activeline)]);
        result.applied = true;
    }
    return result;
}

Expected<TopographyImport> ImportTopographyFile(const std::string &file, survey &s)
{
    // The size limit is 512 * 2^20 bytes. A failed read returns its error before the survey is
    // touched.
    const Expected<std::string> bytes = ReadTextFileBytes(
        file, 512u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a topography file."));
    if (!bytes)
        return fail(bytes.error());
    return ImportTopography(*bytes, s);
}

} // namespace kestrane
