/*
 * Turns a layered model into a line-based text file and back. LayersFileText builds the text that
 * SaveLayersFile stores; ReadLayersText walks such a text with a LineCursor and resamples each
 * block onto the node layout the model already has. ReadImportLayers is a separate path that
 * builds new layers with the file's own nodes and numbers the parameter kinds differently. The
 * readers find header values by line and number position, so the order in which the writer emits
 * them is part of the format.
 */
#include "io/layers_file.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <vector>

#include "numerics/data_file.h"
#include "numerics/file_replace.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/text_lines.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr const char *kCrLf = "\r\n";

// Parameter kinds in the order their rows are written, with their keywords.
struct KindRow {
    // Index into the params and paramlimits of a layer; ReadLayersText uses the same numbers.
    int kind;
    // The reader searches for the same words without the closing blank.
    const char *keyword;
};
constexpr KindRow kRows[] = {{3, "rho "}, {0, "grav "}, {1, "mag "}, {2, "vel "}};

// A kind switched off in the context gets neither its value row nor its "MinMax" line, so the two
// stay paired for the reader.
bool writesKind(const LayersFileContext &c, int kind)
{
    switch (kind) {
    case 3: return c.resistivity;
    case 0: return c.density;
    case 1: return c.susceptibility;
    case 2: return c.velocity;
    default: return false;
    }
}

std::string real(double v) { return ExtendedToStr(static_cast<long double>(v)); }

// Real numbers each followed by one blank.
std::string realList(const arofdoubleM &values)
{
    std::string s;
    for (double v : values)
        s += real(v) + ' ';
    return s;
}

// The reader takes the first two numbers of this line as lower and upper limit.
std::string minMax(complexM pair) { return "MinMax: " + real(pair.re) + ' ' + real(pair.im); }

bool contains(std::string_view line, std::string_view word)
{
    return line.find(word) != std::string_view::npos;
}

// n positions spread evenly over [a, b]; a single one at the middle.
arofdoubleM spread(int n, double a, double b)
{
    arofdoubleM xs;
    if (n <= 0)
        return xs;
    // Handled apart because the general formula would divide by n - 1 = 0.
    if (n == 1)
        return {(a + b) / 2.0};
    // Dividing by n - 1 puts nodes on both ends: n = 5 over 0 .. 100 gives 0, 25, 50, 75, 100.
    xs.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        xs[static_cast<std::size_t>(j)] = a + (b - a) * j / (n - 1);
    return xs;
}

// The piecewise-linear table of (xs, ys) sorted on x, so that any order in a file interpolates.
void sortTable(arofdoubleM &xs, arofdoubleM &ys)
{
    // Sorts indexes instead of values so that each y stays with its x: xs 30, 10, 20 give the
    // order 1, 2, 0. The stable sort leaves points of equal x in file order. ys must be at least
    // as long as xs.
    std::vector<std::size_t> order(xs.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return xs[a] < xs[b]; });
    arofdoubleM sx(xs.size()), sy(xs.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sx[i] = xs[order[i]];
        sy[i] = ys[order[i]];
    }
    xs = std::move(sx);
    ys = std::move(sy);
}

// The reader's position in the file: the lines, the next to read and the last read.
class LineCursor
{
public:
    explicit LineCursor(std::vector<std::string_view> lines) : m_lines(std::move(lines)) {}
    bool atEnd() const { return m_next >= m_lines.size(); }
    // Must not be called at the end, as there is no bounds check here; the callers test atEnd()
    // first.
    std::string_view next()
    {
        m_last = m_lines[m_next++];
        return m_last;
    }
    // Lets ReadLayersText look again at the "bound" line that ended the previous layer's rows,
    // without stepping back. Empty before the first next().
    std::string_view last() const { return m_last; }
    // The 1-based number of the line read last (of the line that was missing at the end).
    int lineNumber() const { return static_cast<int>(m_next) + (atEnd() ? 1 : 0); }
    // m_next has already moved past the line read, so this 0-based index equals that line's
    // 1-based number.
    int lastNumber() const { return static_cast<int>(m_next); }

private:
    // Views, not copies: the text they point into must outlive the cursor.
    std::vector<std::string_view> m_lines;
    std::size_t m_next = 0;
    std::string_view m_last;
};

// Names the line after the last one read, the one that should have followed.
Error endedEarly(const LineCursor &at, int layerNumber)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The layers file ends early, at line %1 inside layer %2: the "
                                   "layers above it were loaded, the others keep their values."),
                 {std::to_string(at.lastNumber() + 1), std::to_string(layerNumber)}, 0);
}

// Names the line read last, as that is the one whose numbers did not fit.
Error damaged(const LineCursor &at, int layerNumber)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The layers file is damaged at line %1 inside layer %2: the "
                                   "layers above it were loaded, the others keep their values."),
                 {std::to_string(at.lastNumber()), std::to_string(layerNumber)}, 0);
}

// Used only before the layer loop starts, when nothing in the model has been changed yet.
Error damagedHeader(const LineCursor &at)
{
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The layers file is damaged at line %1: the model keeps its "
                                   "values."),
                 {std::to_string(at.lineNumber())}, 0);
}

} // namespace

std::string LayersFileText(const alayers &layers, const LayersFileContext &c)
{
    std::string out;
    auto line = [&out](const std::string &s) { out += s + kCrLf; };
    // IsLayersFileText recognises the file by the start of this word, in any letter case.
    line("DarvLayers data ver 1.0");
    line(c.programName);
    line("units: m");
    // Has to stay the fourth line, with the range line fifth: the readers count lines and do not
    // look for these labels.
    line("NumLay: " + std::to_string(layers.size()));

    // The X range over which boundary and parameter nodes are spread: that of the second layer's
    // boundary, else of the mesh.
    double xfirst = c.xnodes.empty() ? 0.0 : c.xnodes.front();
    double xlast = c.xnodes.empty() ? 0.0 : c.xnodes.back();
    // The second layer is used because the first block holds the mesh nodes and the relief instead
    // of a boundary of its own; ReadLayersText takes its range from the same layer.
    if (layers.size() >= 2 && !layers[1].boundary.empty()) {
        xfirst = layers[1].boundary.front().re;
        xlast = layers[1].boundary.back().re;
    }
    std::string geo;
    for (std::size_t i = 0; i < c.geocoords.size(); ++i) {
        if (i > 0)
            geo += ' ';
        geo += ValueToStr(c.geocoords[i].re, 1, true) + ' ' + ValueToStr(c.geocoords[i].im, 1, true);
    }
    // ReadImportLayers picks numbers from this line by position: 0 and 1 the X range, 2 the
    // bottom, 3 the topography shift. The coordinates come last because their count varies.
    line("MinMaxX: " + real(xfirst) + ' ' + real(xlast) + " logbottom: " + real(c.zbottom)
         + " topo_shift: " + real(c.topoShift) + " geocoord: " + geo);

    for (std::size_t k = 0; k < layers.size(); ++k) {
        const layer &l = layers[k];
        line("bound" + std::to_string(k + 1));
        if (k == 0) {
            line(realList(c.xnodes));
            // Padded with zeros or cut to the number of X nodes, since the reader refuses a block
            // whose two rows differ in length.
            arofdoubleM relief(c.xnodes.size(), 0.0);
            for (std::size_t i = 0; i < relief.size() && i < c.relief.size(); ++i)
                relief[i] = c.relief[i];
            line(realList(relief));
        } else {
            arofdoubleM xs, zs;
            for (const complexM &p : l.boundary) {
                xs.push_back(p.re);
                zs.push_back(p.im);
            }
            line(realList(xs));
            line(realList(zs));
            // The first layer has no such line, and the reader expects one only from the second
            // layer on.
            line(minMax(l.thicknesslimits));
        }
        for (const KindRow &row : kRows) {
            if (!writesKind(c, row.kind))
                continue;
            const auto kind = static_cast<std::size_t>(row.kind);
            // Written even when the layer has no values of this kind; the reader then keeps the
            // model's values but still takes the limits from the next line.
            line(DoubleArrayToStr(l.params[kind], row.keyword, 1, true));
            line(minMax(l.paramlimits[kind]));
        }
    }
    return out;
}

Expected<void> SaveLayersFile(const std::filesystem::path &file, const alayers &layers,
                              const LayersFileContext &context)
{
    // The whole text is built before the file is touched.
    return ReplaceFileContents(file, LayersFileText(layers, context));
}

std::filesystem::path LayersFileName(std::filesystem::path chosen)
{
    // An existing extension is replaced, not extended: "model.txt" becomes "model.lay".
    chosen.replace_extension(".lay");
    return chosen;
}

bool IsLayersFileText(std::string_view text)
{
    // Without a line break find() gives npos, and the minimum makes the whole text the first line.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string first(text.substr(0, end));
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(first.begin(), first.end(), first.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return first.find("darvlay") != std::string::npos;
}

// Changes the model in place. An error is returned only for a model of fewer than two layers;
// trouble in the text is reported in `stopped` of the reading, and the layers finished before it
// stay loaded. `shift` is added to the file's X values. Blocks beyond the model's layer count are
// not read.
Expected<LayersFileReading> ReadLayersText(std::string_view text, double shift, alayers &model)
{
    if (model.size() < 2)
        return fail(QT_TRANSLATE_NOOP(
            "kestrane::Messages",
            "Layers can be loaded only onto a layered model of at least two layers."));
    LayersFileReading reading;
    const layer &second = model[1];
    // The counts and the X range are copied out before the loop, because it overwrites model[1],
    // to which `second` refers.
    reading.firstNodeCount = model[0].nodecount;
    reading.nodeCount = second.nodecount;
    reading.boundaryNodeCount = static_cast<int>(second.boundary.size());
    const int K = reading.boundaryNodeCount;
    const double B0 = second.boundary.empty() ? 0.0 : second.boundary.front().re;
    const double B1 = second.boundary.empty() ? 0.0 : second.boundary.back().re;

    LineCursor at(TextLines(text));
    // The header: its first line named the file's kind, the program and units lines are not used.
    for (int i = 0; i < 3; ++i) {
        if (at.atEnd()) {
            reading.stopped = damagedHeader(at);
            return reading;
        }
        at.next();
    }
    if (at.atEnd()) {
        reading.stopped = damagedHeader(at);
        return reading;
    }
    const arofdoubleM count = ParseDoubleLine(at.next());
    // Written as a negated range test so that NaN is refused too; the upper bound keeps the
    // conversion to int in range.
    if (count.empty() || !(count[0] >= 0.0 && count[0] <= 1e9)) {
        reading.stopped = damagedHeader(at);
        return reading;
    }
    reading.fileLayerCount = static_cast<int>(count[0]);
    if (at.atEnd()) {
        reading.stopped = damagedHeader(at);
        return reading;
    }
    const arofdoubleM range = ParseDoubleLine(at.next());
    if (range.size() < 2) {
        reading.stopped = damagedHeader(at);
        return reading;
    }
    // The X range of the file in the model's coordinates; parameter rows carry no positions and
    // are spread over it.
    const double F0 = range[0] + shift;
    const double F1 = range[1] + shift;

    // Each layer is read into a copy and takes the file's values only when its block is whole.
    unsigned firstKinds = 0;
    for (std::size_t k = 0; k < model.size(); ++k) {
        const int number = static_cast<int>(k) + 1;
        layer l = model[k];
        // For the first layer the last line read is still the header, so the heading has to be
        // consumed. Later the row loop of the layer before has usually consumed it. A model with
        // more layers than the file arrives here at the end of the text and stops.
        if (!contains(at.last(), "bound")) {
            if (at.atEnd()) {
                reading.stopped = endedEarly(at, number);
                return reading;
            }
            at.next();
        }
        if (at.atEnd()) {
            reading.stopped = endedEarly(at, number);
            return reading;
        }
        arofdoubleM bx = ParseDoubleLine(at.next());
        if (at.atEnd()) {
            reading.stopped = endedEarly(at, number);
            return reading;
        }
        arofdoubleM bz = ParseDoubleLine(at.next());
        // The rows are paired by index, so they need equal lengths.
        if (bx.empty() || bx.size() != bz.size()) {
            reading.stopped = damaged(at, number);
            return reading;
        }
        for (double &x : bx)
            x += shift;
        sortTable(bx, bz);
        if (k > 0) {
            if (at.atEnd()) {
                reading.stopped = endedEarly(at, number);
                return reading;
            }
            const arofdoubleM limits = ParseDoubleLine(at.next());
            if (limits.size() < 2) {
                reading.stopped = damaged(at, number);
                return reading;
            }
            l.thicknesslimits = {limits[0], limits[1]};
        }
        // The layer gets as many boundary nodes as the model's second layer had, whatever the file
        // holds, and their fixed flags are cleared.
        l.boundary.assign(static_cast<std::size_t>(K), complexM{});
        l.boundaryfixed.assign(static_cast<std::size_t>(K), false);
        const arofdoubleM boundaryXs = spread(K, B0, B1);
        for (std::size_t j = 0; j < boundaryXs.size(); ++j)
            l.boundary[j] = {boundaryXs[j], InterpTable(bx, bz, boundaryXs[j])};

        // The first layer may have a node count of its own; the others share that of the second.
        l.nodecount = k == 0 ? reading.firstNodeCount : reading.nodeCount;
        const arofdoubleM nodeXs = spread(l.nodecount, B0, B1);
        unsigned kinds = 0;
        // Ends at the next "bound" line, which stays in last() for the following layer, or at the
        // end of the text. Rows without a known keyword are skipped.
        while (!at.atEnd()) {
            const std::string_view row = at.next();
            if (contains(row, "bound"))
                break;
            int kind = -1;
            if (contains(row, "rho"))
                kind = 3;
            else if (contains(row, "mag"))
                kind = 1;
            else if (contains(row, "grav"))
                kind = 0;
            else if (contains(row, "vel"))
                kind = 2;
            if (kind < 0)
                continue;
            arofdoubleM values = ParseDoubleLine(row);
            if (at.atEnd()) {
                reading.stopped = endedEarly(at, number);
                return reading;
            }
            const arofdoubleM limits = ParseDoubleLine(at.next());
            if (limits.size() < 2) {
                reading.stopped = damaged(at, number);
                return reading;
            }
            const auto slot = static_cast<std::size_t>(kind);
            // A row without numbers (a kind the saved model had no values of) keeps the values.
            if (!values.empty()) {
                // Positions are rebuilt from the count alone: three values over 0 .. 100 lie at 0,
                // 50 and 100, so a model node at 25 falls midway between the first two. Sorting
                // matters when the file's range runs downwards.
                arofdoubleM positions = spread(static_cast<int>(values.size()), F0, F1);
                sortTable(positions, values);
                l.params[slot].resize(nodeXs.size());
                for (std::size_t j = 0; j < nodeXs.size(); ++j)
                    l.params[slot][j] = InterpTable(positions, values, nodeXs[j]);
                // Unlike the boundary flags, existing flags are kept; only added nodes start
                // unfixed.
                l.paramfixed[slot].resize(nodeXs.size(), false);
            }
            l.paramlimits[slot] = {limits[0], limits[1]};
            // One bit per kind: rows of kinds 3 and 0 give 8 + 1 = 9.
            kinds |= 1u << kind;
        }
        if (k == 0)
            firstKinds = kinds;
        // A block that ends with the file is whole only as the file's last, with the rows of the
        // first block.
        if (at.atEnd() && !contains(at.last(), "bound")
            && (number < reading.fileLayerCount || (firstKinds & ~kinds) != 0)) {
            // With 9 from the first block and only 8 here, 9 & ~8 = 1 shows that the row of kind 0
            // is missing. Kinds the first block lacked do not count against this one.
            reading.stopped = endedEarly(at, number);
            return reading;
        }
        // The only place where the model changes, so a block that stops halfway leaves its layer
        // untouched.
        model[k] = std::move(l);
        reading.layersRead = number;
    }
    return reading;
}

Expected<std::string> ReadLayersFileBytes(const std::filesystem::path &file)
{
    // A layers file of hundreds of layers and thousands of nodes is a few megabytes.
    return ReadTextFileBytes(file, 64u << 20,
                             QT_TRANSLATE_NOOP("kestrane::Messages",
                                               "The file \"%1\" is too large for a layers file."));
}

// Needs no existing model and does not resample. Gives nothing when the first line does not match,
// there are fewer than five lines, or the fifth holds fewer than three numbers. The limits lines
// are not evaluated.
std::optional<ImportedLayers> ReadImportLayers(std::string_view text)
{
    if (!IsLayersFileText(text))
        return std::nullopt;
    const std::vector<std::string_view> lines = TextLines(text);
    if (lines.size() < 5)
        return std::nullopt;
    // Applied to boundary coordinates, bottom and topography shift, not to parameter values: a
    // bottom of 2.5 in a "km" file becomes 2500.
    const double factor = lines[2].find("km") != std::string_view::npos ? 1000.0 : 1.0;
    const arofdoubleM range = ParseDoubleLine(lines[4]);
    if (range.size() < 3)
        return std::nullopt;
    ImportedLayers out;
    out.bottom = range[2] * factor;
    out.topoShift = range.size() > 3 ? range[3] * factor : 0.0;
    // The row keywords, in the order they are tested: "vel" before "vp", both kind 4.
    static constexpr std::pair<std::string_view, int> kKinds[] = {
        {"rho", 0}, {"eta", 1}, {"mag", 2}, {"grav", 3}, {"vel", 4}, {"vp", 4}, {"vs", 5}};
    // The first word in table order that occurs anywhere in the line decides. These kind numbers
    // are not those of kRows: "rho" is 0 here and 3 there.
    const auto kindOf = [](std::string_view line) -> std::pair<int, std::string_view> {
        for (const auto &[word, kind] : kKinds)
            if (line.find(word) != std::string_view::npos)
                return {kind, word};
        return {-1, {}};
    };
    // Skips the five header lines.
    std::size_t i = 5;
    while (i < lines.size()) {
        if (lines[i].find("bound") == std::string_view::npos) {
            ++i;
            continue;
        }
        // A heading without two rows after it ends the reading; the layers collected so far are
        // still returned.
        if (i + 2 >= lines.size())
            break;
        layer l;
        const arofdoubleM xs = ParseDoubleLine(lines[i + 1]);
        const arofdoubleM zs = ParseDoubleLine(lines[i + 2]);
        // Rows of unequal length are cut to the shorter one here, where ReadLayersText would
        // refuse them.
        for (std::size_t k = 0; k < std::min(xs.size(), zs.size()); ++k)
            l.boundary.push_back({xs[k] * factor, zs[k] * factor});
        l.boundaryfixed.assign(l.boundary.size(), false);
        // Past the heading and its two rows. A "MinMax" line of the boundary matches no keyword
        // and is skipped below.
        i += 3;
        while (i < lines.size() && lines[i].find("bound") == std::string_view::npos) {
            const auto [kind, word] = kindOf(lines[i]);
            if (kind < 0) {
                ++i;
                continue;
            }
            const auto k = std::size_t(kind);
            l.params[k] = ParseDoubleLine(lines[i]);
            l.paramfixed[k].assign(l.params[k].size(), false);
            // The first keyword met for a kind names it for the whole file, which tells "vel" from
            // "vp".
            if (out.names[k].empty())
                out.names[k] = std::string(word);
            // Only the "rho" row sets the node count.
            if (kind == 0)
                l.nodecount = int(l.params[k].size());
            // May step beyond the last line when the limits are missing; both loop conditions
            // allow for that.
            i += 2; // its "MinMax" line
        }
        out.layers.push_back(std::move(l));
    }
    return out;
}

} // namespace kestrane
