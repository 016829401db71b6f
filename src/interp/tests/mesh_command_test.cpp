#include <gtest/gtest.h>

#include "fakes.h"
#include "interp/mesh_command.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

// A window whose first line is shown and calculated, with polygon and layered models of its own.
struct Shown : Window {
    // Window is the base and so is built before this member, which is why its parts can be passed
    // here.
    MeshConstructorCommand command {state, parts, forward, store};

    Shown()
    {
        // Activation has to come first: it fills the mesh, and the anchor vector below is
        // reassigned at the size it has then.
        EXPECT_TRUE(store.ActiveLineChanged(0, false));
        EXPECT_TRUE(state.modelchanged);
        tlinesd &line = state.survdata.lines[0];
        line.polygons3.assign(1, SPolygon {});
        line.nodes3 = polygonChart.nodes;
        line.polygons = polygonChart.polys;
        line.nodes = polygonChart.nodes;
        line.polygons2.assign(2, SPolygon {});
        mesh.layers.assign(3, layer {});
        line.layers = mesh.layers;
        // Every X node is anchored, so finding none anchored later proves that the command cleared
        // them.
        mesh.fixedx.assign(mesh.fixedx.size(), true);
    }
    tlinesd &line() { return state.survdata.lines[0]; }
};

// The user sets five evenly spaced X nodes from -20 to 120 and four Z nodes 5 m, factor 1.2.
void fiveByFour(MeshConstructor &m)
{
    m.meshsettings[kMsXInPoints] = 0;
    m.meshsettings[kMsXMin] = -20;
    m.meshsettings[kMsXMax] = 120;
    m.meshsettings[kMsXCount] = 5;
    m.meshsettings[kMsZInPoints] = 0;
    // Each layer is 1.2 times as thick as the one above: 5, 6 and 7.2, which puts the last of the
    // four nodes at 18.2.
    m.meshsettings[kMsFirstLayer] = 5;
    m.meshsettings[kMsFactor] = 1.2;
    m.meshsettings[kMsZCount] = 4;
}

TEST(MeshConstructorCommand, ApplyInstallsTheNodesAndEmptiesTheModelsMadeOnTheOldMesh)
{
    Shown w;
    w.constructor.edit = fiveByFour;
    const int builds = w.view.matrixBuilds();
    ASSERT_TRUE(w.command.Newmodel2Click({}));
    // One showing comes from the activation in Shown and one from the command. The edit was set
    // between them, so it acts on the second alone.
    EXPECT_EQ(w.constructor.shown, 2);
    // Five nodes leave four gaps over the 140 m from -20 to 120, hence steps of 35.
    EXPECT_EQ(w.mesh.xnodes, (arofdoubleM {-20, 15, 50, 85, 120}));
    ASSERT_EQ(w.mesh.znodes.size(), 4u);
    EXPECT_NEAR(w.mesh.znodes[3], 18.2, 1e-9);
    // Anchors cleared, the line record follows the mesh.
    for (bool fixed : w.mesh.fixedx)
        EXPECT_FALSE(fixed);
    EXPECT_EQ(w.line().xnodes, w.mesh.xnodes);
    EXPECT_EQ(w.line().znodes, w.mesh.znodes);
    EXPECT_EQ(w.line().meshsettings[kMsXCount], 5.0);
    EXPECT_TRUE(w.line().polygons.empty());
    EXPECT_TRUE(w.line().polygons3.empty());
    EXPECT_TRUE(w.line().nodes3.empty());
    EXPECT_TRUE(w.line().layers.empty());
    EXPECT_TRUE(w.mesh.layers.empty());
    EXPECT_EQ(w.line().polygons2.size(), 2u); // the geological editor's stays
    // The polygon frame moved onto the new mesh.
    EXPECT_EQ(w.polygonChart.modelBox.xmin, -20.0);
    EXPECT_EQ(w.polygonChart.modelBox.xmax, 120.0);
    // The matrix was built again for the new mesh.
    EXPECT_GT(w.view.matrixBuilds(), builds);
    EXPECT_EQ(w.state.forward.forwardmatrix.empty(), false);
}

TEST(MeshConstructorCommand, CancelKeepsTheMeshButStillRecalculates)
{
    Shown w;
    w.constructor.edit = fiveByFour;
    // The edit still runs, but its settings must not reach the mesh.
    w.constructor.apply = false;
    const arofdoubleM xnodes = w.mesh.xnodes;
    const int builds = w.view.matrixBuilds();
    ASSERT_TRUE(w.command.Newmodel2Click({}));
    EXPECT_EQ(w.mesh.xnodes, xnodes);
    EXPECT_EQ(w.line().layers.size(), 3u);
    EXPECT_FALSE(w.line().polygons.empty());
    EXPECT_GT(w.view.matrixBuilds(), builds);
}

TEST(MeshConstructorCommand, NothingBeforeTheFirstCalculationAndOtherModesShowTheirOwn)
{
    Window w;
    MeshConstructorCommand command {w.state, w.parts, w.forward, w.store};
    int layered = 0, polygonal = 0;
    command.layeredConstructor = [&] { ++layered; };
    command.polygonModelBox = [&] { ++polygonal; };
    ASSERT_TRUE(command.Newmodel2Click({}));
    // No line has been activated yet, and the command reports success without showing anything.
    EXPECT_EQ(w.constructor.shown, 0);

    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    // The first flag leads to the layered constructor and the second to the polygon model box, so
    // neither call raises the count of the mesh constructor.
    ASSERT_TRUE(command.Newmodel2Click({true, false}));
    ASSERT_TRUE(command.Newmodel2Click({false, true}));
    EXPECT_EQ(layered, 1);
    EXPECT_EQ(polygonal, 1);
    EXPECT_EQ(w.constructor.shown, 1); // only the first visit's
}

TEST(MeshConstructorCommand, SettingsBeyondTheNodeLimitAreRefusedWithAMessage)
{
    Shown w;
    w.constructor.edit = [](MeshConstructor &m) {
        fiveByFour(m);
        // Written after fiveByFour so that it replaces the count of 5 set there.
        m.meshsettings[kMsXCount] = 1e7;
    };
    const arofdoubleM xnodes = w.mesh.xnodes;
    const auto result = w.command.Newmodel2Click({});
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().message.find("5000"), std::string::npos);
    EXPECT_EQ(w.mesh.xnodes, xnodes);
    EXPECT_EQ(w.line().layers.size(), 3u);
}

TEST(MeshConstructorCommand, APolygonModelThatDoesNotFitTheNewMeshIsResetToItsFrame)
{
    Shown w;
    // A free node far below any mesh the settings give.
    tnode deep;
    deep.x = 50;
    deep.z = 1e6;
    w.polygonChart.nodes.push_back(deep);
    w.constructor.edit = fiveByFour;
    const int before = w.polygonChart.newModels;
    ASSERT_TRUE(w.command.Newmodel2Click({}));
    EXPECT_EQ(w.polygonChart.newModels, before + 1);
    EXPECT_EQ(w.polygonChart.modelBox.xmin, -20.0);
    // Row 3 is the last of the four Z nodes, so the bottom of the frame is compared with the
    // bottom of the new mesh. A frame still reaching the deep node would be far outside the
    // tolerance of 30.
    EXPECT_NEAR(w.polygonChart.modelBox.zmax, w.mesh.NodeZ(0, 3), 30.0);
}

}  // namespace KESTRANE_UNITY_ID
