/*
 * Converts a ProjectFile to the bytes of a project file and back, and saves or opens such files.
 * The format has no field names: a version comes first, then values in a fixed order, so each
 * write function has a read function that must take the same fields in the same sequence. The
 * version opens or closes gates, and both sides ask the same gate before an optional block.
 * Reading goes from the raw bytes, through the inflater if they are compressed, into a
 * ProjectReader; broken input surfaces as an exception, which readProject turns into an error with
 * a result code.
 */
#include "io/project_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <optional>

#include "numerics/file_replace.h"
#include "project_container.h"
#include "project_layout.h"
#include "project_lines.h"
#include "project_stream.h"

namespace kestrane {

namespace {

// Gates of the first part of the file.
constexpr double kGateSharpness = 12353.0;
constexpr double kGateJoint = 12351.0;
constexpr double kGateUtmZone = 12354.0;
constexpr double kGateDerivatives = 12355.0;
constexpr double kGateScaledX = 12357.0;
constexpr double kGateMultiplier = 12359.0;
constexpr double kGateCharts = 12360.0;
constexpr double kGatePointSeries = 12361.0;
constexpr double kGateViewer3D = 12362.0;
constexpr double kGatePlanMap = 12363.0;

// Values most points leave at 0 (derivatives, spare values): a 0 makes no block, and values all
// missing (the derivatives of an opened data file) share one block, so a large survey read back
// costs no more than it did before it was saved. Every other value, -0 too, is kept as it stands.
template <std::size_t N> void readRarelySet(ProjectReader &r, OnDemandValues<N> &values)
{
    // All N values are taken from the stream before any is judged, so the reader stands behind the
    // block on both ways out.
    std::array<double, N> read{};
    for (double &v : read)
        v = r.d();
    if (std::all_of(read.begin(), read.end(), [](double v) { return v == kMissing; })) {
        values.fill(kMissing);
        return;
    }
    // Zeros are passed over, not stored, so `values` must be fresh: an older value in a slot would
    // survive. From 0, 0, 5 only slot 2 is set.
    for (std::size_t k = 0; k < N; ++k) {
        const double v = read[k];
        // -0.0 compares equal to 0.0, so only the sign bit tells it apart.
        if (v != 0.0 || std::signbit(v))
            values[k] = v;
    }
}

constexpr int kReservedBlock = 1000;
constexpr int kDiscardedStrings = 31;
// Counts what writePoint puts out: 25 values up to magheighttype and 7 derivatives. A field added
// to the record must be added here too, since readSurvey sizes its count check by it.
constexpr int kPointFields = 32;    // the point record of the current layout
// The 25 values without derivatives, less `extra`, which the oldest format does not have.
constexpr int kOldPointFields = 24; // of the oldest format
constexpr int kTopoPointFields = 6;
constexpr int kUtmZoneOfOlderFiles = 30;
constexpr double kMultiplierOfOlderFiles = 100.0;

// x on the disk is x / kProjectCoordinateScale. With a factor of 1 nothing is computed, so that
// every bit of x survives (a signalling NaN included).
double scaledX(double x, bool reading)
{
    if constexpr (kProjectCoordinateScale == 1.0)
        return x;
    else
        return reading ? x * kProjectCoordinateScale : x / kProjectCoordinateScale;
}

using Gates = ProjectGates;

// ---- writing ----

void writeCharts(ProjectWriter &w, const ProjectFile &f)
{
    // Blocks the project does not have are written with default values, because the reader takes
    // these fields whenever the gate is open. Nothing marks them as absent, so after reading back
    // the optionals are set.
    const ProjectChartTexts c = f.charts.value_or(ProjectChartTexts{});
    const InversionOptions &o = f.inversion.options;
    const InversionSwitches &sw = f.inversion.switches;
    const EulerWindowSettings e = f.euler.value_or(EulerWindowSettings{});
    // The colour ranges stand here and again in the survey section; both come from the survey.
    w.p(f.survdata.valuerange[kGravity]);
    w.p(f.survdata.valuerange[kMagnetics]);
    w.s(c.palettetexts[0]);
    w.s(c.palettetexts[1]);
    w.s(c.meshMarkers);
    w.s(c.meshSection);
    w.s(c.meshLeftAxis);
    w.s(c.meshBottomAxis);
    w.s(c.contourSection);
    w.s(c.contourLeftAxis);
    w.s(c.contourBottomAxis);
    w.s(c.dataLeftAxis);
    w.s(c.dataBottomAxis);
    w.s(c.polygonChart);
    w.s(c.polygonLeftAxis);
    w.s(c.polygonBottomAxis);
    for (const auto &series : c.dataSeries)
        w.s(series);
    w.b(o.RobustSmoothing);
    w.b(sw.GCcriteria1);
    w.b(sw.Diagonalfilter1);
    w.b(sw.limbasedoff);
    w.b(o.LayeredTerm);
    w.d(o.LayeredWeight);
    w.i(o.LayeredTopRows);
    w.i(o.LayeredWindow);
    w.i(e.structureIndex);
    w.s(e.windowSize);
    w.s(e.errorLimit);
    w.i(e.iterations);
    w.b(e.autoWindow);
    w.b(f.Probabilityinversion1);
    // An unset choice is stored as false and comes back as a set false.
    w.b(f.Downwarding1.value_or(false));
    w.b(f.Compactprobabilityinversion1);
}

void writeViewer3D(ProjectWriter &w, const ProjectViewer3D &v)
{
    // Any change of order or type here needs the same change in readViewer3D, and a new field
    // needs a gate of its own, or files already written would be read out of step.
    w.s(v.palette);
    w.b(v.individualScales);
    w.d(v.xfactor);
    w.d(v.yfactor);
    w.d(v.zfactor);
    w.arC(v.colorlimits);
    w.b(v.MSuseext);
    w.b(v.drawBoreholes);
    w.i(v.zoom);
    w.d(v.elevation);
    w.d(v.rotation);
    w.s(v.leftAxis);
    w.s(v.depthAxis);
    w.s(v.bottomAxis);
    w.i(v.cutKind);
    w.s(v.cutDepth);
}

void writePlanMap(ProjectWriter &w, const ProjectPlanMap &m)
{
    // The three arrays of flags and colours carry no names either; readPlanMap relies on this
    // exact sequence.
    w.arB(m.flags);
    w.d(m.centrefraction);
    w.d(m.centre);
    w.d(m.amplitude);
    w.d(m.xscale);
    w.d(m.yscale);
    w.arI(m.colors);
    w.i(m.style);
    w.d(m.low);
    w.d(m.high);
    w.s(m.leftAxis);
    w.s(m.bottomAxis);
    w.i(m.leftAxisValue);
    w.i(m.bottomAxisValue);
}

void writeJoint(ProjectWriter &w, const ProjectFile &f, const Gates &g)
{
    const InversionOptions &o = f.inversion.options;
    w.d(o.CouplingWeight);
    w.i(o.OffLayers);
    w.b(f.inversion.switches.Seismicdata2);
    w.b(f.inversion.switches.Invert1);
    // A missing velocity model is written as an empty array of arrays and reads back as a model
    // that is present but empty.
    w.ararD(f.velmodel.value_or(ararofdoubleM{}));
    // This gate lies inside the joint block, so the sharpness can be stored only where the joint
    // gate is open as well.
    if (g.at(kGateSharpness))
        w.d(o.sharpness);
}

void writePoint(ProjectWriter &w, const obs &p, bool calculated, const Gates &g)
{
    // The division by the coordinate scale belongs to the gate: readPoint multiplies back under
    // the same condition, and a file without it holds x as it is.
    w.d(g.at(kGateScaledX) ? scaledX(p.x, false) : p.x);
    w.d(p.y);
    w.d(p.z);
    w.d(p.extra);
    w.d(p.gravgroup);
    w.d(p.maggroup);
    w.d(p.position);
    w.b(p.gravbelow);
    w.b(p.magbelow);
    w.d(p.gravheight);
    w.d(p.magheight);
    if (calculated) {
        // With `calculated` the model response takes the place of the measurements. The first pair
        // keeps the gaps of the data, the second pair does not: with grav missing and gravcalc
        // 3.5, the grav field gets the missing mark and the gravread field gets 3.5.
        w.d(isValid(p.grav) ? p.gravcalc : kMissing);
        w.d(isValid(p.mag) ? p.magcalc : kMissing);
        w.d(p.gravcalc);
        w.d(p.magcalc);
    } else {
        w.d(p.grav);
        w.d(p.mag);
        w.d(p.gravread);
        w.d(p.magread);
    }
    w.d(p.linenumber);
    w.b(p.active);
    w.d(p.magweight);
    w.d(p.gravweight);
    w.i(p.gravcomp);
    w.i(p.magcomp);
    w.d(p.gravbase);
    w.d(p.magbase);
    w.i(p.gravheighttype);
    w.i(p.magheighttype);
    if (g.at(kGateDerivatives)) {
        for (const double v : p.deriv)
            w.d(v);
    }
}

void writeSurvey(ProjectWriter &w, const survey &s, bool calculated, const Gates &g)
{
    w.b(s.infinitenodes);
    if (g.at(kGateUtmZone))
        w.i(s.utmzone);
    // These strings have no meaning here but hold their place in the layout; readSurvey skips the
    // same number.
    w.emptyStrings(kDiscardedStrings);
    w.i(s.activeline);
    w.b(s.areal);
    w.arD(s.positions);
    w.arD(s.heights);
    w.arC(s.profiletopo);
    w.ararD(s.savedgrid);
    w.p(s.valuerange[kGravity]);
    w.p(s.valuerange[kMagnetics]);
    w.i(static_cast<int>(s.topotriangles.size()));
    for (const auto &t : s.topotriangles)
        w.arI(t);
    // The count goes before the records because nothing marks their end. The reader checks it
    // before it makes room for the points.
    w.i(static_cast<int>(s.allpoints.size()));
    for (const auto &p : s.allpoints)
        writePoint(w, p, calculated, g);
    w.i(static_cast<int>(s.topo3d.size()));
    for (const auto &t : s.topo3d) {
        w.d(t.x);
        w.d(t.y);
        w.d(t.z);
        for (const double v : t.spare)
            w.d(v);
    }
}

// ---- reading ----

void readCharts(ProjectReader &r, ProjectFile &f)
{
    // emplace() makes the texts and, below, the Euler settings present even if the file holds only
    // defaults. The inversion options are overwritten in place, on top of what readCurrentLayout
    // put there.
    ProjectChartTexts &c = f.charts.emplace();
    InversionOptions &o = f.inversion.options;
    InversionSwitches &sw = f.inversion.switches;
    EulerWindowSettings &e = f.euler.emplace();
    // The survey section sets the colour ranges again; the later values stand.
    f.survdata.valuerange[kGravity] = r.p();
    f.survdata.valuerange[kMagnetics] = r.p();
    c.palettetexts[0] = r.s();
    c.palettetexts[1] = r.s();
    c.meshMarkers = r.s();
    c.meshSection = r.s();
    c.meshLeftAxis = r.s();
    c.meshBottomAxis = r.s();
    c.contourSection = r.s();
    c.contourLeftAxis = r.s();
    c.contourBottomAxis = r.s();
    c.dataLeftAxis = r.s();
    c.dataBottomAxis = r.s();
    c.polygonChart = r.s();
    c.polygonLeftAxis = r.s();
    c.polygonBottomAxis = r.s();
    for (auto &series : c.dataSeries)
        series = r.s();
    o.RobustSmoothing = r.b();
    sw.GCcriteria1 = r.b();
    sw.Diagonalfilter1 = r.b();
    sw.limbasedoff = r.b();
    o.LayeredTerm = r.b();
    o.LayeredWeight = r.d();
    o.LayeredTopRows = r.i();
    o.LayeredWindow = r.i();
    e.structureIndex = r.i();
    e.windowSize = r.s();
    e.errorLimit = r.s();
    e.iterations = r.i();
    e.autoWindow = r.b();
    f.Probabilityinversion1 = r.b();
    f.Downwarding1 = r.b();
    // r.b() must stand first: with the operands swapped, && would skip the read whenever
    // Probabilityinversion1 is set, and every later field would be taken one value too early. If a
    // file has both switches on, only Probabilityinversion1 stays on.
    f.Compactprobabilityinversion1 = r.b() && !f.Probabilityinversion1;
}

ProjectViewer3D readViewer3D(ProjectReader &r)
{
    // The fields are read in separate statements because their order is the order on the disk.
    ProjectViewer3D v;
    v.palette = r.s();
    v.individualScales = r.b();
    v.xfactor = r.d();
    v.yfactor = r.d();
    v.zfactor = r.d();
    v.colorlimits = r.arC();
    v.MSuseext = r.b();
    v.drawBoreholes = r.b();
    v.zoom = r.i();
    v.elevation = r.d();
    v.rotation = r.d();
    v.leftAxis = r.s();
    v.depthAxis = r.s();
    v.bottomAxis = r.s();
    v.cutKind = r.i();
    v.cutDepth = r.s();
    return v;
}

ProjectPlanMap readPlanMap(ProjectReader &r)
{
    ProjectPlanMap m;
    m.flags = r.arB();
    m.centrefraction = r.d();
    m.centre = r.d();
    m.amplitude = r.d();
    m.xscale = r.d();
    m.yscale = r.d();
    m.colors = r.arI();
    m.style = r.i();
    m.low = r.d();
    m.high = r.d();
    m.leftAxis = r.s();
    m.bottomAxis = r.s();
    m.leftAxisValue = r.i();
    m.bottomAxisValue = r.i();
    return m;
}

void readJoint(ProjectReader &r, const Gates &g, ProjectFile &f)
{
    InversionOptions &o = f.inversion.options;
    // These values replace the current ones. Without the sharpness gate the sharpness keeps the
    // value it had in the current settings.
    o.CouplingWeight = r.d();
    o.OffLayers = r.i();
    f.inversion.switches.Seismicdata2 = r.b();
    f.inversion.switches.Invert1 = r.b();
    f.velmodel = r.ararD();
    if (g.at(kGateSharpness))
        o.sharpness = r.d();
}

// The point record; the oldest format lacks the third auxiliary value, the scaling of x and the
// derivative slots.
obs readPoint(ProjectReader &r, const Gates &g, bool oldest)
{
    obs p;
    p.x = r.d();
    // `oldest` is asked before the gate here and below, so the gates have no say in the oldest
    // format.
    if (!oldest && g.at(kGateScaledX))
        p.x = scaledX(p.x, true);
    p.y = r.d();
    p.z = r.d();
    if (!oldest)
        p.extra = r.d();
    p.gravgroup = r.d();
    p.maggroup = r.d();
    p.position = r.d();
    p.gravbelow = r.b();
    p.magbelow = r.b();
    p.gravheight = r.d();
    p.magheight = r.d();
    // These four fields are read as measurements whatever the writer put there. A file saved with
    // `calculated` therefore opens with the model response as its data, and gravcalc and magcalc
    // are not restored.
    p.grav = r.d();
    p.mag = r.d();
    p.gravread = r.d();
    p.magread = r.d();
    p.linenumber = r.d();
    p.active = r.b();
    p.magweight = r.d();
    p.gravweight = r.d();
    p.gravcomp = r.i();
    p.magcomp = r.i();
    p.gravbase = r.d();
    p.magbase = r.d();
    p.gravheighttype = r.i();
    p.magheighttype = r.i();
    if (!oldest && g.at(kGateDerivatives)) {
        readRarelySet(r, p.deriv);
    } else {
        // Absent derivatives are marked as missing, not left at 0, which would pass for a measured
        // value.
        p.deriv.fill(kMissing);
    }
    return p;
}

void readSurvey(ProjectReader &r, const Gates &g, bool oldest, survey &s)
{
    s.infinitenodes = r.b();
    // r.i() runs only if the file has the field; otherwise nothing is consumed and the zone is 30.
    s.utmzone = !oldest && g.at(kGateUtmZone) ? r.i() : kUtmZoneOfOlderFiles;
    r.skipStrings(kDiscardedStrings);
    (void)r.i(); // the active line of the writer: the reader always starts on the first line
    s.activeline = 0;
    s.areal = r.b();
    s.positions = r.arD();
    s.heights = r.arD();
    s.profiletopo = r.arC();
    s.savedgrid = r.ararD();
    s.valuerange[kGravity] = r.p();
    s.valuerange[kMagnetics] = r.p();

    s.topotriangles.resize(r.roundedCount(8));
    for (auto &t : s.topotriangles)
        t = r.arI();

    // The 7 taken off are the derivatives, so a point has 24, 32 or 25 values.
    const int fields =
        oldest ? kOldPointFields : (g.at(kGateDerivatives) ? kPointFields : kPointFields - 7);
    // At 8 bytes a value, a point takes 192, 256 or 200 bytes. The reader gets this size along
    // with the count, so the size has to match what readPoint really consumes.
    const std::size_t n = r.roundedCount(8 * static_cast<std::size_t>(fields));
    s.allpoints.reserve(n);
    for (std::size_t k = 0; k < n; ++k)
        s.allpoints.push_back(readPoint(r, g, oldest));

    // The six values are x, y, z and the spare ones, so 48 bytes a point.
    s.topo3d.resize(r.roundedCount(8 * kTopoPointFields));
    for (auto &t : s.topo3d) {
        t.x = r.d();
        t.y = r.d();
        t.z = r.d();
        readRarelySet(r, t.spare);
    }
}

ProjectFile readCurrentLayout(ProjectReader &r, double version, const InversionSettings &current)
{
    // The gates come from the version in the file, not from the newest one, so a block is read
    // only if that version wrote it.
    const Gates g(version);
    ProjectFile f;
    // The file is laid over the current settings: an option it does not store keeps the value the
    // program has now.
    f.inversion = current;
    // The exception to that rule: a file without the field gets 100, not the multiplier now in
    // use. It must be set before the gate, which may overwrite it.
    f.inversion.switches.gradientsMultiplier = kMultiplierOfOlderFiles;
    if (g.at(kGateMultiplier)) {
        f.inversion.switches.gradientsMultiplier = r.d();
        f.vertinfinity = r.d();
    }
    if (g.at(kGateCharts))
        readCharts(r, f);
    if (g.at(kGatePointSeries))
        f.pointSeries = r.s();
    if (g.at(kGateViewer3D))
        f.viewer3d = readViewer3D(r);
    if (g.at(kGatePlanMap))
        f.planmap = readPlanMap(r);
    // The reserved block is there in every version and keeps its place between the plan map and
    // the joint block.
    r.skip(kReservedBlock);
    if (g.at(kGateJoint))
        readJoint(r, g, f);
    // From here on no section is optional as a whole. The survey goes first because its bytes do;
    // the lines and the closing part follow in the order of ProjectFileBytesAt.
    readSurvey(r, g, false, f.survdata);
    ReadProjectLines(r, g, f);
    ReadProjectClosing(r, g, f);
    return f;
}

// The oldest format, its version read: every whole value rounded to the nearest.
ProjectFile readOldestLayout(ProjectReader &r, const InversionSettings &current)
{
    // Must come before the first whole value is read. The version is already taken by
    // ReadProjectFields, so the stream stands at the reserved block.
    r.roundWholes();
    r.skip(kReservedBlock);
    ProjectFile f;
    f.inversion = current;
    f.inversion.switches.gradientsMultiplier = kMultiplierOfOlderFiles;
    // The gates are passed only to satisfy the signature: with `oldest` true, readSurvey and
    // readPoint consult none of them. The format ends after the lines, so no closing part is read.
    readSurvey(r, Gates(kOldProjectFileVersion), true, f.survdata);
    ReadOldProjectLines(r, f.survdata.lines);
    return f;
}

// The error handed on with the reader's result code; its text and translation stay.
Unexpected<Error> withCode(Error error, int code)
{
    error.code = code;
    return Unexpected<Error>(std::move(error));
}

Expected<ProjectFile> readProject(std::string_view bytes, const std::string *fileName,
                                  const InversionSettings &current, Progress *progress)
{
    const auto corrupt = [&] {
        if (fileName)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "\"%1\" is a corrupt or truncated project."),
                            {*fileName}, kProjectCorrupt);
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Corrupt or truncated project."),
                    kProjectCorrupt);
    };
    // A compressed stream is unpacked as the fields are read: one that stops being a project
    // early ends there, however long it would inflate.
    std::optional<ProjectInflater> inflater;
    const auto streamFailure = [&](const Error &error) {
        if (error.code == kInflateStopped)
            return withCode(error, kProjectStopped);
        // The window translates the unpacker's message as an argument of its own.
        if (fileName)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "\"%1\": %2"),
                            {*fileName, error.message}, kProjectCorrupt);
        return withCode(error, kProjectCorrupt);
    };
    // ReadProjectFields fills this in before it can reject the value, so the catch below knows how
    // far the reading got. It stays 0 if not even the version could be read.
    double version = 0.0;
    try {
        std::optional<ProjectReader> reader;
        if (LooksLikeZlib(bytes))
            reader.emplace(inflater.emplace(bytes, progress));
        else
            reader.emplace(bytes);
        ProjectFile f = ReadProjectFields(*reader, current, version);
        // A file of this version or older ends at its last field. More bytes mean it is not what
        // was written: zeros a power loss left after a shortened stream, which read as empty
        // values. A later version may hold blocks this reader does not know after its fields.
        if (version <= kProjectFileVersion && !reader->atEnd()) {
            if (inflater && inflater->failure())
                return streamFailure(*inflater->failure());
            return corrupt();
        }
        // The fields are complete, but the end of the stream is still to be checked: its checksum
        // comes last, and a later version may have blocks left over. A project whose stream turns
        // out damaged here is refused although its fields were read. Escape can still stop it too.
        if (inflater && !inflater->drain())
            return streamFailure(*inflater->failure());
        return f;
    } catch (const ProjectCorrupt &) {
        if (inflater) {
            // A damaged stream says so rather than what its bytes made of the fields; one whose
            // first value is no version is unpacked no further.
            if (ReadableProjectVersion(version))
                inflater->drain();
            if (inflater->failure())
                return streamFailure(*inflater->failure());
        }
        // Reached for plain bytes, and for a stream that unpacks without error but holds no valid
        // project.
        return corrupt();
    } catch (const ProjectMeshRefused &refused) {
        if (fileName)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "\"%1\" is a corrupt project: a mesh stored for "
                                              "the line %2 cannot be used: %3."),
                            {*fileName, refused.line, refused.cause}, kProjectCorrupt);
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Corrupt project: a mesh stored for the line %1 "
                                          "cannot be used: %2."),
                        {refused.line, refused.cause}, kProjectCorrupt);
    } catch (const std::bad_alloc &) {
        // A project within every count check may still be more than this machine holds.
        if (fileName)
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "There is not enough memory to open \"%1\"."),
                            {*fileName}, kProjectIoFailed);
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages",
                                      "There is not enough memory to open the project."),
                    kProjectIoFailed);
    }
}

} // namespace

ProjectFile ReadProjectFields(ProjectReader &r, const InversionSettings &current, double &version)
{
    // Stored in the caller's variable before the check, so it is known there even when the
    // exception is thrown.
    version = r.d();
    if (!ReadableProjectVersion(version))
        throw ProjectCorrupt{};
    // The oldest format is recognised by its exact version, not by a range; every other readable
    // version goes through the gates.
    if (version == kOldProjectFileVersion)
        return readOldestLayout(r, current);
    return readCurrentLayout(r, version, current);
}

std::string ProjectFileBytesAt(const ProjectFile &f, bool calculated, double version)
{
    // `version` decides which blocks are written, and the same number goes into the file, so the
    // reader opens the same gates. Only the gated layout can be produced: writePoint, for one,
    // always writes `extra`, which the oldest format lacks.
    const Gates g(version);
    ProjectWriter w;
    w.d(version);
    if (g.at(kGateMultiplier)) {
        w.d(f.inversion.switches.gradientsMultiplier);
        w.d(f.vertinfinity);
    }
    if (g.at(kGateCharts))
        writeCharts(w, f);
    if (g.at(kGatePointSeries))
        w.s(f.pointSeries.value_or(std::string()));
    if (g.at(kGateViewer3D))
        writeViewer3D(w, f.viewer3d.value_or(ProjectViewer3D{}));
    if (g.at(kGatePlanMap))
        writePlanMap(w, f.planmap.value_or(ProjectPlanMap{}));
    // Written whatever the version, as the reader skips it without asking a gate.
    w.reserved(kReservedBlock);
    if (g.at(kGateJoint))
        writeJoint(w, f, g);
    writeSurvey(w, f.survdata, calculated, g);
    WriteProjectLines(w, f, calculated, g);
    WriteProjectClosing(w, f, g);
    return w.take();
}

std::string ProjectFileBytes(const ProjectFile &f, bool calculated)
{
    return ProjectFileBytesAt(f, calculated, kProjectFileVersion);
}

Expected<ProjectFile> ReadProjectBytes(std::string_view bytes, const InversionSettings &inversion,
                                       Progress *progress)
{
    // Without a file name the error texts are the ones that name no file.
    return readProject(bytes, nullptr, inversion, progress);
}

Expected<ProjectFile> ReadProjectFile(const std::string &fileName,
                                      const InversionSettings &inversion, Progress *progress,
                                      std::uint64_t memoryBudget)
{
    auto bytes = ReadWholeFile(fileName, memoryBudget);
    // A file that could not be read, or was refused for its size, keeps its own message but counts
    // as an input failure, not as a corrupt project.
    if (!bytes)
        return withCode(bytes.error(), kProjectIoFailed);
    // `bytes` must stay alive during this call, since a compressed project is unpacked straight
    // from it.
    return readProject(*bytes, &fileName, inversion, progress);
}

Expected<std::string> WriteProjectFile(const std::string &fileName, const ProjectFile &project,
                                       bool calculated, bool zipped)
{
    std::string target = fileName;
    std::string bytes = ProjectFileBytes(project, calculated);
    if (zipped) {
        target = ZippedProjectName(fileName);
        // Packing is done before the disk is touched, so if it fails the file already there stays
        // as it is.
        auto packed = DeflateProject(bytes);
        if (!packed)
            return withCode(packed.error(), kProjectIoFailed);
        bytes = std::move(*packed);
    }
    if (auto written = ReplaceFileContents(target, bytes); !written)
        return withCode(written.error(), kProjectIoFailed);
    // The name really written. For a zipped save it can differ from `fileName`: "a.dat" gives
    // "a.zgmp", and the caller has to go on with that name.
    return target;
}

} // namespace kestrane
