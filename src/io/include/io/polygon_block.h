#pragma once
// The polygon block: a polygon model as text lines (values, box, relief, nodes, groups with their
// property lines, drawn lines), from a header line to an end line. A polygon file (".plg") is one
// block; a section file of the geological editor keeps three lines of its own before it.
//
// Numbers are written in the 23-character scientific form or as plain integers, lines end with
// CR LF, texts are in Windows-1251.

#include <functional>
#include <string>

#include "numerics/expected.h"
#include "survey/polygon/polygon_section.h"

namespace kestrane {

inline constexpr char kPolygonBlockHeader[] = "DarvPolyModelDescription2.0";
inline constexpr char kPolygonBlockEnd[] = "EndPolyModelDescription2.0";

// The questions reading a block asks. A callback left empty takes the default answer.
struct PolygonBlockQuestions {
    // An input box (caption, prompt, default text): the text entered; the default when the box
    // is cancelled.
    std::function<std::string(const std::string &caption, const std::string &prompt,
                              const std::string &text)>
        input;
    // Yes (true) or any other answer (false).
    std::function<bool(const std::string &text)> yesNo;
};

// The block of the model, from its header to its end line.
std::string PolygonBlockText(const PolygonSection &model);

// Writes the block into the file. keptLines -1 keeps every line the file already holds before
// the block, k >= 0 its first k lines (empty lines where the file is shorter). The file is
// written beside the target and renamed over it, so a failure leaves the old file as it was; every
// failure is reported.
Expected<void> SavePolygons(const PolygonSection &model, const std::string &fileName,
                            int keptLines);

// Reads the first block of the file into the model: asks for a horizontal shift, fits the block's
// model into the model's box (asking whether to widen the box when it does not fit), replaces the
// lines, empties the edit copies and the undo ring and takes the first snapshot. The block is
// read whole and checked before anything changes: a file without a block, a block cut short, a
// count beyond the lines left, a node index out of range or a polygon of fewer than three nodes
// leave the model as it was and give an error.
Expected<void> LoadPolygons(PolygonSection &model, const std::string &fileName,
                            const PolygonBlockQuestions &questions = {});

} // namespace kestrane
