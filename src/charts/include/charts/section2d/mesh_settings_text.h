#pragma once
// The display settings of the mesh section as one line of blank-separated numbers: palette,
// margins, colours, percentages, flags and scale. The same text lives in the settings file, in
// project files and in the main window's per-method palette texts, so applying a text written
// here and writing it again gives the same bytes.

#include <QString>

#include <string_view>

#include "numerics/expected.h"
#include "numerics/ini_file.h"

namespace kestrane {

class TTModelSection2d;

// "-999 " then the palette's key colours and positions, the margins, the colours, the
// percentages, the flags, the scale type, the pseudo-log precision, the step count and the
// stepped flag.
QString MeshSettingsToStr(TTModelSection2d &chart);
// Applies a text (the current form or the older one that begins with four key colours). A text
// of 20 words or fewer, or one whose palette does not fit in it, changes nothing; items the text
// runs out of before keep their values. The palette's colour table is rebuilt.
void MeshStrToSettings(TTModelSection2d &chart, const QString &text);
// The text as the value "params" of a section of the settings file; saving writes the file.
Expected<void> SaveMeshSettings(IniFile &ini, TTModelSection2d &chart, std::string_view section);
void LoadMeshSettings(const IniFile &ini, TTModelSection2d &chart, std::string_view section);

} // namespace kestrane
