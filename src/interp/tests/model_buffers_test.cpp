#include <gtest/gtest.h>

#include "fakes.h"
#include "interp/model_buffers.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

void fill(ararofdoubleM &grid, double base)
{
    for (std::size_t c = 0; c < grid.size(); ++c)
        for (std::size_t r = 0; r < grid[c].size(); ++r)
            grid[c][r] = base + 0.01 * double(c) + 0.001 * double(r);
}

// The model as the charts hold it: both methods' values and limits and the mesh.
struct Shown {
    ararofdoubleM density, susceptibility;
    ararofcomplexM densityLimits, susceptibilityLimits;
    arofdoubleM xnodes, znodes;
    alayers layers;
    bool operator==(const Shown &) const = default;

    static Shown of(const Window &w)
    {
        return {w.mesh.grids[0], w.mesh.secondgrid, w.mesh.limits, w.mesh.secondlimits,
                w.mesh.xnodes,   w.mesh.znodes,     w.mesh.layers};
    }
};

// Line 0 (both methods) shown with gravity active and a model of its own.
void showEdited(Window &w, double tag)
{
    ASSERT_TRUE(w.store.ActiveLineChanged(0, false));
    fill(w.mesh.grids[0], tag);
    fill(w.mesh.secondgrid, 10.0 * tag);
    w.mesh.limits[1][1] = {-tag, tag};
    w.mesh.secondlimits[0][1] = {-2 * tag, 2 * tag};
    w.mesh.layers.assign(1, layer {});
    w.mesh.layers[0].nominalthickness = tag;
}

TEST(ModelBuffers, StoringAsksTheNameAndKeepsItWhenCancelled)
{
    Window w;
    showEdited(w, 1.0);
    ModelBuffers buffers(w.state, w.store);
    std::vector<std::string> asked;
    ASSERT_TRUE(buffers.tobuff(2, [&](const std::string &present) {
        asked.push_back(present);
        return std::optional<std::string>("after ten iterations");
    }));
    ASSERT_TRUE(buffers.tobuff(3, [&](const std::string &present) {
        asked.push_back(present);
        return std::optional<std::string>();
    }));
    EXPECT_EQ(asked, (std::vector<std::string> {"Model 3", "Model 4"}));
    const std::vector<buffrec> &slots = *buffers.activeBuffers();
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_EQ(slots[2].name, "after ten iterations");
    EXPECT_EQ(slots[3].name, "Model 4");
    EXPECT_TRUE(BufferFilled(slots[2]));
    EXPECT_FALSE(BufferFilled(slots[0]));
    // Both methods: the density in place 0, the susceptibility in place 1.
    EXPECT_EQ(slots[2].cellvalues[0], w.mesh.grids[0]);
    EXPECT_EQ(slots[2].cellvalues[1], w.mesh.secondgrid);
    EXPECT_EQ(slots[2].celllimits[0], w.mesh.limits);
    EXPECT_EQ(slots[2].layers, w.mesh.layers);
    EXPECT_EQ(slots[2].xnodes, w.mesh.xnodes);
}

TEST(ModelBuffers, RestoringASlotOfAnotherMeshSizeBringsBackThatMesh)
{
    Window w;
    showEdited(w, 1.0);
    ModelBuffers buffers(w.state, w.store);
    const Shown stored = Shown::of(w);
    ASSERT_TRUE(buffers.tobuff(0, {}));

    // Another mesh (one X node fewer) and other values of both methods.
    arofdoubleM x = w.mesh.xnodes;
    x.erase(x.begin() + 1);
    w.mesh.SetXNodes(x);
    fill(w.mesh.grids[0], 5.0);
    fill(w.mesh.secondgrid, 50.0);
    w.mesh.layers.clear();
    ASSERT_NE(Shown::of(w), stored);
    // A stand-in sensitivity matrix that a forward calculation would replace.
    w.state.forward.forwardmatrix.resize(3, 2);

    Expected<void> switched;
    ASSERT_TRUE(buffers.frombuff(0, &switched));
    ASSERT_TRUE(switched);
    const Shown back = Shown::of(w);
    EXPECT_EQ(back.xnodes, stored.xnodes);
    EXPECT_EQ(back.znodes, stored.znodes);
    EXPECT_EQ(back.density, stored.density);
    EXPECT_EQ(back.susceptibility, stored.susceptibility);
    EXPECT_EQ(back.densityLimits, stored.densityLimits);
    EXPECT_EQ(back.susceptibilityLimits, stored.susceptibilityLimits);
    EXPECT_EQ(back.layers, stored.layers);
    // Restoring shows the model without calculating its field.
    EXPECT_EQ(w.state.forward.forwardmatrix.cellCount(), 3);
    EXPECT_FALSE(w.state.nolineforward);
}

TEST(ModelBuffers, NothingWithoutLinesMeshOrStoredModel)
{
    Window empty(survey {});
    ModelBuffers none(empty.state, empty.store);
    EXPECT_EQ(none.activeBuffers(), nullptr);
    EXPECT_FALSE(none.tobuff(0, {}));
    EXPECT_FALSE(none.frombuff(0));

    Window w;
    ModelBuffers buffers(w.state, w.store);
    // The line is not shown yet: no mesh to store.
    EXPECT_FALSE(buffers.tobuff(0, {}));
    showEdited(w, 1.0);
    const Shown shown = Shown::of(w);
    EXPECT_FALSE(buffers.frombuff(1)); // an empty slot
    EXPECT_FALSE(buffers.tobuff(5, {}));
    EXPECT_FALSE(buffers.frombuff(-1));
    EXPECT_EQ(Shown::of(w), shown);
}

}  // namespace KESTRANE_UNITY_ID
