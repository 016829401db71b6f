#pragma once
// Data brought in from other software and tables: "Import data from text/excel" (observed data
// from a text table or a spreadsheet through the "Import text data" dialog, added to the project
// or opened as new data), and, for comparison without touching the project, "Import model/data"
// (a two-column file as the "Import" curve of the data graph, a MOD2D file as one section window
// per parameter, a layers file as one window per parameter kind) and "Remove model/data".

#include <QObject>

#include "numerics/arrays.h"

namespace kestrane {

class TMainForm;
namespace plot {
class LineSeries;
}

// The main window's imported data: the last two-column file's points and its curve.
class ImportedData : public QObject
{
    Q_OBJECT

public:
    explicit ImportedData(TMainForm &w);

    arofcomplexM importpoints;
    plot::LineSeries *importseries = nullptr;

    void Exportfromtextexcel1Click(); // "Import data from text/excel"
    void Importdata1Click();          // "Import model/data"
    void Removeimport1Click();        // "Remove model/data"

    // The parts of "Import model/data", by the file's kind.
    bool Openimportfile(const QString &file);
    void ShowImportSeries(const QString &file);
    void ImportModelWindow(const QString &file);
    void ShowImportedLayers(const QString &file);

private:
    void saveSeriesSettings();
    TMainForm &m_w;
};

// The imported data of the window (made by WireDataImport).
ImportedData &importedData(TMainForm &w);

// Called once when the main window has made its commands (after the model files).
void WireDataImport(TMainForm &w);

} // namespace kestrane
