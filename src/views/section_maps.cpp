/*
 * Writes Surfer Scripter programs that grid a section's data and draw it as a filled contour map
 * with a white outline map over it, either one captioned section or two sections on one page.
 * sectionBlock produces the statements for one section, and the two program builders call it once
 * or twice with different object names. It leaves its maps hidden, so the builders append the
 * placement and Visible=true lines before ScripterProgram wraps the body. The two writing
 * functions hand the finished text to ReplaceFileContents and return its result.
 */
#include "views/section_maps.h"

#include <algorithm>
#include <cstdint>

#include "numerics/file_replace.h"
#include "views/surfer_bridge.h"

namespace kestrane {

namespace {

// The Scripter names of one section's four objects; "Map" is how the axis lines spell the
// contour map frame.
struct SectionMapNames {
    const char *map;
    const char *Map;
    const char *contour;
    const char *base;
    const char *outline;
};

constexpr SectionMapNames kFirst {"map", "Map", "ContourMap", "Map1", "BLNMap"};
// Both sets end up in one program in SectionsProgram, so no name may repeat between them. The
// closing lines of the builders spell these names out literally, so a rename here has to be
// repeated there.
constexpr SectionMapNames kSecond {"map2", "Map2", "ContourMap2", "Map3", "BLNMap1"};

std::string quoted(const std::string &text)
{
    return '"' + ScripterString(text) + '"';
}

std::string rgb(int colour)
{
    return SurferRGB(static_cast<std::uint32_t>(colour));
}

void sectionBlock(const SectionMapNames &n, const SectionMapGrid &grid,
                  const SectionMapFiles &files, const SectionMapColours &chart,
                  const std::string *caption, std::vector<std::string> &b)
{
    const std::string map = n.map, Map = n.Map, contour = n.contour, base = n.base;
    const std::string outline = n.outline;
    b.push_back(GridStatement(files.data, files.grid, grid.zColumn, grid.columns, grid.rows));
    b.push_back("Dim " + map + " As Object");
    b.push_back("Set " + map + " = Plot1.Shapes.AddContourMap(GridFileName:=" + quoted(files.grid)
                + ")");
    b.push_back(map + ".Visible = false");
    b.push_back(Map + ".Axes(1).Title =\"X\"");
    b.push_back(Map + ".Axes(3).Title =\"Z\"");
    b.push_back("Dim " + contour + " As Object");
    b.push_back("Set " + contour + "=" + map + ".OverLays.Item(1)");
    b.push_back(contour + ".SmoothContours=4");
    b.push_back(contour + ".FillContours=false");
    b.push_back(contour + ".ShowColorScale=false");
    if (caption)
        b.push_back(contour + ".name=" + quoted(*caption));
    // Loading a level file replaces the map's levels, so the per-level settings below have to come
    // after it.
    b.push_back(contour + ".Levels.LoadFile(" + quoted(files.level) + ")");
    // Surfer's level k is filled with the chart's band k − 1; the last band is not used. A chart
    // of fewer than two bands sets no level.
    const int fills = int(chart.fill.size());
    // Line colours and visibility flags may be fewer than the bands, because the index is capped
    // at the last entry. With 5 bands and 2 line colours, levels 1 to 4 take line colours 0, 1, 1,
    // 1. An empty colour list gives -1 here and keeps the colours from the level file.
    const int lastLine = int(chart.line.size()) - 1;
    const int lastLevel = int(chart.lineshown.size()) - 1;
    for (int k = 1; k < fills; ++k) {
        const int i = k - 1;
        const std::string item = contour + ".Levels.Item(" + std::to_string(k) + ")";
        b.push_back(item + ".Fill.ForeColor=" + rgb(chart.fill[std::size_t(i)]));
        if (lastLine >= 0)
            b.push_back(item
                        + ".Line.ForeColor=" + rgb(chart.line[std::size_t(std::min(i, lastLine))]));
        // An empty lineshown counts as shown. With isolines off the flags no longer matter and the
        // line is hidden on each level of this loop.
        const bool shown = lastLevel < 0 || chart.lineshown[std::size_t(std::min(i, lastLevel))];
        if (!chart.isolines || !shown)
            b.push_back(item + ".Line.Style=\"invisible\"");
        b.push_back(item + ".ShowLabel=false");
    }
    b.push_back(contour + ".BlankFill.ForeColor=srfColorwhite");
    b.push_back(contour + ".BlankFill.Pattern=\"solid\"");
    // A chart without bands has no colour for the background: Surfer keeps its own.
    if (fills > 0) {
        b.push_back(map + ".BackgroundFill.ForeColor=" + rgb(chart.fill.front()));
        b.push_back(map + ".BackgroundFill.Pattern=\"solid\"");
    }
    b.push_back(contour + ".FillContours=true");
    b.push_back(contour + ".ShowColorScale=true");
    b.push_back(contour + ".Visible=true");
    b.push_back("SurferApp.ActiveWindow.Zoom(1)");
    b.push_back(contour + ".ColorScale.FirstLabel=1");
    b.push_back("Set  " + base + "=Plot1.Shapes.AddBaseMap(" + quoted(files.blank)
                + ",\"Defaults=1,AreasToCurves=0\")");
    b.push_back(base + ".Visible=false");
    // The base map is added on top of the contour map, so its four axes lose labels and ticks. On
    // the contour map just axes 2 and 4 do, which leaves the titled axes 1 and 3 readable.
    for (const char *axis : {"1", "2", "3", "4"}) {
        b.push_back(base + ".Axes.Item(" + axis + ").ShowLabels=false");
        b.push_back(base + ".Axes.Item(" + axis + ").MajorTickLength=0");
    }
    for (const char *axis : {"2", "4"}) {
        b.push_back(Map + ".Axes.Item(" + axis + ").ShowLabels=false");
        b.push_back(Map + ".Axes.Item(" + axis + ").MajorTickLength=0");
    }
    b.push_back("Set " + outline + "=" + base + ".OverLays.Item(1)");
    b.push_back(outline + ".Fill.ForeColor=srfColorwhite");
    b.push_back(outline + ".Fill.Pattern=\"solid\"");
}

} // namespace

// 12 X nodes give 5 * 10 = 50 columns, and 10 Z nodes with rowFactor 4 give 4 * 8 = 32 rows. Both
// axes need more than two nodes, since two give a count of 0. zColumn is not set here.
SectionMapGrid SectionMapCounts(std::size_t xnodes, std::size_t znodes, int rowFactor)
{
    SectionMapGrid g;
    g.columns = 5 * (int(xnodes) - 2);
    g.rows = rowFactor * (int(znodes) - 2);
    return g;
}

std::string PostMapProgram(const SectionMapGrid &grid, const SectionMapFiles &files,
                           const SectionMapColours &chart, const std::string &caption)
{
    std::vector<std::string> b;
    // Passing the caption's address adds the line that names the contour map, even for an empty
    // caption. SectionsProgram passes null and gets no such line.
    sectionBlock(kFirst, grid, files, chart, &caption, b);
    b.insert(b.end(), {"map.Visible=true", "Map1.Visible=true"});
    return ScripterProgram(b);
}

std::string SectionsProgram(const SectionMapGrid &grid, const SectionMapFiles &first,
                            const SectionMapColours &firstChart, const SectionMapFiles &second,
                            const SectionMapColours &secondChart)
{
    std::vector<std::string> b;
    sectionBlock(kFirst, grid, first, firstChart, nullptr, b);
    sectionBlock(kSecond, grid, second, secondChart, nullptr, b);
    // The order matters: the second pair is first lowered by 1.5 heights of the first map, 6 units
    // for a height of 4, and its colour scale is then aligned with the new Map2.Top.
    b.insert(b.end(),
             {"Map3.Top=Map3.Top-1.5*Map.Height", "Map2.Top=Map2.Top-1.5*Map.Height",
              "ContourMap2.ColorScale.Top=Map2.Top",
              "ContourMap2.ColorScale.Width=ContourMap2.ColorScale.Width/4",
              "ContourMap2.ColorScale.height=ContourMap2.ColorScale.height/4",
              "ContourMap.ColorScale.Top=Map.Top",
              "ContourMap.ColorScale.Width=ContourMap.ColorScale.Width/4",
              "ContourMap.ColorScale.height=ContourMap.ColorScale.height/4", "map.Visible=true",
              "Map1.Visible=true", "map2.Visible=true", "Map3.Visible=true"});
    return ScripterProgram(b);
}

Expected<void> CreatePostMapSCR(const std::filesystem::path &program, const SectionMapGrid &grid,
                                const SectionMapFiles &files, const SectionMapColours &chart,
                                const std::string &caption)
{
    return ReplaceFileContents(program, PostMapProgram(grid, files, chart, caption));
}

Expected<void> WriteSurferScript(const std::filesystem::path &program, const SectionMapGrid &grid,
                                 const SectionMapFiles &first, const SectionMapColours &firstChart,
                                 const SectionMapFiles &second,
                                 const SectionMapColours &secondChart)
{
    return ReplaceFileContents(program,
                               SectionsProgram(grid, first, firstChart, second, secondChart));
}

} // namespace kestrane
