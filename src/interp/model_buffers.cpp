/*
 * Saves the active line's model into slots kept on the line record, and brings a slot back.
 * Storing first brings the record up to date with the charts and then copies it into the slot.
 * Restoring runs the other way: the slot is written into the record and the shown layers, and the
 * line is then reloaded from there.
 */
#include "interp/model_buffers.h"

namespace kestrane {

namespace {

bool validSlot(int slot)
{
    return slot >= 0 && slot < kModelBufferCount;
}

} // namespace

// Creates the slots on first use, named from "Model 1" upwards. A line that already has slots is
// left alone, even if it has too few; activeBuffers tops those up.
void EnsureModelBuffers(tlinesd &line)
{
    if (!line.buffers.empty())
        return;
    line.buffers.resize(kModelBufferCount);
    for (int k = 0; k < kModelBufferCount; ++k)
        line.buffers[static_cast<std::size_t>(k)].name = "Model " + std::to_string(k + 1);
}

ModelBuffers::ModelBuffers(MainWindowState &state, LineStateStore &lines)
    : m_state(state), m_lines(lines)
{ }

// Returns null without a valid active line. Otherwise the vector has at least kModelBufferCount
// entries, so a slot that passed validSlot can be indexed directly.
std::vector<buffrec> *ModelBuffers::activeBuffers()
{
    survey &s = m_state.survdata;
    if (s.activeline < 0 || static_cast<std::size_t>(s.activeline) >= s.lines.size())
        return nullptr;
    tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];
    EnsureModelBuffers(line);
    // A project file may bring a line with fewer slots; the menu always offers five.
    if (line.buffers.size() < static_cast<std::size_t>(kModelBufferCount)) {
        const std::size_t had = line.buffers.size();
        line.buffers.resize(kModelBufferCount);
        for (std::size_t k = had; k < line.buffers.size(); ++k)
            line.buffers[k].name = "Model " + std::to_string(k + 1);
    }
    return &line.buffers;
}

bool ModelBuffers::tobuff(int slot, const BufferNameQuestion &askName)
{
    if (!validSlot(slot) || !activeBuffers() || m_state.mesh.xnodes.empty())
        return false;
    survey &s = m_state.survdata;
    const int active = s.activeline;
    // The store-only switch: the record takes the model as the charts show it.
    (void)m_lines.SwitchLineState(active, true, s.method, false);

    tlinesd &line = s.lines[static_cast<std::size_t>(active)];
    EnsureModelBuffers(line);
    buffrec &b = line.buffers[static_cast<std::size_t>(slot)];
    // No answer from askName keeps the old name, and the model is stored all the same.
    if (askName)
        if (std::optional<std::string> name = askName(b.name))
            b.name = std::move(*name);
    b.cellvalues = line.cellvalues;
    b.celllimits = line.celllimits;
    b.polygons = line.polygons;
    b.nodes = line.nodes;
    b.xnodes = line.xnodes;
    b.znodes = line.znodes;
    b.relief = line.relief;
    b.modelrelief = line.modelrelief;
    // Layers and the topography coefficient come from the shown mesh, unlike the fields above,
    // which come from the record.
    CopyLayers(m_state.mesh.layers, b.layers);
    b.topocoefficient = m_state.mesh.topocoef;
    return true;
}

// Returns true once the slot has been copied, even if reloading the line failed; that outcome is
// passed on through switched when the caller supplies it.
bool ModelBuffers::frombuff(int slot, Expected<void> *switched)
{
    std::vector<buffrec> *buffers = validSlot(slot) ? activeBuffers() : nullptr;
    if (!buffers || !BufferFilled((*buffers)[static_cast<std::size_t>(slot)]))
        return false;
    survey &s = m_state.survdata;
    tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];
    const buffrec &b = (*buffers)[static_cast<std::size_t>(slot)];
    line.cellvalues = b.cellvalues;
    line.celllimits = b.celllimits;
    line.polygons = b.polygons;
    line.nodes = b.nodes;
    CopyLayers(b.layers, line.layers);
    line.xnodes = b.xnodes;
    line.znodes = b.znodes;
    line.topocoefficient = b.topocoefficient;
    line.relief = b.relief;
    line.modelrelief = b.modelrelief;
    CopyLayers(b.layers, m_state.mesh.layers);

    // The flag is raised for the reload alone and then put back to its earlier value, which may
    // already have been true.
    const bool before = m_state.nolineforward;
    m_state.nolineforward = true;
    Expected<void> result = m_lines.ActiveLineChanged(s.activeline, false);
    m_state.nolineforward = before;
    if (switched)
        *switched = std::move(result);
    return true;
}

} // namespace kestrane
