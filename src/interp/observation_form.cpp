/*
 * Moves observation settings between a survey line and the text fields of a form, and estimates a
 * gravity level shift. Loading completes missing settings from the data, earlier lines or
 * defaults, and writes them into the line as well as the form. Applying compares the form with the
 * same formatted means that loading shows, checks the texts, and then writes what differs to the
 * points. Both work on s.linepoints, so the line passed in should be the one whose points are held
 * there.
 */
#include "interp/observation_form.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <span>

#include "interp/observation_settings.h"
#include "numerics/number_text.h"
#include "numerics/statistics.h"
#include "survey/survey_lines.h"

namespace kestrane {

namespace {

constexpr double kMagneticFieldLevel = 7000.0; // a mean above it is a total field, not anomalies
constexpr double kDefaultIntensity = 50000.0;

double &entry(arofdoubleM &settings, int i)
{
    return settings[static_cast<std::size_t>(i)];
}

// Settings of other lines may be shorter than the full set, so an absent entry reads as missing.
double entryOf(const arofdoubleM &settings, int i)
{
    return settings.size() > static_cast<std::size_t>(i) ? settings[static_cast<std::size_t>(i)]
                                                          : kMissing;
}

int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

std::string shown(double v)
{
    return ValueToStr(v, 0, true);
}

std::string shownDecimal(double v)
{
    return ValueToStr(v, 1, true);
}

bool isNumber(const std::string &text)
{
    return isValid(StrToValue(text));
}

// Mean of a field over the points, optionally only those that pass `counts`.
template <class Points>
double meanOf(const Points &points, const std::function<double(const obs &)> &field,
              const std::function<bool(const obs &)> &counts = {})
{
    arofdoubleM v;
    for (const obs &p : points)
        if (!counts || counts(p))
            v.push_back(field(p));
    return MeanValid(v);
}

bool countsForGravity(const obs &p)
{
    return isValid(p.grav);
}

bool countsForMagnetics(const obs &p)
{
    return isValid(p.mag);
}

// The data-type choice of a method: the rounded mean code, and whether the codes are mixed.
void dataType(const LinePoints &points, bool gravity, int &type, bool &multi)
{
    multi = false;
    arofdoubleM codes;
    for (const obs &p : points)
        if (gravity ? countsForGravity(p) : countsForMagnetics(p))
            codes.push_back(gravity ? p.gravcomp : p.magcomp);
    if (codes.empty())
        return;
    for (const double c : codes)
        multi = multi || c != codes.front();
    type = roundEven(MeanValid(codes));
}

// The value of entry i from the earlier lines, nearest downward, the lowest-numbered one staying.
double fromEarlierLines(const survey &s, int line, int i)
{
    double v = kMissing;
    for (int j = line - 1; j >= 0; --j)
        if (const double e = entryOf(s.lines[static_cast<std::size_t>(j)].linesettings, i);
            isValid(e))
            v = e;
    return v;
}

std::string heightText(const LinePoints &points, bool gravity)
{
    return gravity ? shown(meanOf(points, [](const obs &p) { return p.gravheight; },
                                  countsForGravity))
                   : shown(meanOf(points, [](const obs &p) { return p.magheight; },
                                  countsForMagnetics));
}

// The mean of the type flags decides, with a tie counting as off: three ones in four points give
// 0.75 and true, two in four give 0.5 and false.
bool levelShown(const LinePoints &points, bool gravity)
{
    const double m = meanOf(points, [gravity](const obs &p) {
        return double(gravity ? p.gravheighttype : p.magheighttype);
    });
    return isValid(m) && roundEven(m) != 0;
}

} // namespace

// Changes the survey as well as the form, since every gap filled here is stored in linesettings.
// An index out of range leaves both untouched.
void LoadLineSettings(survey &s, int line, ObservationFields &f)
{
    if (line < 0 || static_cast<std::size_t>(line) >= s.lines.size())
        return;
    tlinesd &l = s.lines[static_cast<std::size_t>(line)];
    arofdoubleM &settings = l.linesettings;

    // Completing the settings.
    if (!settings.empty() && settings.size() < kLineSettingsFullCount) {
        settings.resize(kLineSettingsFullCount, kMissing);
    }
    // New settings take the flag from the mean over the whole survey. A mean of 48000 sets the
    // flag to 1 and becomes the intensity; a mean of 120 sets it to 0 and leaves the intensity to
    // the search further down.
    if (settings.empty()) {
        settings.assign(kLineSettingsFullCount, kMissing);
        const double m = meanOf(s.allpoints, [](const obs &p) { return p.mag; });
        if (isValid(m)) {
            const bool total = std::abs(m) >= kMagneticFieldLevel;
            entry(settings, kSetAddIncidentField) = total ? 1.0 : 0.0;
            if (total)
                entry(settings, kSetFieldIntensity) = m;
        }
    } else if (isMissing(entry(settings, kSetAddIncidentField))) {
        // Existing settings lacking the flag get it from points whose magcomp is neither 1 nor 2.
        // The intensity is not taken from this mean.
        const double m = meanOf(s.allpoints, [](const obs &p) { return p.mag; },
                                [](const obs &p) { return p.magcomp != 1 && p.magcomp != 2; });
        if (isValid(m))
            entry(settings, kSetAddIncidentField) = std::abs(m) >= kMagneticFieldLevel ? 1.0 : 0.0;
    }
    // Lines filled here are no longer empty, so when they are loaded themselves they take the
    // second branch above.
    for (tlinesd &other : s.lines)
        if (other.linesettings.empty())
            other.linesettings.assign(kLineSettingsFullCount, kMissing);

    // Filling the fields.
    const double invertDC = entry(settings, kSetInvertGravityLevel);
    // The entry holds the opposite of the field: 1 reads as false, another valid value as true,
    // and a missing one as false. ApplyLineSettings writes it the same way round.
    f.invertDC = isValid(invertDC) && invertDC != 1.0;
    f.hasMagnetic = l.hasmag;
    f.hasGravity = l.hasgrav;
    f.heightsEnabled = true;
    if (line == 0) {
        f.gravHeight = f.magHeight = "0";
    } else {
        // On later lines a number already in the form is kept as the starting text, and it
        // survives if the line has no usable points of that method.
        if (!isNumber(f.gravHeight))
            f.gravHeight = "0";
        if (!isNumber(f.magHeight))
            f.magHeight = "0";
    }
    const LinePoints &points = s.linepoints;
    // With a nonzero sensorkind no single height applies. The "*" is not a number, but
    // ApplyLineSettings skips both heights for such lines.
    if (l.sensorkind != 0) {
        f.gravHeight = f.magHeight = "*";
        f.heightsEnabled = false;
    } else {
        if (std::any_of(points.begin(), points.end(), countsForGravity))
            f.gravHeight = heightText(points, true);
        if (std::any_of(points.begin(), points.end(), countsForMagnetics))
            f.magHeight = heightText(points, false);
    }
    dataType(points, true, f.gravType, f.gravTypeMulti);
    dataType(points, false, f.magType, f.magTypeMulti);

    const double add = entry(settings, kSetAddIncidentField);
    // A flag still missing, as when there are no magnetic values to average, shows as on.
    f.addIncidentField = isValid(add) ? roundEven(add) != 0 : true;

    // Here the nearest earlier line with an intensity wins and the search stops. Its flag is taken
    // along with it, replacing the one worked out above, so that flag and intensity come from the
    // same line.
    if (isMissing(entry(settings, kSetFieldIntensity))) {
        for (int j = line - 1; j >= 0; --j) {
            const arofdoubleM &earlier = s.lines[static_cast<std::size_t>(j)].linesettings;
            if (isValid(entryOf(earlier, kSetFieldIntensity))) {
                entry(settings, kSetFieldIntensity) = entryOf(earlier, kSetFieldIntensity);
                if (const double a = entryOf(earlier, kSetAddIncidentField); isValid(a)) {
                    entry(settings, kSetAddIncidentField) = a;
                    f.addIncidentField = roundEven(a) != 0;
                }
                break;
            }
        }
        if (isMissing(entry(settings, kSetFieldIntensity)))
            entry(settings, kSetFieldIntensity) = kDefaultIntensity;
    }
    f.intensity = shownDecimal(entry(settings, kSetFieldIntensity));

    for (const int i : {kSetInclination, kSetDeclination}) {
        if (isMissing(entry(settings, i))) {
            const double v = fromEarlierLines(s, line, i);
            entry(settings, i) = isValid(v) ? v : 0.0;
        }
    }
    f.inclination = shownDecimal(entry(settings, kSetInclination));
    f.declination = shownDecimal(entry(settings, kSetDeclination));

    if (isMissing(entry(settings, kSetAzimuth))) {
        // In an areal survey the azimuth follows from the line's first and last coordinates; the
        // points between them play no part. Otherwise it is inherited from earlier lines, or set
        // to 0.
        if (l.geocoords.size() >= 2 && s.areal) {
            const complexM a = l.geocoords.front();
            const complexM b = l.geocoords.back();
            entry(settings, kSetAzimuth) = LineAzimuth(b.re - a.re, b.im - a.im);
        } else {
            const double v = fromEarlierLines(s, line, kSetAzimuth);
            entry(settings, kSetAzimuth) = isValid(v) ? v : 0.0;
        }
    }
    f.azimuth = shownDecimal(entry(settings, kSetAzimuth));

    f.magBase = shown(meanOf(points, [](const obs &p) { return p.magbase; }));
    f.gravBase = shown(meanOf(points, [](const obs &p) { return p.gravbase; }));
    f.dcShift = shownDecimal(entry(settings, kSetGravityLevel));
    f.gravLevel = levelShown(points, true);
    f.magLevel = levelShown(points, false);
}

// Refuses the whole form on the first bad text, before the settings or points are touched. With
// copyToOthers the two heights go to the whole survey; the other values stay with this line.
Expected<void> ApplyLineSettings(survey &s, int line, const ObservationFields &f,
                                 bool copyToOthers)
{
    if (line < 0 || static_cast<std::size_t>(line) >= s.lines.size())
        return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "No active line"));
    tlinesd &l = s.lines[static_cast<std::size_t>(line)];
    LinePoints &points = s.linepoints;
    const bool surface = l.sensorkind == 0;
    // The comparisons use texts formatted as in loading, so a field still showing the mean of its
    // points counts as unchanged and their individual values survive. They are made before the
    // writes, which would change those means.
    const bool gravHeightChanged = surface && f.gravHeight != heightText(points, true);
    const bool magHeightChanged = surface && f.magHeight != heightText(points, false);
    const bool gravBaseChanged =
        f.gravBase != shown(meanOf(points, [](const obs &p) { return p.gravbase; }));
    const bool magBaseChanged =
        f.magBase != shown(meanOf(points, [](const obs &p) { return p.magbase; }));

    // A text that is not a number would write the missing-value marker into every point (with
    // the copy, of the whole survey) or into the field settings: it is refused before anything
    // is written.
    struct Checked {
        // Base and height texts are checked if they are about to be written; an unchanged one may
        // be a non-number, such as the text of a missing mean.
        bool used;
        const std::string &text;
        const char *name;
    };
    const Checked checks[] = {
        {gravHeightChanged, f.gravHeight, "Gravimeter elev"},
        {magHeightChanged, f.magHeight, "Magnetometer elev"},
        {true, f.inclination, "Inclination"},
        {true, f.declination, "Declination"},
        {true, f.intensity, "Incident field"},
        {true, f.azimuth, "Azimuth X"},
        {gravBaseChanged, f.gravBase, "Gradient base"},
        {magBaseChanged, f.magBase, "Gradient base"},
    };
    for (const Checked &c : checks)
        if (c.used && !isNumber(c.text))
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Not a number: %1"), {c.name});

    arofdoubleM &settings = l.linesettings;
    if (settings.size() < kLineSettingsFullCount)
        settings.resize(kLineSettingsFullCount, kMissing);
    entry(settings, kSetInvertGravityLevel) = f.invertDC ? 0.0 : 1.0;

    // Writes the line's points and, if everywhere is set, the survey's full list too, since the
    // two are separate containers.
    const auto setAll = [&](bool everywhere, const std::function<void(obs &)> &set) {
        for (obs &p : points)
            set(p);
        if (everywhere)
            for (obs &p : s.allpoints)
                set(p);
    };
    if (gravHeightChanged) {
        const double h = StrToValue(f.gravHeight);
        setAll(copyToOthers, [h](obs &p) { p.gravheight = h; });
    }
    if (magHeightChanged) {
        const double h = StrToValue(f.magHeight);
        setAll(copyToOthers, [h](obs &p) { p.magheight = h; });
    }

    // Zero is the starting type because dataType leaves it alone when there are no codes. A choice
    // of 0 on such a line therefore writes nothing.
    int type = 0;
    bool multi = false;
    dataType(points, true, type, multi);
    // A form marked as mixed is skipped, so the differing codes of the points are not flattened
    // into one.
    if (f.hasGravity && !f.gravTypeMulti && f.gravType >= 0 && f.gravType != type)
        setAll(false, [t = f.gravType](obs &p) { p.gravcomp = t; });
    type = 0;
    dataType(points, false, type, multi);
    if (f.hasMagnetic && !f.magTypeMulti && f.magType >= 0 && f.magType != type)
        setAll(false, [t = f.magType](obs &p) { p.magcomp = t; });

    entry(settings, kSetAddIncidentField) = f.addIncidentField ? 1.0 : 0.0;
    entry(settings, kSetFieldIntensity) = StrToValue(f.intensity);
    entry(settings, kSetInclination) = StrToValue(f.inclination);
    entry(settings, kSetDeclination) = StrToValue(f.declination);
    entry(settings, kSetAzimuth) = StrToValue(f.azimuth);

    if (gravBaseChanged)
        setAll(false, [b = StrToValue(f.gravBase)](obs &p) { p.gravbase = b; });
    if (magBaseChanged)
        setAll(false, [b = StrToValue(f.magBase)](obs &p) { p.magbase = b; });
    // The shift is not among the checked texts: one that is not a number leaves the stored level
    // as it was.
    if (const double dc = StrToValue(f.dcShift); isValid(dc))
        entry(settings, kSetGravityLevel) = dc;
    // A line with mixed flags keeps them as long as the form agrees with their rounded mean; a
    // changed choice gives every point of the line the same flag.
    if (f.gravLevel != levelShown(points, true))
        setAll(false, [t = f.gravLevel ? 1 : 0](obs &p) { p.gravheighttype = t; });
    if (f.magLevel != levelShown(points, false))
        setAll(false, [t = f.magLevel ? 1 : 0](obs &p) { p.magheighttype = t; });

    // The points were changed in the working copy, so for the active line they are stored back at
    // the end, after the last write.
    if (line == s.activeline)
        StoreCurrentLine(s);
    return {};
}

// Gives the observed level minus the level of a uniform model of the given density, or the missing
// marker if either side has no data or no valid mean. Robust means of 10 observed and 4 calculated
// give 6.
double BackgroundDcShift(const survey &s, const ForwardMatrix &matrix, double density)
{
    arofdoubleM observed;
    for (const obs &p : s.linepoints)
        if (countsForGravity(p) && p.gravcomp == kCompGz)
            observed.push_back(p.grav);
    if (observed.empty() || matrix.empty() || matrix.dataCount() == 0)
        return kMissing;
    arofdoubleM calculated(static_cast<std::size_t>(matrix.dataCount()), 0.0);
    // Each row holds one cell's effect on the data, so the rows are scaled by the density and
    // summed per datum: effects of 0.5 and 1.5 at density 2 give 1 + 3 = 4. A row must not be
    // longer than dataCount().
    for (int k = 0; k < matrix.cellCount(); ++k) {
        const std::span<const double> cell = matrix.row(k);
        for (std::size_t i = 0; i < cell.size(); ++i)
            calculated[i] += cell[i] * density;
    }
    const double go = RobustMean(observed);
    const double gc = RobustMean(calculated);
    if (isMissing(go) || isMissing(gc))
        return kMissing;
    return go - gc;
}

} // namespace kestrane
