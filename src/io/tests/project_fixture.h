#pragma once
// A project whose first part is fully populated: every gated block present, Cyrillic texts,
// points with all stored fields and derivative slots, topography triangles and 3D topography.
// Only the fields the file stores are set, so a read-back value compares equal as a whole.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/project_file.h"

namespace kestrane::testing {

inline obs FixturePoint(int k)
{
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
    p.grav = k == 2 ? kMissing : 0.5 + k;
    p.mag = 100.0 - k;
    p.gravread = 0.75 + k;
    p.magread = 99.0 - k;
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
    for (int d = 0; d < 7; ++d)
        p.deriv[d] = d == 3 ? kMissing : 0.01 * (k + 1) * (d + 1);
    return p;
}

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
    sw.Limbasedinv1 = true;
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
    f.Probabilityinversion1 = false;
    f.Compactprobabilityinversion1 = true;

    f.pointSeries = "точки наблюдений";

    ProjectViewer3D &v = f.viewer3d.emplace();
    v.palette = "3D палитра";
    v.individualScales = true;
    v.xfactor = 2.0;
    v.yfactor = 0.5;
    v.zfactor = 3.0;
    v.colorlimits = {{-1, 1}, {0, 100}, {2, 3}, {kMissing, kMissing}, {5, 6}};
    v.MSuseext = false;
    v.CheckBox5 = true;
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
    s.utmzone = -37;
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
    return f;
}

// The doubles of a plain project, decoded without the codec.
inline std::vector<double> DecodeDoubles(const std::string &bytes)
{
    std::vector<double> out(bytes.size() / 8);
    for (std::size_t k = 0; k < out.size(); ++k) {
        std::uint64_t u = 0;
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
        std::memcpy(&u, &x, 8);
        for (int b = 0; b < 8; ++b)
            out.push_back(static_cast<char>((u >> (8 * b)) & 0xff));
    }
    return out;
}

} // namespace kestrane::testing
