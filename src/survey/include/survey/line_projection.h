#pragma once
// Projection of stations onto a line's plan polyline: the foot point, the distance from the line
// and the position along it (0 at the first vertex, negative before it, beyond the line length
// after the last vertex). Shared by the line builder and the line layout window.

#include "numerics/arrays.h"
#include "survey/survey.h"

namespace kestrane {

// The first and last segments reach this far beyond the line's ends.
inline constexpr double kEndSegmentExtension = 100000.0;
// Distance of a station before it is projected, and of a segment that does not take it.
inline constexpr double kUnprojectedDistance = 1e100;
inline constexpr double kNoSegmentDistance = 1e99;

// Foot of the perpendicular from p on the infinite line through a and b (a != b).
complexM PerpendicularFoot(complexM p, complexM a, complexM b);
// Distance of p from the infinite line through a and b (a != b).
double PointLineDistance(complexM p, complexM a, complexM b);

struct SegmentProjection {
    double distance = kNoSegmentDistance; // kNoSegmentDistance: the foot lies off the segment
    complexM foot;
    double sign = 1.0; // -1 on the backward extension of the first segment
};

// Projection of p on segment k (vertex a to vertex b) of a polyline of vertexCount vertices. The
// first segment is extended backwards (and forwards too when it is the only one), the last one
// forwards. The segment must have a length.
SegmentProjection ProjectOnSegment(complexM a, complexM b, complexM p, int k, bool endSegment,
                                   int vertexCount);

struct PolylineProjection {
    double distance = kUnprojectedDistance;
    complexM foot;
    double position = 0.0;
    bool projected = false; // false only for an empty polyline
};

// The nearest segment's projection (the earlier of equally near ones); when no segment takes the
// point, the nearest vertex with its running length. Segments of zero length are passed over.
PolylineProjection ProjectOnPolyline(const arofcomplexM &polyline, complexM p);

// The plan point at a fraction of a polyline's length: 0 at the first vertex, 1 at the last;
// fractions outside 0 … 1 extrapolate along the first or the last segment. (kMissing, kMissing)
// for fewer than two vertices; the first vertex when the polyline has no length.
complexM PolylinePointAt(const arofcomplexM &polyline, double fraction);

// For plan data: every point's foot x becomes kMissing, and every active point is projected on
// the polyline of the line (its foot, distance, position, dlgline = line and dlgindex = its own
// index). The line's lists do not change. Nothing happens for profile data.
void ProjectStations(survey &s, int line);

// For plan data, what marking each line active and projecting its stations, from the last line to
// the first, leaves behind, in one pass over the points and the lines: every station projected
// on its own line (the first line winning for a point listed by several), every foot x but those
// of the first line's stations kMissing, and the first line's stations the active ones.
void ProjectEveryLine(survey &s);

} // namespace kestrane
