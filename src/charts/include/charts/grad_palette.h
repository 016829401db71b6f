#pragma once
// The colour scale of every coloured picture: key colours pinned at positions in percent of the
// value range, interpolated in between, optionally cut into equal steps. Colours are 0x00BBGGRR
// values; system colour codes are resolved to RGB before colours are computed. Free of Qt.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"
#include "numerics/number_text.h" // ExtendedToStr, the form of the positions

namespace kestrane {

inline constexpr int kDefaultPaletteIndex = 5; // "Standard"
inline constexpr int kPredefinedPaletteCount = 8;

// Steps read from a text are kept within what a picture can show, so that a damaged text cannot
// ask for billions of bands.
inline constexpr int kMaxPaletteSteps = 10000;

class TGradPalette {
public:
    TGradPalette();

    arofintM Colors;       // key colours
    arofdoubleM Positions; // percent of the value range, ascending
    arofintM ColorTable;   // 251 colours made by MakeColorTable
    bool Stepped = false;
    int Steps = 16;
    bool SteppedAllowed = true;

    void SetDefault();
    // One of the eight predefined palettes; another index keeps the colours. Positions become
    // evenly spaced in both cases.
    void SetPredefined(int index);
    // Colours, positions, Stepped and Steps; the target's ColorTable and SteppedAllowed stay.
    void CopyTo(TGradPalette &target) const;
    // "999 Steps Stepped n colours… positions…", blank-separated.
    std::string SaveToStr() const;
    // The text form and the two older forms; an empty text changes nothing.
    void LoadFromStr(std::string_view text);
    // As many positions as colours, ascending; otherwise evenly spaced.
    void CheckPositions();
    // ColorTable := 251 colours with the key colours evenly spaced (positions unused).
    void MakeColorTable();
    // n + 1 colours for n + 1 evenly spaced values from 0 % to 100 %, stepped when Stepped and
    // SteppedAllowed.
    arofintM GetColors(int n);
};

// Name of predefined palette `index` as the palette dialog lists it.
const char *PredefinedPaletteName(int index);

// N + 1 colours at evenly spaced values, from key colours at positions (percent).
arofintM PaletteColors(int n, const arofintM &colors, const arofdoubleM &positions);
// Colour at a position between the key colours around it; black outside all pairs.
int ColorAtPosition(const TGradPalette &palette, double x);
// Sorts the key colours by position; the selected and dragged indices (-1 for none) follow
// their colours.
void SortKeyColors(TGradPalette &palette, int &selected, int &dragged);

// The colour dialog's 16 x 16 table (entry 16 * row + column).
const std::array<int, 256> &PickerColors();

// Reads a colour-scale file by its extension: ".csf" (key colours with positions) or ".clr"
// (RGB lines, evenly spaced); other extensions read nothing. On a failure the palette keeps what
// was read up to that point.
Expected<void> LoadColorScaleFile(const std::filesystem::path &file, TGradPalette &palette);
// Writes a ".csf" file (through a temporary file and a rename); Stepped and Steps are not stored.
Expected<void> SaveColorScaleFile(const std::filesystem::path &file, const TGradPalette &palette);

} // namespace kestrane
