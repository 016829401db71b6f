#pragma once
// The model buffers of a line: five stored model states "Model 1" .. "Model 5" kept in the line
// record (they travel with it through line switches and project files). Storing first runs the
// store-only switch of the active line so that its record holds the model as shown, then copies
// the record into the slot; restoring copies the slot into the record and reloads the line from
// it without storing and without the forward problem. All copies are deep.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interp/line_state.h"
#include "numerics/expected.h"

namespace kestrane {

// Gives the line its five buffers, named "Model 1" .. "Model 5", when it has none.
void EnsureModelBuffers(tlinesd &line);

// A slot holds a model when it has X nodes.
inline bool BufferFilled(const buffrec &slot)
{
    return !slot.xnodes.empty();
}

// The slot's new name, asked with its present name as the default; nothing keeps the name.
using BufferNameQuestion = std::function<std::optional<std::string>(const std::string &present)>;

class ModelBuffers
{
public:
    ModelBuffers(MainWindowState &state, LineStateStore &lines);

    // The active line's five buffers, made when the line has none; null without lines.
    std::vector<buffrec> *activeBuffers();

    // Stores the active line's model in `slot` (0..4) under the name asked. Nothing without
    // lines, for a slot outside 0..4 and while the mesh has no X nodes; false then.
    bool tobuff(int slot, const BufferNameQuestion &askName);

    // Makes the model of `slot` the active line's model and shows it again: the line selector's
    // switch to the same line without storing, with the forward problem suppressed. Nothing for
    // an empty slot or without lines (false, and an empty result).
    bool frombuff(int slot, Expected<void> *switched = nullptr);

private:
    MainWindowState &m_state;
    LineStateStore &m_lines;
};

} // namespace kestrane
