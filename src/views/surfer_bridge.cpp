/*
 * Builds the text that Surfer reads: Scripter programs, level files, blanking outlines and the
 * node table of a mesh export. ScripterProgram puts a body of statements between a fixed frame and
 * End Sub, and the frame's SurferApp and Plot1 are the objects a body can use. ExportGrid writes
 * the node table, then an outline if there is relief, then a level file, each through
 * ReplaceFileContents.
 */
#include "views/surfer_bridge.h"

#include <algorithm>
#include <system_error>

#include "engine/param_transforms.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "survey/mesh_model.h"
#include "views/sect3d.h"

namespace kestrane {

namespace {

constexpr std::string_view kEol = "\r\n";

// The low byte is red: 0xFF8040 gives 64, 128 and 255, which SurferRGB writes as RGB(64,128,255).
// Bits above the low 24 are ignored, so callers may pass wider values.
std::string channels(std::uint32_t c, const char *r, const char *g, const char *b, const char *end)
{
    return r + std::to_string(c & 255u) + g + std::to_string((c >> 8) & 255u) + b
        + std::to_string((c >> 16) & 255u) + end;
}

std::string real(double v) { return ExtendedToStr(static_cast<long double>(v)); }

} // namespace

std::string SurferRGB(std::uint32_t colour) { return channels(colour, "RGB(", ",", ",", ")"); }

std::string SurferLevelColor(std::uint32_t colour)
{
    return channels(colour, "\"R", " G", " B", "\"");
}

std::string LevelFileText(const std::vector<SurferLevel> &levels, const LevelFileChoices &choices)
{
    std::string out = "LVL2";
    out += kEol;
    out += "'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode";
    out += kEol;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const SurferLevel &l = levels[i];
        out += choices.format ? choices.format(l.value) : real(l.value);
        out += (choices.firstFlagOnly && i == 0) ? " 1 " : " 0 ";
        out += SurferLevelColor(l.linecolor);
        // A style chosen for the whole file overrides the level's own linevisible.
        bool solid = l.linevisible;
        if (choices.style == LevelFileChoices::Style::AllSolid)
            solid = true;
        else if (choices.style == LevelFileChoices::Style::AllInvisible)
            solid = false;
        out += solid ? " \"Solid\" 0 " : " \"Invisible\" 0 ";
        out += SurferLevelColor(l.fillcolor);
        if (choices.tail == LevelFileChoices::Tail::A)
            out += " \"Black\" \"Solid\" 1 1 1";
        else
            out += ' ' + SurferLevelColor(l.fillcolor) + " \"Solid\" 2";
        out += kEol;
    }
    return out;
}

std::string BlankingFileText(const arofcomplexM &points)
{
    std::string out = std::to_string(points.size()) + ",1";
    out += kEol;
    for (const complexM &p : points) {
        out += real(p.re) + ' ' + real(p.im);
        out += kEol;
    }
    return out;
}

// The line follows the relief from left to right, returns along the bottom, goes round the
// bounding rectangle and ends at its first point: 2n + 6 points, so 12 for three X nodes. It thus
// encloses what lies between the model and the rectangle. Unless relief has one value per X node,
// the top is taken as 0. Fewer than two X nodes or no Z nodes give an empty result.
arofcomplexM ModelOutline(const MeshModel &mesh)
{
    const std::size_t n = mesh.xnodes.size();
    arofcomplexM pts;
    if (n < 2 || mesh.znodes.empty())
        return pts;
    const int lastZ = static_cast<int>(mesh.znodes.size()) - 1;
    const bool relief = mesh.relief.size() == n;
    double top = 123456789.0;
    double bottom = -123456789.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = relief ? mesh.relief[i] : 0.0;
        pts.push_back({mesh.xnodes[i], r});
        top = std::min(top, r);
        bottom = std::max(bottom, mesh.NodeZ(static_cast<int>(i), lastZ));
    }
    for (std::size_t k = n; k-- > 0;)
        pts.push_back({mesh.xnodes[k], mesh.NodeZ(static_cast<int>(k), lastZ)});
    const double x0 = mesh.xnodes.front(), xn = mesh.xnodes.back();
    pts.push_back({x0, top});
    pts.push_back({x0, bottom});
    pts.push_back({xn, bottom});
    pts.push_back({xn, top});
    pts.push_back({x0, top});
    pts.push_back(pts.front());
    // Up to here the values are depths, which is why top is the minimum and bottom the maximum.
    // Turning the sign last makes them heights.
    for (complexM &p : pts)
        p.im = -p.im;
    return pts;
}

std::string WriteBlankingFileText(const arofcomplexM &outline, double zOffset)
{
    arofcomplexM pts = outline;
    const std::size_t n = pts.size();
    // Inner points equal to the first one are moved by 1e-7, so that the ring closes at its last
    // point and not before. The size test also keeps n - 2 from wrapping around.
    if (n >= 3)
        for (std::size_t k = n - 2; k >= 1; --k)
            if (pts[k].re == pts[0].re && pts[k].im == pts[0].im)
                pts[k].im -= 1e-7;
    std::reverse(pts.begin(), pts.end());
    for (complexM &p : pts)
        p.im -= zOffset;
    return BlankingFileText(pts);
}

const std::vector<std::string> &ScripterFrame()
{
    // A running Surfer is used if GetObject finds one; otherwise the error jump creates an
    // instance. Sub Main stays open here and is closed by ScripterProgram.
    static const std::vector<std::string> frame {
        "Sub Main",
        "Dim SurferApp As Object",
        "Dim Plot1 As Object",
        "On Error GoTo createnew",
        "Set SurferApp = GetObject(, \"Surfer.Application\")",
        "On Error GoTo 0",
        "GoTo skipnew",
        "createnew:",
        "Set SurferApp = CreateObject(\"Surfer.Application\")",
        "skipnew:",
        "Set Plot1 = SurferApp.Documents.Add",
        "SurferApp.WindowState=srfWindowStateMaximized",
        "SurferApp.Visible = True",
    };
    return frame;
}

std::string ScripterProgram(const std::vector<std::string> &body)
{
    std::string out;
    for (const std::string &l : ScripterFrame())
        out.append(l).append(kEol);
    for (const std::string &l : body)
        out.append(l).append(kEol);
    out.append("End Sub").append(kEol);
    return out;
}

// Fits text into a Basic string literal: a quote is doubled, and control characters are dropped
// because a line break would end the statement. The caller adds the outer quotes.
std::string ScripterString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
        // would be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            continue;
        if (c == '"')
            out += '"';
        out += c;
    }
    return out;
}

// Both paths are escaped and quoted here, so pass them raw; text already run through
// ScripterString would have its quotes doubled again.
std::string GridStatement(const std::string &dataFile, const std::string &gridFile, int zColumn,
                          int columns, int rows)
{
    return "SurferApp.GridData(DataFile:=\"" + ScripterString(dataFile) + "\",OutGrid:=\""
        + ScripterString(gridFile) + "\",ShowReport:=false,xCol:=1,yCol:=2,zCol:="
        + std::to_string(zColumn) + ",NumCols:=" + std::to_string(columns)
        + ",NumRows:=" + std::to_string(rows)
        + ",Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)";
}

Expected<std::filesystem::path> HandOverFile(const std::filesystem::path &folder,
                                             const std::filesystem::path &programFolder,
                                             std::string_view name)
{
    namespace fs = std::filesystem;
    const fs::path file(name);
    // The names "." and ".." count as plain file names for std::filesystem, so they need tests of
    // their own.
    if (name.empty() || file.has_parent_path() || file.filename() != file || name == "."
        || name == "..")
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Not a plain file name: %1"),
                        {std::string(name)});
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The hand-over folder %1 does not exist."),
                        {folder.string()});
    // equivalent compares the directories themselves, so another spelling of the same folder is
    // recognised too. If it reports an error it returns false, and the folder is accepted.
    if (!programFolder.empty() && fs::equivalent(folder, programFolder, ec))
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "Choose a hand-over folder other than the program's folder %1."),
                        {folder.string()});
    return folder / file;
}

// --- grid export -----------------------------------------------------------------------------

std::string GridExportText(const GridExportInput &in)
{
    const MeshModel &mesh = *in.mesh;
    const bool plan = in.polyline.size() >= 2;
    std::string out = "Xpr   Z ";
    if (in.density)
        out += "grav ";
    if (in.magnetisation)
        out += "mag ";
    if (plan)
        out += "X,m  Y,m";
    out += kEol;
    ararofdoubleM dens, mag;
    if (in.density)
        CellsToNodes(*in.density, dens);
    if (in.magnetisation)
        CellsToNodes(*in.magnetisation, mag);
    const auto text = [](double v) { return ValueToStr(v, 1, true); };
    const auto node = [](const ararofdoubleM &g, std::size_t i, std::size_t j) {
        // A node outside the array yields kMissing, so a short array does not shift the columns
        // after it.
        return i < g.size() && j < g[i].size() ? g[i][j] : kMissing;
    };
    const std::size_t nx = mesh.xnodes.size(), nz = mesh.znodes.size();
    const double x0 = nx ? mesh.xnodes.front() : 0.0, xn = nx ? mesh.xnodes.back() : 0.0;
    for (std::size_t i = 0; i < nx; ++i) {
        const double x = mesh.xnodes[i];
        for (std::size_t j = 0; j < nz; ++j) {
            const double depth = mesh.NodeZ(static_cast<int>(i), static_cast<int>(j));
            const double z = in.absolute ? -(depth + in.displayOffset) : -depth;
            out += text(x) + ' ' + text(z) + ' ';
            if (in.density)
                out += text(node(dens, i, j)) + ' ';
            if (in.magnetisation)
                out += text(node(mag, i, j)) + ' ';
            if (plan) {
                // The place along the profile becomes a fraction of the polyline: with nodes from
                // 0 to 200, x = 50 gives t = 0.25. A profile without width uses t = 0.
                const double t = xn != x0 ? (x - x0) / (xn - x0) : 0.0;
                const complexM p = PointAlongLine(in.polyline, t);
                out += ' ' + text(p.re) + ' ' + text(p.im);
            }
            out += kEol;
        }
    }
    return out;
}

std::filesystem::path GridLevelFileName(const std::filesystem::path &gridFile)
{
    std::filesystem::path p = gridFile;
    // A grid file model.grd gives modellin.lvl in the same folder.
    p.replace_filename(gridFile.stem().string() + "lin.lvl");
    return p;
}

Expected<void> ExportGrid(const std::filesystem::path &gridFile, const GridExportInput &in)
{
    if (!in.mesh)
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "There is no mesh model to export."), {});
    // The first failed write ends the export; files replaced before it are not restored.
    if (auto w = ReplaceFileContents(gridFile, GridExportText(in)); !w)
        return w;
    if (in.hasRelief) {
        arofcomplexM outline = ModelOutline(*in.mesh);
        // The outline already holds heights, so subtracting the offset matches GridExportText:
        // depth 5 with offset 10 gives -15 in both.
        if (in.absolute)
            for (complexM &p : outline)
                p.im -= in.displayOffset;
        std::filesystem::path bln = gridFile;
        bln.replace_extension(".bln");
        if (auto w = ReplaceFileContents(bln, BlankingFileText(outline)); !w)
            return w;
    }
    LevelFileChoices choices;
    choices.firstFlagOnly = false;
    choices.style = in.showisolines ? LevelFileChoices::Style::AllSolid
                                    : LevelFileChoices::Style::AllInvisible;
    choices.tail = LevelFileChoices::Tail::B;
    return ReplaceFileContents(GridLevelFileName(gridFile), LevelFileText(in.levels, choices));
}

} // namespace kestrane
