/*
 * Keeps a small editable table of texts, stores it as tab-separated UTF-8 text and paints it as
 * one panel of a print preview that also holds two charts and a logo panel. One table widget holds
 * the contents: loading, editing and setCellText change it, while saving and painting read it back
 * through cellText. A preview run builds the page with default margins, loads the stored panel
 * placement over them, shows the preview modally and then stores the placement again. File errors
 * travel back as Expected values and reach the user through the showError callback.
 */
#include "charts/info_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "charts/translated_error.h"
#include "numerics/arrays.h"
#include "numerics/data_file.h"
#include "numerics/file_replace.h"

namespace kestrane {

namespace {

// Also the lower bound for loaded tables: setTableTexts adds columns for wider rows but does not
// go below two.
constexpr int kInfoColumns = 2;
// The starting size only; a loaded table can have fewer rows or more.
constexpr int kInfoRows = 4;
constexpr int kDefaultColumnWidth = 250;
constexpr int kDefaultRowHeight = 30;

// A table of the dialog's look: every cell left-aligned and vertically centred, silver lines.
void styleTable(QTableWidget &t)
{
    t.horizontalHeader()->setVisible(false);
    t.verticalHeader()->setVisible(false);
    t.horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    t.verticalHeader()->setDefaultSectionSize(kDefaultRowHeight);
    // The small minimum lets the narrow rows and columns of the painted copy keep their computed
    // sizes, which go down to 3 pixels; the style's own minimum would widen them.
    t.horizontalHeader()->setMinimumSectionSize(1);
    t.verticalHeader()->setMinimumSectionSize(1);
    t.setStyleSheet(QStringLiteral("QTableWidget { gridline-color: silver; }"));
}

// The item has no owner yet. The caller passes it to setItem, which takes it over and deletes the
// item it replaces.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}

// Tabs and line ends separate cells and rows in the stored text, so inside a cell they become a
// backslash and a letter. The backslash itself is doubled; otherwise a typed backslash followed by
// "t" would come back as a tab.
QString escaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A single backslash at the very end has no partner and is kept, which also stops the read
        // of the next character from running past the text.
        if (c != QLatin1Char('\\') || i + 1 == s.size()) {
            out += c;
            continue;
        }
        // The partner is consumed here, so the second half of a doubled backslash cannot start
        // another escape. A partner other than t, n or r stands for itself, which covers the
        // doubled backslash.
        const QChar n = s[++i];
        out += n == QLatin1Char('t') ? QChar(QLatin1Char('\t'))
            : n == QLatin1Char('n')  ? QChar(QLatin1Char('\n'))
            : n == QLatin1Char('r')  ? QChar(QLatin1Char('\r'))
                                     : n;
    }
    return out;
}

} // namespace

// The margins stand in the order in which BuildSectionPage hands them out: data chart, model
// chart, table, logo. The text is the key under which the user's placement of this arrangement is
// stored, so changing it would orphan stored placements.
const SectionPageLayout &SectionPageStacked()
{
    static const SectionPageLayout layout {
        "sectdata1", {{{5, 5, 5, 55}, {5, 47, 5, 13}, {1, 87, 1, 1}, {96, 1, 1, 94}}}};
    return layout;
}

// Differs from the stacked page in the margins of the two charts and in the key; with a key of its
// own, a placement changed here leaves the stacked one alone.
const SectionPageLayout &SectionPageSideBySide()
{
    static const SectionPageLayout layout {
        "sectdata3", {{{5, 5, 50, 13}, {50, 5, 5, 13}, {1, 87, 1, 1}, {96, 1, 1, 94}}}};
    return layout;
}

// Divides `total` in proportion to `sizes`, takes `pad` off each share and keeps at least 3. Four
// sizes of 30 with total 200 and pad 3 give 50 - 3 = 47 each. Because of the lower bound, many
// small entries can add up to more than `total`.
std::vector<int> ScaledSizes(const std::vector<int> &sizes, int total, int pad)
{
    // A double, so that s / sum below is not an integer division.
    double sum = 0;
    for (int s : sizes)
        sum += s;
    std::vector<int> out;
    out.reserve(sizes.size());
    for (int s : sizes) {
        // When all sizes are 0 the entries share equally instead of dividing by zero. An empty
        // list does not get here, so sizes.size() is at least 1.
        const double share = sum > 0 ? s / sum : 1.0 / double(sizes.size());
        out.push_back(std::max(roundToInt(total * share - pad), 3));
    }
    return out;
}

// Every row ends with a line feed, the last one too; TableFromText relies on this when it drops
// one empty piece at the end.
QString TableToText(const std::vector<std::vector<QString>> &rows)
{
    QString text;
    for (const std::vector<QString> &row : rows) {
        QStringList cells;
        for (const QString &c : row)
            cells << escaped(c);
        text += cells.join(QLatin1Char('\t'));
        text += QLatin1Char('\n');
    }
    return text;
}

std::vector<std::vector<QString>> TableFromText(const QString &text)
{
    std::vector<std::vector<QString>> rows;
    // Cutting comes before unescaping: a tab or line feed belonging to a cell is still a backslash
    // and a letter here and cannot be taken for a separator.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece after the final line feed, and no more: an empty line in the middle
    // stays a row with one empty cell. An empty text gives no rows.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        // Accepts files with CR LF line ends. A carriage return that belongs to the last cell is
        // escaped at this point, so it is not cut off.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        std::vector<QString> row;
        for (const QString &c : line.split(QLatin1Char('\t')))
            row.push_back(unescaped(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// --- the dialog ----------------------------------------------------------------------------------

InfoDialog::InfoDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("infofrm"));
    setWindowTitle(tr("Information"));
    table = new QTableWidget(kInfoRows, kInfoColumns, this);
    table->setObjectName(QStringLiteral("AdvStringGrid1"));
    styleTable(*table);
    // Each cell gets its item now, so text typed into it later already has the alignment.
    for (int r = 0; r < kInfoRows; ++r)
        for (int c = 0; c < kInfoColumns; ++c)
            table->setItem(r, c, cell({}));

    loadButton = new QToolButton(this);
    loadButton->setObjectName(QStringLiteral("SpeedButton1"));
    loadButton->setText(tr("Load"));
    loadButton->setToolTip(tr("Load a table"));
    saveButton = new QToolButton(this);
    saveButton->setObjectName(QStringLiteral("SpeedButton2"));
    saveButton->setText(tr("Save"));
    saveButton->setToolTip(tr("Save the table"));
    connect(loadButton, &QToolButton::clicked, this, &InfoDialog::onLoadClicked);
    connect(saveButton, &QToolButton::clicked, this, &InfoDialog::onSaveClicked);

    const QString filter = tr("Table files") + QStringLiteral(" (*.tbl)");
    // The choosers and the message box are replaceable callbacks, and their callers test them
    // before use. The filter is captured by value because it ends with the constructor.
    chooseOpenFile = [this, filter] {
        return QFileDialog::getOpenFileName(this, windowTitle(), {}, filter);
    };
    chooseSaveFile = [this, filter] {
        return QFileDialog::getSaveFileName(this, windowTitle(), {}, filter);
    };
    showError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(loadButton);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(table, 1);
    resize(2 * kDefaultColumnWidth + 30, kInfoRows * kDefaultRowHeight + 70);
}

// Every row has columnCount() entries; a cell without an item comes out as an empty text.
std::vector<std::vector<QString>> InfoDialog::tableTexts() const
{
    std::vector<std::vector<QString>> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        std::vector<QString> row;
        for (int c = 0; c < table->columnCount(); ++c)
            row.push_back(cellText(c, r));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Replaces the whole contents. The grid takes the widest row but at least two columns and one row:
// rows of 1 and 3 cells give 3 columns, with two empty cells ending the first row.
void InfoDialog::setTableTexts(const std::vector<std::vector<QString>> &rows)
{
    int columns = kInfoColumns;
    for (const auto &row : rows)
        columns = std::max(columns, int(row.size()));
    table->setRowCount(std::max(int(rows.size()), 1));
    table->setColumnCount(columns);
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            // False for the one row kept when `rows` is empty and for the cells a short row lacks;
            // these are overwritten with empty items, so no old text stays behind.
            const bool has =
                std::size_t(r) < rows.size() && std::size_t(c) < rows[std::size_t(r)].size();
            table->setItem(r, c,
                                    cell(has ? rows[std::size_t(r)][std::size_t(c)] : QString()));
        }
}

// Takes the column before the row, the reverse of QTableWidget::item; setCellText uses the same
// order.
QString InfoDialog::cellText(int column, int row) const
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Grows the table to reach the cell. Other cells added on the way have no item and read as empty.
void InfoDialog::setCellText(int column, int row, const QString &text)
{
    if (row >= table->rowCount())
        table->setRowCount(row + 1);
    if (column >= table->columnCount())
        table->setColumnCount(column + 1);
    table->setItem(row, column, cell(text));
}

// Replaces the second cell of the third row, whatever stood there, and adds that row again if a
// loaded table was shorter.
void InfoDialog::setMisfitLine(const QString &misfit)
{
    setCellText(1, 2, QStringLiteral("RMS error = ") + misfit + QStringLiteral("%"));
}

Expected<void> InfoDialog::SaveTable(const QString &fileName) const
{
    const QByteArray bytes = TableToText(tableTexts()).toUtf8();
    return ReplaceFileContents(QFileInfo(fileName).filesystemAbsoluteFilePath(),
                               std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

Expected<void> InfoDialog::LoadTable(const QString &fileName)
{
    // A table is a few short lines; anything far larger is not one of ours. Read through the
    // one guard: a pipe, a device or a folder is refused at once.
    const Expected<std::string> bytes = ReadTextFileBytes(
        fileName.toStdString(), 1u << 20,
        QT_TRANSLATE_NOOP("kestrane::Messages", "The file \"%1\" is not a table."));
    // Returning before setTableTexts leaves the shown table as it was when the file cannot be read
    // or exceeds 1 MiB.
    if (!bytes)
        return kestrane::fail(bytes.error());
    setTableTexts(TableFromText(QString::fromUtf8(bytes->data(), qsizetype(bytes->size()))));
    return {};
}

// This member hides the namespace function of the same name inside the class, which is why
// LoadTable has to write kestrane::fail.
void InfoDialog::fail(const QString &text)
{
    if (showError)
        showError(text);
}

void InfoDialog::onLoadClicked()
{
    const QString name = chooseOpenFile ? chooseOpenFile() : QString();
    if (name.isEmpty())
        return;
    if (auto loaded = LoadTable(name); !loaded)
        fail(TranslatedError(loaded.error()));
}

void InfoDialog::onSaveClicked()
{
    QString name = chooseSaveFile ? chooseSaveFile() : QString();
    if (name.isEmpty())
        return;
    // Puts the name into the .tbl form, replacing the last suffix alone: "a" becomes "a.tbl" and
    // "a.b.txt" becomes "a.b.tbl", while "a.TBL" stays, since case is ignored.
    if (QFileInfo(name).suffix().compare(QStringLiteral("tbl"), Qt::CaseInsensitive) != 0) {
        const QFileInfo info(name);
        name = info.suffix().isEmpty()
            ? name + QStringLiteral(".tbl")
            : info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".tbl");
    }
    if (auto saved = SaveTable(name); !saved)
        fail(TranslatedError(saved.error()));
}

void InfoDialog::showEvent(QShowEvent *event)
{
    // The table fills the dialog: its columns share the width.
    QDialog::showEvent(event);
    // Set at every showing, not once in the constructor, because done() switches the columns back
    // to Interactive.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// accept() and reject() both end here, so a typed text is kept whichever way the dialog is left.
// The commit has to precede QDialog::done, which lets EditInfo return to the preview.
void InfoDialog::done(int result)
{
    // A cell still being edited keeps what was typed: leaving the current cell commits its
    // editor.
    table->setCurrentIndex(QModelIndex());
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->viewport()->update();
    QDialog::done(result);
}

// The result of exec() is not used: edits go straight into the table, so there is nothing to take
// over or to undo.
void InfoDialog::EditInfo()
{
    exec();
}

// Draws the table at the panel's size and leaves it as the panel's picture: a styled copy is
// filled, its rows, columns and font are scaled from the dialog's table, it is rendered onto
// white, and white is then made transparent.
void InfoDialog::PaintInfoPanel(plot::PreviewPanel &panel)
{
    const QRect r = panel.PagePlacement;
    // abs() allows for a rectangle with swapped corners. The copy is one pixel larger each way
    // than the picture made below.
    const int width = std::abs(r.width()) + 1;
    const int height = std::abs(r.height()) + 1;
    QTableWidget &own = *table;
    // A copy of the table is sized to the panel, so that the dialog's table keeps its layout.
    QTableWidget t(own.rowCount(), own.columnCount());
    styleTable(t);
    t.setAttribute(Qt::WA_DontShowOnScreen);
    t.setFrameShape(QFrame::NoFrame);
    t.setWordWrap(false);
    t.setSelectionMode(QAbstractItemView::NoSelection);
    t.setFocusPolicy(Qt::NoFocus);
    t.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Replaces the sheet set by styleTable instead of adding to it. The white background matters,
    // as it is what turns transparent at the end.
    t.setStyleSheet(QStringLiteral("QTableWidget { gridline-color: grey; background: white; }"));
    t.resize(width, height);
    std::vector<int> rows, columns;
    for (int i = 0; i < own.rowCount(); ++i)
        rows.push_back(own.rowHeight(i));
    for (int i = 0; i < own.columnCount(); ++i)
        columns.push_back(own.columnWidth(i));
    // With a panel 200 pixels high, `height` is 201 and four equal rows get 50.25 - 3, rounded to
    // 47; the font set below is then 0.66 * 47, rounded to 31 pixels.
    paintedRowHeights = ScaledSizes(rows, height, 3);
    paintedColumnWidths = ScaledSizes(columns, width, 2);
    for (int i = 0; i < t.rowCount(); ++i)
        t.setRowHeight(i, paintedRowHeights[std::size_t(i)]);
    for (int i = 0; i < t.columnCount(); ++i)
        t.setColumnWidth(i, paintedColumnWidths[std::size_t(i)]);
    QFont font = own.font();
    // The first row's height decides the font of the whole table. The size is in pixels because
    // the picture is measured in pixels too.
    if (!paintedRowHeights.empty())
        font.setPixelSize(std::max(1, roundToInt(0.66 * paintedRowHeights.front())));
    t.setFont(font);
    for (int rr = 0; rr < own.rowCount(); ++rr)
        for (int c = 0; c < own.columnCount(); ++c)
            t.setItem(rr, c, cell(cellText(c, rr)));

    // At least one pixel a side, since a painter cannot work on a null image.
    QImage picture(std::max(1, std::abs(r.width())), std::max(1, std::abs(r.height())),
                   QImage::Format_ARGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are changed directly.
        QPainter p(&picture);
        t.render(&p, QPoint(0, 0), QRegion(0, 0, picture.width(), picture.height()),
                 QWidget::DrawChildren);
    }
    // White is the picture's transparent colour.
    for (int y = 0; y < picture.height(); ++y) {
        // ARGB32 keeps one QRgb per pixel, which makes this cast valid. The test ignores alpha and
        // matches pure white alone, so the smoothed edges of letters keep their near-white pixels.
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
    }
    panel.Picture = picture;
}

// Adds the four panels in the order of the layout's margins and finishes one before adding the
// next. The panels keep pointers to the charts and callbacks that use this dialog, so all three
// must outlive the preview.
void InfoDialog::BuildSectionPage(plot::ChartPreview &preview, const SectionPageLayout &layout,
                                plot::ChartData &dataChart, QSize dataSize,
                                plot::ChartData &modelChart, QSize modelSize)
{
    preview.setWindowTitle(tr("Print preview"));
    preview.page().setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    pictures.printAsMetafile = true;
    plot::PanelPreviewPage &page = preview.page();
    plot::PreviewPanel &data = page.addPanel();
    data.chart = &dataChart;
    data.chartSize = dataSize;
    data.PanelNumber = kInfoDataChartPanel;
    data.margins = layout.margins[0];
    plot::PreviewPanel &model = page.addPanel();
    model.chart = &modelChart;
    model.chartSize = modelSize;
    model.PanelNumber = kInfoModelChartPanel;
    model.margins = layout.margins[1];
    plot::PreviewPanel &info = page.addPanel();
    info.PanelNumber = kInfoTablePanel;
    info.PanelKind = plot::kPanelTable;
    info.IsPicture = true;
    info.margins = layout.margins[2];
    // The table is not painted here but when the page asks for the picture. After an edit
    // page.update() requests a repaint.
    info.OnBeforePicture = [this](plot::PreviewPanel &p) { PaintInfoPanel(p); };
    info.OnTableEdit = [this, &page](plot::PreviewPanel &) {
        EditInfo();
        page.update();
    };
    plot::PreviewPanel &logo = page.addPanel();
    logo.PanelNumber = kInfoLogoPanel;
    logo.PanelKind = plot::kPanelLogo;
    logo.IsPicture = true;
    logo.margins = layout.margins[3];
}

void InfoDialog::runPreview(QWidget *form, const SectionPageLayout &layout,
                          plot::ChartData &dataChart, QSize dataSize, plot::ChartData &modelChart,
                          QSize modelSize)
{
    plot::ChartPreview preview(pictures, questions, form);
    // The panels must exist with their default margins before LoadPanels looks up the stored
    // placement for them.
    BuildSectionPage(preview, layout, dataChart, dataSize, modelChart, modelSize);
    if (layouts)
        preview.page().LoadPanels(*layouts, layout.key);
    preview.page().update();
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    preview.exec();
    // The result of exec() is not looked at, so the placement is stored however the preview was
    // closed. Without a `layouts` store nothing is loaded or kept.
    if (layouts) {
        preview.page().SavePanels(*layouts, layout.key);
        if (auto saved = layouts->save(); !saved)
            fail(TranslatedError(saved.error()));
    }
}

void InfoDialog::PreviewSection(QWidget *form, plot::ChartData &dataChart, QSize dataSize,
                              plot::ChartData &modelChart, QSize modelSize)
{
    runPreview(form, SectionPageStacked(), dataChart, dataSize, modelChart, modelSize);
}

void InfoDialog::PreviewSideBySide(QWidget *form, plot::ChartData &dataChart, QSize dataSize,
                                 plot::ChartData &modelChart, QSize modelSize)
{
    runPreview(form, SectionPageSideBySide(), dataChart, dataSize, modelChart, modelSize);
}

} // namespace kestrane
