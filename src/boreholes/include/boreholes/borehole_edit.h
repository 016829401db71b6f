#pragma once
// The borehole editor without a window: the working copy of boreholes with their columns as
// layer tables, the table's edits, the pattern palette and its file, and the conversion between
// the sections' layer steps and the editor's layer tables.
//
// Lengths come in and go out in display units: the stored value times |display factor|.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "survey/boreholes.h"

namespace kestrane {

// Windows RGB (0x00BBGGRR) values the editor uses.
inline constexpr int kBoreholeWhite = 0xFFFFFF;
inline constexpr int kBoreholeRed = 0x0000FF;
// Fill pattern codes: 0 solid, 1 clear (the rest: see the sections' drawing).
inline constexpr int kPatternSolid = 0;
inline constexpr int kPatternClear = 1;

struct PatternSlot {
    int pattern = kPatternSolid;
    int color = kBoreholeWhite;
    friend bool operator==(const PatternSlot &, const PatternSlot &) = default;
};
inline constexpr int kPaletteSlots = 11;
using PatternPalette = std::array<PatternSlot, kPaletteSlots>;

// The palette file: one line per slot, "pattern colour".
std::string PaletteFileText(const PatternPalette &palette);
// Reads what lines the text has into the slots; a slot whose line is missing or not two
// integers keeps its pattern and colour.
void ReadPaletteText(std::string_view text, PatternPalette &palette);

// A column's samples are layer steps: an even, non-zero count, the first depth 0 and every
// layer's top at the previous layer's bottom.
bool IsLayerSteps(const arofcomplexM &samples);
// Layer steps → layer table (columns only, and only well-formed steps; other samples are left as
// they are): bottom j is the depth of sample 2j + 1, colour, pattern and label those of sample
// 2j; kind 3 gets red and clear everywhere. Thicknesses follow from the bottoms.
void StepsToLayerTable(carotagedata &borehole);
// Layer table → layer steps, for the columns StepsToLayerTable converted (samples empty or
// well-formed steps): 2n samples at 0, b0, b0, b1, …, b(n-1) keeping the values of samples that
// existed, each layer's colour, pattern and label twice.
void LayerTableToSteps(carotagedata &borehole);

// File names for "Bitmaps array": a safe base name from each borehole's source name, else its
// caption, else its index; never the same name twice.
std::vector<std::string> BitmapArrayNames(const arcar &boreholes);

class BoreholeEditModel
{
public:
    arcar boreholes;
    int current = 0;
    double displayFactor = 1.0; // F of the section's vertical axis; |F| is used
    PatternPalette palette;
    double defaultWidth = 0.0;

    carotagedata *currentBorehole();
    double scale() const;

    // Kinds 1 and 3 keep their layers as they are.
    bool layersEditable() const;
    int layerCount() const;

    // A new kind-2 borehole with one empty layer at the position; it becomes current.
    void AddBorehole(double position);
    // Refused when it is the only one.
    bool RemoveCurrent();
    void Prev();
    void Next();

    // After `layer` (0-based): the new layer takes its colour and pattern, thickness 0.
    bool InsertLayer(int layer);
    // Refused for the last layer left.
    bool DeleteLayer(int layer);
    // Display text; refused (false, nothing changes) unless it parses within 10000.
    bool SetThicknessText(int layer, std::string_view text);
    bool SetBottomText(int layer, std::string_view text);
    // A stored bottom; refused when negative or out of order with its neighbours.
    bool SetLayerBottom(int layer, double bottom);
    void SetLabel(int layer, std::string label);
    void SetPatternAndColor(int layer, int pattern, int color);
    // Pasted thickness texts from `layer` on; a text that does not parse gives 0. Returns the
    // texts the cells show afterwards (the failed ones as "0").
    std::vector<std::string> PasteThicknesses(int layer, const std::vector<std::string> &texts);

    void BottomsFromThicknesses(int index);
    void ThicknessesFromBottoms(int index);

    // Over every borehole's layers.
    void ExchangePC(int pattern, int color, int newPattern, int newColor);
    void ExchangeP(int pattern, int newPattern);
    void ExchangeC(int pattern, int color, int newColor);

    // By position, ascending; the current index stays.
    void SortByPosition();

    // "Set borehole width": refused (false) when the answer is not a number.
    bool SetWidthText(std::string_view answer);
    // A new borehole's width when it has none.
    double widthForNew() const;

    // "Lithological column mode": the current borehole (not kind 1 or 3) becomes an empty
    // lithological column.
    bool MakeLithological();

    // Position box: display text → position; false when it does not parse.
    bool SetPositionText(std::string_view text);
    // "UTM xyz positions": exactly three numbers set planx, plany, planz.
    bool SetPlanText(std::string_view text);

    // The layer whose interval holds a depth below the column top (display-independent).
    int LayerAtDepth(int index, double depth) const;

    // Palette slot clicks on a lithological column.
    bool ApplySlot(int slot, int layer);
    bool StoreSlot(int slot, int layer);

    // The text of a length in display units.
    std::string lengthText(double stored) const;
};

} // namespace kestrane
