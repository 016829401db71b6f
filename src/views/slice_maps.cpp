/*
 * Chooses the depths for slices through a 3D model and writes the Surfer Scripter programs that
 * draw them, as a page of contour maps or as a stack of surfaces. A depth range is measured,
 * proposed or typed depths are fitted to it, and contour levels are computed separately for the
 * level file. Both script builders run sliceLoop, which asks the caller's buildSlice to prepare a
 * slice and then adds that slice's statements. The scripts refer to files in in.folder by fixed
 * names and slice numbers, so the code that writes those files must use the same ones.
 */
#include "views/slice_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "numerics/number_text.h"
#include "views/surfer_bridge.h"

namespace kestrane {

// From the surface, just the vertices used by a face count, by their distance from ztop. Otherwise
// all vertices count by z with the sign turned, so z from -30 to -2 gives the range 2 to 30. Row 0
// is skipped in both modes. Without vertices the second mode leaves the range at its initial
// values.
SliceDepthRange SetSliceDepthRange(const std::vector<fdata> &rows, bool fromSurface)
{
    SliceDepthRange r;
    if (fromSurface) {
        r.smallest = 0.0;
        for (std::size_t k = 1; k < rows.size(); ++k) {
            const fdata &row = rows[k];
            for (const arofintM &face : row.faces)
                for (const int v : face)
                    if (v >= 0 && std::size_t(v) < row.vertices.size()) {
                        const p3d &p = row.vertices[std::size_t(v)];
                        r.largest = std::max(r.largest, std::abs(p.z - p.ztop));
                    }
        }
        return r;
    }
    double zmin = 1e19, zmax = -1e19;
    for (std::size_t k = 1; k < rows.size(); ++k)
        for (const p3d &p : rows[k].vertices) {
            zmin = std::min(zmin, p.z);
            zmax = std::max(zmax, p.z);
        }
    if (zmin <= zmax) {
        r.smallest = -zmax;
        r.largest = -zmin;
    }
    return r;
}

arofdoubleM ProposedSliceDepths(const SliceDepthRange &range, int n)
{
    arofdoubleM d;
    // These are the inner division points of n + 1 equal parts: a range of 0 to 10 with n = 4
    // gives 2, 4, 6, 8. The ends are left out, and n of 0 or less gives an empty list.
    for (int i = 0; i < n; ++i)
        d.push_back(range.smallest + (range.largest - range.smallest) * (i + 1) / (n + 1));
    return d;
}

arofdoubleM AcceptedSliceDepths(const std::vector<std::string> &cells, const SliceDepthRange &range)
{
    arofdoubleM d;
    for (const std::string &c : cells) {
        const double v = StrToValue(c);
        // Both limits are included. Cells that fail are dropped without a message, so positions in
        // the result need not match those in cells; order and repeats are kept.
        if (isValid(v) && v >= range.smallest && v <= range.largest)
            d.push_back(v);
    }
    return d;
}

// This reverses and does not sort, so it relies on the order it receives, and a second call undoes
// the first. {2, 4, 6} becomes {6, 4, 2} when both flags are set or both are clear, and stays as
// it is when they differ.
void OrderSliceDepths(arofdoubleM &depths, bool fromSurface, bool fence)
{
    if (fromSurface == fence)
        std::reverse(depths.begin(), depths.end());
}

// A fixed first entry is followed by n values between the limits, which are themselves left out.
// For 0 to 10 in 5 steps n is 4 and 2, 4, 6, 8 follow, so the list has 5 entries. Logarithmic
// spacing from 1 to 10000 in 4 steps gives 10, 100, 1000. With stepped set and steps at 1 or less,
// just the first entry remains.
arofdoubleM SliceLevelValues(double minimum, double maximum, bool logarithmic, bool stepped,
                             int steps, bool *linearFallback)
{
    const int n = stepped ? std::max(0, steps - 1) : 100;
    // Logarithms need both limits above zero; otherwise the spacing falls back to linear. The flag
    // is written in either case, so the caller need not clear it first, and a null pointer means
    // it is not wanted.
    const bool logs = logarithmic && minimum > 0.0 && maximum > 0.0;
    if (linearFallback)
        *linearFallback = logarithmic && !logs;
    arofdoubleM v {-10000000.0};
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / double(n + 1);
        v.push_back(logs ? std::exp(std::log(minimum) + t * (std::log(maximum) - std::log(minimum)))
                         : minimum + t * (maximum - minimum));
    }
    return v;
}

std::string SliceLevelFileText(const arofdoubleM &levels, const arofintM &colors, bool stepped)
{
    std::vector<SurferLevel> l;
    for (std::size_t j = 0; j < levels.size(); ++j)
        l.push_back({levels[j], 0u,
                     j < colors.size() ? std::uint32_t(colors[j]) & 0xFFFFFFu : 0u, stepped});
    LevelFileChoices c;
    c.format = [](double v) { return ValueToStr(v, 1, true); };
    return LevelFileText(l, c);
}

namespace {

std::string quoted(const SliceScriptInput &in, const std::string &name)
{
    // Folder and name are joined directly, so in.folder has to end with its separator.
    return '"' + ScripterString(in.folder + name) + '"';
}

std::string gridLine(const SliceScriptInput &in, const std::string &source, const std::string &target)
{
    return GridStatement(in.folder + source, in.folder + target, 3, in.nx, in.ny);
}

std::string blankLine(const SliceScriptInput &in, const std::string &grid, const std::string &outline,
                      const std::string &target)
{
    return "SurferApp.GridBlank(InGrid:= " + quoted(in, grid) + ",BlankFile:= " + quoted(in, outline)
        + ",OutGrid:= " + quoted(in, target) + ",OutFmt:=1)";
}

std::string color(const SliceScriptInput &in, std::size_t j)
{
    return SurferRGB(j < in.levelColors.size() ? std::uint32_t(in.levelColors[j]) : 0u);
}

std::string name(double depth) { return "\"Slice " + ValueToStr(depth, 0, true) + '"'; }

void levelLines(const SliceScriptInput &in, std::vector<std::string> &b)
{
    // ContourMap must already be set when these statements run. Loading comes first because it
    // replaces the levels. Item numbers start at 1 and colours at 0, so item 1 takes
    // levelColors[0].
    b.push_back("ContourMap.Levels.LoadFile(" + quoted(in, "cont.lvl") + ")");
    for (int j = 1; j <= in.levelCount; ++j) {
        const std::string item = "ContourMap.Levels.Item(" + std::to_string(j) + ")";
        b.push_back(item + ".Fill.ForeColor=" + color(in, std::size_t(j - 1)));
        b.push_back(item + ".ShowLabel=false");
    }
}

void colorScaleLines(int k, std::vector<std::string> &b)
{
    if (k == 0) {
        b.insert(b.end(), {"ContourMap.ShowColorScale=true", "ContourMap.ColorScale.Top=11",
                           "ContourMap.ColorScale.left=-ContourMap.ColorScale.width*2",
                           "ContourMap.ColorScale.FirstLabel=2"});
    } else {
        b.push_back("ContourMap.ShowColorScale=false");
    }
}

// The slice loop: the depth as the viewer's depth field would show it, k for built slices.
int sliceLoop(const SliceScriptInput &in, const std::function<void(int, double)> &draw)
{
    int k = 0;
    for (const double d : in.depths) {
        const double shown = StrToValue(ValueToStr(d, 1, true));
        // A refused slice does not advance k, so its number goes to the next depth: if the second
        // of three is refused, the other two become 0 and 1. File names and mm indexes therefore
        // run without gaps. An unset buildSlice gives a count of 0.
        if (!in.buildSlice || !in.buildSlice(k, shown))
            continue;
        draw(k, d);
        ++k;
    }
    return k;
}

} // namespace

std::optional<std::string> SlicesScript(const SliceScriptInput &in)
{
    const std::string n = std::to_string(in.depths.size());
    std::vector<std::string> b = {"Dim map As Object", "dim mm(" + n + ") As Object",
                                  "Dim ContourMap As Object"};
    const int built = sliceLoop(in, [&](int k, double d) {
        const std::string data = "data" + std::to_string(k);
        // tmp2.grd is overwritten by the next slice, while the blanked grids keep names of their
        // own: slice 0 goes to tmp21.grd and slice 1 to tmp22.grd.
        const std::string blanked = "tmp2" + std::to_string(k + 1) + ".grd";
        b.push_back(gridLine(in, data + ".dat2", "tmp2.grd"));
        b.push_back(blankLine(in, "tmp2.grd", data + ".bln", blanked));
        b.push_back("Set map = Plot1.Shapes.AddContourMap(GridFileName:=" + quoted(in, blanked) + ")");
        b.push_back("map.Name=" + name(d));
        b.push_back("Map.Axes.Item(1).Title=\"X\"");
        b.push_back("Map.Axes.Item(3).Title=\"Y\"");
        b.push_back("Set ContourMap=map.OverLays.Item(1)");
        levelLines(in, b);
        b.insert(b.end(), {"ContourMap.BlankFill.ForeColor=srfColorwhite",
                           "ContourMap.BlankFill.Pattern=\"None\"",
                           "map.BackgroundFill.ForeColor=" + color(in, 0),
                           "map.BackgroundFill.Pattern=\"None\"", "ContourMap.FillContours=true"});
        colorScaleLines(k, b);
        b.push_back("Set mm(" + std::to_string(k) + ")=map");
    });
    if (built == 0)
        return std::nullopt;
    // The first loop gathers the common limits of the built maps. Its start values need
    // coordinates between -1000000000 and 1000000000. Map 0 then passes its scale and size on to
    // the rest, which has to happen before the maps are placed.
    if (built >= 2) {
        const std::string last = std::to_string(built - 1);
        // The maps form two columns, even indexes left and odd ones right, with gaps of a tenth of
        // a map: a width of 10 puts the right column at 11. A row takes its top from an earlier
        // map, such as mm(2) for 3 and 4, so the loop has to run upward.
        b.insert(b.end(),
                 {"Dim xmin As Double", "Dim ymin As Double", "Dim xmax As Double", "Dim ymax As Double",
                  "xmin = 1000000000", "ymin = 1000000000", "xmax = -1000000000", "ymax = -1000000000",
                  "Dim i as Integer", "For i = 0 To " + last, "If xmin>mm(i).xMin Then xmin=mm(i).xMin",
                  "If ymin>mm(i).yMin Then ymin=mm(i).yMin", "If xmax<mm(i).xMax Then xmax=mm(i).xMax",
                  "If ymax<mm(i).yMax Then ymax=mm(i).yMax", "Next", "For i = 0 To " + last,
                  "mm(i).SetLimits(xmin,xmax,ymin,ymax)", "Next", "mm(0).xMapPerPU=mm(0).xMapPerPU*2",
                  "mm(0).yMapPerPU=mm(0).yMapPerPU*2", "For i = 1 To " + last,
                  "mm(i).xMapPerPU=mm(0).xMapPerPU", "mm(i).yMapPerPU=mm(0).yMapPerPU",
                  "mm(i).width=mm(0).width", "mm(i).height=mm(0).height", "Next", "mm(0).Left=0",
                  "mm(0).top=11", "For i = 0 To " + last, "Select Case i",
                  "Case 1", "mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10", "mm(i).top=mm(0).top",
                  "Case 2", "mm(i).top=mm(0).top-mm(0).height-mm(0).height/10", "mm(i).left=mm(0).left",
                  "Case 3", "mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10", "mm(i).top=mm(2).top",
                  "Case 4", "mm(i).top=mm(2).top-mm(2).height-mm(2).height/10", "mm(i).left=mm(0).left",
                  "Case 5", "mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10", "mm(i).top=mm(4).top",
                  "Case 6", "mm(i).top=mm(4).top-mm(2).height-mm(4).height/10 ", "mm(i).left=mm(0).left",
                  "Case 7", "mm(i).Left=mm(0).Left+mm(0).width+mm(0).width/10", "mm(i).top=mm(6).top",
                  "End Select", "Next"});
    }
    return ScripterProgram(b);
}

std::optional<std::string> FenceScript(const SliceScriptInput &in)
{
    // The box grid is made once, and each slice then adds its own surface from it with the overlay
    // hidden. The test counts the requested depths, not the slices built, because the grid
    // statement comes before the loop.
    const bool box = in.depths.size() >= 2;
    std::vector<std::string> b = {"Dim map1 As Object",  "dim map  As Object",   "dim surf  As Object",
                                  "dim box  As Object",  "dim surf1  As Object", "dim cmap1  As Object"};
    if (box)
        b.push_back(gridLine(in, "box.dat", "box.grd"));
    b.push_back("Dim mm(" + std::to_string(in.depths.size()) + ") As Object");
    const int built = sliceLoop(in, [&](int k, double d) {
        const std::string data = "data" + std::to_string(k);
        const std::string level = "tmp1" + std::to_string(k + 1) + ".grd";
        const std::string value = "tmp2" + std::to_string(k + 1) + ".grd";
        b.push_back(gridLine(in, data + ".dat1", "tmp1.grd"));
        b.push_back(blankLine(in, "tmp1.grd", data + ".bln", level));
        b.push_back(gridLine(in, data + ".dat2", "tmp2.grd"));
        b.push_back(blankLine(in, "tmp2.grd", data + ".bln", value));
        if (box)
            b.insert(b.end(), {"Set box=Plot1.Shapes.AddSurface(" + quoted(in, "box.grd") + ")",
                               "box.ColorModulation=2", "set surf1=box.OverLays.Item(1)",
                               "surf1.visible=false"});
        b.insert(b.end(), {"set map=Plot1.Shapes.AddSurface(" + quoted(in, level) + ")",
                           "map.ColorModulation=2", "set surf=map.OverLays.Item(1)",
                           "surf.lowerColor=srfColorwhite", "surf.ShowColorScale=false",
                           "Map.Axes.Item(1).Title=\"X\"", "Map.Axes.Item(3).Title=\"Y\"",
                           "Map.Axes.Item(5).Title=\"Z\"",
                           "set  map1=Plot1.Shapes.AddContourMap(" + quoted(in, value) + ")",
                           "set ContourMap=map1.OverLays.Item(1)"});
        levelLines(in, b);
        b.insert(b.end(), {"ContourMap.BlankFill.ForeColor=srfColorwhite",
                           "ContourMap.BlankFill.Pattern=\"None\"",
                           "map1.BackgroundFill.ForeColor=" + color(in, 0),
                           "map1.BackgroundFill.Pattern=\"None\"", "ContourMap.FillContours=true"});
        colorScaleLines(k, b);
        // OverlayMaps merges whatever is selected, so cmap1 is deselected at the end of the slice.
        // Left selected, it would be merged into the next slice's overlay.
        b.insert(b.end(), {"map.Selected= True", "map1.Selected= True"});
        if (box)
            b.push_back("box.Selected=true");
        b.insert(b.end(), {"set cmap1=Plot1.Selection.OverlayMaps", "cmap1.Name=" + name(d),
                           "cmap1.selected=false", "set mm(" + std::to_string(k) + ")=cmap1"});
    });
    if (built == 0)
        return std::nullopt;
    if (built >= 2) {
        const std::string last = std::to_string(built - 1);
        // Lengths and positions are copied from mm(0) before the second loop changes zMapPerPU, so
        // the slices start that change from equal sizes. The same loop selects the maps, because
        // stackmaps acts on the selection.
        b.insert(b.end(), {"Dim i As Integer", "For i = 1 To " + last, "mm(i).xLength=mm(0).xLength",
                           "mm(i).yLength=mm(0).yLength", "mm(i).zLength=mm(0).zLength",
                           "mm(i).Left=mm(0).Left", "mm(i).top=mm(0).top", "mm(i).width=mm(0).width",
                           "mm(i).height=mm(0).height", "Next", "For i = 0 To " + last,
                           "mm(i).zMapPerPU=mm(i).zMapPerPU/4", "mm(i).ViewProjection=2",
                           "mm(i).Selected = True", "Next", "Plot1.Selection.stackmaps"});
    }
    return ScripterProgram(b);
}

std::string BoxDataText(const std::vector<fdata> &rows, double xmin, double xmax, double ymin,
                        double ymax)
{
    // The third column is -z, with index 0 of both rows and vertices skipped: z from -30 to -2
    // gives e1 = 2 and e2 = 30. Corners at xmin take e1, those at xmax take e2 and the centre
    // takes the mean, which makes a tilted plane across the full range.
    double e1 = 1e30, e2 = -1e30;
    for (std::size_t r = 1; r < rows.size(); ++r)
        for (std::size_t v = 1; v < rows[r].vertices.size(); ++v) {
            e1 = std::min(e1, -rows[r].vertices[v].z);
            e2 = std::max(e2, -rows[r].vertices[v].z);
        }
    const auto line = [](double x, double y, double e) {
        return ExtendedToStr(x) + ' ' + ExtendedToStr(y) + ' ' + ExtendedToStr(e) + "\r\n";
    };
    return line(xmin, ymin, e1) + line(xmin, ymax, e1) + line(xmax, ymin, e2) + line(xmax, ymax, e2)
        + line((xmin + xmax) / 2, (ymin + ymax) / 2, (e1 + e2) / 2);
}

} // namespace kestrane
