// "Subtract fields from height" on lines of 70 to 2,000 stations (the layer matrix, the normal
// matrix, 36 regularised solves and the continued field) on 1, 2, 4 and 8 workers and on all of
// them, and the threaded BiCGSTAB solver of the normal equations of a 2,000 x 1,000 system on one
// thread and on all of them.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <optional>
#include <random>
#include <string>

#include "numerics/worker_pool.h"
#include "transforms/bicgstab.h"
#include "transforms/equivalent_layer.h"
#include "transforms/transform_questions.h"

using namespace kestrane;

namespace {

class Height final : public TransformQuestions
{
public:
    bool askYesNo(const std::string &) override { return false; }
    YesNoCancel askYesNoCancel(const std::string &) override { return YesNoCancel::No; }
    std::optional<std::string> inputText(const std::string &, const std::string &,
                                         const std::string &) override
    {
        return std::string("20");
    }
};

// A horizontal cylinder's gravity under a line of stations 5 m apart.
survey makeLine(int stations)
{
    survey s;
    s.method = kGravity;
    const double centre = 2.5 * stations;
    for (int i = 0; i < stations; ++i) {
        obs p;
        p.position = 5.0 * i;
        const double dx = p.position - centre;
        p.grav = 60.0 * 60.0 / (dx * dx + 3600.0);
        p.mag = kMissing;
        s.linepoints.push_back(p);
    }
    return s;
}

// CPU seconds of every thread of the process so far.
double processCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + 1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Threads: the workers, 0 for all the machine has. "cpu_all" is the CPU time of all threads per
// run: on a machine shared with other jobs the wall time shows the share the system gives the
// process, the CPU time the work done.
void BM_SubtractFieldsFromHeight(benchmark::State &state)
{
    const survey line = makeLine(static_cast<int>(state.range(0)));
    WorkerPool pool(kBiCGStabMaxWorkers, static_cast<int>(state.range(1)));
    Height ask;
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        survey s = line;
        const Expected<bool> done = EqLayerTransform(s, {}, ask, nullptr, &pool);
        if (!done || !*done)
            state.SkipWithError("the layer failed");
        benchmark::DoNotOptimize(&s.linepoints.front());
    }
    state.counters["threads"] = pool.hasWorkers() ? pool.size() : 1;
    state.counters["cpu_all"] = benchmark::Counter(processCpuSeconds() - cpu0,
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SubtractFieldsFromHeight)
    ->ArgsProduct({{70, 201, 801}, {1, 2, 4, 8}})
    ->Args({500, 1})
    ->Args({500, 0})
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Unit(benchmark::kMillisecond);

void BM_NormalThreaded(benchmark::State &state)
{
    const int rows = 2000, cols = 1000;
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    ararofdoubleM A(rows, arofdoubleM(cols));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            A[i][j] = u(gen) + (i == j ? 8.0 : 0.0);
    arofdoubleM b(rows);
    for (double &v : b)
        v = u(gen);
    WorkerPool pool(kBiCGStabMaxWorkers, static_cast<int>(state.range(0)));
    int iterations = 0;
    for (auto _ : state) {
        const BiCGStabResult r = BiCGStabNormalThreaded(A, b, 200, {}, &pool);
        iterations = r.iterations;
        benchmark::DoNotOptimize(r.x.data());
    }
    state.counters["iterations"] = iterations;
    state.counters["threads"] = pool.hasWorkers() ? pool.size() : 1;
}
BENCHMARK(BM_NormalThreaded)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
