/*
 * Shows the active line's observation settings in a dialog and applies what the user accepts. An
 * accepted edit can first be copied to the other lines. The components in use are then collected
 * again and the observed points replotted, and the forward problem is solved if the state asks for
 * it. Lines without a set azimuth get one from their end points.
 */
#include "interp/observation_settings.h"

#include <cmath>
#include <numbers>

#include "interp/forward_service.h"
#include "survey/survey_lines.h"

namespace kestrane {

double LineAzimuth(double dx, double dy)
{
    // Spelled out rather than atan2: a northing difference below 0 with an easting difference of
    // -0 must give 180, not -180.
    constexpr double deg = 180.0 / std::numbers::pi;
    if (dy == 0.0) {
        // Due east gives 90, due west -90, and two coincident points give 0.
        if (dx < 0.0)
            return -90.0;
        return dx > 0.0 ? 90.0 : 0.0;
    }
    const double a = std::atan(dx / dy) * deg;
    if (dy > 0.0)
        return a;
    // For dx = 1, dy = -1 the arctangent is -45 and the result 135; for dx = -1, dy = -1 it is 45
    // and the result -135.
    return dx >= 0.0 ? a + 180.0 : a - 180.0;
}

void CopySettingsToLines(survey &s, int sourceLine)
{
    if (sourceLine < 0 || static_cast<std::size_t>(sourceLine) >= s.lines.size())
        return;
    // Taken once: the source line is itself one of the lines that may get an azimuth of its own,
    // which must not then pass to the lines after it.
    arofdoubleM source = s.lines[static_cast<std::size_t>(sourceLine)].linesettings;
    const double azimuth = source.size() > kSetAzimuth ? source[kSetAzimuth] : kMissing;
    for (tlinesd &line : s.lines) {
        line.linesettings = source;
        // An azimuth set on the source line holds for every line. Otherwise it is worked out per
        // line, which needs two coordinates; a shorter line keeps the plain copy.
        if (!isMissing(azimuth) || line.geocoords.size() < 2)
            continue;
        if (line.linesettings.size() <= kSetAzimuth)
            line.linesettings.resize(kSetAzimuth + 1, kMissing);
        const complexM first = line.geocoords.front();
        const complexM last = line.geocoords.back();
        line.linesettings[kSetAzimuth] = LineAzimuth(last.re - first.re, last.im - first.im);
    }
}

Expected<bool> LineObservationSettings(MainWindowState &state, MainWindowParts &parts,
                                       ForwardService &forward)
{
    survey &s = state.survdata;
    if (s.allpoints.empty() || !parts.observationSettings)
        return false;
    const int active = s.activeline;
    if (active < 0 || static_cast<std::size_t>(active) >= s.lines.size())
        return false;
    // The padding happens before the dialog opens and stays even if the user cancels; added
    // entries are missing values.
    arofdoubleM &settings = s.lines[static_cast<std::size_t>(active)].linesettings;
    if (settings.size() < kLineSettingsFullCount)
        settings.resize(kLineSettingsFullCount, kMissing);

    ObservationSettingsDialog &dialog = *parts.observationSettings;
    const bool showCopy = s.lines.size() > 1;
    dialog.LoadLineSettings(s, active, showCopy);
    if (!dialog.exec(s, active))
        return false;
    if (showCopy && dialog.copyToOtherLines())
        CopySettingsToLines(s, active);

    CollectUsedComponents(s, state.readerstate, state.dataloaded);
    forward.PlotObsPoints();
    if (state.recalcAfterSettings) {
        // The old matrix is dropped before solving. If solving fails, the error is returned but
        // the accepted settings remain stored.
        state.forward.forwardmatrix.clear();
        if (auto done = forward.ForwardProblem(); !done)
            return Unexpected(done.error());
    }
    return true;
}

} // namespace kestrane
