/*
 * Checks the editing of borehole columns as tables of layers, where thicknesses, bottoms, colours,
 * patterns and labels are parallel arrays with one entry per layer. StepsToLayerTable turns a
 * column held as pairs of samples into such a table, the model's edits work on its current
 * borehole, and LayerTableToSteps turns the table back into samples. Refused edits return false
 * and must leave the record as it was, which several tests check by comparing whole records. The
 * last test covers the file names given to a set of bitmaps.
 */
#include <gtest/gtest.h>

#include "boreholes/borehole_edit.h"
#include "numerics/arrays.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// A lithological column as the editor holds it: layers of the given thicknesses.
carotagedata editColumn(const std::vector<double> &thicknesses, std::vector<std::string> labels,
                        int kind = 2)
{
    carotagedata b;
    b.kind = kind;
    b.thicknesses = thicknesses;
    double sum = 0;
    for (std::size_t j = 0; j < thicknesses.size(); ++j) {
        // A bottom is the running sum of the thicknesses: 1, 2, 3, 4 gives 1, 3, 6, 10.
        sum += thicknesses[j];
        b.bottoms.push_back(sum);
        // Each layer gets its own colour and pattern, so a test can tell which layer a value came
        // from after an insertion or a shift.
        b.colors.push_back(0x100 + int(j));
        b.patterns.push_back(2 + int(j));
    }
    b.labels = std::move(labels);
    // A caller may pass fewer labels than layers, even none; the rest become empty strings and the
    // arrays stay parallel.
    b.labels.resize(thicknesses.size());
    return b;
}

BoreholeEditModel modelOf(carotagedata b)
{
    BoreholeEditModel m;
    m.boreholes.push_back(std::move(b));
    return m;
}

TEST(BoreholeEdit, InsertAfterSecondLayerTakesItsPatternAndColour)
{
    BoreholeEditModel m = modelOf(editColumn({1, 2, 3, 4}, {"A", "B", "C", "D"}));
    // The new layer goes below index 1 with thickness 0, so its bottom repeats the 3 above it and
    // the deeper bottoms do not move.
    ASSERT_TRUE(m.InsertLayer(1));
    const carotagedata &b = m.boreholes[0];
    EXPECT_EQ(b.labels, (arofstrM{"A", "B", "", "C", "D"}));
    EXPECT_EQ(b.thicknesses, (arofdoubleM{1, 2, 0, 3, 4}));
    EXPECT_EQ(b.bottoms, (arofdoubleM{1, 3, 3, 6, 10}));
    EXPECT_EQ(b.patterns[2], b.patterns[1]);
    EXPECT_EQ(b.colors[2], b.colors[1]);
    EXPECT_EQ(b.patterns[3], 4); // layer C kept its own
}

TEST(BoreholeEdit, DeleteLayerKeepsOneAndMovesTheRestUp)
{
    BoreholeEditModel m = modelOf(editColumn({1, 2, 3}, {"A", "B", "C"}));
    ASSERT_TRUE(m.DeleteLayer(0));
    EXPECT_EQ(m.boreholes[0].labels, (arofstrM{"B", "C"}));
    // With the first layer gone the column starts at 0 again: the bottoms are 2 and 2 + 3 = 5, not
    // the old 3 and 6.
    EXPECT_EQ(m.boreholes[0].bottoms, (arofdoubleM{2, 5}));
    ASSERT_TRUE(m.DeleteLayer(1));
    // Only layer B is left, and a column may not lose its last layer.
    EXPECT_FALSE(m.DeleteLayer(0));
    EXPECT_EQ(m.boreholes[0].labels, (arofstrM{"B"}));
}

TEST(BoreholeEdit, BottomsAreKeptInOrder)
{
    // Layer 1 ends at 10, layer 3 at 25.
    BoreholeEditModel m = modelOf(editColumn({10, 5, 10}, {}));
    struct Case {
        const char *text;
        int layer;
        bool accepted;
    };
    // The bottom of layer 1 must lie strictly between 10 and 25, so both neighbours' bottoms are
    // refused as well. The accepted case stands last because the cases share one model and it
    // changes the table.
    const Case cases[] = {{"30", 1, false}, {"25", 1, false}, {"10", 1, false},
                          {"-1", 0, false}, {"x", 1, false},  {"20", 1, true}};
    for (const Case &c : cases) {
        const carotagedata before = m.boreholes[0];
        EXPECT_EQ(m.SetBottomText(c.layer, c.text), c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(m.boreholes[0], before) << c.text;
        }
    }
    EXPECT_EQ(m.boreholes[0].bottoms, (arofdoubleM{10, 20, 25}));
    // Moving a bottom from 15 to 20 takes the 5 from the layer below, which shrinks from 10 to 5,
    // while the bottom at 25 stays in place.
    EXPECT_EQ(m.boreholes[0].thicknesses, (arofdoubleM{10, 10, 5}));
}

TEST(BoreholeEdit, LengthsAreTypedInDisplayUnits)
{
    BoreholeEditModel m = modelOf(editColumn({1}, {}));
    // A stored length times the factor is the length shown. The minus sign turns depths downward
    // and must not reach a thickness: 2 typed becomes 2000 stored, not -2000.
    m.displayFactor = -0.001;
    ASSERT_TRUE(m.SetThicknessText(0, "2"));
    EXPECT_DOUBLE_EQ(m.boreholes[0].thicknesses[0], 2000.0);
    EXPECT_DOUBLE_EQ(m.boreholes[0].bottoms[0], 2000.0);
    EXPECT_EQ(m.lengthText(2000.0), "2");
    EXPECT_FALSE(m.SetThicknessText(0, "10001")); // above the editor's bound
    EXPECT_FALSE(m.SetThicknessText(0, "two"));
    // Neither refused text has touched the 2000 set before.
    EXPECT_DOUBLE_EQ(m.boreholes[0].thicknesses[0], 2000.0);
}

TEST(BoreholeEdit, ValueColumnsKeepTheirLayers)
{
    // Kinds 1 and 3 hold values, not lithology, so adding, removing or resizing a layer is refused
    // for them.
    for (int kind : {1, 3}) {
        BoreholeEditModel m = modelOf(editColumn({1, 2}, {"A", "B"}, kind));
        const carotagedata before = m.boreholes[0];
        EXPECT_FALSE(m.InsertLayer(0));
        EXPECT_FALSE(m.DeleteLayer(0));
        EXPECT_FALSE(m.SetThicknessText(0, "5"));
        EXPECT_FALSE(m.SetBottomText(0, "0.5"));
        EXPECT_EQ(m.boreholes[0], before) << kind;
    }
}

TEST(BoreholeEdit, ExchangesChangeOnlyWhatTheyName)
{
    BoreholeEditModel m;
    carotagedata a = editColumn({1, 1, 1}, {});
    // Pattern 5 occurs with two colours and colour 0x10 with two patterns, so a match on one of
    // the two can be told from a match on both.
    a.patterns = {5, 5, 3};
    a.colors = {0x10, 0x20, 0x10};
    carotagedata b = editColumn({1, 1}, {});
    b.patterns = {5, 2};
    b.colors = {0x10, 0x10};
    m.boreholes = {a, b};

    // Each exchange works on its own copy of the model, so the results do not build on one
    // another.
    BoreholeEditModel p = m;
    // Pattern 5 is replaced in both boreholes whatever its colour.
    p.ExchangeP(5, 7);
    EXPECT_EQ(p.boreholes[0].patterns, (arofintM{7, 7, 3}));
    EXPECT_EQ(p.boreholes[1].patterns, (arofintM{7, 2}));
    EXPECT_EQ(p.boreholes[0].colors, a.colors);
    EXPECT_EQ(p.boreholes[1].colors, b.colors);

    BoreholeEditModel pc = m;
    // Pattern and colour must both match: the layer with pattern 5 and colour 0x20 stays, and so
    // does the one with pattern 3 and colour 0x10.
    pc.ExchangePC(5, 0x10, 6, 0x99);
    EXPECT_EQ(pc.boreholes[0].patterns, (arofintM{6, 5, 3}));
    EXPECT_EQ(pc.boreholes[0].colors, (arofintM{0x99, 0x20, 0x10}));
    EXPECT_EQ(pc.boreholes[1].patterns, (arofintM{6, 2}));

    BoreholeEditModel c = m;
    // The same pair is looked for, but only the colour of the matching layers changes.
    c.ExchangeC(5, 0x10, 0x77);
    EXPECT_EQ(c.boreholes[0].colors, (arofintM{0x77, 0x20, 0x10}));
    EXPECT_EQ(c.boreholes[0].patterns, a.patterns);
    EXPECT_EQ(c.boreholes[1].colors, (arofintM{0x77, 0x10}));
}

TEST(BoreholeEdit, SortKeepsTheCurrentIndex)
{
    BoreholeEditModel m;
    for (double x : {300.0, 100.0, 200.0}) {
        carotagedata b = editColumn({1}, {});
        b.position = x;
        m.boreholes.push_back(b);
    }
    m.current = 1;
    m.SortByPosition();
    EXPECT_EQ(m.boreholes[0].position, 100.0);
    EXPECT_EQ(m.boreholes[1].position, 200.0);
    EXPECT_EQ(m.boreholes[2].position, 300.0);
    // The index is kept, not the borehole it pointed to: before the sort index 1 was the borehole
    // at 100, afterwards it is the one at 200.
    EXPECT_EQ(m.current, 1);
}

TEST(BoreholeEdit, PaletteFileRoundTripsAndShortFilesKeepTheRest)
{
    PatternPalette palette;
    // The slots get differing contents, so a slot that is lost or written in the wrong place makes
    // the comparison fail.
    for (int i = 0; i < kPaletteSlots; ++i)
        palette[i] = {i * 5 % 57, 0x010203 * (i + 1)};
    const std::string text = PaletteFileText(palette);
    PatternPalette read;
    ReadPaletteText(text, read);
    EXPECT_EQ(read, palette);

    PatternPalette kept;
    // Slot 1 meets a line without numbers and the later slots meet no line at all; both cases
    // leave the slot as it was.
    ReadPaletteText("3 255\nnot numbers\n", kept);
    EXPECT_EQ(kept[0], (PatternSlot{3, 255}));
    EXPECT_EQ(kept[1], PatternSlot{});
    for (int i = 2; i < kPaletteSlots; ++i)
        EXPECT_EQ(kept[i], PatternSlot{}) << i;
}

TEST(BoreholeEdit, PastedWordsGiveZeroThickness)
{
    BoreholeEditModel m = modelOf(editColumn({1, 1, 1}, {}));
    // Four words meet three layers: the word that is no number becomes 0 and the fourth is
    // dropped. The returned texts are what was really stored.
    const auto shown = m.PasteThicknesses(0, {"5", "clay", "7", "9"});
    EXPECT_EQ(shown, (std::vector<std::string>{"5", "0", "7"}));
    EXPECT_EQ(m.boreholes[0].thicknesses, (arofdoubleM{5, 0, 7}));
    // The layer of zero thickness shares the bottom 5 with the layer above it.
    EXPECT_EQ(m.boreholes[0].bottoms, (arofdoubleM{5, 5, 12}));
}

TEST(BoreholeEdit, PercentWordKeepsTheWidths)
{
    BoreholeEditModel m = modelOf(editColumn({1}, {}));
    m.boreholes[0].width = 3;
    EXPECT_FALSE(m.SetWidthText("wide"));
    EXPECT_EQ(m.boreholes[0].width, 3);
    // The width for new boreholes is kept apart from that of the current one: it is still 1,
    // although this borehole has 3.
    EXPECT_EQ(m.widthForNew(), 1.0);
    // A decimal comma is accepted. An accepted width also becomes the width of boreholes added
    // later, as the second borehole shows.
    EXPECT_TRUE(m.SetWidthText("2,5"));
    EXPECT_EQ(m.boreholes[0].width, 2.5);
    m.AddBorehole(50);
    EXPECT_EQ(m.boreholes[1].width, 2.5);
    EXPECT_EQ(m.current, 1);
    // A new borehole has no plan point yet, which is marked as missing and not as 0.
    EXPECT_TRUE(isMissing(m.boreholes[1].planx));
}

TEST(BoreholeEdit, RemoveKeepsTheLastBorehole)
{
    BoreholeEditModel m;
    m.AddBorehole(1);
    m.AddBorehole(2);
    // The second borehole is current after being added; once it is removed its index no longer
    // exists, so current steps back to 0.
    EXPECT_TRUE(m.RemoveCurrent());
    EXPECT_EQ(m.current, 0);
    EXPECT_FALSE(m.RemoveCurrent());
    EXPECT_EQ(m.boreholes.size(), 1u);
}

TEST(BoreholeEdit, PlanPointNeedsExactlyThreeNumbers)
{
    BoreholeEditModel m;
    m.AddBorehole(0);
    EXPECT_FALSE(m.SetPlanText("1 2"));
    EXPECT_FALSE(m.SetPlanText("1 2 3 4"));
    EXPECT_FALSE(m.SetPlanText("1 x 3"));
    // None of the refused texts may store a part of its numbers, not even the valid 1 at the
    // start.
    EXPECT_TRUE(isMissing(m.boreholes[0].planx));
    // The numbers are taken in the order x, y, z.
    EXPECT_TRUE(m.SetPlanText("500000 6000000 120"));
    EXPECT_EQ(m.boreholes[0].plany, 6000000);
    EXPECT_EQ(m.boreholes[0].planz, 120);
}

TEST(BoreholeEdit, LayerAtDepthUsesOpenIntervals)
{
    BoreholeEditModel m = modelOf(editColumn({10, 10, 5}, {}));
    // The layers are 0..10, 10..20 and 20..25. A depth above the top counts as the first layer;
    // depths exactly on a boundary are not tested.
    EXPECT_EQ(m.LayerAtDepth(0, -3), 0);
    EXPECT_EQ(m.LayerAtDepth(0, 9.9), 0);
    EXPECT_EQ(m.LayerAtDepth(0, 15), 1);
    EXPECT_EQ(m.LayerAtDepth(0, 24), 2);
}

TEST(BoreholeEdit, PaletteSlotsOnlyForLithology)
{
    BoreholeEditModel m = modelOf(editColumn({1, 1}, {}));
    m.palette[4] = {6, 0xABCDEF};
    // The slot comes first and the layer second: slot 4 is copied onto layer 1.
    EXPECT_TRUE(m.ApplySlot(4, 1));
    EXPECT_EQ(m.boreholes[0].patterns[1], 6);
    EXPECT_EQ(m.boreholes[0].colors[1], 0xABCDEF);
    EXPECT_TRUE(m.StoreSlot(0, 0));
    // Pattern 2 and colour 0x100 are what editColumn gave to layer 0.
    EXPECT_EQ(m.palette[0], (PatternSlot{2, 0x100}));
    m.boreholes[0].kind = 1;
    EXPECT_FALSE(m.ApplySlot(4, 0));
}

// Layer steps as the sections hold them: per sample colours, patterns and labels.
carotagedata stepColumn(int kind)
{
    carotagedata b;
    b.kind = kind;
    // Each layer is a pair of samples, its top and its bottom, and the next top repeats the
    // previous bottom. The values 1 to 6 all differ, so a lost or swapped sample shows.
    b.samples = {{0, 1}, {5, 2}, {5, 3}, {12, 4}, {12, 5}, {20, 6}};
    b.colors = {1, 1, 2, 2, 3, 3};
    b.patterns = {4, 4, 5, 5, 6, 6};
    b.labels = {"a", "a", "b", "b", "c", "c"};
    return b;
}

TEST(BoreholeSteps, SixSamplesOpenAsThreeLayersAndComeBackUnchanged)
{
    const carotagedata steps = stepColumn(2);
    carotagedata b = steps;
    StepsToLayerTable(b);
    // The second sample of each pair gives a bottom: 5, 12 and 20. Of the doubled colours,
    // patterns and labels one per pair remains.
    EXPECT_EQ(b.bottoms, (arofdoubleM{5, 12, 20}));
    EXPECT_EQ(b.thicknesses, (arofdoubleM{5, 7, 8}));
    EXPECT_EQ(b.colors, (arofintM{1, 2, 3}));
    EXPECT_EQ(b.patterns, (arofintM{4, 5, 6}));
    EXPECT_EQ(b.labels, (arofstrM{"a", "b", "c"}));
    LayerTableToSteps(b);
    // The layer table has no column for sample values, yet the values 1 to 6 must survive the way
    // there and back.
    EXPECT_EQ(b.samples, steps.samples);
    EXPECT_EQ(b.colors, steps.colors);
    EXPECT_EQ(b.patterns, steps.patterns);
    EXPECT_EQ(b.labels, steps.labels);
}

TEST(BoreholeSteps, AnAddedLayerAddsTwoSamples)
{
    BoreholeEditModel m = modelOf(stepColumn(2));
    StepsToLayerTable(m.boreholes[0]);
    // Inserting after the last index, 2, appends a layer as index 3; with thickness 4 it reaches
    // from 20 to 24 and becomes samples 6 and 7.
    ASSERT_TRUE(m.InsertLayer(2));
    m.SetLabel(3, "d");
    ASSERT_TRUE(m.SetThicknessText(3, "4"));
    carotagedata b = m.boreholes[0];
    LayerTableToSteps(b);
    ASSERT_EQ(b.samples.size(), 8u);
    EXPECT_EQ(b.samples[6].re, 20);
    EXPECT_EQ(b.samples[7].re, 24);
    EXPECT_EQ(b.samples[6].im, 0); // new samples carry no value
    EXPECT_EQ(b.samples[5].im, 6);
    // The colour and the pattern were copied from the layer above on insertion; only the label was
    // typed.
    EXPECT_EQ(b.colors[6], 3);
    EXPECT_EQ(b.colors[7], 3);
    EXPECT_EQ(b.patterns[7], 6);
    EXPECT_EQ(b.labels[6], "d");
    EXPECT_EQ(b.labels[7], "d");
}

TEST(BoreholeSteps, PerLayerArraysOfAFileAreKept)
{
    carotagedata b = stepColumn(2);
    // Three entries for six samples are already one per layer; taking one out of each pair again
    // would lose layers.
    b.colors = {7, 8, 9};
    b.patterns = {1, 2, 3};
    b.labels = {"x", "y", "z"};
    StepsToLayerTable(b);
    EXPECT_EQ(b.colors, (arofintM{7, 8, 9}));
    EXPECT_EQ(b.patterns, (arofintM{1, 2, 3}));
    EXPECT_EQ(b.labels, (arofstrM{"x", "y", "z"}));
}

TEST(BoreholeSteps, KindThreeOpensRedAndClear)
{
    carotagedata b = stepColumn(3);
    // The colours and patterns of the record are not carried over for kind 3: every layer gets the
    // same fixed pair.
    StepsToLayerTable(b);
    EXPECT_EQ(b.colors, (arofintM{kBoreholeRed, kBoreholeRed, kBoreholeRed}));
    EXPECT_EQ(b.patterns, (arofintM{kPatternClear, kPatternClear, kPatternClear}));
}

TEST(BoreholeSteps, PlainValueColumnsAndCurvesAreLeftAlone)
{
    carotagedata list;
    list.kind = 1;
    // Seven samples cannot form pairs. With one fewer the depths are 0, 3, 6, 9, 12, 15, where the
    // first pair ends at 3 and the next starts at 6, so these are no layers either.
    for (int k = 0; k < 7; ++k)
        list.samples.push_back({k * 3.0, k * 0.5});
    list.colors.assign(7, 9);
    carotagedata pairs = list;
    pairs.samples.pop_back(); // even count, but the pairs do not meet
    pairs.colors.pop_back();
    // These pairs do meet, but kind 0 is a curve, so its kind alone must keep it from being
    // converted.
    carotagedata curve = stepColumn(0);
    for (const carotagedata &original : {list, pairs, curve}) {
        carotagedata b = original;
        StepsToLayerTable(b);
        EXPECT_EQ(b, original);
        // The way back must also recognise that no layer table was made, or it would replace the
        // samples.
        LayerTableToSteps(b);
        EXPECT_EQ(b, original);
    }
}

TEST(BoreholeSteps, ANewColumnWithoutSamplesGetsSteps)
{
    BoreholeEditModel m;
    m.AddBorehole(0);
    ASSERT_TRUE(m.SetThicknessText(0, "7"));
    carotagedata b = m.boreholes[0];
    LayerTableToSteps(b);
    // One layer gives two samples, at its top and at its bottom, with value 0; the labels are
    // doubled to match them.
    EXPECT_EQ(b.samples, (arofcomplexM{{0, 0}, {7, 0}}));
    EXPECT_EQ(b.labels.size(), 2u);
}

TEST(BoreholeBitmaps, NamesAreSafeAndNeverRepeat)
{
    arcar holes(6);
    holes[0].filename = "C:\\wells\\BH-1.crt";
    holes[1].filename = "/data/BH-1.las";
    holes[2].filename = "";
    holes[2].caption = "North/2";
    holes[3].filename = "..";
    holes[4].filename = "bh-1";
    const auto names = BitmapArrayNames(holes);
    // The name is the last part of the file's path without its extension, then the caption, then
    // the borehole's number counted from 1. A slash becomes an underscore, and repeats are found
    // regardless of case, so that bh-1 does not overwrite BH-1 where file names ignore case.
    EXPECT_EQ(names, (std::vector<std::string>{"BH-1.bmp", "BH-1_2.bmp", "North_2.bmp",
                                               "4.bmp", "bh-1_3.bmp", "6.bmp"}));
}

} // namespace KESTRANE_UNITY_ID
