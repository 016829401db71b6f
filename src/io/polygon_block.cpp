/*
 * Writes a polygon model as a block of text lines and reads such a block back into a model.
 * PolygonBlockText and parseBlock are two sides of one format, so their order of lines must change
 * together. LoadPolygons finds the header, has parseBlock fill a ParsedBlock through BlockReader,
 * then checks it, converts units, shifts it and checks it again. The model is changed only after
 * the last check, so a refused file leaves it as it was. SavePolygons can keep leading lines of an
 * existing file in front of the block.
 */
#include "io/polygon_block.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include "io/polygon_props.h"
#include "numerics/codepage.h"
#include "numerics/data_file.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "survey/polygon/polygon_insert.h"

namespace kestrane {

namespace {

constexpr std::string_view kEol = "\r\n";
// The program's name in the header: blocks that carry it hold density and susceptibility in
// slots 12 and 13, blocks of sibling programs in 10 and 11.
constexpr std::string_view kProgramName = "Kestrane";
// Searched for in the lower-cased header, so it must itself stay in lower case.
constexpr std::string_view kOwnMark = "estrane";
// Larger files are no polygon files; reading them whole would only exhaust memory.
constexpr std::uintmax_t kMaxFileSize = 512u * 1024u * 1024u;

std::string eform(double v)
{
    return ExtendedToStr(static_cast<long double>(v));
}

// Line text in one line: a line break inside a name would cut the block.
std::string oneLine(std::string_view utf8)
{
    // Converted to the file's code page first; parseBlock turns names and looks back into UTF-8. A
    // "\r\n" inside a name becomes two spaces.
    std::string s = utf8ToCp1251(utf8);
    std::replace(s.begin(), s.end(), '\r', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

std::string lowerAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Through the one guard: a pipe, a device or a folder is refused at once.
Expected<std::string> readFile(const std::string &fileName)
{
    return ReadTextFileBytes(
        fileName, kMaxFileSize,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a polygon file."));
}

// The block as read, in file units, before anything is asked or changed.
struct ParsedBlock {
    std::string header;
    // The second value stays 0 when the file's line holds only one number.
    double values[2] = {0.0, 0.0};
    double box[4] = {0.0, 0.0, 0.0, 0.0}; // x0, x1, z0, z1
    Tnodes nodes;
    AllSpolygon groups;
    lines drawn;
};

// Hands out the lines of a block one after another, each at most once, and names the expected part
// when the lines run out. It keeps a reference to the line list, so that list and the file bytes
// behind its views must outlive the reader.
class BlockReader
{
public:
    BlockReader(const std::vector<std::string_view> &lines, std::size_t first)
        : m_lines(lines), m_pos(first)
    {
    }

    // Unsigned, so the position must never pass the end. LoadPolygons guarantees this for the
    // start by requiring a line after the header, and line() advances only while a line is left.
    std::size_t left() const { return m_lines.size() - m_pos; }

    Expected<std::string_view> line(const char *what)
    {
        if (m_pos >= m_lines.size())
            return fail(cut(what));
        return m_lines[m_pos++];
    }
    Expected<arofdoubleM> numbers(const char *what, std::size_t atLeast)
    {
        auto l = line(what);
        if (!l)
            return fail(l.error());
        arofdoubleM v = ParseDoubleLine(*l);
        // Surplus numbers are accepted and left to the caller; only a short line is refused, so
        // callers may index up to atLeast - 1 without a test.
        if (v.size() < atLeast)
            return fail(damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: %1 holds too few numbers."), {what}));
        return v;
    }
    // A count whose items take linesEach lines each, all of which must follow.
    Expected<int> count(const char *what, std::size_t linesEach)
    {
        auto l = line(what);
        if (!l)
            return fail(l.error());
        const arofintM v = ParseIntLine(*l);
        if (v.empty())
            return fail(damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: %1 is missing."), {what}));
        const long long n = v.front();
        // Tested before the caller resizes anything, so a damaged count cannot demand a huge
        // allocation. Five sub-polygons at 2 lines each need 10 lines; with 9 left the count is
        // refused. The product is taken in 64 bits and cannot overflow for an int count.
        if (n < 0 || static_cast<unsigned long long>(n) * linesEach > left())
            return fail(damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: %1 %2 does not match the lines that follow."),
                               {what, std::to_string(n)}));
        return static_cast<int>(n);
    }

    static Error damaged(const char *pattern, std::vector<std::string> args = {})
    {
        return Error(pattern, std::move(args), 0);
    }
    // A check of the assembled model failed: its reason follows the file's name for the damage.
    static Error damaged(const Error &why)
    {
        return damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: %1."), {why.message});
    }

private:
    static Error cut(const char *what)
    {
        return damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: it ends before %1."), {what});
    }

    const std::vector<std::string_view> &m_lines;
    std::size_t m_pos;
};

// A class read as a number: rounded half to even, out of every range when it is no integer.
int classOf(double v)
{
    const double r = roundHalfEven(v);
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined. 2.5 gives 2, 3.5 gives 4, and 1e6 or a NaN gives -1.
    return std::isfinite(r) && std::fabs(r) < 1e6 ? static_cast<int>(r) : -1;
}

// Reads the lines in the order PolygonBlockText writes them and stops at the first one that fails.
// Only the form is checked here; whether nodes and groups make a usable model is left to
// CheckPolygonModel in LoadPolygons.
Expected<ParsedBlock> parseBlock(const std::vector<std::string_view> &lines, std::size_t header,
                                 const aaa &defaults)
{
    ParsedBlock b;
    b.header = std::string(lines[header]);
    BlockReader r(lines, header + 1);

    auto values = r.numbers("the values line", 1);
    if (!values)
        return fail(values.error());
    b.values[0] = (*values)[0];
    b.values[1] = values->size() >= 2 ? (*values)[1] : 0.0;

    auto box = r.numbers("the box line", 4);
    if (!box)
        return fail(box.error());
    std::copy_n(box->begin(), 4, b.box);

    // Only the flag is checked, and the relief points are read past without being kept:
    // LoadPolygons goes on with the relief the model already has. Both lines must still be
    // consumed, or the node count would be read from the wrong place.
    if (auto relief = r.count("the relief flag", 0); !relief)
        return fail(relief.error());
    if (auto points = r.line("the relief points"); !points)
        return fail(points.error());

    auto nodeCount = r.count("the node count", 1);
    if (!nodeCount)
        return fail(nodeCount.error());
    b.nodes.resize(static_cast<std::size_t>(*nodeCount));
    for (tnode &n : b.nodes) {
        auto v = r.numbers("a node line", 5);
        if (!v)
            return fail(v.error());
        n.x = (*v)[0];
        n.z = (*v)[1];
        // A class other than 0 fixes the node, so the -1 that classOf gives for an unusable number
        // fixes it too.
        n.fixed = classOf((*v)[2]) != 0;
        n.topoclass = classOf((*v)[3]);
        n.frameclass = classOf((*v)[4]);
    }

    auto groupCount = r.count("the group count", 1);
    if (!groupCount)
        return fail(groupCount.error());
    b.groups.resize(static_cast<std::size_t>(*groupCount));
    for (SPolygon &g : b.groups) {
        // The group count vouched for just one line per group; the two lines of each sub-polygon,
        // properties and node list, are checked here against what is left.
        auto subs = r.count("a sub-polygon count", 2);
        if (!subs)
            return fail(subs.error());
        g.resize(static_cast<std::size_t>(*subs));
        for (Polygon &p : g) {
            auto props = r.line("a property line");
            if (!props)
                return fail(props.error());
            StrToProps(p.props, kPolyPropCount - 1, *props, defaults);
            auto list = r.line("a node list");
            if (!list)
                return fail(list.error());
            p.nodes = ParseIntLine(*list);
        }
    }

    auto lineCount = r.count("the line count", 4);
    if (!lineCount)
        return fail(lineCount.error());
    b.drawn.resize(static_cast<std::size_t>(*lineCount));
    for (line &l : b.drawn) {
        auto vertices = r.line("the vertices of a line");
        // Each step reads on only if the one before succeeded and otherwise passes its error
        // along. Testing the last result therefore covers all four, and the dereferences below are
        // valid.
        auto values = vertices ? r.line("the values of a line") : vertices;
        auto name = values ? r.line("the name of a line") : values;
        auto look = name ? r.line("the look of a line") : name;
        if (!look)
            return fail(look.error());
        l.vertices = ParseComplexLine(*vertices);
        l.values = ParseDoubleLine(*values);
        l.name = cp1251ToUtf8(*name);
        l.look = cp1251ToUtf8(*look);
    }

    auto end = r.line("its end line");
    if (!end)
        return fail(end.error());
    // The mark may stand anywhere in the line. Without it the counts and the lines have drifted
    // apart, or the block was cut. Whatever follows this line is not looked at.
    if (end->find(kPolygonBlockEnd) == std::string_view::npos)
        return fail(BlockReader::damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: the end line is missing.")));
    return b;
}

} // namespace

std::string PolygonBlockText(const PolygonSection &m)
{
    std::string t;
    const auto put = [&t](std::string_view s) {
        t += s;
        t += kEol;
    };
    // Names this program and metres, so on loading the block needs neither a slot swap nor a
    // scale.
    put(std::string(kPolygonBlockHeader) + " " + std::string(kProgramName) + " units:m");
    put(eform(m.blockvalues[0]) + " " + eform(m.blockvalues[1]));
    put(eform(m.xmin) + " " + eform(m.xmax) + " " + eform(m.zmin) + " " + eform(m.zmax));
    put(std::to_string(m.reliefon ? 1 : 0) + " " + std::to_string(m.relief.size()));
    std::string relief;
    for (const complexM &p : m.relief)
        relief += eform(p.re) + " " + eform(p.im) + " ";
    // Written even without points, because parseBlock takes exactly one line here. The same holds
    // for the node list of a sub-polygon.
    put(relief);
    put(std::to_string(m.nodelist.size()));
    for (const tnode &n : m.nodelist)
        put(eform(n.x) + " " + eform(n.z) + " " + (n.fixed ? "1" : "0") + " "
            + std::to_string(n.topoclass) + " " + std::to_string(n.frameclass));
    put(std::to_string(m.polymodel.size()));
    for (const SPolygon &g : m.polymodel) {
        put(std::to_string(g.size()));
        for (const Polygon &p : g) {
            put(PropsToStr(p.props));
            std::string list;
            for (int k : p.nodes)
                list += std::to_string(k) + " ";
            put(list);
        }
    }
    put(std::to_string(m.drawnlines.size()));
    for (const line &l : m.drawnlines) {
        put(ComplexArrayToStr(l.vertices, "", 0, true));
        put(DoubleArrayToStr(l.values, "", 0, true));
        put(oneLine(l.name));
        put(oneLine(l.look));
    }
    put(kPolygonBlockEnd);
    return t;
}

// With keptLines 0 the block becomes the whole file, a negative value keeps every old line, and a
// positive one keeps that many. The new contents are complete in memory before the file is
// replaced, so a failed read leaves the old file alone.
Expected<void> SavePolygons(const PolygonSection &model, const std::string &fileName,
                            int keptLines)
{
    std::string bytes;
    std::error_code ec;
    if (keptLines != 0 && std::filesystem::exists(fileName, ec)) {
        auto old = readFile(fileName);
        if (!old)
            return fail(old.error());
        const std::vector<std::string_view> lines = TextLines(*old);
        const std::size_t keep =
            keptLines < 0 ? lines.size() : static_cast<std::size_t>(keptLines);
        for (std::size_t i = 0; i < keep; ++i) {
            if (i < lines.size())
                bytes += lines[i];
            bytes += kEol;
        }
    }
    bytes += PolygonBlockText(model);
    return ReplaceFileContents(fileName, bytes);
}

Expected<void> LoadPolygons(PolygonSection &model, const std::string &fileName,
                            const PolygonBlockQuestions &questions)
{
    auto bytes = readFile(fileName);
    if (!bytes)
        return fail(bytes.error());
    const std::vector<std::string_view> lines = TextLines(*bytes);
    std::size_t header = 0;
    // The first line containing the mark starts the block, so any lines kept before it by
    // SavePolygons are skipped.
    while (header < lines.size() && lines[header].find(kPolygonBlockHeader) == std::string_view::npos)
        ++header;
    if (header + 1 >= lines.size())
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" holds no polygon model."), {fileName});

    auto parsed = parseBlock(lines, header, model.defaultprops.slots);
    if (!parsed)
        return fail(parsed.error());
    ParsedBlock &b = *parsed;
    // Checked before any question, so the user is not asked about a model that cannot be used.
    if (auto ok = CheckPolygonModel(b.nodes, b.groups); !ok)
        return fail(BlockReader::damaged(ok.error()));

    // Kilometres only when the header says so.
    const std::string h = lowerAscii(b.header);
    const bool km = h.find("units:km") != std::string::npos
                    || h.find("units: km") != std::string::npos;
    const double c = km ? 1000.0 : 1.0;
    const bool own = h.find(kOwnMark) != std::string::npos;

    // Shown in metres, the unit in which the shift is then applied.
    const std::string prompt = "Imported min/max: " + ValueToStr(c * b.box[0], 0, true) + "/"
                               + ValueToStr(c * b.box[1], 0, true);
    const std::string answer =
        questions.input ? questions.input("Set horizontal shift", prompt, "0") : "0";
    double s = StrToValue(answer);
    // An answer that is no finite number counts as no shift, as does a missing input callback.
    if (isMissing(s) || !std::isfinite(s))
        s = 0.0;
    // Scaled first, then shifted, and only horizontally. A box from 0 to 5 km with a shift of 100
    // gives left 100 and right 5100; the nodes and drawn lines below follow the same rule.
    const double left = c * b.box[0] + s, right = c * b.box[1] + s, bottom = c * b.box[3];

    for (tnode &n : b.nodes) {
        n.x = c * n.x + s;
        n.z = c * n.z;
    }
    if (!own) {
        // Sibling programs keep density and susceptibility in slots 10 and 11.
        for (SPolygon &g : b.groups)
            for (Polygon &p : g) {
                // Swapped rather than copied, so the values that stood in the target slots are
                // kept in 10 and 11.
                std::swap(p.props[10], p.props[kSlotDensity]);
                std::swap(p.props[11], p.props[kSlotSusceptibility]);
            }
    }
    for (line &l : b.drawn)
        for (complexM &v : l.vertices) {
            v.re = c * v.re + s;
            v.im = c * v.im;
        }
    // Units and shift may have carried a node beyond any section.
    if (auto ok = CheckPolygonModel(b.nodes, b.groups); !ok)
        return fail(BlockReader::damaged(ok.error()));
    // The box widens the model's own when the user asks for it: it must be a box.
    const auto inSection = [](double v) { return std::isfinite(v) && std::fabs(v) <= 1e12; };
    if (!inSection(left) || !inSection(right) || !inSection(bottom))
        return fail(BlockReader::damaged(QT_TRANSLATE_NOOP("kestrane::Messages", "The polygon model in the file is damaged: the box lies beyond any section.")));

    // From here on the model changes and no error is returned, so every further check belongs
    // above this line.
    model.blockvalues[0] = b.values[0];
    model.blockvalues[1] = b.values[1];
    // Taken as a copy before NewModel rebuilds the model it comes from.
    const arofcomplexM relief = model.reliefinput;
    ModelBox box = model.box();
    // Asked only when the nodes do not fit. On a no, or without the callback, the polygons are
    // still inserted, into the unchanged box.
    if (!NodesFitBox(b.nodes, box) && questions.yesNo
        && questions.yesNo("Cant normally insert polygons, change model size?")) {
        // The box only grows, and zmin stays. A model from 0 to 1000 that receives a block from
        // 100 to 5100 ends up from 0 to 5100.
        box.xmin = std::min(left, box.xmin);
        box.xmax = std::max(right, box.xmax);
        box.zmax = std::max(bottom, box.zmax);
    }
    model.NewModel(relief, !relief.empty(), box);
    model.InsertPolygons(b.nodes, b.groups);
    model.ReplaceLines(std::move(b.drawn));
    model.SetModelBox(true, model.box());
    model.modelready = true;
    model.ClearCopies();
    model.ResetUndo();
    model.SaveUndo();
    return {};
}

} // namespace kestrane
