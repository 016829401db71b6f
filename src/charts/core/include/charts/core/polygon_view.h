#pragma once
// What the polygon chart keeps beside the polygon model it shows: the editing tool and the state
// of an edit under way, the cursor, the scale in pixels per metre, the node marker colours and
// the rules that turn the model into what is drawn (marker colours, shape captions, the display
// settings text). Headless: the chart widget owns one, tests use one without a window.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// What the shape captions need of the active line.
struct CaptionContext {
    bool hasGravity = false;
    bool hasMagnetics = false;
    int method = 0; // 0 gravity, 1 magnetics
};

class PolygonView
{
public:
    bool showcaptions = true; // captions by each polygon's caption kind; false: its caption text
    int tool = -1;            // editing tool code; -1 none
    bool editpending = false; // an edit is under way; the edit copies hold the model before it
    bool layeredmode = false; // the chart shows the layered model

    // Edit state of the tools.
    arofcomplexM drawpoints;
    arofintM selshapes, selgroups, selsubs; // shapes redrawn during a drag, and their polygons
    arofintM movenodes;
    complexM cursorpoint{0.0, 0.0}; // last mouse position in model units
    double cursorx = 0.0, cursorz = 0.0;
    complexM dragfrom{0.0, 0.0};
    bool ringclosed = false;
    int targetgroup = 0, targetsub = 0;
    int startnode = -1, endnode = -1;
    int picksub = -1, pickgroup = -1;
    bool groupfree = false;
    bool framelimited = false;
    int savedpencolour = 0, hiliteshape = 0;
    int mousex = 0, mousey = 0; // last mouse position in pixels
    int lineindex = 0, vertexindex = 0;
    int firstline = 0, firstsegment = 0;

    // Scale and layout.
    double pxperx = 1.0, pxperz = 1.0; // screen pixels per metre along x and z
    bool clientfill = false;

    // Node marker colours (0x00BBGGRR).
    int colourouter = 0xFF0000;    // boundary nodes (blue)
    int colourfixed = 0x000000;    // fixed free nodes
    int colourinterior = 0x008000; // interior nodes (green)
    int colourframe = 0x808080;    // frame nodes (grey)

    // The marker colour of node `index`; none for the four box corners.
    std::optional<int> NodeMarkerColour(int index, const tnode &node) const;
    // Empties the lists of shapes redrawn during a drag.
    void clearSelection();
};

// The caption a shape shows for the slots of its polygon: by the caption kind (slot 8) the
// density, the susceptibility, both, or the caption text (slot 7); the caption text alone when
// captions are off. Nothing for an unknown kind: the caption stays as it was.
std::optional<std::string> PolygonCaption(const aaa &slots, bool showcaptions,
                                          const CaptionContext &line);

// Pixels per model unit of an axis `pixels` long from minimum to maximum: 1 for a range of
// 1e-10 or less, and for a result of 0.
double PixelsPerUnit(double pixels, double minimum, double maximum);

// The display settings text: four marker colours, the left, right, top and bottom margins, and
// the caption font's text, each after a blank.
std::string PolygonSettingsText(const PolygonView &view, const std::array<int, 4> &margins,
                                std::string_view fontText);

// A settings text read: the items present. Nothing when the text holds no word or a colour or
// margin word is not a whole number, so that a damaged text changes nothing.
struct PolygonSettings {
    std::array<std::optional<int>, 4> colours;
    std::array<std::optional<int>, 4> margins; // left, right, top, bottom
    std::optional<std::string> font;
};
std::optional<PolygonSettings> ParsePolygonSettings(std::string_view text);
// Sets the marker colours the settings carry.
void ApplyPolygonSettings(const PolygonSettings &settings, PolygonView &view);

} // namespace kestrane
