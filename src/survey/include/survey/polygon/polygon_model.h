#pragma once
// Records of the polygon block model: bodies ("groups") of sub-polygons sharing one node list,
// closed by the model frame (group 0, sub-polygon 0). Geometry and topology operations on them
// live beside these records.

#include <array>
#include <string>
#include <variant>
#include <vector>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

// One node shared by every polygon that lists its index.
struct tnode {
    double x = 0.0;
    double z = 0.0;       // depth, growing downward
    bool fixed = false;   // never a parameter of the polygon inversion
    int topoclass = 0;    // 0 boundary of one sub-polygon, 1 shared boundary, 2 interior
    int zindex = -1;      // index of z in the inversion's parameter vector, -1 when not one
    int xindex = -1;      // the same for x
    int frameclass = 0;   // 0 free, 1 left, 2 bottom-left, 3 bottom, 4 bottom-right, 5 right, 6 top
    double radius = 0.0;
    friend bool operator==(const tnode &, const tnode &) = default;
};
using Tnodes = std::vector<tnode>;

// A property slot holds an integer, a number or a text, as the slot's meaning asks.
using PolyProp = std::variant<int, double, std::string>;
inline constexpr int kPolyPropCount = 30;
using aaa = std::array<PolyProp, kPolyPropCount>;

// Slots of the physical properties and of their inversion limits.
inline constexpr int kSlotDensity = 12;             // g/cm^3
inline constexpr int kSlotSusceptibility = 13;      // 1e-4 CGS units
inline constexpr int kSlotRemanentInclination = 21; // degrees
inline constexpr int kSlotRemanentDeclination = 22; // degrees
inline constexpr int kSlotRemanentIntensity = 23;   // nT; 0: no remanence
inline constexpr int kSlotDensityLow = 24;
inline constexpr int kSlotDensityHigh = 25;
inline constexpr int kSlotSusceptibilityLow = 26;
inline constexpr int kSlotSusceptibilityHigh = 27;
// A limit slot is unset when its magnitude is this (new polygons hold its negative).
inline constexpr double kUnsetLimitSlot = 123456789.0;

// Reads a slot as a number. An integer or a number converts (to an integer with halves to even);
// a text converts when it is a number; anything else is an error, never an exception or a crash.
Expected<int> PropToInt(const PolyProp &p);
Expected<double> PropToDouble(const PolyProp &p);
// The slot as text: numbers in the program's number form, texts as they stand.
std::string PropToText(const PolyProp &p);

// The 30 slots every polygon and sub-polygon created by an edit receives. The owner of the model
// (the polygon chart) keeps one and passes it to the operations that create polygons.
struct PolygonDefaults {
    aaa slots = standardSlots();
    // The slots a new polygon chart starts from: no shape, a light grey solid fill, a grey border,
    // an invisible red-yellow-blue gradient, "Susceptibility" caption, zero physical values and
    // unset inversion limits.
    static aaa standardSlots();
};

// One sub-polygon: node indices in ring order (the first index is not repeated at the end).
struct Polygon {
    arofintM nodes;
    aaa props{};
    friend bool operator==(const Polygon &, const Polygon &) = default;
};
using SPolygon = std::vector<Polygon>;    // one group (body)
using AllSpolygon = std::vector<SPolygon>; // all groups; [0][0] is the frame

// A drawn line of the section with its values, name and the look of its chart series.
struct line {
    arofcomplexM vertices;
    arofdoubleM values;
    std::string name;
    std::string look;
    friend bool operator==(const line &, const line &) = default;
};
using lines = std::vector<line>;

// Deep copies for callers that keep independent models (undo, line switching, the clipboard).
// The types are values, so a copy is an assignment; the names say the intent at the call site.
inline Tnodes CopyNodes(const Tnodes &n) { return n; }
inline lines CopyLines(const lines &l) { return l; }
inline SPolygon CopySPolygon(const SPolygon &s) { return s; }
inline AllSpolygon CopyAllSpolygon(const AllSpolygon &a) { return a; }

} // namespace kestrane
