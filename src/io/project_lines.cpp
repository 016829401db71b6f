/*
 * Turns survey lines, closing settings and station labels into one run of stream values and back
 * again. The readers know a field by its place alone, so a write function and its read partner
 * must list the same fields in the same order and under the same gates. A shared ProjectGates
 * object carries the version through both sides and decides which blocks are present.
 * WriteProjectLines and ReadProjectLines loop over the line records and hand the nested parts to
 * the small helpers; the closing block follows them. The reader fills one ProjectFile as it goes,
 * and the labels at the end need its station points to be there already.
 */
#include "project_lines.h"

#include <cstddef>

#include "project_polygon_text.h"
#include "survey/mesh_constructor.h"
#include "survey/survey_lines.h"

namespace kestrane {

namespace {

// A gate is the lowest version whose files carry the block, since at() tests version >= gate. A
// file of version 12350, for example, has borehole angles, line names, soundings, VES and MT, but
// no closing tail, comments, shot depths, plan positions or labels. Changing a number here shifts
// the reading of files already written.
constexpr double kGateBoreholeAngle = 12346.0;
constexpr double kGateLineName = 12347.0;
constexpr double kGateSoundings = 12348.0; // layered model, seismic and TEM; closing block 1-10
// Lower than the MT gate although MT stands first in the record: in a 12349 file the VES weight
// comes straight after the layers.
constexpr double kGateVes = 12349.0;
constexpr double kGateMt = 12350.0;
constexpr double kGateClosingTail = 12352.0;
constexpr double kGateComments = 12356.0;
constexpr double kGateShotDepths = 12358.0;
constexpr double kGateBoreholePlan = 12364.0;
constexpr double kGateLabels = 12365.0;

// These counts size both the filler that the writer puts out and the stretch that the reader
// passes over. Changing one moves the start of whatever follows, so files already written would be
// read out of step.
constexpr int kDiscardedLineStrings = 6;
constexpr int kReservedLineDoubles = 26;
constexpr int kReservedNodeDoubles = 6;
constexpr int kDiscardedOldLineArrays = 11; // what a version-1234 line ends with
constexpr int kReservedTrailer = 4;
constexpr int kDiscardedTrailerArrays = 11;
constexpr int kReservedClosing = 5;
// Stands before the Euler solutions in a line record. The reader takes solutions when it meets
// exactly this value and otherwise goes straight on to the trailer.
constexpr double kEulerMarker = 256.0;

// Smallest sizes in bytes of the records whose counts the reader checks against the bytes left.
constexpr std::size_t kMinLine = 8 * (kDiscardedLineStrings + kReservedLineDoubles + 30);
// Kind, look and points at 8 bytes apiece give 24. The label is left out because text comments
// alone carry it; a larger minimum could turn away a valid list of label-free comments.
constexpr std::size_t kMinComment = 8 * 3;
constexpr std::size_t kMinBorehole = 8 * 18;
constexpr std::size_t kMinSubPolygon = 8 * 3;
constexpr std::size_t kMinNode = 8 * 8;
constexpr std::size_t kMinDrawnLine = 8 * 4;
constexpr std::size_t kMinLayer = 8 * 30;
constexpr std::size_t kMinMt = 8 * 7;
constexpr std::size_t kMinVes = 8 * 3;
constexpr std::size_t kMinVesReading = 8 * 15;
// Counts x and three arrays, without the two gated depth fields, so that the figure also holds for
// files below 12358.
constexpr std::size_t kMinShot = 8 * 4;
// The 18 slots are 17 fields of the sounding plus the count of its receivers; an empty array still
// takes the slot of its length. Receivers, pulses and gates are checked by their own minimums.
constexpr std::size_t kMinTem = 8 * 18;
constexpr std::size_t kMinTemElement = 8 * 7;
constexpr std::size_t kMinTimeWindow = 8 * 8;
constexpr std::size_t kMinGate = 8 * 4;
// Name to nodes2 makes twelve slots. The layers, which come first in newer files, are not counted
// because versions below 12348 lack them.
constexpr std::size_t kMinState = 8 * 12;
constexpr std::size_t kMinEuler = 8 * 9;
constexpr std::size_t kMinLayerMedia = 8 * 9;

// ---- polygon models ----

void writeGroups(ProjectWriter &w, const AllSpolygon &groups)
{
    // Counts are nested: the number of groups, then the number of polygons in each. An empty group
    // still writes its 0, so the groups after it keep their index.
    w.i(static_cast<int>(groups.size()));
    for (const auto &group : groups) {
        w.i(static_cast<int>(group.size()));
        for (const auto &poly : group) {
            w.arI(poly.nodes);
            w.s(PolygonPropsText(poly.props));
            w.arD({});
        }
    }
}

// `trailingArray`: the current format keeps an empty array after each property text, the oldest
// format none.
AllSpolygon readGroups(ProjectReader &r, bool trailingArray = true)
{
    // A group takes at least the 8 bytes of its own polygon count, which is the smallest size to
    // check the group count against.
    AllSpolygon groups(r.count(8));
    for (auto &group : groups) {
        group.resize(r.count(kMinSubPolygon));
        for (auto &poly : group) {
            poly.nodes = r.arI();
            // Applied even when empty: the slots then keep the defaults.
            ApplyPolygonPropsText(poly.props, r.s());
            if (trailingArray)
                (void)r.arD();
        }
    }
    return groups;
}

// Takes 14 slots per node: eight fields and six reserved doubles. A new field could take over a
// reserved slot, but adding one without giving up a slot would put readNodes out of step.
void writeNodes(ProjectWriter &w, const Tnodes &nodes)
{
    w.i(static_cast<int>(nodes.size()));
    for (const auto &n : nodes) {
        w.d(n.x);
        w.d(n.z);
        w.b(n.fixed);
        w.i(n.topoclass);
        w.i(n.frameclass);
        w.i(n.zindex);
        w.i(n.xindex);
        w.d(n.radius);
        w.reserved(kReservedNodeDoubles);
    }
}

// The oldest format keeps one reserved double fewer per node.
Tnodes readNodes(ProjectReader &r, int reservedDoubles = kReservedNodeDoubles)
{
    // The minimum follows the layout: 64 bytes with six reserved doubles, and 64 - 8 * (6 - 5) =
    // 56 with the five of the oldest format. Both lie below the true size of a node, so the check
    // is a loose one.
    Tnodes nodes(r.count(kMinNode - 8 * std::size_t(kReservedNodeDoubles - reservedDoubles)));
    for (auto &n : nodes) {
        n.x = r.d();
        n.z = r.d();
        n.fixed = r.b();
        n.topoclass = r.i();
        n.frameclass = r.i();
        n.zindex = r.i();
        n.xindex = r.i();
        n.radius = r.d();
        r.skip(reservedDoubles);
    }
    return nodes;
}

void writeDrawnLines(ProjectWriter &w, const lines &drawn)
{
    w.i(static_cast<int>(drawn.size()));
    for (const auto &l : drawn) {
        w.arC(l.vertices);
        w.arD(l.values);
        w.s(l.name);
        w.s(l.look);
    }
}

// Vertices and values each bring their own length, and the two are not compared here. Code that
// pairs them by index has to check that itself.
lines readDrawnLines(ProjectReader &r)
{
    lines drawn(r.count(kMinDrawnLine));
    for (auto &l : drawn) {
        l.vertices = r.arC();
        l.values = r.arD();
        l.name = r.s();
        l.look = r.s();
    }
    return drawn;
}

// ---- comments and boreholes ----

constexpr int kCommentText = 2;

// The kind goes first because it tells the reader whether a label follows. A label held by a
// comment of another kind is not stored.
void writeComments(ProjectWriter &w, const allcoments &all)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &c : all) {
        w.i(c.kind);
        w.s(c.look);
        w.arC(c.points);
        if (c.kind == kCommentText)
            w.s(c.label);
    }
}

allcoments readComments(ProjectReader &r)
{
    allcoments all(r.count(kMinComment));
    for (auto &c : all) {
        c.kind = r.i();
        c.look = r.s();
        c.points = r.arC();
        // Must test the same kind as writeComments. Reading a label that was not written would
        // swallow the start of the next comment.
        if (c.kind == kCommentText)
            c.label = r.s();
    }
    return all;
}

// Two fields depend on the version: the plan position from 12364 and the angle from 12346. They
// sit at different places in the record, so each has its own test.
void writeBoreholes(ProjectWriter &w, const arcar &all, const ProjectGates &g)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &b : all) {
        w.s(b.filename);
        w.i(b.kind);
        w.b(b.logscale);
        w.d(b.position);
        if (g.at(kGateBoreholePlan)) {
            w.d(b.planx);
            w.d(b.plany);
            w.d(b.planz);
        }
        w.d(b.width);
        w.arC(b.samples);
        w.arI(b.patterns);
        w.arI(b.colors);
        w.arS(b.labels);
        // The two limits travel as one pair, minimum first; readBoreholes takes them back from re
        // and im in that order.
        w.p({b.valuemin, b.valuemax});
        w.s(b.caption);
        w.i(b.norming);
        w.i(b.dataindex);
        w.d(b.meanvalue);
        w.arD(b.thicknesses);
        w.arD(b.bottoms);
        if (g.at(kGateBoreholeAngle))
            w.d(b.angle);
    }
}

// Fields that an older file lacks are not assigned, so a borehole from a 12345 file keeps the
// default angle and plan position of its type.
arcar readBoreholes(ProjectReader &r, const ProjectGates &g)
{
    arcar all(r.count(kMinBorehole));
    for (auto &b : all) {
        b.filename = r.s();
        b.kind = r.i();
        b.logscale = r.b();
        b.position = r.d();
        if (g.at(kGateBoreholePlan)) {
            b.planx = r.d();
            b.plany = r.d();
            b.planz = r.d();
        }
        b.width = r.d();
        b.samples = r.arC();
        b.patterns = r.arI();
        b.colors = r.arI();
        b.labels = r.arS();
        const complexM range = r.p();
        b.valuemin = range.re;
        b.valuemax = range.im;
        b.caption = r.s();
        b.norming = r.i();
        b.dataindex = r.i();
        b.meanvalue = r.d();
        b.thicknesses = r.arD();
        b.bottoms = r.arD();
        if (g.at(kGateBoreholeAngle))
            b.angle = r.d();
    }
    return all;
}

// ---- layered model and soundings ----

void writeLayers(ProjectWriter &w, const alayers &all)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &l : all) {
        w.i(l.nodecount);
        w.arC(l.boundary);
        w.arB(l.boundaryfixed);
        w.d(l.nominalthickness);
        w.p(l.thicknesslimits);
        // No count is stored for the parameter kinds. The loop bound is therefore part of the file
        // format: another value of kLayerParamKinds would make existing files unreadable.
        for (int k = 0; k < kLayerParamKinds; ++k) {
            w.arD(l.params[k]);
            w.arB(l.paramfixed[k]);
            w.p(l.paramlimits[k]);
        }
    }
}

// The stored node count and the boundary array are read separately and not compared, so nodecount
// may differ from boundary.size() in a damaged file.
alayers readLayers(ProjectReader &r)
{
    alayers all(r.count(kMinLayer));
    for (auto &l : all) {
        l.nodecount = r.i();
        l.boundary = r.arC();
        l.boundaryfixed = r.arB();
        l.nominalthickness = r.d();
        l.thicknesslimits = r.p();
        for (int k = 0; k < kLayerParamKinds; ++k) {
            l.params[k] = r.arD();
            l.paramfixed[k] = r.arB();
            l.paramlimits[k] = r.p();
        }
    }
    return all;
}

// With `calculated` set, the computed curves go into the observed slots as well as their own. On
// reading, rhoobs then equals rhocalc and phaseobs equals phasecalc, which makes the model's
// response the data of the new project.
void writeMt(ProjectWriter &w, const tmstations &all, bool calculated)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &m : all) {
        w.d(m.position);
        w.s(m.name);
        w.arD(m.periods);
        w.arD(calculated ? m.rhocalc : m.rhoobs);
        w.arD(calculated ? m.phasecalc : m.phaseobs);
        w.arD(m.rhocalc);
        w.arD(m.phasecalc);
    }
}

tmstations readMt(ProjectReader &r)
{
    tmstations all(r.count(kMinMt));
    for (auto &m : all) {
        m.position = r.d();
        m.name = r.s();
        m.periods = r.arD();
        m.rhoobs = r.arD();
        m.phaseobs = r.arD();
        m.rhocalc = r.arD();
        m.phasecalc = r.arD();
    }
    return all;
}

// Stations hold a counted list of readings, and `calculated` swaps the observed resistivity for
// the computed one, as in writeMt. The weight is written unchanged either way.
void writeVes(ProjectWriter &w, const starr &all, bool calculated)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &st : all) {
        w.d(st.position);
        w.s(st.name);
        w.i(static_cast<int>(st.readings.size()));
        for (const auto &v : st.readings) {
            w.d(v.AM);
            w.d(v.AN);
            w.d(v.BM);
            w.d(v.BN);
            w.d(v.ab2);
            // Written without a length, so the size of cacheindex is fixed by the format, and the
            // loop in readVes relies on the same size.
            for (const int c : v.cacheindex)
                w.i(c);
            // The second copy of ab2 has to stay: readVes expects a value here and would otherwise
            // take k for ab2 and shift the rest of the reading.
            w.d(v.ab2);
            w.d(v.k);
            w.d(calculated ? v.rhocalc : v.rhoobs);
            w.d(v.rhocalc);
            w.d(v.weight);
            w.d(v.mn);
        }
    }
}

starr readVes(ProjectReader &r)
{
    starr all(r.count(kMinVes));
    for (auto &st : all) {
        st.position = r.d();
        st.name = r.s();
        st.readings.resize(r.count(kMinVesReading));
        for (auto &v : st.readings) {
            v.AM = r.d();
            v.AN = r.d();
            v.BM = r.d();
            v.BN = r.d();
            v.ab2 = r.d();
            for (int &c : v.cacheindex)
                c = r.i();
            v.ab2 = r.d(); // stored twice; the second stands
            v.k = r.d();
            v.rhoobs = r.d();
            v.rhocalc = r.d();
            v.weight = r.d();
            v.mn = r.d();
        }
    }
    return all;
}

// The depths stand between the receiver positions and the times, not at the end, so the gate has
// to be tested inside the record on both sides.
void writeShots(ProjectWriter &w, const adatasurv &all, bool calculated, const ProjectGates &g)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &s : all) {
        w.d(s.x);
        w.arD(s.receiverx);
        if (g.at(kGateShotDepths)) {
            w.d(s.depth);
            w.arD(s.receiverdepth);
        }
        w.arD(calculated ? s.calctimes : s.times);
        w.arD(s.calctimes);
    }
}

adatasurv readShots(ProjectReader &r, const ProjectGates &g)
{
    adatasurv all(r.count(kMinShot));
    for (auto &s : all) {
        s.x = r.d();
        s.receiverx = r.arD();
        if (g.at(kGateShotDepths)) {
            s.depth = r.d();
            s.receiverdepth = r.arD();
        } else {
            // Older files have no depths, so the shot and its receivers are put at depth 0. The
            // array gets one zero per receiver, 24 for 24 receivers, so that it can be indexed
            // alongside receiverx.
            s.depth = 0.0;
            s.receiverdepth.assign(s.receiverx.size(), 0.0);
        }
        s.times = r.arD();
        s.calctimes = r.arD();
    }
    return all;
}

// A TEM sounding keeps its position, transmitter and receivers with their waveforms and gates,
// and its data. Plan coordinates (0 once projected onto the line), the receivers' normalisations
// and a waveform's polarity are rebuilt on import and not kept; nor are the engine's work fields.
void writeTem(ProjectWriter &w, const arStationData &all, bool calculated)
{
    // Writes four nested levels: station, receivers, then for each receiver its pulses and its
    // gates. Transmitter fields are mixed in with those of the station, so the order here follows
    // the file and not the structs.
    w.i(static_cast<int>(all.size()));
    for (const auto &st : all) {
        w.d(st.x);
        w.i(st.tx.mode);
        w.s(st.name);
        w.d(st.z);
        w.d(st.tx.dccomb);
        // Chooses between the two arrays once for both components. The computed data are still
        // written to their own slots below, and the weights stay those of the observations.
        const auto &observed = calculated ? st.dcalc : st.dobs;
        w.ararD(observed[0]);
        w.ararD(observed[1]);
        w.ararD(st.dcalc[0]);
        w.ararD(st.dcalc[1]);
        w.ararD(st.dweight[0]);
        w.ararD(st.dweight[1]);
        w.i(st.tx.txtype);
        w.i(st.tx.txcode);
        // Stored as a whole number, not with b(); the reader takes a nonzero value as true.
        w.i(st.computed ? 1 : 0);
        w.arC(st.tx.txpoints);
        w.d(st.tx.txheight);
        w.d(st.tx.rxheight);
        w.i(static_cast<int>(st.tx.receivers.size()));
        for (const auto &rx : st.tx.receivers) {
            w.d(rx.scale);
            w.i(rx.rxtype);
            w.b(rx.dbdt);
            w.arC(rx.ownsource);
            w.arC(rx.rxpoints);
            w.i(static_cast<int>(rx.pulses.size()));
            for (const auto &t : rx.pulses) {
                w.i(t.wavekind);
                w.d(t.pulselen);
                w.d(t.offtime);
                w.i(t.periods);
                w.d(t.rampon);
                w.d(t.rampoff);
                w.arC(t.events);
                w.arC(t.waveform);
            }
            // Stored as one less than the number of gates: 31 gates give 30, and an empty list
            // gives -1. The loop still writes all 31, so the reader must use countLessOne here and
            // not count.
            w.i(static_cast<int>(rx.gates.size()) - 1);
            for (const auto &gate : rx.gates) {
                w.d(gate.time);
                w.d(gate.key);
                w.i(gate.waveform);
                w.d(gate.width);
            }
        }
    }
}

// The three inner lists are resized from the stream before they are filled, each count being
// checked against the smallest size of its own record first. That keeps a damaged count from
// asking for a huge allocation.
arStationData readTem(ProjectReader &r)
{
    arStationData all(r.count(kMinTem));
    for (auto &st : all) {
        st.x = r.d();
        st.tx.mode = r.i();
        st.name = r.s();
        st.z = r.d();
        st.tx.dccomb = r.d();
        st.dobs[0] = r.ararD();
        st.dobs[1] = r.ararD();
        st.dcalc[0] = r.ararD();
        st.dcalc[1] = r.ararD();
        st.dweight[0] = r.ararD();
        st.dweight[1] = r.ararD();
        st.tx.txtype = r.i();
        st.tx.txcode = r.i();
        st.computed = r.i() != 0;
        st.tx.txpoints = r.arC();
        st.tx.txheight = r.d();
        st.tx.rxheight = r.d();
        st.tx.receivers.resize(r.count(kMinTemElement));
        for (auto &rx : st.tx.receivers) {
            rx.scale = r.d();
            rx.rxtype = r.i();
            rx.dbdt = r.b();
            rx.ownsource = r.arC();
            rx.rxpoints = r.arC();
            rx.pulses.resize(r.count(kMinTimeWindow));
            for (auto &t : rx.pulses) {
                t.wavekind = r.i();
                t.pulselen = r.d();
                t.offtime = r.d();
                t.periods = r.i();
                t.rampon = r.d();
                t.rampoff = r.d();
                t.events = r.arC();
                t.waveform = r.arC();
            }
            rx.gates.resize(r.countLessOne(kMinGate));
            for (auto &gate : rx.gates) {
                gate.time = r.d();
                gate.key = r.d();
                gate.waveform = r.i();
                gate.width = r.d();
            }
        }
    }
    return all;
}

// ---- model states and Euler solutions ----

void writeStates(ProjectWriter &w, const std::vector<buffrec> &all, const ProjectGates &g)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &b : all) {
        // The layers come before the name, and the gate is the one used for the line's own
        // soundings. The two places must change together, or states in versions below 12348 would
        // be misread.
        if (g.at(kGateSoundings))
            writeLayers(w, b.layers);
        w.s(b.name);
        w.ararD(b.cellvalues[0]);
        w.ararD(b.cellvalues[1]);
        w.arD(b.xnodes);
        w.arC(b.relief);
        w.arC(b.modelrelief);
        w.arD(b.znodes);
        w.d(b.topocoefficient);
        writeGroups(w, b.polygons);
        writeNodes(w, b.nodes);
        writeGroups(w, b.polygons2);
        writeNodes(w, b.nodes2);
    }
}

// States are read after the line's own model and stay separate from it. Their meshes are not
// judged here; checkStoredMeshes does that once the whole line has been read.
std::vector<buffrec> readStates(ProjectReader &r, const ProjectGates &g)
{
    std::vector<buffrec> all(r.count(kMinState));
    for (auto &b : all) {
        if (g.at(kGateSoundings))
            b.layers = readLayers(r);
        b.name = r.s();
        b.cellvalues[0] = r.ararD();
        b.cellvalues[1] = r.ararD();
        b.xnodes = r.arD();
        b.relief = r.arC();
        b.modelrelief = r.arC();
        b.znodes = r.arD();
        b.topocoefficient = r.d();
        b.polygons = readGroups(r);
        b.nodes = readNodes(r);
        b.polygons2 = readGroups(r);
        b.nodes2 = readNodes(r);
    }
    return all;
}

// The file keeps a solution as position, depth, -B, error; the four further values are always 0.
void writeEuler(ProjectWriter &w, const ardec &all)
{
    w.i(static_cast<int>(all.size()));
    for (const auto &e : all) {
        w.d(e.position);
        w.d(e.depth);
        w.d(e.negativeBackground);
        w.d(e.error);
        // Five placeholders fill the record up to nine slots. Whole numbers and doubles take one
        // slot alike, so readEuler passes over them with a single skip(5).
        w.i(0);
        w.d(0.0);
        w.i(0);
        w.i(0);
        w.i(0);
    }
}

ardec readEuler(ProjectReader &r)
{
    ardec all(r.count(kMinEuler));
    for (auto &e : all) {
        e.position = r.d();
        e.depth = r.d();
        e.negativeBackground = r.d();
        e.error = r.d();
        r.skip(5);
    }
    return all;
}

// ---- the line record ----

void writeLine(ProjectWriter &w, const tlinesd &l, const ProjectFile &f, bool calculated,
               const ProjectGates &g)
{
    // Fixed order of a line record: filler, geometry and mesh, name and comments, boreholes,
    // polygon models, soundings, states, Euler solutions, trailer. A new block needs its own gate
    // here and in readLine, since files without it must still be readable.
    w.emptyStrings(kDiscardedLineStrings);
    w.reserved(kReservedLineDoubles);
    w.i(l.sensorkind);
    w.arI(l.magorder);
    w.arI(l.gravorder);
    w.arI(l.pointindex);
    w.arI(l.savedpointindex);
    w.arD(l.linepositions);
    w.arD(l.savedlinepositions);
    w.arC(l.polyline);
    w.arC(l.savedpolyline);
    w.arD(l.linesettings);
    w.arC(l.relief);
    w.arC(l.modelrelief);
    w.ararD(l.cellvalues[0]);
    w.ararD(l.cellvalues[1]);
    w.arD(l.xnodes);
    w.arD(l.znodes);
    w.d(l.topocoefficient);
    w.arD(l.meshsettings);
    w.b(l.geometrychanged);
    w.d(l.linenumber);
    w.arC(l.geocoords);
    w.b(l.hasgrav);
    w.b(l.hasmag);
    w.ararC(l.celllimits[0]);
    w.ararC(l.celllimits[1]);
    w.ararB(l.fixedcells);
    if (g.at(kGateLineName))
        w.s(l.name);
    if (g.at(kGateComments))
        writeComments(w, l.annotations);
    writeBoreholes(w, l.boreholes, g);
    writeGroups(w, l.polygons);
    writeNodes(w, l.nodes);
    writeGroups(w, l.polygons3);
    writeNodes(w, l.nodes3);
    // The geological editor's model: groups, drawn lines, then nodes.
    writeGroups(w, l.polygons2);
    writeDrawnLines(w, l.drawnlines);
    writeNodes(w, l.nodes2);

    if (g.at(kGateSoundings)) {
        writeLayers(w, l.layers);
        if (g.at(kGateMt)) {
            // The MT and VES weights belong to the whole project but are stored in the line
            // records, so the same values are repeated for every line. A project without lines
            // stores neither; the TEM and seismic weights go into the closing block instead.
            w.d(f.inversion.wmt);
            writeMt(w, l.mtdata, calculated);
        }
        if (g.at(kGateVes)) {
            w.d(f.inversion.wves);
            writeVes(w, l.vesstations, calculated);
        }
        w.b(l.hassrt);
        writeShots(w, l.srtdata, calculated, g);
        w.b(l.hastem);
        w.b(l.temflag);
        w.arD(l.temdata.times);
        w.arD(l.temdata.timework);
        w.arD(l.temdata.timekeys);
        writeTem(w, l.temdata.stations, calculated);
    }
    writeStates(w, l.buffers, g);
    // Written even when there are no solutions; the count of 0 then follows it.
    w.d(kEulerMarker);
    writeEuler(w, l.decs);
    w.reserved(kReservedTrailer);
    for (int k = 0; k < kDiscardedTrailerArrays; ++k)
        w.arD({});
}

// The line's geometry and mesh: from the type code to the fixed-cell mask, alike in every version.
void readLineBody(ProjectReader &r, tlinesd &l)
{
    // Shared by readLine and ReadOldProjectLines and given no gates, so a field added here would
    // be expected in the oldest files too. Version-dependent fields belong in readLine.
    l.sensorkind = r.i();
    l.magorder = r.arI();
    l.gravorder = r.arI();
    l.pointindex = r.arI();
    l.savedpointindex = r.arI();
    l.linepositions = r.arD();
    l.savedlinepositions = r.arD();
    l.polyline = r.arC();
    l.savedpolyline = r.arC();
    l.linesettings = r.arD();
    l.relief = r.arC();
    l.modelrelief = r.arC();
    l.cellvalues[0] = r.ararD();
    l.cellvalues[1] = r.ararD();
    l.xnodes = r.arD();
    l.znodes = r.arD();
    l.topocoefficient = r.d();
    l.meshsettings = r.arD();
    l.geometrychanged = r.b();
    l.linenumber = r.d();
    l.geocoords = r.arC();
    l.hasgrav = r.b();
    l.hasmag = r.b();
    l.celllimits[0] = r.ararC();
    l.celllimits[1] = r.ararC();
    l.fixedcells = r.ararB();
}

// The line switch installs a stored mesh as it stands: one it could never hold refuses the file
// here, before anything is allocated for its cells.
void checkStoredMeshes(const tlinesd &l)
{
    // Judges a mesh by its node counts on the two axes alone. An empty cause means that the mesh
    // can be held; any other text is thrown together with the line's caption, which ends the
    // reading.
    const auto check = [&l](const arofdoubleM &x, const arofdoubleM &z) {
        const std::string cause =
            MeshSizeCause(static_cast<double>(x.size()), static_cast<double>(z.size()));
        if (!cause.empty())
            throw ProjectMeshRefused{LineCaption(l), cause};
    };
    // The states are checked as well as the line's own mesh, because a state can have a grid of a
    // different size. Lines of the oldest format have no states, so the loop does nothing for
    // them.
    check(l.xnodes, l.znodes);
    for (const buffrec &b : l.buffers)
        check(b.xnodes, b.znodes);
}

// Mirrors writeLine step by step. `f` is passed in besides the line because the MT and VES weights
// are set on the project's inversion settings.
void readLine(ProjectReader &r, const ProjectGates &g, ProjectFile &f, tlinesd &l)
{
    r.skipStrings(kDiscardedLineStrings);
    r.skip(kReservedLineDoubles);
    readLineBody(r, l);
    if (g.at(kGateLineName))
        l.name = r.s();
    if (g.at(kGateComments))
        l.annotations = readComments(r);
    l.boreholes = readBoreholes(r, g);
    l.polygons = readGroups(r);
    l.nodes = readNodes(r);
    l.polygons3 = readGroups(r);
    l.nodes3 = readNodes(r);
    l.polygons2 = readGroups(r);
    l.drawnlines = readDrawnLines(r);
    l.nodes2 = readNodes(r);

    if (g.at(kGateSoundings)) {
        l.layers = readLayers(r);
        // The weights are the program's: each line record sets them, the last one stands.
        if (g.at(kGateMt)) {
            f.inversion.wmt = r.d();
            l.mtdata = readMt(r);
        }
        if (g.at(kGateVes)) {
            f.inversion.wves = r.d();
            l.vesstations = readVes(r);
        }
        l.hassrt = r.b();
        l.srtdata = readShots(r, g);
        l.hastem = r.b();
        l.temflag = r.b();
        l.temdata.times = r.arD();
        l.temdata.timework = r.arD();
        l.temdata.timekeys = r.arD();
        l.temdata.stations = readTem(r);
    }
    l.buffers = readStates(r, g);
    // The marker is consumed whether it matches or not. Without a match `decs` stays empty, and
    // reading goes on with the reserved values.
    if (r.d() == kEulerMarker)
        l.decs = readEuler(r);
    r.skip(kReservedTrailer);
    for (int k = 0; k < kDiscardedTrailerArrays; ++k)
        (void)r.arD();
    // Done last, when the line's name and its states have been read, so that both the caption and
    // the check of the states have what they need.
    checkStoredMeshes(l);
}

} // namespace

// `calculated` affects the observed slots of MT, VES, seismic and TEM data and nothing else in the
// record. With no lines, a single 0 is written.
void WriteProjectLines(ProjectWriter &w, const ProjectFile &f, bool calculated,
                       const ProjectGates &g)
{
    w.i(static_cast<int>(f.survdata.lines.size()));
    for (const auto &l : f.survdata.lines)
        writeLine(w, l, f, calculated, g);
}

// Replaces the lines that `f` held. A throw part way leaves some lines filled and others at their
// defaults, so the caller should not use `f` after a failure.
void ReadProjectLines(ProjectReader &r, const ProjectGates &g, ProjectFile &f)
{
    std::vector<tlinesd> &all = f.survdata.lines;
    all.assign(r.roundedCount(kMinLine), tlinesd{});
    for (auto &l : all)
        readLine(r, g, f, l);
}

// Differs from readLine in more than length: the nodes come before the polygons, a node has five
// reserved doubles instead of six, and no array follows a property text. No gates are needed,
// since the layout is that of one version.
void ReadOldProjectLines(ProjectReader &r, std::vector<tlinesd> &all)
{
    // A file that ends after its 3D topography has no lines.
    if (r.atEnd()) {
        all.clear();
        return;
    }
    all.assign(r.roundedCount(kMinLine), tlinesd{});
    for (tlinesd &l : all) {
        r.skipStrings(kDiscardedLineStrings);
        r.skip(kReservedLineDoubles);
        readLineBody(r, l);
        l.nodes = readNodes(r, kReservedNodeDoubles - 1);
        l.polygons = readGroups(r, false);
        for (int k = 0; k < kDiscardedOldLineArrays; ++k)
            (void)r.arD();
        checkStoredMeshes(l);
    }
}

// Writes the settings in the order of the file, which mixes inversion settings, switches and
// closing values. Several flags are written twice from the same member, so the copies agree in
// files made here.
void WriteProjectClosing(ProjectWriter &w, const ProjectFile &f, const ProjectGates &g)
{
    const InversionSettings &s = f.inversion;
    const InversionSwitches &sw = s.switches;
    const ProjectClosing &c = f.closing;
    if (g.at(kGateSoundings)) {
        // The block depends on the version alone, not on whether the project has these checks. One
        // read from an older file has none, and the defaults are written so that the ten slots are
        // still filled.
        const ProjectLayeredChecks l = c.layered.value_or(ProjectLayeredChecks{});
        w.d(l.startThickness);
        w.d(l.thicknessFactor);
        w.d(s.wtdem);
        w.d(s.wsrt);
        w.b(l.InvertTDEMdata1);
        w.b(l.InvertSRTdata1);
        w.b(l.Invertboundaries1);
        w.b(l.ransparent1);
        w.b(l.Editmode1);
        w.b(l.Drawlabels1);
    }
    w.i(c.layerSubnodes);
    w.i(static_cast<int>(c.layerstructure.size()));
    // The number of rows is stored but not the length of a row, so the row type's fixed size is
    // part of the format.
    for (const auto &row : c.layerstructure) {
        for (const double v : row)
            w.d(v);
    }
    w.b(c.spareflag);
    w.d(c.spare1);
    w.d(c.spare2);
    w.d(c.polybackground);
    w.p(c.meshrange);
    w.p(c.planpoint);
    w.d(s.minRMS);
    w.b(s.useRms);
    w.d(s.RMSred);
    w.b(s.UseRMSred);
    w.i(s.IterNumb);
    w.i(c.engineMode);
    w.b(s.UseIterNumb);
    w.b(s.robustweights);
    w.d(s.minres0);
    w.d(s.maxres0);
    w.d(s.minres1);
    w.d(s.maxres1);
    w.d(s.DampingFac);
    w.d(s.FlatnessRatio);
    w.i(s.InversionStyle);
    w.b(s.startmodelasapriory);
    w.i(c.spareints[0]);
    w.i(c.spareints[1]);
    w.pts(s.cellgroups);
    w.b(s.cellgrouping);
    w.d(s.es);
    w.d(s.alfa);
    w.d(c.engineEs);
    w.b(c.Realtopocoordinates1);
    w.b(c.Smoothtopography1);
    w.b(c.Extendednodes1);
    w.b(c.Smoothcontours1);
    w.b(sw.Median1);
    w.b(sw.N01);
    w.b(c.Startmodel1);
    w.b(sw.Previous1);
    w.b(s.startmodelasapriory);
    w.b(c.spareflag2);
    w.b(c.Normedsensitivity1);
    w.arS(c.prjinfo);
    w.b(f.survdata.infinitenodes);
    w.reserved(kReservedClosing);
    if (g.at(kGateClosingTail)) {
        // Median1, N01, Startmodel1, Previous1 and startmodelasapriory appear here again although
        // they were written above. Both sets are needed: versions below 12352 have just the
        // earlier one, and the reader expects the later one from 12352 on.
        w.i(s.options.ResolutionPower);
        w.i(s.options.FocusedFilterSource);
        w.b(sw.Lognorm1);
        w.b(sw.Median1);
        w.b(sw.N01);
        w.b(c.Startmodel1);
        w.b(sw.Previous1);
        w.b(s.startmodelasapriory);
        w.d(s.options.CouplingWeight);
        w.i(s.options.OffLayers);
        w.p(s.options.PartnerRange);
        w.b(sw.Invert1);
        w.b(sw.Seismicdata2);
    }
    // Station labels, one per point.
    if (g.at(kGateLabels)) {
        // The labels are matched to the stations by position, so they must be written in the order
        // of allpoints, empty ones included.
        w.i(static_cast<int>(f.survdata.allpoints.size()));
        for (const auto &p : f.survdata.allpoints)
            w.s(p.label);
    }
}

// Has to run after the station points are in f.survdata.allpoints, because the labels at the end
// are attached to them. Settings behind a gate that the file does not reach keep the values that
// `f` came with, among them wtdem and wsrt below version 12348.
void ReadProjectClosing(ProjectReader &r, const ProjectGates &g, ProjectFile &f)
{
    InversionSettings &s = f.inversion;
    InversionSwitches &sw = s.switches;
    ProjectClosing &c = f.closing;
    if (g.at(kGateSoundings)) {
        // Creates the optional block just for files that carry it, so an empty `layered`
        // afterwards means that the file was older than 12348.
        ProjectLayeredChecks &l = c.layered.emplace();
        l.startThickness = r.d();
        l.thicknessFactor = r.d();
        s.wtdem = r.d();
        s.wsrt = r.d();
        l.InvertTDEMdata1 = r.b();
        l.InvertSRTdata1 = r.b();
        l.Invertboundaries1 = r.b();
        l.ransparent1 = r.b();
        l.Editmode1 = r.b();
        l.Drawlabels1 = r.b();
    }
    c.layerSubnodes = r.i();
    c.layerstructure.resize(r.count(kMinLayerMedia));
    for (auto &row : c.layerstructure) {
        for (double &v : row)
            v = r.d();
    }
    c.spareflag = r.b();
    c.spare1 = r.d();
    c.spare2 = r.d();
    c.polybackground = r.d();
    c.meshrange = r.p();
    c.planpoint = r.p();
    s.minRMS = r.d();
    s.useRms = r.b();
    s.RMSred = r.d();
    s.UseRMSred = r.b();
    s.IterNumb = r.i();
    c.engineMode = r.i();
    s.UseIterNumb = r.b();
    s.robustweights = r.b();
    s.minres0 = r.d();
    s.maxres0 = r.d();
    s.minres1 = r.d();
    s.maxres1 = r.d();
    s.DampingFac = r.d();
    s.FlatnessRatio = r.d();
    s.InversionStyle = r.i();
    s.startmodelasapriory = r.b();
    c.spareints[0] = r.i();
    c.spareints[1] = r.i();
    s.cellgroups = r.pts();
    s.cellgrouping = r.b();
    s.es = r.d();
    s.alfa = r.d();
    c.engineEs = r.d();
    c.Realtopocoordinates1 = r.b();
    c.Smoothtopography1 = r.b();
    c.Extendednodes1 = r.b();
    c.Smoothcontours1 = r.b();
    sw.Median1 = r.b();
    sw.N01 = r.b();
    c.Startmodel1 = r.b();
    sw.Previous1 = r.b();
    s.startmodelasapriory = r.b(); // stored again: the later value stands
    c.spareflag2 = r.b();
    c.Normedsensitivity1 = r.b();
    c.prjinfo = r.arS();
    f.survdata.infinitenodes = r.b();
    r.skip(kReservedClosing);
    if (g.at(kGateClosingTail)) {
        s.options.ResolutionPower = r.i();
        s.options.FocusedFilterSource = r.i();
        sw.Lognorm1 = r.b();
        // These five assignments override the values read earlier. In a 12350 file the earlier
        // ones stand; from 12352 on these do.
        sw.Median1 = r.b();
        sw.N01 = r.b();
        c.Startmodel1 = r.b();
        sw.Previous1 = r.b();
        s.startmodelasapriory = r.b();
        s.options.CouplingWeight = r.d();
        s.options.OffLayers = r.i();
        s.options.PartnerRange = r.p();
        sw.Invert1 = r.b();
        sw.Seismicdata2 = r.b();
    }
    if (g.at(kGateLabels)) {
        // The stored count steers the loop, not the number of points, so that the stream is read
        // to the end of the list even when the two differ.
        const std::size_t n = r.count(8);
        auto &points = f.survdata.allpoints;
        for (std::size_t k = 0; k < n; ++k) {
            std::string label = r.s();
            // The label is read before this test so that a surplus one is still consumed. With 12
            // labels for 10 points the last two are dropped; with 8 labels, points 8 and 9 keep
            // the label they had.
            if (k < points.size())
                points[k].label = std::move(label);
        }
    }
}

} // namespace kestrane
