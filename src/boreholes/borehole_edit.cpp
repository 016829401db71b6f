/*
 * Editing operations on a list of boreholes: adding and removing them, changing layers, exchanging
 * patterns and colors, and storing numbers given as text. A layer table is a set of parallel
 * arrays; layer edits check layersEditable(), fit the arrays to one length, change them, and then
 * recompute bottoms from thicknesses or the reverse when a length has changed. The methods share
 * the borehole vector, the index `current`, the palette and the display factor, by which lengths
 * are divided on the way in and multiplied on the way out. StepsToLayerTable and LayerTableToSteps
 * convert between this table and the section form, where each layer is a pair of samples at its
 * top and bottom.
 */
#include "boreholes/borehole_edit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "boreholes/crt_file.h"
#include "numerics/arrays.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// Passed to StrToValue with thickness and bottom texts, so it applies to the number as typed,
// before the division by scale(): with a display factor of 1000, a typed 10000 is stored as 10.
constexpr double kMaxDisplayLength = 10000.0;

// Extra entries are cut from the end and new ones get the blank value, so the remaining entries
// keep their layer index.
template <class A, class V> void resizeTo(A &a, std::size_t n, V blank)
{
    if (a.size() != n)
        a.resize(n, blank);
}

// Every per-layer array of a borehole sized to its bottoms.
void fitLayerArrays(carotagedata &b)
{
    // The bottoms decide the layer count. Thicknesses added here are 0, not differences of the
    // bottoms; ThicknessesFromBottoms computes those.
    const std::size_t n = b.bottoms.size();
    resizeTo(b.thicknesses, n, 0.0);
    resizeTo(b.colors, n, 0);
    resizeTo(b.patterns, n, 0);
    resizeTo(b.labels, n, std::string());
}

// Discards the old table. One layer of zero thickness is also the smallest table DeleteLayer
// leaves behind.
void oneEmptyLayer(carotagedata &b)
{
    b.thicknesses = {0.0};
    b.bottoms = {0.0};
    b.colors = {0};
    b.patterns = {0};
    b.labels = {std::string()};
}

// A file name made of text: every character that could name a folder or a device replaced.
std::string safeName(std::string_view name)
{
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are kept so that the multi-byte letters of a UTF-8 name stay whole. A
        // dot is not kept: "a.b" becomes "a_b".
        const bool keep = std::isalnum(u) || c == '-' || c == '_' || c == ' ' || u >= 0x80;
        out += keep ? c : '_';
    }
    // Names of only dots or blanks say nothing and may mean the folder itself.
    const auto meaningful = std::find_if(out.begin(), out.end(), [](char c) {
        // Replaced characters are underscores by now, so "..." arrives as "___" and gives an empty
        // result, which tells BitmapArrayNames to try its next source for a name.
        return c != '_' && c != ' ' && c != '.';
    });
    if (meaningful == out.end())
        return {};
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// The base name of a source file, either separator.
std::string safeBaseName(std::string_view name)
{
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Only the last extension goes: "well.1.dat" leaves "well.1", which safeName turns into
    // "well_1". The test dot > 0 keeps a name such as ".dat" from becoming empty.
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return safeName(name);
}

} // namespace

// One "pattern color" line per slot. The lines carry no slot number, so their order is what
// ReadPaletteText goes by.
std::string PaletteFileText(const PatternPalette &palette)
{
    std::string text;
    for (const PatternSlot &s : palette)
        text += std::to_string(s.pattern) + ' ' + std::to_string(s.color) + "\r\n";
    return text;
}

// Lines belong to slots by position. A line that does not hold exactly two whole numbers leaves
// its slot unchanged but still uses it up, so later lines keep their places; slots without a line
// stay as they were.
void ReadPaletteText(std::string_view text, PatternPalette &palette)
{
    std::size_t slot = 0;
    while (slot < palette.size() && !text.empty()) {
        // Without a further newline `end` is npos, and substr then takes the whole rest, so a last
        // line with no line ending is still read.
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const arofintM v = ParseIntLine(line);
        const arofdoubleM d = ParseDoubleLine(line);
        // The integer and the real reading must agree, which refuses a line such as "3.5 7"
        // instead of storing a rounded pattern.
        if (v.size() == 2 && d.size() == 2 && d[0] == v[0] && d[1] == v[1]) {
            palette[slot].pattern = v[0];
            palette[slot].color = v[1];
        }
        ++slot;
    }
}

// Recognizes the depths that LayerStepDepths produces: 0, 2, 2, 5 passes, while 0, 2, 3, 5 fails
// because the second top is not the first bottom. Exact comparison works since both numbers are
// copies of one bottom. Whether the depths increase is not checked.
bool IsLayerSteps(const arofcomplexM &s)
{
    if (s.empty() || s.size() % 2 != 0 || s[0].re != 0.0)
        return false;
    for (std::size_t k = 2; k < s.size(); k += 2)
        if (s[k].re != s[k - 1].re)
            return false;
    return true;
}

// Bottoms come from the odd samples and thicknesses from their differences: samples at 0, 2, 2, 5
// give bottoms 2, 5 and thicknesses 2, 3. The samples stay in place, so LayerTableToSteps can
// later pick up their values.
void StepsToLayerTable(carotagedata &b)
{
    if (b.kind == 0 || !IsLayerSteps(b.samples))
        return;
    const std::size_t n = b.samples.size() / 2;
    const std::size_t samples = b.samples.size();
    // Per sample on the sections; a borehole file's column holds them per layer already.
    auto perLayer = [n, samples](auto &a, auto blank) {
        // The length tells the two forms apart. A per-sample array keeps the first entry of each
        // pair, {4, 4, 7, 7} becoming {4, 7}; an array of another length is only cut or padded to
        // n.
        if (a.size() != samples) {
            a.resize(n, blank);
            return;
        }
        std::remove_reference_t<decltype(a)> out(n, blank);
        for (std::size_t j = 0; j < n; ++j)
            out[j] = a[2 * j];
        a = std::move(out);
    };
    b.bottoms.assign(n, 0.0);
    for (std::size_t j = 0; j < n; ++j)
        b.bottoms[j] = b.samples[2 * j + 1].re;
    perLayer(b.colors, 0);
    perLayer(b.patterns, 0);
    perLayer(b.labels, std::string());
    // Kind 3 gets one fixed look whatever the arrays held. This has to follow perLayer, which
    // gives the arrays their n entries.
    if (b.kind == 3) {
        std::fill(b.colors.begin(), b.colors.end(), kBoreholeRed);
        std::fill(b.patterns.begin(), b.patterns.end(), kPatternClear);
    }
    b.thicknesses.assign(n, 0.0);
    for (std::size_t j = 0; j < n; ++j)
        b.thicknesses[j] = b.bottoms[j] - (j == 0 ? 0.0 : b.bottoms[j - 1]);
}

// The way back from StepsToLayerTable: bottoms 2, 5 become samples at 0, 2, 2, 5. Samples that are
// neither empty nor layer steps are measured data of another shape and are left alone.
void LayerTableToSteps(carotagedata &b)
{
    if (b.kind == 0 || !(b.samples.empty() || IsLayerSteps(b.samples)))
        return;
    // The arrays must still be per layer here. Arrays that were already doubled would be cut to
    // their first n entries, {4, 4, 7, 7} to {4, 4}, so the conversion must not run twice without
    // StepsToLayerTable in between.
    fitLayerArrays(b);
    const std::size_t n = b.bottoms.size();
    const arofdoubleM depths = LayerStepDepths(b.bottoms);
    arofcomplexM steps(depths.size());
    // Old values are carried over by sample index; samples beyond the old count get 0.
    for (std::size_t k = 0; k < steps.size(); ++k)
        steps[k] = {depths[k], k < b.samples.size() ? b.samples[k].im : 0.0};
    b.samples = std::move(steps);
    auto twice = [n](auto &a) {
        std::remove_reference_t<decltype(a)> out;
        out.reserve(2 * n);
        for (std::size_t j = 0; j < n; ++j) {
            out.push_back(a[j]);
            out.push_back(a[j]);
        }
        a = std::move(out);
    };
    twice(b.colors);
    twice(b.patterns);
    twice(b.labels);
}

// A borehole is named after its source file, else its caption, else its number counted from 1.
// Three boreholes from "well.dat" give well.bmp, well_2.bmp and well_3.bmp, in list order.
std::vector<std::string> BitmapArrayNames(const arcar &boreholes)
{
    std::vector<std::string> names;
    std::set<std::string> used;
    for (std::size_t i = 0; i < boreholes.size(); ++i) {
        std::string base = safeBaseName(boreholes[i].filename);
        if (base.empty())
            base = safeName(boreholes[i].caption);
        if (base.empty())
            base = std::to_string(i + 1);
        std::string name = base;
        // Compared without case: the folder may be on a file system that ignores it.
        auto key = [](std::string s) {
            for (char &c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        // Each candidate is looked up again, so an added suffix cannot collide with a borehole
        // whose own name is already "well_2".
        for (int k = 2; used.count(key(name)); ++k)
            name = base + "_" + std::to_string(k);
        used.insert(key(name));
        names.push_back(name + ".bmp");
    }
    return names;
}

// Null when `current` is outside the list. The pointer leads into the vector, so do not keep it
// across adding, removing or sorting boreholes.
carotagedata *BoreholeEditModel::currentBorehole()
{
    if (current < 0 || current >= static_cast<int>(boreholes.size()))
        return nullptr;
    return &boreholes[current];
}

// The sign of the factor is dropped and 0 or NaN counts as 1, so callers can divide by the result.
double BoreholeEditModel::scale() const
{
    const double f = std::fabs(displayFactor);
    return f > 0.0 ? f : 1.0;
}

// A true result also proves that `current` is in range; the callers rely on that when they index
// boreholes[current] directly.
bool BoreholeEditModel::layersEditable() const
{
    if (current < 0 || current >= static_cast<int>(boreholes.size()))
        return false;
    const int kind = boreholes[current].kind;
    return kind != 1 && kind != 3;
}

// Gives 0 when no borehole is current, which makes the callers' test layer >= layerCount() fail
// for each index.
int BoreholeEditModel::layerCount() const
{
    if (current < 0 || current >= static_cast<int>(boreholes.size()))
        return 0;
    return static_cast<int>(boreholes[current].bottoms.size());
}

double BoreholeEditModel::widthForNew() const { return defaultWidth != 0.0 ? defaultWidth : 1.0; }

void BoreholeEditModel::AddBorehole(double position)
{
    carotagedata b;
    oneEmptyLayer(b);
    b.position = position;
    // Missing plan coordinates let writeRecord derive them from the position when the borehole is
    // written.
    b.planx = b.plany = b.planz = kMissing;
    b.angle = 0.0;
    b.kind = 2;
    b.width = widthForNew();
    boreholes.push_back(std::move(b));
    current = static_cast<int>(boreholes.size()) - 1;
}

// The last remaining borehole cannot be removed.
bool BoreholeEditModel::RemoveCurrent()
{
    if (boreholes.size() <= 1 || !currentBorehole())
        return false;
    boreholes.erase(boreholes.begin() + current);
    // The next borehole slides into the freed index. Only after removing the last one does the
    // index step back: of three boreholes with current 2, current becomes 1.
    current = std::min(current, static_cast<int>(boreholes.size()) - 1);
    return true;
}

void BoreholeEditModel::Prev()
{
    if (current > 0)
        --current;
}

void BoreholeEditModel::Next()
{
    if (current + 1 < static_cast<int>(boreholes.size()))
        ++current;
}

// The new layer goes below the given one, takes over its pattern and color, and has no thickness
// or label. Thicknesses {2, 3} with layer 0 become {2, 0, 3}, bottoms {2, 2, 5}, so the deeper
// layers do not move. An index out of range is clamped, not refused.
bool BoreholeEditModel::InsertLayer(int layer)
{
    if (!layersEditable())
        return false;
    carotagedata &b = boreholes[current];
    fitLayerArrays(b);
    if (b.bottoms.empty()) {
        oneEmptyLayer(b);
        return true;
    }
    layer = std::clamp(layer, 0, static_cast<int>(b.bottoms.size()) - 1);
    const std::size_t at = static_cast<std::size_t>(layer) + 1;
    b.thicknesses.insert(b.thicknesses.begin() + at, 0.0);
    // The inserted value lies in the same vector, which vector::insert allows even when it
    // reallocates.
    b.colors.insert(b.colors.begin() + at, b.colors[layer]);
    b.patterns.insert(b.patterns.begin() + at, b.patterns[layer]);
    b.labels.insert(b.labels.begin() + at, std::string());
    b.bottoms.insert(b.bottoms.begin() + at, 0.0);
    // Replaces the 0 inserted as a placeholder bottom just above.
    BottomsFromThicknesses(current);
    return true;
}

// The layers below move up by the deleted thickness: thicknesses {2, 3, 4} without layer 1 give
// bottoms 2 and 6.
bool BoreholeEditModel::DeleteLayer(int layer)
{
    if (!layersEditable())
        return false;
    carotagedata &b = boreholes[current];
    fitLayerArrays(b);
    if (b.bottoms.size() <= 1 || layer < 0 || layer >= static_cast<int>(b.bottoms.size()))
        return false;
    b.thicknesses.erase(b.thicknesses.begin() + layer);
    b.colors.erase(b.colors.begin() + layer);
    b.patterns.erase(b.patterns.begin() + layer);
    b.labels.erase(b.labels.begin() + layer);
    b.bottoms.erase(b.bottoms.begin() + layer);
    BottomsFromThicknesses(current);
    return true;
}

// Shifts the bottoms of this and all deeper layers, whereas SetLayerBottom moves one boundary and
// leaves the others in place.
bool BoreholeEditModel::SetThicknessText(int layer, std::string_view text)
{
    if (!layersEditable() || layer < 0 || layer >= layerCount())
        return false;
    const double v = StrToValue(text, false, 0.0, kMaxDisplayLength);
    if (isMissing(v))
        return false;
    carotagedata &b = boreholes[current];
    fitLayerArrays(b);
    b.thicknesses[layer] = v / scale();
    BottomsFromThicknesses(current);
    return true;
}

bool BoreholeEditModel::SetBottomText(int layer, std::string_view text)
{
    const double v = StrToValue(text, false, 0.0, kMaxDisplayLength);
    if (isMissing(v))
        return false;
    return SetLayerBottom(layer, v / scale());
}

// The boundary may move only between its neighbours, so just this layer and the next change
// thickness: bottoms {2, 5, 9} with layer 1 set to 6 give thicknesses 2, 4, 3.
bool BoreholeEditModel::SetLayerBottom(int layer, double bottom)
{
    if (!layersEditable() || layer < 0 || layer >= layerCount())
        return false;
    carotagedata &b = boreholes[current];
    fitLayerArrays(b);
    const std::size_t j = static_cast<std::size_t>(layer);
    if (bottom < 0.0)
        return false;
    // Written as a negated comparison so that a NaN is refused along with an equal or smaller
    // depth.
    if (j > 0 && !(bottom > b.bottoms[j - 1]))
        return false;
    if (j + 1 < b.bottoms.size() && !(bottom < b.bottoms[j + 1]))
        return false;
    b.bottoms[j] = bottom;
    ThicknessesFromBottoms(current);
    return true;
}

void BoreholeEditModel::SetLabel(int layer, std::string label)
{
    if (!layersEditable() || layer < 0 || layer >= layerCount())
        return;
    carotagedata &b = boreholes[current];
    // layerCount() counts bottoms, and the labels may be fewer until this call; without it the
    // index could lie past their end.
    fitLayerArrays(b);
    b.labels[layer] = std::move(label);
}

void BoreholeEditModel::SetPatternAndColor(int layer, int pattern, int color)
{
    if (!layersEditable() || layer < 0 || layer >= layerCount())
        return;
    carotagedata &b = boreholes[current];
    fitLayerArrays(b);
    b.patterns[layer] = pattern;
    b.colors[layer] = color;
}

// Fills the column downwards from `layer` and adds no layers, so surplus texts are dropped. A text
// that is no valid thickness stores 0. The result holds the text to show for each layer written.
std::vector<std::string> BoreholeEditModel::PasteThicknesses(int layer,
                                                             const std::vector<std::string> &texts)
{
    std::vector<std::string> shown;
    if (!layersEditable() || layer < 0)
        return shown;
    carotagedata &b = boreholes[current];
    fitLayerArrays(b);
    // layer + k is computed unsigned, which is why a negative layer has to be turned away first.
    for (std::size_t k = 0; k < texts.size() && layer + k < b.thicknesses.size(); ++k) {
        const double v = StrToValue(texts[k], false, 0.0, kMaxDisplayLength);
        if (isMissing(v)) {
            b.thicknesses[layer + k] = 0.0;
            shown.push_back("0");
        } else {
            b.thicknesses[layer + k] = v / scale();
            shown.push_back(texts[k]);
        }
    }
    BottomsFromThicknesses(current);
    return shown;
}

// Running sum, {2, 3, 4} giving {2, 5, 9}. The thicknesses decide the layer count here, so they
// must be complete before the call.
void BoreholeEditModel::BottomsFromThicknesses(int index)
{
    if (index < 0 || index >= static_cast<int>(boreholes.size()))
        return;
    carotagedata &b = boreholes[index];
    b.bottoms.resize(b.thicknesses.size());
    double sum = 0.0;
    for (std::size_t j = 0; j < b.thicknesses.size(); ++j) {
        sum += b.thicknesses[j];
        b.bottoms[j] = sum;
    }
}

// Differences of neighbouring bottoms, {2, 5, 9} giving {2, 3, 4}; here the bottoms decide the
// layer count.
void BoreholeEditModel::ThicknessesFromBottoms(int index)
{
    if (index < 0 || index >= static_cast<int>(boreholes.size()))
        return;
    carotagedata &b = boreholes[index];
    b.thicknesses.resize(b.bottoms.size());
    for (std::size_t j = 0; j < b.bottoms.size(); ++j)
        b.thicknesses[j] = b.bottoms[j] - (j == 0 ? 0.0 : b.bottoms[j - 1]);
}

// Covers all boreholes, not just the current one, and needs both pattern and color to match. The
// index stops at the shorter array because no fitting is done here.
void BoreholeEditModel::ExchangePC(int pattern, int color, int newPattern, int newColor)
{
    for (carotagedata &b : boreholes)
        for (std::size_t j = 0; j < b.patterns.size() && j < b.colors.size(); ++j)
            if (b.patterns[j] == pattern && b.colors[j] == color) {
                b.patterns[j] = newPattern;
                b.colors[j] = newColor;
            }
}

// Matches the pattern whatever its color.
void BoreholeEditModel::ExchangeP(int pattern, int newPattern)
{
    for (carotagedata &b : boreholes)
        for (int &p : b.patterns)
            if (p == pattern)
                p = newPattern;
}

// The same color under another pattern stays as it is.
void BoreholeEditModel::ExchangeC(int pattern, int color, int newColor)
{
    for (carotagedata &b : boreholes)
        for (std::size_t j = 0; j < b.patterns.size() && j < b.colors.size(); ++j)
            if (b.patterns[j] == pattern && b.colors[j] == color)
                b.colors[j] = newColor;
}

// Stable, so boreholes at one position keep their order. Only the vector is reordered; `current`
// remains the same index.
void BoreholeEditModel::SortByPosition()
{
    std::stable_sort(boreholes.begin(), boreholes.end(),
                     [](const carotagedata &a, const carotagedata &b) {
                         return a.position < b.position;
                     });
}

// One width serves all boreholes and becomes the default for added ones. Unlike positions and
// layer lengths it is not divided by scale().
bool BoreholeEditModel::SetWidthText(std::string_view answer)
{
    const double v = StrToValue(answer);
    if (isMissing(v))
        return false;
    for (carotagedata &b : boreholes)
        b.width = v;
    defaultWidth = v;
    return true;
}

// Drops samples and layers and starts again with one empty layer of kind 2. Kind 2 itself is
// refused, so a repeated call cannot wipe layers already entered.
bool BoreholeEditModel::MakeLithological()
{
    carotagedata *b = currentBorehole();
    if (!b || b->kind == 1 || b->kind == 3 || b->kind == 2)
        return false;
    b->kind = 2;
    b->samples.clear();
    b->shownsamples.clear();
    oneEmptyLayer(*b);
    return true;
}

bool BoreholeEditModel::SetPositionText(std::string_view text)
{
    carotagedata *b = currentBorehole();
    const double v = StrToValue(text);
    if (!b || isMissing(v))
        return false;
    b->position = v / scale();
    return true;
}

bool BoreholeEditModel::SetPlanText(std::string_view text)
{
    carotagedata *b = currentBorehole();
    if (!b)
        return false;
    const arofstrM words = ParseWordLine(text);
    if (words.size() != 3)
        return false;
    // All three words are parsed before any is stored, so a bad last word leaves the old
    // coordinates whole.
    double v[3];
    for (int k = 0; k < 3; ++k) {
        v[k] = StrToValue(words[k]);
        if (isMissing(v[k]))
            return false;
    }
    b->planx = v[0];
    b->plany = v[1];
    b->planz = v[2];
    return true;
}

// A boundary belongs to the layer beneath it, and depths past the last bottom count as the last
// layer: with bottoms {2, 5}, depth 2 and depth 9 both give 1. With {2, 2, 5}, depth 2 gives 2,
// passing over the layer without thickness.
int BoreholeEditModel::LayerAtDepth(int index, double depth) const
{
    if (index < 0 || index >= static_cast<int>(boreholes.size()))
        return -1;
    const arofdoubleM &bottoms = boreholes[index].bottoms;
    for (std::size_t j = 0; j < bottoms.size(); ++j)
        if (depth < bottoms[j])
            return static_cast<int>(j);
    return bottoms.empty() ? -1 : static_cast<int>(bottoms.size()) - 1;
}

// Narrower than layersEditable(): only kind 2 takes palette slots.
bool BoreholeEditModel::ApplySlot(int slot, int layer)
{
    carotagedata *b = currentBorehole();
    if (!b || b->kind != 2 || slot < 0 || slot >= kPaletteSlots)
        return false;
    if (layer < 0 || layer >= layerCount())
        return false;
    SetPatternAndColor(layer, palette[slot].pattern, palette[slot].color);
    return true;
}

bool BoreholeEditModel::StoreSlot(int slot, int layer)
{
    carotagedata *b = currentBorehole();
    if (!b || b->kind != 2 || slot < 0 || slot >= kPaletteSlots)
        return false;
    if (layer < 0 || layer >= layerCount())
        return false;
    // Patterns and colors may be shorter than the bottoms that the range check above went by.
    fitLayerArrays(*b);
    palette[slot] = {b->patterns[layer], b->colors[layer]};
    return true;
}

std::string BoreholeEditModel::lengthText(double stored) const
{
    return ValueToStr(stored * scale(), 0, true);
}

} // namespace kestrane
