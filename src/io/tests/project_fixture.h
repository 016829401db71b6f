/*
 * Builds projects with known contents and gives tests access to their bytes. FullProject assembles
 * the whole value from smaller builders: it calls FixturePoint and FixtureLine, and a line is in
 * turn put together from layers, polygon groups, nodes, soundings and saved states. These builders
 * take an index k that shifts values, so that neighbours mixed up on reading no longer compare
 * equal. They return by value and share no state. DecodeDoubles and EncodeDoubles carry a file
 * between bytes and numbers for tests that lay one out by hand, and OldestLineRecord writes a
 * single record through ProjectWriter.
 */
#pragma once
// A project whose first part is fully populated: every gated block present, Cyrillic texts,
// points with all stored fields and derivative slots, topography triangles and 3D topography.
// Only the fields the file stores are set, so a read-back value compares equal as a whole.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/project_file.h"
#include "project_stream.h"

namespace kestrane::testing {

inline obs FixturePoint(int k)
{
    // FullProject asks for k = 0 to 4. The paired fields use different periods, so a swap of the
    // two shows: at k = 3 gravbelow is true while magbelow is false.
    obs p;
    const double b = 10.0 * k;
    p.x = 500123.25 + b + 1.0 / 3.0; // not exact in decimal: must come back bit for bit
    p.y = 6100456.5 - b;
    p.z = 150.0 + k;
    p.extra = 0.125 * k;
    p.gravgroup = k % 2;
    p.maggroup = 2 + k % 3;
    p.position = b;
    p.gravbelow = k % 2 == 1;
    p.magbelow = k % 3 == 1;
    p.gravheight = 1.5;
    p.magheight = -2.25;
    // The third point lacks grav but keeps gravread at 2.75, so a missing number has to survive
    // beside a present one.
    p.grav = k == 2 ? kMissing : 0.5 + k;
    p.mag = 100.0 - k;
    p.gravread = 0.75 + k;
    p.magread = 99.0 - k;
    // Integer division: points 0 to 2 get line number 1, points 3 and 4 get 2.
    p.linenumber = 1 + k / 3;
    p.active = k % 2 == 0;
    p.magweight = 0.5;
    p.gravweight = 2.0;
    p.gravcomp = k % 3;
    p.magcomp = 3 + k % 2;
    p.gravbase = 1.25;
    p.magbase = 4.0;
    p.gravheighttype = k % 2;
    p.magheighttype = 1 - k % 2;
    // Slot 3 stays missing in every point, so a hole in the middle of the row must come back as a
    // hole. The last slot of point 4 holds about 0.01 * 5 * 7 = 0.35.
    for (int d = 0; d < 7; ++d)
        p.deriv[d] = d == 3 ? kMissing : 0.01 * (k + 1) * (d + 1);
    return p;
}

// Standard slots with a few of them changed, so that a polygon's text is not the default one.
inline aaa FixtureSlots(int k)
{
    // Starts from the standard set so that the slots not named here keep valid contents. With k =
    // 1 the density slot gets 2.75 and the susceptibility slot 10.
    aaa slots = PolygonDefaults::standardSlots();
    slots[kSlotDensity] = 2.5 + 0.25 * k;
    slots[kSlotSusceptibility] = 10.0 * k;
    return slots;
}

// Four nodes, the number that the indices in FixtureGroups rely on. k moves only x, while n varies
// the other fields: one node is fixed, one has a zindex of -1, and the classes run through
// different sequences.
inline Tnodes FixtureNodes(int k)
{
    Tnodes nodes;
    for (int n = 0; n < 4; ++n) {
        tnode t;
        // The seventh, like the 0.1 in z, has no exact binary form, so a value that passed through
        // rounded text or single precision would no longer compare equal.
        t.x = 10.0 * n + k + 1.0 / 7.0;
        t.z = 5.0 * (n % 2) + 0.1;
        t.fixed = n == 1;
        t.topoclass = n % 3;
        t.frameclass = n;
        t.zindex = n == 2 ? -1 : n;
        t.xindex = n + 10;
        t.radius = 0.5 * n;
        nodes.push_back(t);
    }
    return nodes;
}

// Covers three shapes of group: one polygon, two polygons of which the second has no nodes, and no
// polygon at all. The indices point into the four nodes of FixtureNodes, so they must stay between
// 0 and 3. Each polygon gets its own slots: with k = 0 the densities are 2.5, 2.75 and 3.0.
inline AllSpolygon FixtureGroups(int k)
{
    Polygon frame{{0, 1, 2, 3}, FixtureSlots(k)};
    Polygon body{{1, 2, 3}, FixtureSlots(k + 1)};
    Polygon empty{{}, FixtureSlots(k + 2)};
    return {{frame}, {body, empty}, {}};
}

// Both boundary arrays have two entries, one for each boundary point, and k changes the numbers
// but not these lengths.
inline layer FixtureLayer(int k)
{
    layer l;
    l.nodecount = 2 + k;
    l.boundary = {{0, 10.0 * k}, {100, 12.5 * k}};
    l.boundaryfixed = {true, false};
    l.nominalthickness = 25.0 + k;
    l.thicknesslimits = {1, 500};
    for (int p = 0; p < kLayerParamKinds; ++p) {
        // Kind 5 is the empty case. Values and fixed flags test the same p, so that the two arrays
        // have equal length for every kind: two entries or none.
        l.params[p] = p == 5 ? arofdoubleM{} : arofdoubleM{1.0 + p, 2.0 + p + k};
        l.paramfixed[p] = p == 5 ? arofboolM{} : arofboolM{p % 2 == 0, true};
        l.paramlimits[p] = {-1.0 * p, 10.0 * p + k};
    }
    return l;
}

// A sounding with two receivers, one filled in and one nearly bare, so that full and empty nested
// lists follow each other in the file. Stations 0 and 1 differ in name, position, mode, the
// computed flag and txcode.
inline StationData FixtureTem(int k)
{
    StationData st;
    st.name = "ТЭМ " + std::to_string(k);
    st.x = 15.0 * k;
    st.z = 151.5;
    st.computed = k % 2 == 1;
    st.tx.mode = k;
    st.tx.dccomb = 0.75;
    st.tx.txtype = kTxLoop;
    // Station 0 has a txcode that differs from its txtype, so the two fields cannot stand in for
    // each other; station 1 has them equal.
    st.tx.txcode = k == 0 ? kTxCodeExchanged : kTxLoop;
    // A closed square of side 50: the first corner is repeated at the end, which makes five stored
    // points.
    st.tx.txpoints = {{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}};
    st.tx.txheight = 1.0;
    st.tx.rxheight = 0.5;
    // Observed, calculated and weight arrays share one nested shape: a single row of two, then a
    // row of two followed by an empty row. Keep the three alike when changing one.
    st.dobs = {ararofdoubleM{{kMissing, kMissing}}, ararofdoubleM{{1e-3, 2e-4}, {}}};
    st.dcalc = {ararofdoubleM{{kMissing, kMissing}}, ararofdoubleM{{1.1e-3, 2.2e-4}, {}}};
    st.dweight = {ararofdoubleM{{1, 1}}, ararofdoubleM{{1, 0.5}, {}}};
    ABCDMNOPrecords rx;
    rx.scale = 1.5;
    rx.rxtype = kRxCoil;
    rx.dbdt = true;
    rx.ownsource = {{1, 2}};
    rx.rxpoints = {{25, 25}, {25, 25}};
    timerecord t;
    t.wavekind = kWaveTabulated;
    t.pulselen = 0.01;
    t.offtime = 0.02;
    t.periods = 3;
    t.rampon = 1e-5;
    t.rampoff = 2e-5;
    t.events = {{0, 1}};
    t.waveform = {{-0.01, 0}, {0, 1}};
    // The second pulse is a default record, so a filled one is directly followed by one with
    // nothing set.
    rx.pulses = {t, timerecord{}};
    rx.gates = {gaterecord{1e-4, 1.0, 0.0, 0}, gaterecord{2e-4, 4.0, 1e-5, 1}};
    ABCDMNOPrecords bare; // no waveform and an empty gate list
    bare.rxtype = kRxLoop;
    st.tx.receivers = {rx, bare};
    return st;
}

// The index picks the shape as well as the numbers: state 4 has a name only, state 1 has a second
// polygon model, and the others have one model. FixtureLine asks for 0 to 4 and so reaches all
// three shapes.
inline buffrec FixtureState(int k)
{
    buffrec b;
    b.name = "Model " + std::to_string(k + 1);
    if (k == 4)
        return b; // a state the user never filled
    b.cellvalues = {ararofdoubleM{{0.1 * k, 0.2}}, ararofdoubleM{{}, {3}}};
    b.xnodes = {0, 50, 100};
    b.znodes = {0, 25.5};
    b.relief = {{0, 150}, {100, 149}};
    b.modelrelief = {{0, 1}};
    b.topocoefficient = 2.0;
    b.polygons = FixtureGroups(k);
    b.nodes = FixtureNodes(k);
    // The second model is built with k + 3, so its frame density is 3.5 against 2.75 in the first,
    // and exchanging the two models breaks the comparison.
    if (k == 1) {
        b.polygons2 = FixtureGroups(k + 3);
        b.nodes2 = FixtureNodes(k + 3);
    }
    b.layers = {FixtureLayer(k)};
    return b;
}

// A line with every field the file stores set; line 2 is a fresh line with every array empty.
inline tlinesd FixtureLine(int k)
{
    tlinesd l;
    l.linenumber = 1 + k;
    // Only the line number, 3, is set by now; the early return leaves the other fields as tlinesd
    // creates them.
    if (k == 2)
        return l;
    l.sensorkind = 1 + k;
    l.magorder = {2, 0, 1};
    l.gravorder = {0, 1};
    l.pointindex = {0, 1, 2};
    l.savedpointindex = {0, 1};
    l.name = k == 0 ? "Профиль 1" : "line B";
    l.linepositions = {0, 10, 20.5};
    l.savedlinepositions = {0, 10};
    l.polyline = {{500000, 6100000}, {500100, 6100050}};
    l.savedpolyline = {{1, 2}};
    l.linesettings = NewLineSettings();
    l.linesettings[kSetInclination] = 70.0;
    l.relief = {{0, 150}, {20, 151}};
    l.modelrelief = {{0, 150.5}};
    l.cellvalues = {ararofdoubleM{{2.67, 2.7}, {2.6, kMissing}}, ararofdoubleM{{0.001, 0}, {}}};
    l.xnodes = {0, 10, 20};
    l.znodes = {0, 5};
    l.topocoefficient = 3.0;
    l.meshsettings = {1, 2, 3};
    l.geometrychanged = true;
    l.geocoords = {{37.5, 55.7}};
    l.hasgrav = true;
    l.hasmag = k == 0;
    l.celllimits = {ararofcomplexM{{{2, 3}, {2.1, 2.9}}}, ararofcomplexM{{}, {{0, 1}}}};
    l.fixedcells = {{true, false}, {}};
    // One annotation of each kind 0, 1 and 2, with three, two and one points. Only the last
    // carries a text, so empty and filled strings are both stored.
    l.annotations = {comments{0, "многоугольник", {{0, 0}, {1, 1}, {1, 0}}, ""},
                     comments{1, "line look", {{0, 0}, {5, 5}}, ""},
                     comments{2, "text look", {{3, 4}}, "Надпись"}};
    // The gate test counts on two boreholes in each of the first two lines: 4 angles at version
    // 12346 and 12 plan coordinates at 12364. Adding a borehole changes those numbers.
    carotagedata bh;
    bh.filename = "Скв. 1";
    bh.kind = 2;
    bh.logscale = true;
    bh.position = 12.5;
    bh.planx = 500012.5;
    bh.plany = 6100006.25;
    bh.planz = 149.0;
    bh.width = 3.0;
    bh.samples = {{0, 1}, {10, 2}};
    bh.patterns = {1, 2};
    bh.colors = {0xFF, 0xFF00};
    bh.labels = {"глина", "песок"};
    bh.valuemin = -1;
    bh.valuemax = 5;
    bh.caption = "Caption";
    bh.norming = 1;
    bh.dataindex = 3;
    bh.meanvalue = 0.25;
    bh.thicknesses = {5, 7};
    // Running sums of the thicknesses: 5, then 5 + 7 = 12.
    bh.bottoms = {5, 12};
    bh.angle = 12.0;
    l.boreholes = {bh, carotagedata{}};
    l.polygons = FixtureGroups(k);
    l.nodes = FixtureNodes(k);
    l.polygons3 = FixtureGroups(k + 5);
    l.nodes3 = FixtureNodes(k + 5);
    l.polygons2 = FixtureGroups(k + 7);
    l.nodes2 = FixtureNodes(k + 7);
    l.drawnlines = {line{{{0, 1}, {2, 3}}, {1, 2}, "разлом", "look"}, line{}};
    for (int p = 0; p < 3; ++p)
        l.layers.push_back(FixtureLayer(p));
    l.mtdata = {tmstation{5, "МТЗ 1", {0.01, 0.1, 1}, {100, kMissing, 90}, {45, 44, kMissing},
                          {101, 95, 91}, {45.5, 44.5, 43}, {}, {}, {}},
                tmstation{}};
    vesreading v;
    v.AM = 1;
    v.AN = 3;
    v.BM = 3;
    v.BN = 1;
    v.ab2 = 2;
    v.cacheindex = {0, 1, 1, 0};
    v.k = 4.19;
    v.rhoobs = 120;
    v.rhocalc = 118;
    v.weight = 0.5;
    v.mn = 2;
    // Copied after the last field of v is set, so the two readings differ in rhoobs alone.
    vesreading missing = v;
    missing.rhoobs = kMissing;
    l.vesstations = {statp{7.5, "ВЭЗ", {v, missing}, {}}, statp{}};
    l.hassrt = true;
    aasource shot;
    shot.x = 1;
    shot.depth = 0.5;
    // receiverdepth needs as many entries as receiverx, because expectedAt sizes the zeros of
    // older files by receiverx. These two receivers also enter the 12 doubles counted at version
    // 12358.
    shot.receiverx = {10, 20};
    shot.receiverdepth = {0.1, 0.2};
    shot.times = {0.01, 0.02};
    shot.calctimes = {0.011, 0.019};
    l.srtdata = {shot, aasource{}};
    l.hastem = true;
    l.temflag = k == 0;
    l.temdata.times = {1e-4, 2e-4};
    l.temdata.timework = {0, 0};
    l.temdata.timekeys = {1, 4};
    l.temdata.stations = {FixtureTem(0), FixtureTem(1)};
    // Five states are needed to reach the name-only case of FixtureState, which is the last.
    for (int b = 0; b < 5; ++b)
        l.buffers.push_back(FixtureState(b));
    l.decs = {EulerSolution{12.5, 30.0, 4.5, -0.25}, EulerSolution{40, 55.5, 1.0, 3.0}};
    return l;
}

// The references taken below point into f, so each optional block is emplaced just once, before
// its fields are set. Tests change copies of the result; changing a value here means checking the
// numbers written out in the gate test.
inline ProjectFile FullProject()
{
    ProjectFile f;
    f.inversion.switches.gradientsMultiplier = 250.0;
    f.vertinfinity = 0.35;

    ProjectChartTexts &c = f.charts.emplace();
    c.palettetexts = {"Плотность 0 255 0", "Восприимчивость"};
    c.meshMarkers = "markers red";
    c.meshSection = "mesh settings";
    c.meshLeftAxis = "Глубина, м";
    c.meshBottomAxis = "Расстояние, м";
    c.contourSection = "contour";
    c.contourLeftAxis = "cl";
    c.contourBottomAxis = "cb";
    c.dataLeftAxis = "мГал";
    c.dataBottomAxis = "db";
    c.polygonChart = "polygons";
    c.polygonLeftAxis = "pl";
    c.polygonBottomAxis = "pb";
    c.dataSeries = {"s1", "s2", "s3 наблюдённое", "s4"};

    // Every inversion setting the file holds, away from its default.
    InversionOptions &o = f.inversion.options;
    InversionSwitches &sw = f.inversion.switches;
    o.RobustSmoothing = true;
    sw.GCcriteria1 = true;
    sw.Diagonalfilter1 = true;
    sw.limbasedoff = false;
    o.LayeredTerm = true;
    o.LayeredWeight = 12.5;
    o.LayeredTopRows = 4;
    o.LayeredWindow = 5;
    o.CouplingWeight = 3.5;
    o.OffLayers = 2;
    sw.Seismicdata2 = true;
    sw.Invert1 = true;
    o.sharpness = 0.07;

    f.euler = EulerWindowSettings{"30", 40, "15,5", true, 6};
    f.Downwarding1 = true;
    // These two flags are the opposite of what files before version 12360 give, true and false, so
    // the gate test can tell a stored value from a default.
    f.Probabilityinversion1 = false;
    f.Compactprobabilityinversion1 = true;

    f.pointSeries = "точки наблюдений";

    ProjectViewer3D &v = f.viewer3d.emplace();
    v.palette = "3D палитра";
    v.individualScales = true;
    v.xfactor = 2.0;
    v.yfactor = 0.5;
    v.zfactor = 3.0;
    // The fourth pair is missing at both ends, which checks that a range without limits keeps its
    // place among the five.
    v.colorlimits = {{-1, 1}, {0, 100}, {2, 3}, {kMissing, kMissing}, {5, 6}};
    v.MSuseext = false;
    v.drawBoreholes = true;
    v.zoom = 35;
    v.elevation = 315.0;
    v.rotation = 20.5;
    v.leftAxis = "Z";
    v.depthAxis = "Y";
    v.bottomAxis = "X";
    v.cutKind = 0;
    v.cutDepth = "-250";

    ProjectPlanMap &m = f.planmap.emplace();
    m.flags = {true, false, true, true, false, true};
    m.centrefraction = 0.4;
    m.centre = 12.0;
    m.amplitude = 1.44;
    m.xscale = 0.01;
    m.yscale = 0.02;
    m.colors = {0xFF0000, 0x008000, 0xFFFFFF, 0xFFFFFF, 0x00FFFF, 0x0000FF};
    m.style = 2;
    m.low = -5.0;
    m.high = 30.0;
    m.leftAxis = "север";
    m.bottomAxis = "восток";
    m.leftAxisValue = 3;
    m.bottomAxisValue = -4;

    f.velmodel = ararofdoubleM{{1500, 1800, 2200}, {}, {1600}};

    survey &s = f.survdata;
    s.infinitenodes = true;
    // Negative, and different from the 30 that files before version 12354 yield.
    s.utmzone = -37;
    // Has to be 0 for whole-project comparisons to hold, since the reader returns 0 whatever the
    // file contains.
    s.activeline = 0;
    s.areal = true;
    s.positions = {0, 10, 20, 30};
    s.heights = {0, 5.5};
    s.profiletopo = {{0, 150}, {10, 151}, {20, 149.5}};
    s.savedgrid = {{1, 2}, {}, {3, kMissing, 4}};
    s.valuerange = {complexM{-0.3, 0.4}, complexM{-50, 120}};
    s.topotriangles = {{0, 1, 2}, {1, 2, 3}};
    for (int k = 0; k < 5; ++k)
        s.allpoints.push_back(FixturePoint(k));
    s.topo3d = {poi3d{1, 2, 3, {0, 0, 0}}, poi3d{4, 5, 6, {7, 8, 9}}, poi3d{-1, -2, 150, {}},
                poi3d{10, 20, 30, {}}};
    // Set after the loop, because points 0 and 3 must exist first. Both labels are four characters
    // long, which the count at version 12365 includes; the other three points stay without one.
    s.allpoints[0].label = "ПК 1";
    s.allpoints[3].label = "st 4";
    for (int k = 0; k < 3; ++k)
        s.lines.push_back(FixtureLine(k));

    // The closing settings, every one away from its default.
    InversionSettings &inv = f.inversion;
    inv.wmt = 0.3;
    inv.wves = 0.4;
    inv.wtdem = 0.6;
    inv.wsrt = 0.7;
    inv.minRMS = 2.5;
    inv.useRms = true;
    inv.RMSred = 0.2;
    inv.UseRMSred = true;
    inv.IterNumb = 33;
    inv.UseIterNumb = false;
    inv.robustweights = false;
    inv.minres0 = -2;
    inv.maxres0 = 3;
    inv.minres1 = -40;
    inv.maxres1 = 50;
    inv.DampingFac = 0.45;
    inv.FlatnessRatio = 2.0;
    inv.InversionStyle = 4;
    inv.startmodelasapriory = true;
    inv.cellgroups = {{1, 0}, {1, 1}, {2, 2}};
    inv.cellgrouping = true;
    inv.es = 0.05;
    inv.alfa = 0.3;
    sw.Median1 = false;
    sw.N01 = true;
    sw.Previous1 = true;
    sw.Lognorm1 = true;
    o.ResolutionPower = 1;
    o.FocusedFilterSource = 2;
    o.PartnerRange = {1500, 4500};
    ProjectClosing &cl = f.closing;
    cl.layered = ProjectLayeredChecks{12.5, 1.2, true, false, true, true, false, true};
    cl.layerSubnodes = 3;
    cl.layerstructure = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {-1, -2, -3, -4, -5, -6, -7, -8, kMissing}};
    cl.spareflag = true;
    cl.spare1 = 1.5;
    cl.spare2 = -2.5;
    cl.polybackground = 2.67;
    cl.meshrange = {2.0, 3.0};
    cl.planpoint = {500050, 6100025};
    cl.engineMode = 2;
    cl.spareints = {9, 5};
    cl.engineEs = 0.06;
    cl.Realtopocoordinates1 = true;
    cl.Smoothtopography1 = false;
    cl.Extendednodes1 = true;
    cl.Smoothcontours1 = true;
    cl.Startmodel1 = true;
    cl.spareflag2 = true;
    cl.Normedsensitivity1 = true;
    cl.prjinfo = {"Объект", "", "author"};
    return f;
}

// The doubles of a plain project, decoded without the codec.
inline std::vector<double> DecodeDoubles(const std::string &bytes)
{
    // Bytes beyond the last full group of eight are dropped by the division.
    std::vector<double> out(bytes.size() / 8);
    for (std::size_t k = 0; k < out.size(); ++k) {
        std::uint64_t u = 0;
        // The lowest byte comes first in the file, so the loop starts at the highest: 1.0 is
        // stored as six zero bytes, F0, 3F and rebuilds 0x3FF0000000000000. The cast to an
        // unsigned byte keeps a negative char from spreading its sign over the upper bits.
        for (int b = 7; b >= 0; --b)
            u = (u << 8) | static_cast<std::uint8_t>(bytes[8 * k + b]);
        std::memcpy(&out[k], &u, 8);
    }
    return out;
}

inline std::string EncodeDoubles(const std::vector<double> &v)
{
    std::string out;
    for (const double x : v) {
        std::uint64_t u;
        // Copies the bit pattern, so missing values and the last digits survive. The shifts then
        // give the same byte order on every machine, the one DecodeDoubles expects.
        std::memcpy(&u, &x, 8);
        for (int b = 0; b < 8; ++b)
            out.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
    }
    return out;
}

// One line record of the oldest format as it follows the 3D topography: wholes stored as
// fractions, which that format rounds.
inline std::string OldestLineRecord()
{
    // The record has no tags: a value is known only by its place, so every call below, including
    // those for empty arrays, has to stay in this order.
    ProjectWriter w;
    w.i(1);
    w.emptyStrings(6);
    w.reserved(26);
    w.d(0.6); // the type code, rounded to 1
    w.arI({1, 0});
    w.arI({});
    w.arI({0, 1});
    w.arI({});
    w.arD({0.0, 50.0});
    w.arD({});
    w.arC({{0, 0}, {50, 0}});
    w.arC({});
    w.arD({1.0, 2.0});
    w.arC({{0, 100}, {50, 110}});
    w.arC({});
    w.ararD({{2.67}});
    w.ararD({});
    w.arD({0.0, 50.0});
    w.arD({0.0, 20.0});
    w.d(0.5);
    w.arD({});
    w.b(true);
    w.d(7.0);
    w.arC({});
    w.b(true);
    w.b(false);
    w.ararC({});
    w.ararC({});
    w.ararB({{true}});
    // The polygon model: four nodes of five reserved doubles each, one body over them.
    const double corners[4][2] = {{0, 0}, {50, 0}, {50, 20}, {0, 20}};
    w.i(4);
    for (const auto &c : corners) {
        // The corners go around a rectangle of 50 by 20, and the body refers to them by their
        // order here, 0 to 3.
        w.d(c[0]);
        w.d(c[1]);
        w.b(false);
        w.d(1.4); // topology class, rounded to 1
        w.i(0);
        w.i(-1);
        w.i(-1);
        w.d(0.0);
        w.reserved(5);
    }
    w.i(1);
    w.i(1);
    w.arI({0, 1, 2, 3});
    w.s("");
    // Eleven arrays of one element each end the record; one more or fewer would shift whatever is
    // appended after it.
    for (int k = 0; k < 11; ++k)
        w.arD({9.0});
    return w.take();
}

} // namespace kestrane::testing
