// What the polygon chart shows of its model, without a window: node marker colours, shape
// captions, the scale rule and the display settings text.

#include <gtest/gtest.h>

#include "charts/core/polygon_view.h"
#include "numerics/number_text.h"
#include "survey/polygon/polygon_frame.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Sets just the three members that the marker colour cases vary. A case that depends on another
// member must set it after this call.
tnode node(int frameclass, int topoclass, bool fixed)
{
    tnode n;
    n.frameclass = frameclass;
    n.topoclass = topoclass;
    n.fixed = fixed;
    return n;
}

TEST(PolygonView, NodeMarkerColours)
{
    const PolygonView v;
    struct Case {
        const char *name;
        int index;
        tnode n;
        std::optional<int> colour;
    };
    // The cases fix an order of precedence. Indices 0 and 2 give no marker even for a fixed node,
    // and a fixed frame node at index 4 takes the frame colour, so the fixed colour is left to
    // free nodes. A free node that is not fixed goes by topoclass: 0 and 1 share one colour, 2 has
    // its own.
    const Case cases[] = {
        {"box corner", 2, node(kFrameBottomRight, 0, false), std::nullopt},
        {"box corner even when fixed", 0, node(kFrameLeft, 0, true), std::nullopt},
        {"frame node", 4, node(kFrameTop, 0, true), 0x808080},
        {"fixed interior node", 7, node(kFrameFree, 2, true), 0x000000},
        {"boundary node", 7, node(kFrameFree, 0, false), 0xFF0000},
        {"shared boundary node", 7, node(kFrameFree, 1, false), 0xFF0000},
        {"interior node", 7, node(kFrameFree, 2, false), 0x008000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(v.NodeMarkerColour(c.index, c.n), c.colour) << c.name;
}

TEST(PolygonView, CaptionsByKind)
{
    aaa slots = PolygonDefaults::standardSlots();
    slots[kSlotDensity] = 2.5;
    slots[kSlotSusceptibility] = 40.0;
    slots[7] = std::string("sand");
    // The expected texts come from the same formatter, so the cases check which values appear and
    // in what order, not how a number is written.
    const std::string d = ValueToStr(2.5, 1, true), s = ValueToStr(40.0, 1, true);
    // In the cases below, kind 1 follows the third member: 1 asks for the susceptibility and 0 for
    // the density. Kind 0 follows the two flags instead.
    const CaptionContext gravity{true, false, 0}, both{true, true, 1}, magnetic{false, true, 1};
    struct Case {
        const char *name;
        PolyProp kind;
        CaptionContext line;
        bool captions;
        std::optional<std::string> text;
    };
    // Kind 0 puts a space after the density whether or not the susceptibility follows, which is
    // why the gravity case expects a trailing one. With captions off, the user text comes back
    // even though the kind asks for density.
    const Case cases[] = {
        {"all, gravity only", 0, gravity, true, d + " "},
        {"all, both methods", 0, both, true, d + " " + s},
        {"all, magnetics only", 0, magnetic, true, s},
        {"current, magnetics", 1, both, true, s},
        {"current, gravity", 1, gravity, true, d},
        {"density", 2, magnetic, true, d},
        {"susceptibility", 3, gravity, true, s},
        {"user text", 4, gravity, true, std::string("sand")},
        {"unknown kind keeps the caption", 5, gravity, true, std::nullopt},
        {"kind as a number", 2.0, gravity, true, d},
        {"captions off", 2, gravity, false, std::string("sand")},
    };
    for (const Case &c : cases) {
        // The kind sits in slot 8 of the same array that holds the values, so each case overwrites
        // the one before and leaves the other slots alone.
        slots[8] = c.kind;
        EXPECT_EQ(PolygonCaption(slots, c.captions, c.line), c.text) << c.name;
    }
}

TEST(PolygonView, PixelsPerUnit)
{
    // 500 pixels over 1000 units give 0.5. An empty or almost empty range and a width of 0 fall
    // back to 1.0, so the scale never becomes zero or infinite in these cases.
    EXPECT_EQ(PixelsPerUnit(500, 0, 1000), 0.5);
    EXPECT_EQ(PixelsPerUnit(500, 10, 10), 1.0);
    EXPECT_EQ(PixelsPerUnit(500, 0, 1e-11), 1.0);
    EXPECT_EQ(PixelsPerUnit(0, 0, 100), 1.0);
    EXPECT_EQ(PixelsPerUnit(500, 100, 0), 1.0); // a reversed range has no positive length
}

TEST(PolygonView, SettingsTextOfANewChartAndBack)
{
    PolygonView v;
    const std::string text = PolygonSettingsText(v, {35, 30, 1, 10}, "font^text");
    // Order and leading space are part of the format: outer, fixed, interior and frame colour in
    // decimal, four margins, then the font. 0xFF0000 is written as 16711680 and 0x808080 as
    // 8421504.
    EXPECT_EQ(text, " 16711680 0 32768 8421504 35 30 1 10 font^text");

    PolygonView w;
    // Start from a value that is none of the defaults, so the checks below pass only if all four
    // colours are really assigned.
    w.colourouter = w.colourfixed = w.colourinterior = w.colourframe = 7;
    const auto s = ParsePolygonSettings(text);
    ASSERT_TRUE(s);
    ApplyPolygonSettings(*s, w);
    EXPECT_EQ(w.colourouter, 16711680);
    EXPECT_EQ(w.colourfixed, 0);
    EXPECT_EQ(w.colourinterior, 32768);
    EXPECT_EQ(w.colourframe, 8421504);
    EXPECT_EQ(s->margins[0], 35);
    EXPECT_EQ(s->margins[3], 10);
    EXPECT_EQ(s->font, "font^text");
}

TEST(PolygonView, DamagedSettingsTextChangesNothing)
{
    // One bad number refuses the whole text, wherever it stands: a letter in third place, a
    // fraction in the eighth, an exponent in the first.
    for (const char *text : {"", "   \t ", " 1 2 x 4 5 6 7 8 f", " 1 2 3 4 5 6 7 8.5 f", " 1e3"}) {
        EXPECT_FALSE(ParsePolygonSettings(text)) << text;
    }
    // A shorter text sets what it holds.
    const auto s = ParsePolygonSettings(" 255 +1");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->colours[0], 255);
    EXPECT_EQ(s->colours[1], 1);
    EXPECT_FALSE(s->colours[2]);
    EXPECT_FALSE(s->font);
}

}  // namespace KESTRANE_UNITY_ID
