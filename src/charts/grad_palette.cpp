/*
 * Holds a colour palette as key colours with positions in percent, and expands it into tables of
 * any length. Palettes come from a built-in list, a settings text or a colour scale file, and
 * those readers may leave positions that do not fit the colours. CheckPositions puts that right,
 * and GetColors calls it before PaletteColors does the interpolation, so a palette may be
 * incomplete between loading and use. Stepped palettes are first computed as a short table whose
 * entries are then repeated in bands. ColorAtPosition answers for a single position directly from
 * the key colours, without building a table.
 */
#include "charts/grad_palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <system_error>

#include "numerics/color_values.h"
#include "numerics/data_file.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"

namespace kestrane {


namespace {

struct Predefined {
    const char *name;
    std::initializer_list<int> colors;
};

// The size is fixed by the constant, not by the list. An entry missing here would still compile
// and leave a null name, so change both together.
const Predefined kPredefined[kPredefinedPaletteCount] = {
    {"Rainbow", {0xFF0000, 0x008000, 0x00FFFF, 0x0000FF}},
    {"Inverse rainbow", {0x0000FF, 0x00FFFF, 0x008000, 0xFF0000}},
    {"Gray scale", {0xFFFFFF, 0x000000}},
    {"R-W-B", {0x0000FF, 0xFFFFFF, 0xFF0000}},
    {"B-W-R", {0xFF0000, 0xFFFFFF, 0x0000FF}},
    {"Standard", {0x501900, 0xFF5725, 0x00B900, 0x00FFFF, 0x4848FF, 0xFF00FF}},
    {"Res2dinv", {0x800000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x008000, 0x00FFFF, 0x0000FF, 0x800080}},
    {"WinGlink", {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0x800080}},
};

// Converting a double outside the range of int is undefined, so the value is clamped first, and
// NaN and infinities become 0. Counts and step numbers read from text pass through here too, not
// just colours.
int roundColor(double v)
{
    if (!std::isfinite(v))
        return 0;
    return roundToInt(std::clamp(v, double(std::numeric_limits<int>::min()),
                                 double(std::numeric_limits<int>::max())));
}

// The clamp keeps a channel within its byte; an overflow would otherwise spill into the
// neighbouring channel.
int channel(double v)
{
    return std::clamp(roundToInt(v), 0, 255);
}

// Blends channel by channel, with `f` as the share of the second colour: a channel going from 0 to
// 200 is 50 at f = 0.25.
int mix(int c0, int c1, double f)
{
    return rgbColor(channel(f * (redOf(c1) - redOf(c0)) + redOf(c0)),
                    channel(f * (greenOf(c1) - greenOf(c0)) + greenOf(c0)),
                    channel(f * (blueOf(c1) - blueOf(c0)) + blueOf(c0)));
}

// Evenly spaced positions 0..100 for n colours; a single colour sits at 0 %.
arofdoubleM evenPositions(std::size_t n)
{
    arofdoubleM p(n);
    // Four colours get 0, 33.3, 66.7 and 100. The separate case for one colour avoids dividing 0
    // by 0.
    for (std::size_t i = 0; i < n; ++i)
        p[i] = n > 1 ? double(i) / double(n - 1) * 100.0 : 0.0;
    return p;
}

// `pattern` is a marked message whose %1 is the file.
Expected<void> ioError(const std::filesystem::path &file, const char *pattern)
{
    return failWith(pattern, {file.string()});
}

// Lines of files written on any system: a carriage return before the line feed is dropped.
bool readLine(std::istream &in, std::string &line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::string lowerExtension(const std::filesystem::path &file)
{
    std::string e = file.extension().string();
    // The parameter is unsigned because tolower is undefined for the negative values a plain char
    // can hold.
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

} // namespace

TGradPalette::TGradPalette() = default;

void TGradPalette::SetDefault()
{
    SetPredefined(kDefaultPaletteIndex);
}

// Clearing the positions makes their number differ from the colours, which forces CheckPositions
// to space them evenly. An unknown index keeps the present colours but still respaces them. The
// step settings are not touched.
void TGradPalette::SetPredefined(int index)
{
    if (index >= 0 && index < kPredefinedPaletteCount)
        Colors.assign(kPredefined[index].colors.begin(), kPredefined[index].colors.end());
    Positions.clear();
    CheckPositions();
}

// Copies the same four members that SaveToStr writes. ColorTable and SteppedAllowed stay the
// target's own, so a target that does not allow steps still yields smooth colours from GetColors.
void TGradPalette::CopyTo(TGradPalette &target) const
{
    target.Colors = Colors;
    target.Positions = Positions;
    target.Stepped = Stepped;
    target.Steps = Steps;
}

// The text is the marker 999, the step count, the stepped flag, the number of colours, the colours
// and then the positions. LoadFromStr recognises the layout by that marker, so the order here and
// the offsets there must change together.
std::string TGradPalette::SaveToStr() const
{
    std::string s = "999 " + std::to_string(Steps) + ' ' + (Stepped ? '1' : '0') + ' '
                    + std::to_string(Colors.size()) + ' ';
    s += IntArrayToStr(Colors, "");
    s += ' ';
    for (std::size_t i = 0; i < Positions.size(); ++i) {
        if (i > 0)
            s += ' ';
        s += ValueToStr(Positions[i], 1, true);
    }
    return s;
}

// Tells three layouts apart by the first number and the amount of numbers: the marked one from
// SaveToStr, four bare colours, and an unmarked list of colours followed by positions. A text
// without numbers leaves the palette as it was. Positions are not checked here.
void TGradPalette::LoadFromStr(std::string_view text)
{
    if (text.empty())
        return;
    const arofdoubleM v = ParseDoubleLine(text);
    const std::size_t k = v.size();
    if (k == 0)
        return;
    auto colorsFrom = [&](std::size_t first, std::size_t count) {
        arofintM c(count);
        for (std::size_t i = 0; i < count; ++i)
            c[i] = roundColor(v[first + i]);
        return c;
    };
    // Tested before the count, since a marked text holding nothing but its header also has four
    // numbers.
    if (v[0] == 999) {
        if (k < 4)
            return; // a header without its counts: nothing to read
        Steps = std::clamp(roundColor(v[1]), 1, kMaxPaletteSteps);
        Stepped = roundColor(v[2]) != 0;
        const std::size_t n = std::size_t(std::max(0, roundColor(v[3])));
        // Counts beyond what the text holds read what is there; CheckPositions mends the rest.
        const std::size_t nc = std::min(n, k - 4);
        const std::size_t np = std::min(n, k - 4 - nc);
        Colors = colorsFrom(4, nc);
        Positions.assign(v.begin() + std::ptrdiff_t(4 + nc), v.begin() + std::ptrdiff_t(4 + nc + np));
    } else if (k == 4) {
        Colors = colorsFrom(0, 4);
        // This layout carries no positions, so the present ones are kept if there are four in
        // ascending order.
        const bool ascending = Positions.size() == 4
                               && std::is_sorted(Positions.begin(), Positions.end());
        if (!ascending)
            Positions = evenPositions(4);
        Steps = 16;
        Stepped = false;
    } else {
        // The first number is skipped and the rest split in halves: seven numbers give colours
        // from places 1 to 3 and positions from 4 to 6. With an even amount the last number is
        // ignored.
        const std::size_t n = (k - 1) / 2;
        Colors = colorsFrom(1, n);
        Positions.assign(v.begin() + std::ptrdiff_t(n + 1), v.begin() + std::ptrdiff_t(2 * n + 1));
        Steps = 16;
        Stepped = false;
    }
    // Stands after all the branches so that it overrides the flag whichever layout set it.
    if (!SteppedAllowed)
        Stepped = false;
}

// Either all positions stand or all are replaced; single ones are not mended. Equal neighbours are
// accepted, since they make a sharp colour edge. Values outside 0 to 100 also pass, and
// PaletteColors deals with those.
void TGradPalette::CheckPositions()
{
    bool ok = Positions.size() == Colors.size();
    for (std::size_t i = 0; ok && i < Positions.size(); ++i) {
        ok = std::isfinite(Positions[i]);
        if (ok && i + 1 < Positions.size())
            ok = !(Positions[i] > Positions[i + 1]);
    }
    if (!ok)
        Positions = evenPositions(Colors.size());
}

void TGradPalette::MakeColorTable()
{
    // Only the colours go in, so positions and steps have no effect on this table. Changing Colors
    // does not refresh it; call this again afterwards.
    ColorTable = InterpolateColors(250, Colors);
}

// Returns n + 1 entries, for 0 to n inclusive, or none when n is negative. It is not const because
// it may replace the positions.
arofintM TGradPalette::GetColors(int n)
{
    CheckPositions();
    const int b = Stepped && SteppedAllowed ? Steps : 0;
    if (b <= 0)
        return PaletteColors(n, Colors, Positions);
    const arofintM t = PaletteColors(b, Colors, Positions);
    arofintM out(std::size_t(std::max(0, n + 1)));
    for (int i = 0; i <= n; ++i) {
        // Band of value i; one band takes the colour at 0 %.
        const long long c = n > 0 ? std::min<long long>(b - 1, (long long)i * b / n) : 0;
        // The b bands are spread over the b + 1 entries of `t`, so that the first and last bands
        // get the end colours. With four steps the bands use entries 0, 1, 3 and 4; for n = 100,
        // entry 60 lies in band 2 and takes index 3.
        const int index = b > 1 ? roundToInt(double(b) * double(c) / double(b - 1)) : 0;
        out[std::size_t(i)] = t[std::size_t(index)];
    }
    return out;
}

const char *PredefinedPaletteName(int index)
{
    return index >= 0 && index < kPredefinedPaletteCount ? kPredefined[index].name : "";
}

arofintM PaletteColors(int n, const arofintM &colors, const arofdoubleM &positions)
{
    // Entries that no pair of keys reaches keep this 0, such as those before a first position
    // above 0.
    arofintM out(std::size_t(std::max(0, n + 1)), 0);
    if (n < 0)
        return out;
    // With at least one colour per entry there is nothing to interpolate: the first n + 1 colours
    // are copied unchanged and the positions are ignored.
    if (colors.size() >= std::size_t(n) + 1) {
        std::copy(colors.begin(), colors.begin() + (n + 1), out.begin());
        return out;
    }
    const std::size_t pairs = std::min(colors.size(), positions.size());
    for (std::size_t i = 0; i + 1 < pairs; ++i) {
        const double pe = n * positions[i] / 100.0;
        const double pl = n * positions[i + 1] / 100.0;
        if (!std::isfinite(pe) || !std::isfinite(pl))
            continue;
        // Positions outside 0..100 reach outside the result: those entries are left out.
        const long long e = (long long)std::floor(std::clamp(pe, -1.0, n + 1.0));
        const long long l = (long long)std::floor(std::clamp(pl, -1.0, n + 1.0));
        // A pair in descending order covers no entries. This can occur when a caller passes
        // positions that CheckPositions has not seen.
        if (l < e)
            continue;
        const int c0 = ColorToRGB(colors[i]);
        const int c1 = ColorToRGB(colors[i + 1]);
        // Neighbouring pairs share their end entry, and the later pair writes it last. With
        // positions 0, 50, 50, 100 and n = 100, entry 50 therefore ends up with the third colour,
        // not the second.
        for (long long j = std::max(0LL, e); j <= std::min<long long>(l, n); ++j) {
            if (e == l) {
                // Both keys fall on one entry, so the distance used as divisor below would be 0.
                out[std::size_t(j)] = c0;
                continue;
            }
            const double d = double(l - e);
            out[std::size_t(j)] = rgbColor(roundToInt((j - e) * (redOf(c1) - redOf(c0)) / d + redOf(c0)),
                                           roundToInt((j - e) * (greenOf(c1) - greenOf(c0)) / d + greenOf(c0)),
                                           roundToInt((j - e) * (blueOf(c1) - blueOf(c0)) / d + blueOf(c0)));
        }
    }
    return out;
}

// Gives 0 for a position outside the keys or NaN. The loop does not stop at the first match: where
// two pairs meet, the later one decides, which agrees with PaletteColors at a sharp edge.
int ColorAtPosition(const TGradPalette &palette, double x)
{
    int color = 0;
    const std::size_t pairs = std::min(palette.Colors.size(), palette.Positions.size());
    for (std::size_t i = 0; i + 1 < pairs; ++i) {
        const double p0 = palette.Positions[i];
        const double p1 = palette.Positions[i + 1];
        if (!(p0 <= x && x <= p1))
            continue;
        // Equal positions: the first colour of the pair.
        const double f = p1 > p0 ? (x - p0) / (p1 - p0) : 0.0;
        color = mix(palette.Colors[i], palette.Colors[i + 1], f);
    }
    return color;
}

// Sorts the keys by position, taking each colour along, and moves the two indices with their keys.
// Positions 0, 80, 50, 100 with index 1 selected become 0, 50, 80, 100 with index 2 selected. An
// index outside the keys is left unchanged.
void SortKeyColors(TGradPalette &palette, int &selected, int &dragged)
{
    auto &c = palette.Colors;
    auto &p = palette.Positions;
    const std::size_t n = std::min(c.size(), p.size());
    const bool hasSelected = selected >= 0 && std::size_t(selected) < n;
    const bool hasDragged = dragged >= 0 && std::size_t(dragged) < n;
    // The positions must be noted before sorting, because they are the only means of finding the
    // keys again.
    const double selectedPos = hasSelected ? p[std::size_t(selected)] : 0.0;
    const double draggedPos = hasDragged ? p[std::size_t(dragged)] : 0.0;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // The strict comparison keeps keys at equal positions in their order and lets the loop
            // end; swapping equal ones would go on for ever.
            if (p[i] > p[i + 1]) {
                std::swap(p[i], p[i + 1]);
                std::swap(c[i], c[i + 1]);
                swapped = true;
            }
        }
    }
    // Finds a key by its position alone, so of several keys at the same position it returns the
    // first.
    auto firstAt = [&](double pos) {
        for (std::size_t i = 0; i < n; ++i) {
            if (p[i] == pos)
                return int(i);
        }
        return -1;
    };
    if (hasSelected)
        selected = firstAt(selectedPos);
    if (hasDragged)
        dragged = firstAt(draggedPos);
}

const std::array<int, 256> &PickerColors()
{
    // Built once on the first call; callers get a reference that stays valid until the program
    // ends.
    static const std::array<int, 256> table = {
        0xFFFFFF, 0xFFFF00, 0xFF00FF, 0xFF0000, 0x00FFFF, 0x00FF00, 0x0000FF, 0x808080,
        0xA4A0A0, 0xF0FBFF, 0x0E0E0E, 0x1A1A1A, 0x262626, 0x323232, 0x3E3E3E, 0x4A4A4A,
        0x565656, 0x626262, 0x6E6E6E, 0x7A7A7A, 0x868686, 0x929292, 0x9E9E9E, 0xAAAAAA,
        0xB6B6B6, 0xC2C2C2, 0xCECECE, 0xDADADA, 0xE6E6E6, 0xF2F2F2, 0x005050, 0x007373,
        0x009696, 0x00B9B9, 0x00DCDC, 0x00FFFF, 0x25FFFF, 0x48FFFF, 0x6BFFFF, 0x8EFFFF,
        0xB1FFFF, 0xD4FFFF, 0x005032, 0x00734A, 0x009662, 0x00B97A, 0x00DC92, 0x00FFAA,
        0x25FFAA, 0x48FFB8, 0x6BFFC6, 0x8EFFD4, 0xB1FFE2, 0xD4FFF0, 0x005019, 0x007325,
        0x009631, 0x00B93D, 0x00DC49, 0x00FF55, 0x25FF57, 0x48FF73, 0x6BFF8F, 0x8EFFAB,
        0xB1FFC7, 0xD4FFE3, 0x005000, 0x007300, 0x009600, 0x00B900, 0x00DC00, 0x00FF00,
        0x25FF25, 0x48FF48, 0x6BFF6B, 0x8EFF8E, 0xB1FFB1, 0xD4FFD4, 0x195000, 0x257300,
        0x319600, 0x3DB900, 0x49DC00, 0x55FF00, 0x57FF25, 0x73FF48, 0x8FFF6B, 0xABFF8E,
        0xC7FFB1, 0xE3FFD4, 0x325000, 0x4A7300, 0x629600, 0x7AB900, 0x92DC00, 0xAAFF00,
        0xAAFF25, 0xB8FF48, 0xC6FF6B, 0xD4FF8E, 0xE2FFB1, 0xF0FFD4, 0x505000, 0x737300,
        0x969600, 0xB9B900, 0xDCDC00, 0xFFFF00, 0xFFFF25, 0xFFFF48, 0xFFFF6B, 0xFFFF8E,
        0xFFFFB1, 0xFFFFD4, 0x503200, 0x734A00, 0x966200, 0xB97A00, 0xDC9200, 0xFFAA00,
        0xFFAA25, 0xFFB848, 0xFFC66B, 0xFFD48E, 0xFFE2B1, 0xFFF0D4, 0x501900, 0x732500,
        0x963100, 0xB93D00, 0xDC4900, 0xFF5500, 0xFF5725, 0xFF7348, 0xFF8F6B, 0xFFAB8E,
        0xFFC7B1, 0xFFE3D4, 0x500000, 0x730000, 0x960000, 0xB90000, 0xDC0000, 0xFF0000,
        0xFF2525, 0xFF4848, 0xFF6B6B, 0xFF8E8E, 0xFFB1B1, 0xFFD4D4, 0x500019, 0x730025,
        0x960031, 0xB9003D, 0xDC0049, 0xFF0055, 0xFF2557, 0xFF4873, 0xFF6B8F, 0xFF8EAB,
        0xFFB1C7, 0xFFD4E3, 0x500032, 0x73004A, 0x960062, 0xB9007A, 0xDC0092, 0xFF00AA,
        0xFF25AA, 0xFF48B8, 0xFF6BC6, 0xFF8ED4, 0xFFB1E2, 0xFFD4F0, 0x500050, 0x730073,
        0x960096, 0xB900B9, 0xDC00DC, 0xFF00FF, 0xFF25FF, 0xFF48FF, 0xFF6BFF, 0xFF8EFF,
        0xFFB1FF, 0xFFD4FF, 0x320050, 0x4A0073, 0x620096, 0x7A00B9, 0x9200DC, 0xAA00FF,
        0xAA25FF, 0xB848FF, 0xC66BFF, 0xD48EFF, 0xE2B1FF, 0xF0D4FF, 0x190050, 0x250073,
        0x310096, 0x3D00B9, 0x4900DC, 0x5500FF, 0x5725FF, 0x7348FF, 0x8F6BFF, 0xAB8EFF,
        0xC7B1FF, 0xE3D4FF, 0x000050, 0x000073, 0x000096, 0x0000B9, 0x0000DC, 0x0000FF,
        0x2525FF, 0x4848FF, 0x6B6BFF, 0x8E8EFF, 0xB1B1FF, 0xD4D4FF, 0x001950, 0x002573,
        0x003196, 0x003DB9, 0x0049DC, 0x0055FF, 0x2557FF, 0x4873FF, 0x6B8FFF, 0x8EABFF,
        0xB1C7FF, 0xD4E3FF, 0x003250, 0x004A73, 0x006296, 0x007AB9, 0x0092DC, 0x00AAFF,
        0x25AAFF, 0x48B8FF, 0x6BC6FF, 0x8ED4FF, 0xB1E2FF, 0xD4F0FF, 0xF0CAA6, 0xC0DCC0,
        0xC0C0C0, 0x808000, 0x800080, 0x800000, 0x008080, 0x008000, 0x000080, 0x000000,
    };
    return table;
}

// Reads two line formats chosen by extension, ignoring case. Any other extension counts as success
// and leaves the palette alone. An error after the first ".csf" line leaves the keys read so far
// in the palette, so a caller that needs the old colours should load into a separate one. Steps
// are not part of either format.
Expected<void> LoadColorScaleFile(const std::filesystem::path &file, TGradPalette &palette)
{
    const std::string ext = lowerExtension(file);
    if (ext != ".csf" && ext != ".clr")
        return {};
    // Through the one guard: a pipe, a device or a folder is refused at once.
    const Expected<std::string> bytes = ReadTextFileBytes(
        file, 16u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is too large for a colour scale file."));
    if (!bytes)
        return fail(bytes.error());
    std::istringstream in(*bytes);
    std::string line;
    if (ext == ".csf") {
        if (!readLine(in, line))
            return ioError(file,
                           QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot read file \"%1\"."));
        const arofdoubleM head = ParseDoubleLine(line);
        if (head.empty() || head[0] < 0)
            return ioError(
                file, QT_TRANSLATE_NOOP("kestrane::Messages", "Not a colour scale file: \"%1\"."));
        // Nothing is reserved for this count: a huge number merely runs the loop to the end of the
        // file, where the missing line is reported.
        const auto n = std::size_t(roundColor(head[0]));
        palette.Colors.clear();
        palette.Positions.clear();
        for (std::size_t i = 0; i < n; ++i) {
            if (!readLine(in, line))
                return ioError(
                    file,
                    QT_TRANSLATE_NOOP("kestrane::Messages", "Unexpected end of file \"%1\"."));
            const arofdoubleM v = ParseDoubleLine(line);
            // A line needs a colour and a position; further numbers on it are ignored.
            if (v.size() < 2)
                return ioError(
                    file,
                    QT_TRANSLATE_NOOP("kestrane::Messages", "Bad colour line in file \"%1\"."));
            palette.Colors.push_back(roundColor(v[0]));
            palette.Positions.push_back(v[1]);
        }
        return {};
    }
    palette.Colors.clear();
    while (readLine(in, line)) {
        const arofdoubleM v = ParseDoubleLine(line);
        // The first number of a line is not used, so the order of the lines decides the order of
        // the colours. A line "25 255 128 0" gives the channels 255, 128 and 0. Lines with fewer
        // than four numbers, such as headings, are passed over without an error.
        if (v.size() >= 4)
            // Each channel is taken as a byte, as the colour macro of the file's origin does.
            palette.Colors.push_back(rgbColor(roundColor(v[1]) & 0xFF, roundColor(v[2]) & 0xFF,
                                              roundColor(v[3]) & 0xFF));
    }
    palette.Positions = evenPositions(palette.Colors.size());
    return {};
}

// Writes the ".csf" layout whatever the name: the number of colours, then one colour and position
// per line. The loader goes by extension, so the file reads back properly only under a ".csf"
// name.
Expected<void> SaveColorScaleFile(const std::filesystem::path &file, const TGradPalette &palette)
{
    std::ostringstream out;
    const std::size_t n = palette.Colors.size();
    out << n << "\r\n";
    for (std::size_t i = 0; i < n; ++i) {
        // The count on the first line is that of the colours, so a colour without a position still
        // gets its line, with position 0.
        const double pos = i < palette.Positions.size() ? palette.Positions[i] : 0.0;
        out << palette.Colors[i] << ' ' << ExtendedToStr(pos) << "\r\n";
    }
    // Written beside the target and renamed, so a failed write leaves the old file whole.
    if (!ReplaceFileContents(file, out.str()))
        return ioError(file, QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot write file \"%1\"."));
    return {};
}

} // namespace kestrane
