/*
 * Writes a mesh model as a text of layered 1D soundings, parses sounding texts, and turns parsed
 * soundings into mesh grids or borehole columns. When writing, each sounding is a weighted average
 * of the mesh columns around an evenly spaced position. When reading, the text becomes a
 * Mod1dFile, which is the shared input of the mesh loader, the list of kinds and the borehole
 * builder. The unit factor is applied during reading, so later steps must not scale lengths again.
 * A sounding with n layer values needs n - 1 thicknesses; the loader and the borehole builder pass
 * over one that breaks this.
 */
#include <algorithm>
#include <cmath>
#include <numbers>

#include "io/model_text.h"
#include "model_text_common.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"

namespace kestrane {

// Accepts a whole number from 1 to kMaxSoundings and gives nullopt for anything else: 3 passes,
// 2.5 fails the floor test and 0 the lower bound. NaN fails too, as it differs from its own floor,
// so the int conversion runs only on a value already in range.
std::optional<int> SoundingCount(std::string_view answer)
{
    const double v = StrToValue(answer);
    if (isMissing(v) || v != std::floor(v) || v < 1 || v > kMaxSoundings)
        return std::nullopt;
    return int(v);
}

namespace {

// Column weights of a sounding at xs: the cos⁴ window over a third of the line, normalised; when
// no column lies inside the window (a very narrow mesh) the nearest column alone.
arofdoubleM soundingWeights(const arofdoubleM &x, double xs, double length)
{
    // The subtraction is unsigned, so x must hold at least one node; Mod1dText checks for two
    // before it calls.
    const std::size_t columns = x.size() - 1;
    arofdoubleM w(columns, 0.0);
    double sum = 0.0;
    std::size_t nearest = 0;
    double best = 1e300;
    for (std::size_t i = 0; i < columns; ++i) {
        const double xc = (x[i] + x[i + 1]) / 2.0;
        const double d = std::abs(xc - xs);
        // The strict comparison keeps the leftmost column when two centres are equally near.
        if (d < best) {
            best = d;
            nearest = i;
        }
        if (length > 0.0) {
            // The cosine reaches zero at d = length / 3 and is negative beyond, where the clamp
            // holds the weight at 0. With length 900, a column 150 away gets cos(π/4)⁴ = 0.25
            // before normalising, and one 300 away gets practically nothing.
            const double c = std::max(std::cos(1.5 * std::numbers::pi * d / length), 0.0);
            w[i] = c * c * c * c;
            sum += w[i];
        }
    }
    // Written as a negation so that a NaN sum also ends here. A line of zero length arrives with
    // sum 0 as well, because no weight was computed for it.
    if (!(sum > 0.0)) {
        std::fill(w.begin(), w.end(), 0.0);
        w[nearest] = 1.0;
        return w;
    }
    for (double &v : w)
        v /= sum;
    return w;
}

arofdoubleM layerValues(const ararofdoubleM &grid, const arofdoubleM &w, std::size_t rows)
{
    arofdoubleM out(rows, 0.0);
    // A grid that does not have one column per weight yields zeros, still one per row, so the
    // written layer count stays true.
    if (grid.size() != w.size())
        return out;
    for (std::size_t i = 0; i < w.size(); ++i) {
        // Skipping zero weights does more than save time: 0 times an infinite or NaN cell would be
        // NaN and spoil the whole layer.
        if (w[i] == 0.0)
            continue;
        for (std::size_t j = 0; j < rows && j < grid[i].size(); ++j)
            out[j] += w[i] * grid[i][j];
    }
    return out;
}

void appendValues(std::string &out, const arofdoubleM &values)
{
    for (std::size_t j = 0; j < values.size(); ++j) {
        if (j)
            out += ' ';
        out += ValueToStr(values[j], 1, true);
    }
}

} // namespace

std::string Mod1dText(const Mod1dWriteInput &in, int count)
{
    std::string out;
    out += "format: darv1d_models\r\n";
    out += "software: " + in.programName + "\r\n";
    out += "units: m\r\n";
    out += "sounding_number: " + std::to_string(count) + "\r\n";
    // Without at least one cell in each direction the text ends after the header, which still
    // states the requested count.
    if (in.xnodes.size() < 2 || in.znodes.size() < 2)
        return out;
    const double x0 = in.xnodes.front();
    const double length = in.xnodes.back() - x0;
    const std::size_t rows = in.znodes.size() - 1;
    for (int k = 1; k <= count; ++k) {
        const std::string n = std::to_string(k);
        // Positions divide the line into count + 1 equal parts, so no sounding falls on an end. On
        // a line from 0 to 1000 with three soundings they are 250, 500 and 750.
        const double xs = x0 + length * k / (count + 1);
        const arofdoubleM w = soundingWeights(in.xnodes, xs, length);
        out += "sounding_" + n + "_title: " + n + "\r\n";
        out += "sounding_" + n + "_line_pos:  " + ExpText(xs) + "\r\n";
        if (in.planPoint) {
            const complexM p = in.planPoint(xs);
            // A position without plan coordinates gets no XYZ line at all, rather than one filled
            // with missing values.
            if (!isMissing(p.re)) {
                // The relief is used only when it has one value per node, as the interpolation
                // pairs the two lists; otherwise the elevation is written as 0.
                const double z = in.relief.size() == in.xnodes.size()
                    ? InterpTable(in.xnodes, in.relief, xs)
                    : 0.0;
                out += "sounding_" + n + "_XYZ: " + ExpText(p.re) + " " + ExpText(p.im) + " "
                    + ExpText(z) + "\r\n";
            }
        }
        out += "numb_of_layers: " + std::to_string(rows) + "\r\n";
        // Names and log flags are listed in the same order as the value lines below, grav before
        // mag.
        if (in.hasgrav && in.hasmag)
            out += "pars_names: grav mag\r\nis_log_pars: false false\r\n";
        else if (in.hasgrav)
            out += "pars_names: grav\r\nis_log_pars: false\r\n";
        else if (in.hasmag)
            out += "pars_names: mag\r\nis_log_pars: false\r\n";
        if (in.hasgrav) {
            out += "par_grav: ";
            appendValues(out, layerValues(in.grav, w, rows));
            out += "\r\n";
        }
        if (in.hasmag) {
            out += "par_mag: ";
            appendValues(out, layerValues(in.mag, w, rows));
            out += "\r\n";
        }
        out += "par_thick: ";
        for (std::size_t j = 0; j + 1 < rows; ++j)
            out += ExpText(in.znodes[j + 1] - in.znodes[j]);
        out += "\r\n";
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

const arofdoubleM *Mod1dSounding::param(std::string_view key) const
{
    // Searches in reading order, so the first of two entries with the same name wins. The returned
    // pointer refers into params and stays valid only while that list is unchanged.
    for (const auto &[name, values] : params)
        if (name == key)
            return &values;
    return nullptr;
}

namespace {

bool has(const std::string &line, std::string_view key)
{
    return line.find(key) != std::string::npos;
}

// Parameter keys in the order a line is tried (a longer key before one it could hide).
constexpr std::string_view kParamKeys[] = {"grav", "mag", "vs", "vp", "rho", "ro", "etha", "eta"};

} // namespace

Expected<Mod1dFile> ReadMod1dText(std::string_view text)
{
    const std::vector<std::string> lines = LowerLines(text);
    Mod1dFile file;
    std::size_t i = 0;
    // The unit is looked for only ahead of the sounding_number line; a units line further down has
    // no effect.
    for (; i < lines.size(); ++i) {
        if (has(lines[i], "sounding_number"))
            break;
        if (has(lines[i], "units") && has(lines[i], "km"))
            file.unit = 1000.0;
    }
    // A text without a sounding_number line is not an error: the result simply does not have
    // hasSoundings set here, and Load1dModel1 tests that flag.
    if (i >= lines.size())
        return file;
    file.hasSoundings = true;
    // Everything between the count and the first title is ignored. The stated count is not used
    // either; the title lines decide how many soundings there are.
    while (i < lines.size() && !has(lines[i], "title"))
        ++i;
    const double f = file.unit;
    while (i < lines.size()) {
        // lines[i] is a sounding's title line.
        Mod1dSounding s;
        // Stops on the next title without consuming it, so the outer loop starts the following
        // sounding from that line.
        for (++i; i < lines.size() && !has(lines[i], "title"); ++i) {
            const std::string &l = lines[i];
            if (has(l, "line_pos")) {
                const arofdoubleM numbers = ParseDoubleLine(l);
                if (numbers.empty())
                    return fail(DamagedModelLine(i));
                s.position = numbers[0] * f;
                continue;
            }
            if (has(l, "_xyz")) {
                const arofdoubleM numbers = ParseDoubleLine(l);
                if (numbers.size() < 2)
                    return fail(DamagedModelLine(i));
                // The elevation is optional: two numbers are enough, and a third one is scaled
                // like the others. xyzHasZ records whether it was given.
                s.xyz = std::array<double, 3> {numbers[0] * f, numbers[1] * f,
                                               numbers.size() >= 3 ? numbers[2] * f : kMissing};
                s.xyzHasZ = numbers.size() >= 3;
                continue;
            }
            // This test must stay ahead of the parameter keys, or a range line that contains such
            // a key would be stored as layer values.
            if (has(l, "range"))
                continue;
            if (has(l, "par_thick")) {
                s.thick = ParseDoubleLine(l);
                for (double &t : s.thick)
                    t *= f;
                continue;
            }
            for (std::string_view key : kParamKeys)
                if (has(l, "par_" + std::string(key))) {
                    // The spellings ro and etha are stored as rho and eta, so lookups need to know
                    // one name per parameter.
                    std::string name(key == "ro" ? "rho" : key == "etha" ? "eta" : key);
                    // Parameter values are kept as read; the unit factor applies to lengths only.
                    s.params.emplace_back(std::move(name), ParseDoubleLine(l));
                    break;
                }
        }
        file.soundings.push_back(std::move(s));
    }
    return file;
}

namespace {

// One usable sounding prepared for resampling: values[j] holds from depth tops[j] down to the next
// top, and the last value has no lower limit of its own.
struct Counted {
    double position;
    arofdoubleM values;
    arofdoubleM tops;
};

// The soundings' values resampled onto the mesh and interpolated between their positions.
ararofdoubleM soundingsOnMesh(const std::vector<Counted> &counted, const MeshModel &mesh)
{
    // A working copy, because ResampleCellColumn can write column depths into the nodes it is
    // given. The mesh stays untouched, but a change made for one sounding is seen by the next.
    arofdoubleM nodes = mesh.znodes;
    std::vector<arofdoubleM> resampled;
    for (const Counted &c : counted)
        resampled.push_back(ResampleCellColumn(c.values, c.tops, nodes));
    const std::size_t columns = mesh.xnodes.size() - 1;
    const std::size_t rows = mesh.znodes.size() - 1;
    ararofdoubleM out(columns, arofdoubleM(rows, 0.0));
    for (std::size_t h = 0; h < columns; ++h) {
        const double xc = (mesh.xnodes[h] + mesh.xnodes[h + 1]) / 2.0;
        std::ptrdiff_t i1 = -1, i0 = -1;
        for (std::size_t k = 0; k < counted.size(); ++k) {
            // Takes the first sounding right of the column centre and the last one at or left of
            // it. These are the true neighbours only if the soundings come in ascending position.
            if (i1 < 0 && counted[k].position > xc)
                i1 = std::ptrdiff_t(k);
            if (counted[k].position <= xc)
                i0 = std::ptrdiff_t(k);
        }
        // Outside the outermost soundings both indices become the same one, so its values continue
        // unchanged to the end of the line. The caller must pass at least one sounding, or both
        // would stay -1.
        if (i1 < 0)
            i1 = i0;
        if (i0 < 0)
            i0 = i1;
        const double pL = counted[std::size_t(i0)].position;
        const double pR = counted[std::size_t(i1)].position;
        for (std::size_t r = 0; r < rows; ++r) {
            const double vL = resampled[std::size_t(i0)][r];
            const double vR = resampled[std::size_t(i1)][r];
            // Linear between the two soundings: with positions 100 and 300, values 2 and 4 and a
            // centre at 150, the result is 2 + 0.25 * 2 = 2.5. Equal positions take the left value
            // and avoid a division by zero.
            out[h][r] = pL == pR ? vL : vL + (xc - pL) / (pR - pL) * (vR - vL);
        }
    }
    return out;
}

bool fits(const ararofdoubleM &target, const ararofdoubleM &values)
{
    if (target.size() != values.size())
        return false;
    for (std::size_t c = 0; c < values.size(); ++c)
        if (target[c].size() != values[c].size())
            return false;
    return true;
}

} // namespace

bool Load1dModel1(const Mod1dFile &file, MeshModel &mesh, int method, bool lineHasMag)
{
    if (!file.hasSoundings || mesh.xnodes.size() < 2 || mesh.znodes.size() < 2
        || mesh.grids.empty())
        return false;
    std::vector<Counted> grav, mag;
    bool firstHasMag = false;
    for (const Mod1dSounding &s : file.soundings) {
        const arofdoubleM *g = s.param("grav");
        // Gravity is what qualifies a sounding: it needs a position, at least two layers and one
        // thickness fewer than values. Others are dropped silently.
        if (isMissing(s.position) || !g || g->size() < 2 || s.thick.size() + 1 != g->size())
            continue;
        // Depths start at 0 and add up the thicknesses: 10 and 20 give tops 0, 10 and 30 for three
        // layers.
        arofdoubleM tops(1, 0.0);
        for (std::size_t j = 0; j + 1 < g->size(); ++j)
            tops.push_back(tops.back() + s.thick[j]);
        const arofdoubleM *m = s.param("mag");
        // Must run before the push below, since an empty list is what marks the first accepted
        // sounding.
        if (grav.empty())
            firstHasMag = m && !m->empty();
        grav.push_back({s.position, *g, tops});
        // Magnetic values share the gravity layering, so a list of another length is left out
        // while the sounding's gravity is still used.
        if (m && m->size() == g->size())
            mag.push_back({s.position, *m, tops});
    }
    if (grav.empty())
        return false;
    const ararofdoubleM g = soundingsOnMesh(grav, mesh);
    ararofdoubleM &current = mesh.grids[0];
    // Method 0 keeps gravity in the first grid and magnetics in secondgrid; method 1 swaps them. A
    // grid of another shape keeps its values.
    if (method == 0) {
        if (fits(current, g))
            current = g;
    } else if (!mesh.secondgrid.empty() && fits(mesh.secondgrid, g)) {
        mesh.secondgrid = g;
    }
    if (lineHasMag && firstHasMag && !mag.empty()) {
        const ararofdoubleM m = soundingsOnMesh(mag, mesh);
        if (method == 1) {
            if (fits(current, m))
                current = m;
        } else if (!mesh.secondgrid.empty() && fits(mesh.secondgrid, m)) {
            mesh.secondgrid = m;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

const std::vector<Mod1dKind> &Mod1dKinds()
{
    // The position in this table is the kind number that Mod1dKindsPresent returns and
    // Mod1dBoreholes accepts, so reordering entries changes the meaning of those numbers.
    static const std::vector<Mod1dKind> kinds = {{"Vs", {"vs"}},     {"Vp", {"vp"}},
                                                 {"rho", {"rho"}},   {"eta", {"eta"}},
                                                 {"grav", {"grav"}}, {"mag", {"mag"}}};
    return kinds;
}

std::vector<int> Mod1dKindsPresent(const Mod1dFile &file)
{
    std::vector<int> out;
    const auto &kinds = Mod1dKinds();
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        bool present = false;
        // A parameter counts as present once one sounding has it, even with an empty list, so a
        // kind listed here may still give no boreholes.
        for (const Mod1dSounding &s : file.soundings)
            for (std::string_view key : kinds[k].keys)
                present = present || s.param(key) != nullptr;
        if (present)
            out.push_back(int(k));
    }
    return out;
}

void FinishMod1dBorehole(carotagedata &b)
{
    // Starts again from the raw samples on each call, so repeating the call does not take the
    // logarithm twice.
    b.shownsamples = b.samples;
    b.valuemin = 1e19;
    b.valuemax = -1e19;
    for (complexM &p : b.shownsamples) {
        // A value of zero or less has no logarithm and becomes missing, which also keeps it out of
        // the limits. If no value remains, valuemin stays above valuemax.
        if (b.logscale)
            p.im = p.im > 0.0 ? std::log(p.im) : kMissing;
        if (isMissing(p.im))
            continue;
        b.valuemin = std::min(b.valuemin, p.im);
        b.valuemax = std::max(b.valuemax, p.im);
    }
}

// Builds one borehole per sounding that has usable values of the chosen kind. planRows is emptied
// first and then receives a row for each sounding with coordinates, including those that give no
// borehole; an unknown kind leaves both results empty.
arcar Mod1dBoreholes(const Mod1dFile &file, int kind, std::vector<std::array<double, 3>> &planRows,
                     const std::string &fileName)
{
    arcar out;
    planRows.clear();
    if (kind < 0 || std::size_t(kind) >= Mod1dKinds().size())
        return out;
    const Mod1dKind &k = Mod1dKinds()[std::size_t(kind)];
    const std::string_view key = k.keys.front();
    for (const Mod1dSounding &s : file.soundings) {
        if (s.xyz)
            planRows.push_back(*s.xyz);
        const arofdoubleM *values = s.param(key);
        if (isMissing(s.position) || !values || values->empty()
            || s.thick.size() + 1 != values->size())
            continue;
        carotagedata b;
        b.filename = fileName;
        b.position = s.position;
        b.width = 1.0;
        b.kind = key == "grav" || key == "mag" ? 3 : 1;
        b.logscale = key == "rho";
        b.caption = k.caption;
        double top = 0.0;
        for (std::size_t j = 0; j < values->size(); ++j) {
            const bool last = j + 1 == values->size();
            // The last layer has no thickness, so it is drawn a tenth deeper than its top: tops 0,
            // 10 and 30 end at 33. A single layer starts at 0 and therefore gets zero thickness.
            const double bottom = last ? 1.1 * top : top + s.thick[j];
            // Two samples with the same value, at top and bottom, make the curve a staircase; the
            // two labels added below keep one label per sample.
            b.samples.push_back({top, (*values)[j]});
            b.samples.push_back({bottom, (*values)[j]});
            b.thicknesses.push_back(bottom - top);
            b.bottoms.push_back(bottom);
            b.patterns.push_back(0);
            b.colors.push_back(0);
            b.labels.emplace_back();
            b.labels.emplace_back();
            top = bottom;
        }
        out.push_back(std::move(b));
        carotagedata &added = out.back();
        if (planRows.size() == out.size()) {
            added.planx = planRows.back()[0];
            added.plany = planRows.back()[1];
            added.planz = planRows.back()[2];
        } else {
            added.planx = added.plany = added.planz = kMissing;
        }
        FinishMod1dBorehole(added);
    }
    return out;
}

} // namespace kestrane
