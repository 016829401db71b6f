// libFuzzer target of the settings file: any bytes read as a settings file give values within
// their ranges, and what is read, written into a new file, saved and read again is the same.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/core/settings.h"

namespace {

std::filesystem::path folder()
{
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path()
            / ("kestrane_settings_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct All {
    kestrane::CommonSettings common;
    kestrane::InversionSettings inversion;
    kestrane::NewsSettings news;
    kestrane::MessagingSettings messaging;
};

All readAll(const std::filesystem::path &file)
{
    using namespace kestrane;
    All a;
    const IniFile ini(file);
    ReadCommonSettings(ini, a.common, a.inversion);
    ClampParameterLimits(a.inversion);
    a.news = ReadNewsSettings(ini);
    a.messaging = ReadMessagingSettings(ini);
    return a;
}

// Floats are written with 15 significant digits, as the file always held them: a value typed with
// more comes back rounded to 15 (`exact` false), and from then on exactly. Compared as numbers,
// not bits; the reader never gives NaN.
bool same(const All &a, const All &b, bool exact)
{
    const auto eq = [exact](double u, double v) {
        return exact ? u == v : std::fabs(u - v) <= 1e-14 * std::max(std::fabs(u), std::fabs(v));
    };
    const kestrane::InversionSettings &x = a.inversion, &y = b.inversion;
    return a.common == b.common && a.news == b.news && a.messaging == b.messaging
        && eq(x.minRMS, y.minRMS) && x.useRms == y.useRms && eq(x.RMSred, y.RMSred)
        && x.UseRMSred == y.UseRMSred && x.IterNumb == y.IterNumb && x.UseIterNumb == y.UseIterNumb
        && eq(x.minres0, y.minres0) && eq(x.maxres0, y.maxres0) && eq(x.minres1, y.minres1)
        && eq(x.maxres1, y.maxres1) && x.robustweights == y.robustweights
        && x.startmodelasapriory == y.startmodelasapriory && x.correct == y.correct
        && x.InversionStyle == y.InversionStyle && x.SecondaryPotential == y.SecondaryPotential
        && eq(x.DampingFac, y.DampingFac) && eq(x.es, y.es) && eq(x.alfa, y.alfa)
        && eq(x.FlatnessRatio, y.FlatnessRatio) && x.msolver == y.msolver;
}

// The values written into `file`, saved and read back.
All roundTrip(const All &values, const std::filesystem::path &file)
{
    using namespace kestrane;
    std::filesystem::remove(file);
    {
        IniFile ini(file);
        WriteCommonSettings(ini, values.common, values.inversion);
        WriteNewsSettings(ini, values.news);
        WriteMessagingSettings(ini, values.messaging);
        if (!ini.save())
            __builtin_trap();
    }
    return readAll(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    const std::filesystem::path in = folder() / "in.in";
    const std::filesystem::path out = folder() / "out.in";
    {
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    const All first = readAll(in);

    // Every value within what the program can use.
    const InversionSettings &v = first.inversion;
    if (v.IterNumb < 1 || v.IterNumb > kMaxIterNumb || v.InversionStyle < 0 || v.InversionStyle > 4
        || !(v.minres0 < v.maxres0) || !(v.minres1 < v.maxres1) || v.minres0 < -8 || v.maxres0 > 8
        || v.minres1 < -10000 || v.maxres1 > 10000 || !std::isfinite(v.DampingFac)
        || !std::isfinite(v.es) || !std::isfinite(v.alfa) || !std::isfinite(v.FlatnessRatio)
        || !std::isfinite(v.minRMS) || !std::isfinite(v.RMSred))
        __builtin_trap();
    if (first.common.LanguageIndex < 0 || first.common.LanguageIndex > 1)
        __builtin_trap();

    // Write -> save -> reopen -> read back: the same values (floats to 15 digits), and the same
    // values exactly once more.
    const All second = roundTrip(first, out);
    if (!same(second, first, false) || !same(roundTrip(second, out), second, true))
        __builtin_trap();
    return 0;
}
