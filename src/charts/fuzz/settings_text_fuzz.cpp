// libFuzzer target of the settings texts the charts read from the settings file and project
// files (axes, series and their drawing objects, the mesh section, the scattered-data section,
// the palette) and of the palette files ".csf" and ".clr". The first byte chooses the reader,
// the rest is its text. Any text must be applied or refused, never crash or hang.

#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "charts/contour/pseudo_section.h"
#include "charts/grad_palette.h"
#include "charts/plot/chart_data.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "charts/settings_text.h"

namespace {

std::filesystem::path scratch(const char *name)
{
    // The folder is made once per process, and the process number in its name keeps parallel
    // fuzzing jobs from overwriting each other's input files.
    static const std::filesystem::path dir = [] {
        const auto d = std::filesystem::temp_directory_path()
            / ("kestrane_texts_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir / name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fonts and other GUI classes need an application object. Being static, it lives on through
    // all the inputs, and the platform variable must be set before it is built.
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kestrane;
    if (size == 0)
        return 0;
    const int choice = data[0] % 9;
    // A view into the fuzzer's buffer, without a copy and valid only during this call.
    const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    // Latin-1 maps each byte to one character, so no input byte is lost or merged on the way to
    // the text readers.
    const QString text = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));

    switch (choice) {
    case 0: {
        // The top bit of the chooser byte supplies the flag argument: 0x87 is 135, a multiple of
        // 9, so it comes here with the flag set.
        plot::ChartData chart;
        (void)StrToAxis(chart.leftAxis(), text, (data[0] & 0x80) != 0);
        (void)AxisToStr(chart.leftAxis());
        break;
    }
    case 1: {
        std::unique_ptr<plot::Series> series;
        // The series type comes from higher bits of the same byte. For example 0x13 is 19, which
        // leaves 1 for the choice and 1 for the type, a point series.
        switch ((data[0] >> 4) % 4) {
        case 0: series = std::make_unique<plot::LineSeries>(); break;
        case 1: series = std::make_unique<plot::PointSeries>(); break;
        case 2: series = std::make_unique<plot::AreaSeries>(); break;
        default: series = std::make_unique<plot::MapSeries>(); break;
        }
        (void)StrToSeries(series.get(), text);
        (void)SeriesToStr(series.get());
        break;
    }
    case 2: {
        // One text goes to all five small readers, since none of them depends on another's result.
        plot::Brush brush;
        plot::Gradient gradient;
        plot::Font font;
        plot::Pen pen;
        plot::Shadow shadow;
        (void)StrToBrush(text, brush);
        (void)StrToGradient(text, gradient);
        (void)StrToFont(text, font);
        (void)StrToPen(text, pen);
        (void)StrToShadow(text, shadow);
        break;
    }
    case 3: {
        TTModelSection2d section;
        // Writing the settings back also runs the writer on whatever state the text produced.
        MeshStrToSettings(section, text);
        (void)MeshSettingsToStr(section);
        break;
    }
    case 4: {
        TPseudoSection2d section;
        section.StrToSettings(bytes);
        (void)section.SettingsToStr();
        break;
    }
    case 5: {
        // Saving comes before GetColors because GetColors mends the positions; the writer thus
        // sees them as loaded.
        TGradPalette palette;
        palette.LoadFromStr(bytes);
        (void)palette.SaveToStr();
        (void)palette.GetColors(64);
        break;
    }
    case 6:
    case 7: {
        const std::filesystem::path file = scratch(choice == 6 ? "in.csf" : "in.clr");
        {
            // The inner scope closes the stream so that the loader sees the complete file, and
            // truncation removes the previous input. The extension selects the reader.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        TGradPalette palette;
        if (LoadColorScaleFile(file, palette))
            (void)palette.GetColors(64);
        break;
    }
    default:
        (void)SplitToInts(text);
        (void)SplitToStrs(text);
        break;
    }
    return 0;
}
