#include "interp/sounding_commands.h"

#include "interp/main_window_state.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "soundings/tem_files.h"

namespace kestrane {

namespace {

std::string lowered(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

SoundingDatasetCommands::SoundingDatasetCommands(MainWindowState &state, SoundingCommandHooks hooks)
    : m_state(state), m_hooks(std::move(hooks))
{
}

const char *SoundingDatasetCommands::weightCaption(SoundingDataset dataset)
{
    switch (dataset) {
    case SoundingDataset::Srt: return QT_TRANSLATE_NOOP("kestrane::Messages", "Set weight for SRT data");
    case SoundingDataset::Tdem: return QT_TRANSLATE_NOOP("kestrane::Messages", "Set weight for TDEM data");
    case SoundingDataset::Ves: return QT_TRANSLATE_NOOP("kestrane::Messages", "Set weight for VES data");
    case SoundingDataset::Mt: return QT_TRANSLATE_NOOP("kestrane::Messages", "Set weight for MT data");
    }
    return "";
}

double &SoundingDatasetCommands::weight(SoundingDataset dataset)
{
    InversionSettings &inv = m_state.inversion;
    switch (dataset) {
    case SoundingDataset::Srt: return inv.wsrt;
    case SoundingDataset::Tdem: return inv.wtdem;
    case SoundingDataset::Ves: return inv.wves;
    case SoundingDataset::Mt: break;
    }
    return inv.wmt;
}

void SoundingDatasetCommands::SetWeight(SoundingDataset dataset)
{
    if (!m_hooks.inputText)
        return;
    double &w = weight(dataset);
    const std::optional<std::string> text = m_hooks.inputText(weightCaption(dataset), ValueToStr(w, 0, true));
    if (!text)
        return;
    const double value = StrToValue(*text);
    // A word would store the missing value, which then outweighs every other dataset.
    if (isMissing(value)) {
        if (m_hooks.error)
            m_hooks.error(Error(QT_TRANSLATE_NOOP("kestrane::Messages", "\"%1\" is not a number: the weight stays %2."),
                                {*text, ValueToStr(w, 0, true)}, 0));
        return;
    }
    w = value;
}

void SoundingDatasetCommands::LoadTDEMdata()
{
    if (!m_state.dataloaded || !m_hooks.chooseFiles || !m_hooks.stations)
        return;
    const std::vector<std::string> files = m_hooks.chooseFiles(kTemFilesFilter, true);
    if (files.empty())
        return;
    survey &s = m_state.survdata;
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return;
    tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];

    const std::string name = lowered(files.front());
    bool read = false;
    bool timedomain = line.temflag;
    ProfileData fresh;
    if (name.find("tdf") != std::string::npos) {
        if (files.size() > 1) {
            if (m_hooks.error)
                m_hooks.error(Error(QT_TRANSLATE_NOOP("kestrane::Messages", "Choose one TDF file")));
            return;
        }
        const Expected<TDFReadResult> r = ReadTDFFile(files.front(), fresh, m_hooks.projection);
        if (!r) {
            if (m_hooks.error)
                m_hooks.error(r.error());
            return;
        }
        read = r->read;
        timedomain = r->timedomain;
    } else if (name.find("usf") != std::string::npos) {
        const Expected<USFReadResult> r = ReadUSFFiles(files, fresh, m_hooks.projection);
        if (!r) {
            if (m_hooks.error)
                m_hooks.error(r.error());
            return;
        }
        if (m_hooks.error)
            for (const Error &warning : r->warnings)
                m_hooks.error(warning);
        read = r->read;
        timedomain = true;
    }
    if (read) {
        TEMImportRange range;
        range.emlayers = m_state.mesh.layers;
        if (!m_state.mesh.xnodes.empty()) {
            range.meshFirstX = m_state.mesh.xnodes.front();
            range.meshLastX = m_state.mesh.xnodes.back();
        }
        FinishTEMImport(fresh, timedomain, range, *m_hooks.stations);
        line.temdata = std::move(fresh);
        line.hastem = true;
        line.temflag = timedomain;
    }
    // A file that gave nothing leaves the line's soundings and flags as they were.
    m_state.tdemloaded = line.hastem;
    if (m_hooks.engines) {
        m_hooks.engines->SetTemData(line.temdata, line.temflag);
        if (m_state.tdemloaded)
            m_hooks.engines->showPlot(SoundingPlot::Tem);
    }
}

} // namespace kestrane
