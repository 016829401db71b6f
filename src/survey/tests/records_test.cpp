#include <gtest/gtest.h>

#include "survey/survey.h"

using namespace kestrane;

TEST(SurveyRecords, NewRecordsHoldTheDocumentedDefaults)
{
    const arofdoubleM settings = NewLineSettings();
    ASSERT_EQ(settings.size(), 15u);
    for (const double v : settings)
        EXPECT_EQ(v, kMissing);

    const econrec block;
    ASSERT_EQ(block.settings.size(), 16u);
    for (const double v : block.settings)
        EXPECT_EQ(v, kMissing);
    EXPECT_EQ(block.linenumber, -999.19);

    const obs p;
    EXPECT_EQ(p.gravweight, 1.0);
    EXPECT_EQ(p.magweight, 1.0);
    EXPECT_EQ(p.gravbase, 1.0);
    EXPECT_EQ(p.magbase, 1.0);
    EXPECT_EQ(p.rowkind, 0);
    for (const double d : p.deriv)
        EXPECT_EQ(d, 0.0);

    const survey s;
    EXPECT_EQ(s.maxz, -1e19);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_TRUE(tlinesd{}.linesettings.empty()) << "profile lines have no settings until made";
}

TEST(SurveyRecords, ComponentCodes)
{
    struct Case {
        int code;
        bool notGradient;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}, {-1, true}};
    for (const auto &c : cases)
        EXPECT_EQ(IsNotGradient(c.code), c.notGradient) << c.code;
    EXPECT_EQ(kGravityComponentTexts[kCompGrx], "Grx");
    EXPECT_EQ(kMagneticComponentTexts[kCompTz], "Tz");
}

TEST(SurveyRecords, CopiesAreIndependent)
{
    survey s;
    tlinesd line;
    line.cellvalues[0] = {{1.0, 2.0}};
    line.polygons = {{Polygon{{0, 1, 2}, {}}}};
    line.nodes = {tnode{1.0, 2.0}};
    line.layers.resize(1);
    line.layers[0].params[3] = {100.0};
    line.buffers.resize(1);
    line.buffers[0].layers = line.layers;
    line.boreholes.resize(1);
    line.boreholes[0].thicknesses = {5.0};
    line.srtdata.resize(1);
    line.srtdata[0].receiverx = {10.0};
    s.lines.push_back(line);
    s.allpoints.resize(2);

    survey copy = s;
    ASSERT_EQ(copy, s);
    tlinesd &c = copy.lines[0];
    c.cellvalues[0][0][1] = 9.0;
    c.polygons[0][0].nodes.push_back(3);
    c.nodes[0].x = 7.0;
    c.layers[0].params[3][0] = 1.0;
    c.buffers[0].layers.clear();
    c.boreholes[0].thicknesses[0] = 6.0;
    c.srtdata[0].receiverx[0] = 11.0;
    copy.allpoints[1].grav = 3.0;

    const tlinesd &o = s.lines[0];
    EXPECT_EQ(o.cellvalues[0][0][1], 2.0);
    EXPECT_EQ(o.polygons[0][0].nodes.size(), 3u);
    EXPECT_EQ(o.nodes[0].x, 1.0);
    EXPECT_EQ(o.layers[0].params[3][0], 100.0);
    EXPECT_EQ(o.buffers[0].layers.size(), 1u);
    EXPECT_EQ(o.boreholes[0].thicknesses[0], 5.0);
    EXPECT_EQ(o.srtdata[0].receiverx[0], 10.0);
    EXPECT_EQ(s.allpoints[1].grav, 0.0);
}

TEST(SurveyRecords, CopyLayersIsDeep)
{
    alayers source(2);
    source[0].nodecount = 2;
    source[0].params[0] = {2.6, 2.7};
    source[0].paramfixed[0] = {false, true};
    source[0].paramlimits[0] = {2.0, 3.0};
    source[1].boundary = {{0, 10}, {100, 12}};
    source[1].boundaryfixed = {true, false};
    source[1].nominalthickness = 45.0;
    source[1].thicknesslimits = {5, 20};
    alayers copy;
    CopyLayers(source, copy);
    EXPECT_EQ(copy, source);
    copy[0].params[0][1] = 1.0;
    copy[1].boundary[0].im = 0.0;
    EXPECT_EQ(source[0].params[0][1], 2.7);
    EXPECT_EQ(source[1].boundary[0].im, 10.0);
}
