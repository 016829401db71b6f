/*
 * Completes an import of soundings into the profile: station positions are taken from the plan
 * track where needed, put to the user and clipped to the model, then stations and time columns are
 * sorted, the soundings normalised and the data numbered. The stages work in place on the same
 * ProfileData, and their order counts: clipping needs the confirmed positions, and numbering needs
 * the final order of stations and columns. A separate check names the stations far off the active
 * line of a projection.
 */
#include <algorithm>
#include <cmath>
#include <numeric>

#include "numerics/translatable.h"
#include "soundings/sounding_geometry.h"
#include "soundings/tem_engine.h"
#include "soundings/tem_files.h"
#include "soundings/tem_stations.h"

namespace kestrane {

namespace {

// Same key when the difference, relative to the listed value (at least 0.01), is below 0.01.
bool sameKey(double listed, double key)
{
    // For a listed 2.0 a key of 2.01 gives 0.01 / 2.0 = 0.005 and matches; at a listed 0 the
    // divisor is 0.01, so a key of 0.00005 matches too.
    return std::fabs(key - listed) / (std::max(std::fabs(listed), 0.01) + 1e-25) < 0.01;
}

// The order of the line's times: by key and then time when some key comes more than twice,
// else by time alone. Stable, as the exchange sort it stands for.
std::vector<std::size_t> timeOrder(const ProfileData &data)
{
    arofdoubleM keys;
    std::vector<int> counts;
    for (const double k : data.timekeys) {
        auto it = std::find_if(keys.begin(), keys.end(), [&](double listed) { return sameKey(listed, k); });
        if (it == keys.end()) {
            keys.push_back(k);
            counts.push_back(1);
        } else {
            ++counts[static_cast<std::size_t>(it - keys.begin())];
        }
    }
    // Keys 1, 1, 2, 2 sort by time alone, while 1, 1, 1, 2 make the key lead.
    const bool byKey = std::any_of(counts.begin(), counts.end(), [](int c) { return c > 2; });
    std::vector<std::size_t> order(data.times.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        // The keys are compared exactly here, since a comparison with a tolerance would not be the
        // strict weak ordering that the sort requires.
        if (byKey && data.timekeys[a] != data.timekeys[b])
            return data.timekeys[a] < data.timekeys[b];
        return data.times[a] < data.times[b];
    });
    return order;
}

// Brings each row to one value per entry of the order, with the fill where the row was too short:
// {5, 6} with order {2, 0, 1} becomes {fill, 5, 6}.
void reorderColumns(ararofdoubleM &grid, const std::vector<std::size_t> &order, double fill)
{
    for (arofdoubleM &row : grid) {
        arofdoubleM moved(order.size(), fill);
        for (std::size_t i = 0; i < order.size(); ++i)
            if (order[i] < row.size())
                moved[i] = row[order[i]];
        row = std::move(moved);
    }
}

} // namespace

std::optional<Error> StationsFarOffLine(const ProjectionTable &table, const arStationData &stations,
                                        const DataProjection *projection)
{
    if (!projection)
        return std::nullopt;
    std::string names;
    for (const std::size_t r : RowsFarOffLine(table, projection->activePolyline())) {
        const double index = table[r][kProjFree2];
        // Written as a negated range test so that a NaN index is skipped as well.
        if (!(index >= 0.0 && index < double(stations.size())))
            continue;
        std::string name = stations[std::size_t(index)].name;
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        // A station without a name is listed by its number counted from 1.
        names += (names.empty() ? "" : ", ") + (name.empty() ? std::to_string(std::size_t(index) + 1) : name);
    }
    if (names.empty())
        return std::nullopt;
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "The plan locations of these stations lie far off the active line: %1. "
                                   "Check their positions in the station table."),
                 {names}, 0);
}

TEMImportSummary FinishTEMImport(ProfileData &data, bool timedomain, const TEMImportRange &range,
                                 StationPositionsDialog &review, double temlogthreshold)
{
    arStationData &stations = data.stations;

    // Stations off one plan y: their positions are the distances along the plan track.
    if (!stations.empty()
        && std::any_of(stations.begin(), stations.end(), [&](const StationData &s) { return s.plany != stations[0].plany; })) {
        // Plan points (0, 0), (3, 4) and (3, 10) give the positions 0, 5 and 11.
        stations[0].x = 0.0;
        for (std::size_t i = 1; i < stations.size(); ++i)
            stations[i].x = stations[i - 1].x
                            + std::hypot(stations[i].planx - stations[i - 1].planx, stations[i].plany - stations[i - 1].plany);
    }

    std::vector<StationPositionsDialog::Row> rows;
    rows.reserve(stations.size());
    for (const StationData &s : stations)
        rows.push_back({s.name, s.x});
    const std::vector<StationPositionsDialog::Answer> answers = review.confirm(rows);
    for (std::size_t i = 0; i < stations.size() && i < answers.size(); ++i) {
        if (!isMissing(answers[i].position))
            stations[i].x = answers[i].position;
        // Comes after the position so that a station the user leaves out is marked unused whatever
        // was answered for its place.
        if (!answers[i].use)
            stations[i].x = kStationUnused;
    }

    // A single worker: the engine is used only for its time-domain setting here.
    TEMEngine engine(1);
    engine.setTimeDomain(timedomain);
    TEMStations tem(engine, data);
    tem.emlayers = range.emlayers;
    // The clipping falls back on the ends of this flat relief when the layers give no range.
    if (range.meshFirstX < range.meshLastX)
        tem.relief = {{range.meshFirstX, 0.0}, {range.meshLastX, 0.0}};
    tem.temlogthreshold = temlogthreshold;
    tem.ClipStationsToModel();

    std::stable_sort(stations.begin(), stations.end(), [](const StationData &a, const StationData &b) { return a.x < b.x; });

    if (data.timework.empty()) {
        int most = 0;
        for (const StationData &s : stations)
            most = std::max(most, DataRowCount(s.tx));
        data.timework.assign(static_cast<std::size_t>(most), 0.0);
    }

    const std::vector<std::size_t> order = timeOrder(data);
    for (StationData &s : stations)
        for (int c = 0; c < 2; ++c) {
            reorderColumns(s.dobs[static_cast<std::size_t>(c)], order, kMissing);
            reorderColumns(s.dcalc[static_cast<std::size_t>(c)], order, kMissing);
            reorderColumns(s.dweight[static_cast<std::size_t>(c)], order, 1.0);
        }
    // Built aside, because the order refers to the old columns and moving in place would overwrite
    // values still to be read.
    arofdoubleM times(order.size()), keys(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        times[i] = data.times[order[i]];
        keys[i] = data.timekeys[order[i]];
    }
    data.times = std::move(times);
    data.timekeys = std::move(keys);

    for (StationData &s : stations) {
        for (ABCDMNOPrecords &rx : s.tx.receivers)
            rx.scale = 1.0;
        SoundingNormalisation(s.tx);
    }

    // In the time domain this also derives the log threshold anew when the data allow, so the
    // returned one can differ from the argument.
    tem.TEMDataIndex();
    return {tem.temdatacount, tem.temlogthreshold};
}

} // namespace kestrane
