// What a run shows of its misfit: the relative misfit of the last accepted model stays on show
// after the run, and a following run starts from that model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inversion_scene.h"
#include "numerics/number_text.h"

using namespace kestrane;
using namespace kestrane::fixture;

namespace KESTRANE_UNITY_ID {

TEST(InversionDisplay, TheFinalMisfitIsTheLastIterationsAndARerunStartsFromIt)
{
    // 41 stations over a 40 x 10 mesh, a dense block and a light one, noisy data.
    Scene sc(40, 10, 10.0, 10.0, 41, 0.0, 10.0, true, false);
    ararofdoubleM density = gridOf(40, 10, 0.0);
    fillBlock(density, 12, 2, 4, 3, 0.5);
    fillBlock(density, 28, 1, 3, 2, -0.3);
    sc.synthesise(kGravity, density);
    unsigned seed = 7;
    for (obs &p : sc.s.linepoints) {
        seed = seed * 1103515245u + 12345u;
        p.grav += (double((seed >> 16) % 1000) / 1000.0 - 0.5) * 0.02;
    }
    std::vector<std::string> shown;
    EngineFeedbackView view;
    view.setMisfitText = [&](const std::string &t) { shown.push_back(t); };
    EngineFeedback feedback(sc.s, view);
    feedback.bind(*sc.engine);
    sc.settings.IterNumb = 3;

    ASSERT_TRUE(sc.run());
    // One text per accepted model, "*" at the end, then the misfit of the model left.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[3], "*");
    EXPECT_EQ(shown[4], shown[2]);
    EXPECT_EQ(shown[4], ValueToStr(CalcRMS(sc.s), 1, true));
    const ararofdoubleM firstEnd = sc.mesh.grids[0];

    // A rerun hands over the mesh's present grid: it goes on from the first run's model, not
    // from the first run's start.
    shown.clear();
    ararofdoubleM rerunStart;
    sc.progress.onStage = [&](const std::string &t) {
        if (t == "Iteration 1")
            rerunStart = sc.engine->Mesh.CellValues;
    };
    ASSERT_TRUE(sc.run());
    EXPECT_EQ(rerunStart, firstEnd);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[4], shown[2]);
}

}  // namespace KESTRANE_UNITY_ID
