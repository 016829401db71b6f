#pragma once
// "Information" (`InfoDialog`): a small editable table (project name, area, misfit …) that prints
// as the information panel of the section previews, and the two preview pages themselves: the
// data chart above the model chart ("sectdata1") or beside it ("sectdata3"), each with the
// information panel and a logo place. The layout the user leaves on a page is kept in the
// settings file under its key.

#include <QDialog>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "charts/plot/panel_preview.h"
#include "numerics/expected.h"
#include "numerics/ini_file.h"

class QTableWidget;
class QToolButton;

namespace kestrane {

class YesNoQuestions;

namespace plot {
class ChartData;
}

// Panel numbers of a section page and their margins in the two layouts (left, top, right,
// bottom, in percent of the page).
inline constexpr int kInfoDataChartPanel = 0;
inline constexpr int kInfoModelChartPanel = 5;
inline constexpr int kInfoTablePanel = 2;
inline constexpr int kInfoLogoPanel = 3;
struct SectionPageLayout {
    const char *key;
    // Data chart, model chart, information panel, logo place.
    std::array<plot::PanelMargins, 4> margins;
};
const SectionPageLayout &SectionPageStacked(); // "sectdata1"
const SectionPageLayout &SectionPageSideBySide(); // "sectdata3"

// Sizes scaled to fill `total` pixels by their shares of their sum, each less `pad` pixels and at
// least 3 (the information table's rows with pad 3, its columns with pad 2).
std::vector<int> ScaledSizes(const std::vector<int> &sizes, int total, int pad);

// The table as ".tbl" text: one line per row, cells separated by tabs, UTF-8; a backslash,
// a tab, a line feed and a carriage return inside a cell are written as "\\", "\t", "\n" and
// "\r", so that a table read back is the table written.
QString TableToText(const std::vector<std::vector<QString>> &rows);
std::vector<std::vector<QString>> TableFromText(const QString &text);

class InfoDialog : public QDialog
{
    Q_OBJECT

public:
    explicit InfoDialog(QWidget *parent = nullptr);

    QTableWidget *table = nullptr;
    QToolButton *loadButton = nullptr; // load a table
    QToolButton *saveButton = nullptr; // save the table

    // The file choices of the two buttons (empty: cancelled); file dialogs unless replaced.
    std::function<QString()> chooseOpenFile;
    std::function<QString()> chooseSaveFile;
    // A failed load or save; a message box unless replaced.
    std::function<void(const QString &)> showError;

    // Where the pages keep their layouts; none: nothing is kept.
    IniFile *layouts = nullptr;
    // The picture menu's state of the previews (the owner sets its map provider).
    plot::PreviewPictureState pictures;
    // Asks whether a user logo keeps its size; message boxes when null.
    YesNoQuestions *questions = nullptr;

    // The table's cell texts, row by row.
    std::vector<std::vector<QString>> tableTexts() const;
    void setTableTexts(const std::vector<std::vector<QString>> &rows);
    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString &text);
    // "RMS error = " + misfit + "%" in column 1, row 2.
    void setMisfitLine(const QString &misfit);

    Expected<void> SaveTable(const QString &fileName) const;
    Expected<void> LoadTable(const QString &fileName);
    void onLoadClicked();
    void onSaveClicked();

    // The page of a layout with the two charts (their sizes on screen), the information panel
    // and the logo place, as a preview shows it; the saved layout of its key is not yet read.
    void BuildSectionPage(plot::ChartPreview &preview, const SectionPageLayout &layout,
                          plot::ChartData &dataChart, QSize dataSize, plot::ChartData &modelChart,
                          QSize modelSize);
    // Builds the page, reads its saved layout, shows it modally and keeps its layout afterwards.
    void PreviewSection(QWidget *form, plot::ChartData &dataChart, QSize dataSize,
                        plot::ChartData &modelChart, QSize modelSize);
    void PreviewSideBySide(QWidget *form, plot::ChartData &dataChart, QSize dataSize,
                           plot::ChartData &modelChart, QSize modelSize);

    // The information panel's picture: the table drawn over the panel's rectangle (its rows and
    // columns scaled to fill it), white transparent.
    void PaintInfoPanel(plot::PreviewPanel &panel);
    // Row heights and column widths of the last PaintInfoPanel.
    std::vector<int> paintedRowHeights, paintedColumnWidths;
    // The information panel's edit action: the dialog, modal.
    void EditInfo();

    // Closing commits a cell being edited.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void runPreview(QWidget *form, const SectionPageLayout &layout, plot::ChartData &dataChart,
                    QSize dataSize, plot::ChartData &modelChart, QSize modelSize);
    void fail(const QString &text);
};

} // namespace kestrane
