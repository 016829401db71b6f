// Number text is on the path of every file reader: a data file of 100,000 stations is parsed
// line by line through ParseDoubleLine.
#include <benchmark/benchmark.h>

#include "numerics/number_text.h"

using namespace kestrane;

static void BM_ParseDoubleLine(benchmark::State &state)
{
    const std::string line = "1 453210.25 6123456,5 123.4 -0.0123 1e3 0.25 7 8 9 10 11.5";
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDoubleLine(line, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseDoubleLine);

static void BM_ValueToStr(benchmark::State &state)
{
    double v = 0.0123;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ValueToStr(v, 2, true));
        v += 1.7;
    }
}
BENCHMARK(BM_ValueToStr);
