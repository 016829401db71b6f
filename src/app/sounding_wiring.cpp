#include "app/sounding_wiring.h"

#include <QObject>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/small_dialogs.h"
#include "interp/layered_soundings.h"

namespace kestrane {

namespace {

// Lives as long as the window, which owns it.
class SoundingHolder : public QObject
{
public:
    explicit SoundingHolder(TMainForm &w) : QObject(&w) { setObjectName(QStringLiteral("soundingEngines")); }
    LayeredSoundings engines;
};

SoundingHolder &holderOf(TMainForm &w)
{
    auto *holder = dynamic_cast<SoundingHolder *>(
        w.findChild<QObject *>(QStringLiteral("soundingEngines"), Qt::FindDirectChildrenOnly));
    Q_ASSERT(holder);
    return *holder;
}

} // namespace

std::vector<StationPositionsDialog::Answer> TstefrmPositions::confirm(const std::vector<Row> &rows)
{
    std::vector<Tstefrm::Station> stations;
    stations.reserve(rows.size());
    for (const Row &r : rows)
        stations.push_back({QString::fromStdString(r.name), r.position});
    m_dialog.fill(stations);
    m_dialog.exec();
    std::vector<Answer> out;
    for (const Tstefrm::Answer &a : m_dialog.answers())
        out.push_back({a.position, a.use});
    return out;
}

LayeredSoundings &soundingEngines(TMainForm &w) { return holderOf(w).engines; }

void WireSoundingEngines(TMainForm &w)
{
    auto *holder = new SoundingHolder(w);
    w.commands().parts().soundings = &holder->engines;
}

} // namespace kestrane
