// libFuzzer target of the settings file: any bytes read as a settings file give values within
// their ranges, and what is read, written into a new file, saved and read again is the same.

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

// Floats compared bit for bit would call NaN unequal to itself; the reader never gives NaN.
bool same(const All &a, const All &b)
{
    const kestrane::InversionSettings &x = a.inversion, &y = b.inversion;
    return a.common == b.common && a.news == b.news && a.messaging == b.messaging
        && x.minRMS == y.minRMS && x.useRms == y.useRms && x.RMSred == y.RMSred
        && x.UseRMSred == y.UseRMSred && x.IterNumb == y.IterNumb && x.UseIterNumb == y.UseIterNumb
        && x.minres0 == y.minres0 && x.maxres0 == y.maxres0 && x.minres1 == y.minres1
        && x.maxres1 == y.maxres1 && x.robustweights == y.robustweights
        && x.startmodelasapriory == y.startmodelasapriory && x.correct == y.correct
        && x.InversionStyle == y.InversionStyle && x.SecondaryPotential == y.SecondaryPotential
        && x.DampingFac == y.DampingFac && x.es == y.es && x.alfa == y.alfa
        && x.FlatnessRatio == y.FlatnessRatio && x.msolver == y.msolver;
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

    // Write -> save -> reopen -> read back: the same values.
    std::filesystem::remove(out);
    {
        IniFile ini(out);
        WriteCommonSettings(ini, first.common, first.inversion);
        WriteNewsSettings(ini, first.news);
        WriteMessagingSettings(ini, first.messaging);
        if (!ini.save())
            __builtin_trap();
    }
    if (!same(readAll(out), first))
        __builtin_trap();
    return 0;
}
