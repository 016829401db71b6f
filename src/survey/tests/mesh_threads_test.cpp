#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "survey/mesh_model.h"

using namespace kestrane;

// Engine workers read node depths of one mesh at once while nothing writes it. Under
// ThreadSanitizer this shows that NodeZ only reads.
TEST(MeshThreads, NodeZFromEightThreads)
{
    constexpr int nx = 500, nz = 200, threads = 8;
    arofdoubleM x(nx), z(nz);
    for (int i = 0; i < nx; ++i)
        x[static_cast<std::size_t>(i)] = 10.0 * i;
    for (int j = 0; j < nz; ++j)
        z[static_cast<std::size_t>(j)] = 2.0 * j + 0.01 * j * j;
    arofcomplexM relief;
    for (int i = 0; i < nx; i += 7)
        relief.push_back({10.0 * i, 300.0 + 40.0 * std::sin(i / 30.0)});
    MeshModel m;
    m.topocoef = 1.5;
    m.SetMesh(x, z, relief, 0);
    ASSERT_TRUE(m.reliefon);

    std::vector<double> expected(static_cast<std::size_t>(nx * nz));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j)
            expected[static_cast<std::size_t>(i * nz + j)] = m.NodeZ(i, j);

    const MeshModel &shared = m;
    std::vector<std::vector<double>> got(threads, std::vector<double>(expected.size()));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&shared, &got, t] {
            // Each thread walks the whole mesh from its own starting column.
            for (int k = 0; k < nx; ++k) {
                const int i = (k + t * nx / threads) % nx;
                for (int j = 0; j < nz; ++j)
                    got[static_cast<std::size_t>(t)][static_cast<std::size_t>(i * nz + j)] =
                        shared.NodeZ(i, j);
            }
        });
    }
    for (auto &th : pool)
        th.join();
    for (int t = 0; t < threads; ++t)
        EXPECT_EQ(got[static_cast<std::size_t>(t)], expected) << "thread " << t;
}
