// Opening a data file of 1,000,000 stations the way the open command does: read the ".gm" text,
// build the survey lines, lay them out (projecting plan stations), sort every line's plotting
// orders and collect the components in use. One thread. The peak resident memory of the open is
// reported as a counter (the high-water mark is reset before each benchmark, so the two do not
// see each other's peak). The seconds of the stages are the thread's CPU seconds: on a shared
// machine the wall clock mostly measures the other processes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include "interp/open_data.h"

using namespace kestrane;
namespace fs = std::filesystem;

namespace {

// The process's peak resident set in MB since the last reset (VmHWM of /proc/self/status).
double peakResidentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

// Gives freed memory back first, so that one benchmark's peak does not carry into the next.
void resetPeakResident()
{
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// CPU seconds of the calling thread.
double threadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU seconds spent in each stage the open names, summed over the iterations, and the peak
// resident memory when each stage ended (the high-water mark only rises, so it says which stage
// set it).
class StageClock : public Progress
{
public:
    void stage(std::string_view text) override
    {
        const double now = threadCpuSeconds();
        if (!m_current.empty()) {
            seconds[m_current] += now - m_since;
            // Of the first open: the later ones start at the mark it left.
            peakMb.try_emplace(m_current, peakResidentMb());
        }
        m_current = std::string(text);
        m_since = now;
    }
    std::map<std::string, double> seconds;
    std::map<std::string, double> peakMb;

private:
    std::string m_current;
    double m_since = 0.0;
};

// A survey file of `lines` lines of `stations` stations: plan data with elevation, gravity and
// magnetic values (about 45 bytes a station, as the program writes them).
fs::path writeSurvey(int lines, int stations, bool plan)
{
    const fs::path path = fs::temp_directory_path()
                          / ("kestrane_open_bench_" + std::to_string(::getpid()) + ".gm");
    std::ofstream out(path, std::ios::binary);
    out << (plan ? "line xpos ypos z grav mag\n" : "line prpos z grav mag\n");
    char row[128];
    for (int l = 1; l <= lines; ++l) {
        for (int k = 0; k < stations; ++k) {
            const double x = 512000.0 + 25.0 * k;
            const double y = 6012000.0 + 500.0 * l + 0.01 * (k % 7);
            const double z = 100.0 + (k % 50);
            const double g = 0.001 * ((k * 37 + l) % 1000);
            const double m = 50000.0 + (k * 13 % 300);
            const int n = plan ? std::snprintf(row, sizeof row, "%d %.1f %.2f %.1f %.3f %.2f\n", l,
                                               x, y, z, g, m)
                               : std::snprintf(row, sizeof row, "%d %.1f %.1f %.3f %.2f\n", l,
                                               25.0 * k, z, g, m);
            out.write(row, n);
        }
    }
    return path;
}

void runOpen(benchmark::State &state, int lines, int stations, bool plan)
{
    const fs::path file = writeSurvey(lines, stations, plan);
    const double fileMb = static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0);
    resetPeakResident();
    const double baseMb = peakResidentMb();
    StageClock clock;
    OpenDataInputs inputs;
    inputs.progress = &clock;
    for (auto _ : state) {
        auto window = std::make_unique<MainWindowState>();
        std::string datafilename;
        const auto opened = OpenDataFile(file.string(), *window, datafilename, inputs);
        if (!opened || !*opened || window->survdata.lines.size() != static_cast<std::size_t>(lines))
            state.SkipWithError("the file did not open");
        benchmark::DoNotOptimize(window->survdata.allpoints.data());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["stations"] = static_cast<double>(lines) * stations;
    state.counters["file_MB"] = fileMb;
    state.counters["peak_RSS_MB"] = peakResidentMb();
    state.counters["RSS_before_MB"] = baseMb;
    const auto perOpen = [&](const char *stage) {
        return clock.seconds[stage] / static_cast<double>(state.iterations());
    };
    state.counters["read_s"] = perOpen("Reading the data file");
    state.counters["build_s"] = perOpen("Building survey lines");
    state.counters["layout_s"] = perOpen("Laying out survey lines");
    state.counters["peak_read_MB"] = clock.peakMb["Reading the data file"];
    state.counters["peak_build_MB"] = clock.peakMb["Building survey lines"];
    fs::remove(file);
}

// 1,000 plan lines of 1,000 stations.
void BM_OpenPlan1M(benchmark::State &state) { runOpen(state, 1000, 1000, true); }
BENCHMARK(BM_OpenPlan1M)->Unit(benchmark::kMillisecond)->Iterations(2);

// One profile of 1,000,000 stations: a million distinct positions on the active line.
void BM_OpenProfile1M(benchmark::State &state) { runOpen(state, 1, 1000000, false); }
BENCHMARK(BM_OpenProfile1M)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
