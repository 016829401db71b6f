#pragma once
// The model leaves the program: "Export model to SEG-Y", "Export to Excel" → "Model", the
// picture settings, and the picture choices of "Save data file" (the worksheet, the model
// section, the section file).

#include <QString>

#include <functional>

#include "numerics/expected.h"

namespace kestrane {

class TMainForm;
class SegyDialog;
enum class SectionChart;

// Where "Export to Excel" → "Model" asks for its file (empty: cancelled); tests replace it.
using SheetFileChooser = std::function<QString()>;
SheetFileChooser &sheetFileChooser(TMainForm &w);
// The SEG-Y dialog of the window, made at its first use.
SegyDialog &segyDialog(TMainForm &w);

void ExportmodeltoSEGY1Click(TMainForm &w);
// The layer table in the arbitrary layered mode, else the mesh table.
void Model2Click(TMainForm &w);
// "Bitmap output settings": the "Picture settings" dialog.
void Outputsettings1Click(TMainForm &w);

// The section chart shown: the polygon chart over the mesh section over the contour section.
SectionChart ShownSectionChart(TMainForm &w);
// "Worksheet [*.bmp]" (the data graph above the section chart) or, model only, "Model [*.bmp]"
// (the section chart through the picture settings).
Expected<void> SaveBitmap(TMainForm &w, const QString &fileName, bool modelOnly);
// "Section file [*.sec]": the picture of the chart, then the section file naming it with the
// model box; a bitmap may be turned grey on the user's word.
Expected<void> SaveSectionFile(TMainForm &w, const QString &fileName, SectionChart chart);

// The mesh model's DXF drawing after the output scales (false: the scales dialog was
// cancelled). The contour view is shown while it is made; the view shown before comes back on
// every path.
Expected<bool> ExportDXF(TMainForm &w, const QString &fileName);

void WireModelExports(TMainForm &w);

} // namespace kestrane
