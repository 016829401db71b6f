/*
 * Runs the commands that load seismic, VES, MT and TDEM soundings into the active survey line and
 * set the weight of each dataset in the inversion. The user interface is reached through hooks: a
 * command asks for files, passes them to a reader together with the station range of the mesh,
 * reports errors and notes, and asks for the matching plot. Hooks that the commands call
 * themselves are tested first, and a command returns quietly when one it depends on is absent.
 */
#include "interp/sounding_commands.h"

#include "interp/main_window_state.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "soundings/sounding_files.h"
#include "soundings/srt_file.h"
#include "soundings/tem_files.h"

namespace kestrane {

namespace {

std::string lowered(std::string s)
{
    // Changes ASCII letters alone, so the result does not depend on the locale and other bytes of
    // a path stay as they are.
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Gives null when no line is active or the index is out of range. The pointer refers into the
// survey's line vector, so it must not be kept across a change to that vector.
tlinesd *activeLine(MainWindowState &state)
{
    survey &s = state.survdata;
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    return &s.lines[static_cast<std::size_t>(s.activeline)];
}

StationRange meshRange(const MainWindowState &state)
{
    const arofdoubleM &x = state.mesh.xnodes;
    // Without a mesh the readers get a default-built range.
    return x.empty() ? StationRange{} : StationRange{x.front(), x.back()};
}

} // namespace

void SoundingDatasetCommands::report(const Error &error) const
{
    if (m_hooks.error)
        m_hooks.error(error);
}

void SoundingDatasetCommands::warn(const Error &warning) const
{
    // Without a warning hook the message goes to the error hook rather than being lost.
    if (m_hooks.warning)
        m_hooks.warning(warning);
    else
        report(warning);
}

void SoundingDatasetCommands::tell(const std::vector<Error> &notes) const
{
    for (const Error &note : notes) {
        // Each note falls back to the error hook on its own, in the order the reader gave them.
        if (m_hooks.inform)
            m_hooks.inform(note);
        else
            report(note);
    }
}

void SoundingDatasetCommands::LoadSRTdata()
{
    if (!m_state.dataloaded || !m_hooks.chooseFiles || !m_hooks.srtQuestions)
        return;
    const std::vector<std::string> files = m_hooks.chooseFiles(kSrtFilesFilter, false);
    // The line is looked up after the file dialog has closed, so the pointer is not held while the
    // dialog runs.
    tlinesd *line = activeLine(m_state);
    if (!line)
        return;
    if (!files.empty()) {
        const MeshModel &mesh = m_state.mesh;
        SrtRange range;
        if (!mesh.xnodes.empty()) {
            range.xmin = mesh.xnodes.front();
            range.xmax = mesh.xnodes.back();
        }
        if (!mesh.znodes.empty())
            range.maxDepth = mesh.znodes.back() - mesh.znodes.front();
        const std::string &file = files.front();
        // The file name decides between the two readers; both fill the line's srtdata and return
        // their notes as a list.
        const Expected<std::vector<Error>> r =
            IsVSFileName(file) ? ConvertVSFile(file, line->srtdata, range, *m_hooks.srtQuestions)
                               : ReadSRTFile(file, line->srtdata, range, *m_hooks.srtQuestions);
        if (r) {
            line->hassrt = true;
            tell(*r);
        } else {
            report(r.error());
        }
    }
    // Reached after a cancelled dialog or a failed read too: the flag then reflects what the line
    // already held, and its plot is shown again if there is data.
    m_state.srtloaded = line->hassrt;
    if (m_state.srtloaded && m_hooks.engines)
        m_hooks.engines->showPlot(SoundingPlot::Srt);
}

void SoundingDatasetCommands::LoadVESdata()
{
    // The VES reader needs the engine itself, so a missing engine ends the command before a file
    // is asked for.
    if (!m_hooks.chooseFiles || !m_hooks.stations || !m_hooks.engines || !m_hooks.engines->vesEngine())
        return;
    const std::vector<std::string> files = m_hooks.chooseFiles(kSoundingFilesFilter, false);
    tlinesd *line = activeLine(m_state);
    if (files.empty() || !line)
        return;
    const Expected<void> r = ReadVESFile(files.front(), line->vesstations, *m_hooks.engines->vesEngine(),
                                         meshRange(m_state), m_hooks.projection, *m_hooks.stations);
    if (!r) {
        report(r.error());
        return;
    }
    // A read can succeed and still leave no stations; the plot is then not requested.
    if (!line->vesstations.empty())
        m_hooks.engines->showPlot(SoundingPlot::Ves);
}

void SoundingDatasetCommands::LoadMTdata()
{
    // Unlike the VES command, this one can load without the engines hook, which is used just to
    // show the plot.
    if (!m_hooks.chooseFiles || !m_hooks.stations)
        return;
    const std::vector<std::string> files = m_hooks.chooseFiles(kSoundingFilesFilter, false);
    tlinesd *line = activeLine(m_state);
    if (files.empty() || !line)
        return;
    const Expected<std::vector<Error>> r =
        ReadMTFile(files.front(), line->mtdata, meshRange(m_state), m_hooks.projection, *m_hooks.stations);
    if (!r) {
        report(r.error());
        return;
    }
    // Notes are passed on even if the line ends up without MT data.
    tell(*r);
    if (!line->mtdata.empty() && m_hooks.engines)
        m_hooks.engines->showPlot(SoundingPlot::Mt);
}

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
    // Reached just for a value outside the enumeration; the switch has no default, so compilers
    // can warn when a new dataset is not handled.
    return "";
}

// Returns a reference so that SetWeight can show the current weight and store the new one through
// the same call. Anything not matched by another case ends at the MT weight.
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
    // An empty result means the prompt was cancelled, which is different from an empty text.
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

    // The first chosen name alone selects the reader, with "tdf" tested before "usf". A name with
    // neither leaves read false, so nothing is imported.
    const std::string name = lowered(files.front());
    bool read = false;
    bool timedomain = line.temflag;
    // Files are read into a local profile, so an error return leaves the line's existing soundings
    // untouched.
    ProfileData fresh;
    if (name.find("tdf") != std::string::npos) {
        // The TDF reader takes a single file, while the USF reader below takes the whole
        // selection.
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
        for (const Error &warning : r->warnings)
            warn(warning);
        // The reader can finish without an error and still have read nothing, so this flag, not
        // the absence of an error, decides whether the line is replaced.
        read = r->read;
        timedomain = r->timedomain;
    } else if (name.find("usf") != std::string::npos) {
        const Expected<USFReadResult> r = ReadUSFFiles(files, fresh, m_hooks.projection);
        if (!r) {
            if (m_hooks.error)
                m_hooks.error(r.error());
            return;
        }
        for (const Error &warning : r->warnings)
            warn(warning);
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
        // Must come before the move, since fresh no longer holds the profile afterwards. The mesh
        // layers and end stations are passed so that the import can be completed against the
        // current mesh.
        FinishTEMImport(fresh, timedomain, range, *m_hooks.stations);
        line.temdata = std::move(fresh);
        line.hastem = true;
        line.temflag = timedomain;
    }
    // A file that gave nothing leaves the line's soundings and flags as they were.
    m_state.tdemloaded = line.hastem;
    if (m_hooks.engines) {
        // The engines get the line's data before the plot is requested, and also when nothing new
        // was read, so they match the active line.
        m_hooks.engines->SetTemData(line.temdata, line.temflag);
        if (m_state.tdemloaded)
            m_hooks.engines->showPlot(SoundingPlot::Tem);
    }
}

} // namespace kestrane
