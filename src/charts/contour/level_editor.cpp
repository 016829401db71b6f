/*
 * Edits contour levels, their colours and their show flags in a table, and reads or writes them as
 * level files. The editor's public lists are the data; the table is rebuilt from them by
 * RefreshTable, while mouse presses and cell edits change the lists. Row 0 of the table is a
 * header, so level k stands in row k + 1, and it separates band k from band k + 1. LevelsChanged
 * reports new level values, not changes of colours or flags. The two palettes belong to the caller
 * and may be null.
 */
#include "charts/contour/level_editor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "charts/core/contour_levels.h"
#include "charts/grad_palette_dialog.h"
#include "charts/plot/colors.h"
#include "charts/translated_error.h"
#include "io/level_file.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

QString levelText(double v)
{
    return QString::fromStdString(ValueToStr(v, 1, true));
}

void markRefused(QLineEdit *edit, bool refused)
{
    edit->setStyleSheet(refused ? QStringLiteral("background-color: #ffb0b0;") : QString());
    if (refused) {
        edit->setFocus();
        edit->selectAll();
    }
}

// Key colours spread evenly from 0 to 100 percent.
void spreadKeyColors(TGradPalette &palette, const arofintM &colors)
{
    // Five colours land at 0, 25, 50, 75 and 100. A single colour keeps position 0, as the loop's
    // condition avoids dividing by zero.
    palette.Colors = colors;
    palette.Positions.assign(colors.size(), 0.0);
    for (std::size_t k = 0; colors.size() > 1 && k < colors.size(); ++k)
        palette.Positions[k] = double(k) * 100.0 / double(colors.size() - 1);
}

// The two colour columns: the bands of a level in two halves, the level's line across the
// middle.
class LevelColorDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the editor and reads its colour lists at paint time, so a colour change
    // needs a repaint but no new table items.
    LevelColorDelegate(ContourLevelEditor &editor, QObject *parent) : QStyledItemDelegate(parent), m_editor(editor) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The header row gives -1 and is drawn by the base class, like the columns that hold text
        // or a check box.
        const int k = index.row() - 1;
        if (k < 0 || (index.column() != kLevelBands && index.column() != kLevelLine)) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const QRect r = option.rect;
        // The painter is shared with the other cells, so the pen set below must not leak out.
        p->save();
        if (index.column() == kLevelBands) {
            const auto band = [&](std::size_t i) {
                // A level without a matching colour is drawn white instead of reading past the end
                // of the list.
                return i < m_editor.FillColors.size() ? plot::toQColor(m_editor.FillColors[i]) : QColor(Qt::white);
            };
            // A cell with top 100 and height 21 is split at 110: the upper half covers rows 100 to
            // 109, the lower one 110 to 120. QRect's bottom is the last row inside, hence the + 1
            // below.
            const int mid = r.top() + r.height() / 2;
            p->fillRect(QRect(r.left(), r.top(), r.width(), mid - r.top()), band(std::size_t(k)));
            p->fillRect(QRect(r.left(), mid, r.width(), r.bottom() - mid + 1), band(std::size_t(k) + 1));
        } else {
            p->fillRect(r, Qt::white);
            if (std::size_t(k) < m_editor.LineColors.size()) {
                p->setPen(QPen(plot::toQColor(m_editor.LineColors[std::size_t(k)]), 2));
                const int y = r.top() + r.height() / 2;
                p->drawLine(r.left() + 2, y, r.right() - 2, y);
            }
        }
        p->restore();
    }

private:
    ContourLevelEditor &m_editor;
};

// Mouse presses on the table's cells: right buttons anywhere, the left button on the header row.
class TablePresses : public QObject {
public:
    // The table is the filter's parent and deletes it, so the reference to the table stays valid
    // for the filter's lifetime.
    TablePresses(ContourLevelEditor &editor, QTableWidget &table) : QObject(&table), m_editor(editor), m_table(table) {}

protected:
    // Returning true swallows the press, so the table does not see it. Left presses below the
    // header pass through, which keeps cell editing and the check boxes working.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        const auto *e = static_cast<QMouseEvent *>(event);
        const QPoint pos = e->position().toPoint();
        const QModelIndex index = m_table.indexAt(pos);
        if (!index.isValid())
            return false;
        const bool header = index.row() == 0;
        if (e->button() != Qt::RightButton && !(header && e->button() == Qt::LeftButton))
            return false;
        const QRect r = m_table.visualRect(index);
        // The halves are divided by the same formula as in the delegate, so the colour that is
        // changed is the one under the mouse.
        m_editor.cellPressed(index.row(), index.column(), e->button(), pos.y() < r.top() + r.height() / 2);
        return true;
    }

private:
    ContourLevelEditor &m_editor;
    QTableWidget &m_table;
};

} // namespace

// --- "Automatic" -------------------------------------------------------------------------------

AutomaticLevelsDialog::AutomaticLevelsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mimalevfrm"));
    setWindowTitle(tr("Automatic"));
    minEdit = new QLineEdit(this);
    minEdit->setObjectName(QStringLiteral("minEdit"));
    maxEdit = new QLineEdit(this);
    maxEdit->setObjectName(QStringLiteral("maxEdit"));
    logCheck = new QCheckBox(tr("Logarithmic"), this);
    logCheck->setObjectName(QStringLiteral("logCheck"));
    auto *applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    applyButton->setDefault(true);
    auto *form = new QFormLayout(this);
    form->addRow(tr("Minimal value"), minEdit);
    form->addRow(tr("Maximal value"), maxEdit);
    form->addRow(logCheck);
    form->addRow(applyButton);
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
}

// Offers the first and the last level as the range, or empty fields when there are no levels. The
// logarithmic tick is not touched and keeps the user's last choice.
void AutomaticLevelsDialog::ShowLevels(const arofdoubleM &levels)
{
    minEdit->setText(levels.empty() ? QString() : levelText(levels.front()));
    maxEdit->setText(levels.empty() ? QString() : levelText(levels.back()));
    markRefused(minEdit, false);
    markRefused(maxEdit, false);
}

// Stores the range and closes the dialog when both texts are numbers; otherwise the dialog stays
// open with the bad fields marked.
bool AutomaticLevelsDialog::apply()
{
    const double mn = StrToValue(minEdit->text().toStdString());
    const double mx = StrToValue(maxEdit->text().toStdString());
    // The maximum is marked first so that the minimum, the upper field, gets the focus if both are
    // refused.
    markRefused(maxEdit, isMissing(mx));
    markRefused(minEdit, isMissing(mn));
    if (isMissing(mn) || isMissing(mx))
        return false;
    m_min = mn;
    m_max = mx;
    accept();
    return true;
}

bool AutomaticLevelsDialog::logarithmic() const
{
    return logCheck->isChecked();
}

// --- the level editor --------------------------------------------------------------------------

ContourLevelEditor::ContourLevelEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("contsetfrm"));
    setWindowTitle(tr("Edit levels"));
    levelTable = new QTableWidget(this);
    levelTable->setObjectName(QStringLiteral("AdvStringGrid1"));
    levelTable->setColumnCount(5);
    levelTable->horizontalHeader()->hide();
    levelTable->verticalHeader()->hide();
    levelTable->setSelectionMode(QAbstractItemView::NoSelection);
    // These triggers work on cells whose items carry the editable flag, which RefreshTable gives
    // to the level values alone.
    levelTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    levelTable->setToolTip(tr("Use right click on table to change contour colors"));
    levelTable->setItemDelegate(new LevelColorDelegate(*this, levelTable));
    // Mouse events over the cells go to the viewport, not to the table itself, and their positions
    // are in the viewport's coordinates, as indexAt expects.
    levelTable->viewport()->installEventFilter(new TablePresses(*this, *levelTable));
    // The signal also comes for changes made by the program, which is why m_refreshing exists.
    connect(levelTable, &QTableWidget::itemChanged, this, &ContourLevelEditor::itemChanged);

    loadButton = new QToolButton(this);
    loadButton->setObjectName(QStringLiteral("loadButton"));
    loadButton->setText(tr("Load levels from file"));
    loadButton->setToolTip(tr("Load levels from file"));
    saveButton = new QToolButton(this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setText(tr("Save levels to file"));
    saveButton->setToolTip(tr("Save levels to file"));
    connect(loadButton, &QToolButton::clicked, this, &ContourLevelEditor::loadWithDialog);
    connect(saveButton, &QToolButton::clicked, this, &ContourLevelEditor::saveWithDialog);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *tools = new QHBoxLayout;
    tools->addWidget(loadButton);
    tools->addWidget(saveButton);
    tools->addStretch(1);
    tools->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(levelTable, 1);
    resize(360, 480);

    // The colour question is held as a function and asked through it in cellPressed. No value
    // means that the user cancelled and the colour stays.
    chooseColor = [this](int initial) -> std::optional<int> {
        const QColor c = QColorDialog::getColor(plot::toQColor(initial), this);
        if (!c.isValid())
            return std::nullopt;
        return plot::fromQColor(c);
    };
}

ContourLevelEditor::~ContourLevelEditor() = default;

// Builds the header and the level rows anew from the lists. The table owns the items and deletes
// the ones that setItem replaces, so no pointer to an item may be kept across this call.
void ContourLevelEditor::RefreshTable()
{
    // Each item set below can raise itemChanged. The flag stops these from being taken for user
    // edits and written back into the lists.
    m_refreshing = true;
    QTableWidget &t = *levelTable;
    const int n = int(Levels.size());
    // Three levels need four rows; after a load with fewer levels the surplus rows go.
    t.setRowCount(n + 1);
    const auto fixed = [](const QString &text) {
        auto *item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsEnabled);
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    };
    const QString paletteHint = tr("Use right click for palette setup");
    const QString colorHint = tr("Use right click to set specific color");
    t.setItem(0, kLevelNumber, fixed(tr("N")));
    t.setItem(0, kLevelBands, fixed(tr("Fill")));
    t.setItem(0, kLevelLine, fixed(tr("Line")));
    t.setItem(0, kLevelValue, fixed(tr("Level")));
    t.setItem(0, kLevelFlag, fixed(tr("Show")));
    t.item(0, kLevelBands)->setToolTip(paletteHint);
    t.item(0, kLevelLine)->setToolTip(paletteHint);
    for (int k = 0; k < n; ++k) {
        const int row = k + 1;
        t.setItem(row, kLevelNumber, fixed(QString::number(k + 1)));
        t.setItem(row, kLevelBands, fixed(QString()));
        t.item(row, kLevelBands)->setToolTip(colorHint);
        t.setItem(row, kLevelLine, fixed(QString()));
        t.item(row, kLevelLine)->setToolTip(colorHint);
        auto *value = new QTableWidgetItem(levelText(Levels[std::size_t(k)]));
        value->setTextAlignment(Qt::AlignCenter);
        value->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        t.setItem(row, kLevelValue, value);
        auto *flag = new QTableWidgetItem;
        flag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // A level beyond the end of the flag list counts as shown.
        const bool on = std::size_t(k) < LevelFlags.size() ? LevelFlags[std::size_t(k)] : true;
        flag->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        t.setItem(row, kLevelFlag, flag);
    }
    // The colours are not stored in the items, so a changed colour needs an explicit repaint.
    t.viewport()->update();
    m_refreshing = false;
}

// Carries a user's edit from the table into the lists; changes made during a refresh and in the
// header are ignored.
void ContourLevelEditor::itemChanged(QTableWidgetItem *item)
{
    if (m_refreshing || item->row() < 1)
        return;
    const int k = item->row() - 1;
    if (item->column() == kLevelValue) {
        setLevelText(k, item->text());
    } else if (item->column() == kLevelFlag) {
        // A short flag list is filled up with shown levels first, so that the write below has a
        // place to go.
        if (LevelFlags.size() < Levels.size())
            LevelFlags.resize(Levels.size(), true);
        if (std::size_t(k) < LevelFlags.size())
            LevelFlags[std::size_t(k)] = item->checkState() == Qt::Checked;
    }
}

// Takes a typed value for one level. Returns false for an index outside the list or a text that is
// not a number; in both cases the levels stay as they were and LevelsChanged is not set.
bool ContourLevelEditor::setLevelText(int level, const QString &text)
{
    if (level < 0 || std::size_t(level) >= Levels.size())
        return false;
    const double v = StrToValue(text.toStdString());
    const bool ok = !isMissing(v);
    if (ok) {
        Levels[std::size_t(level)] = v;
        LevelsChanged = true;
    }
    // A refused text gives way to the old value.
    if (QTableWidgetItem *item = levelTable->item(level + 1, kLevelValue); item && !ok) {
        // Without the flag, setText would raise itemChanged and lead back into this method.
        m_refreshing = true;
        item->setText(levelText(Levels[std::size_t(level)]));
        m_refreshing = false;
    }
    return ok;
}

// Handles the presses that the event filter lets through. On the header they act on a whole
// column: flags, automatic levels or a palette. Below it a right press asks for the colour of one
// line or one band.
void ContourLevelEditor::cellPressed(int row, int column, Qt::MouseButton button, bool upperHalf)
{
    if (row == 0) {
        if (column == kLevelFlag && (button == Qt::LeftButton || button == Qt::RightButton)) {
            // The left button shows the lines of all levels, the right one hides them all.
            LevelFlags.assign(Levels.size(), button == Qt::LeftButton);
            RefreshTable();
        } else if (button == Qt::RightButton && column == kLevelValue) {
            automaticLevels();
        } else if (button == Qt::RightButton && column == kLevelLine) {
            editPalette(true);
        } else if (button == Qt::RightButton && column == kLevelBands) {
            editPalette(false);
        }
        return;
    }
    const std::size_t k = std::size_t(row - 1);
    if (button != Qt::RightButton || k >= Levels.size())
        return;
    // Points into one of the colour lists; it stays valid because neither list is resized between
    // here and the write.
    int *target = nullptr;
    if (column == kLevelLine && k < LineColors.size())
        target = &LineColors[k];
    else if (column == kLevelBands) {
        // In row 3, which is level 2, the upper half stands for band 2 and the lower half for band
        // 3.
        const std::size_t band = upperHalf ? k : k + 1;
        if (band < FillColors.size())
            target = &FillColors[band];
    }
    if (!target || !chooseColor)
        return;
    if (const auto c = chooseColor(*target)) {
        *target = *c;
        RefreshTable();
    }
}

arofintM ContourLevelEditor::histogram() const
{
    return LevelHistogram(Levels, HistogramValues, HistogramLog);
}

// Lets the palette dialog work directly on the caller's palette, then takes the colours of all
// lines or all bands anew from it. Colours picked one by one in that column are replaced, whatever
// way the dialog was closed.
void ContourLevelEditor::editPalette(bool lines)
{
    TGradPalette *palette = lines ? LinePalette : FillPalette;
    // The caller sets the palettes just for the time the editor is open, so there may be none.
    if (!palette)
        return;
    GradPaletteDialog d(this);
    d.Palette = palette;
    d.PaletteHistogram = histogram();
    d.LoadPalette();
    d.exec();
    arofintM &colors = lines ? LineColors : FillColors;
    // The argument is the size less one, 11 for a list of twelve. An empty list is skipped, as it
    // would ask for -1.
    if (!colors.empty())
        colors = palette->GetColors(int(colors.size()) - 1);
    RefreshTable();
}

void ContourLevelEditor::automaticLevels()
{
    if (!m_automatic)
        m_automatic = new AutomaticLevelsDialog(this);
    // The dialog is kept between uses, so it is given the current range each time before it opens.
    m_automatic->ShowLevels(Levels);
    if (m_automatic->exec() != QDialog::Accepted)
        return;
    // The table and LevelsChanged follow only when the calculation reports success.
    if (AutomaticLevels(Levels, m_automatic->minimum(), m_automatic->maximum(),
                        m_automatic->logarithmic())) {
        LevelsChanged = true;
        RefreshTable();
    }
}

// Has three outcomes: an error when reading fails, false when the kind of file is unknown or it
// holds no levels, and true when the lists were replaced. In the first two the editor's lists stay
// untouched. The note may be null; it gathers remarks on partly read files and may be filled on
// success too.
Expected<bool> ContourLevelEditor::LoadLevels(const QString &fileName, QString *note)
{
    if (note)
        note->clear();
    const std::filesystem::path path(fileName.toStdString());
    // Decided from the path before anything is read; the note stays empty in this case.
    if (LevelFileKindOf(path) == LevelFileKind::Unknown)
        return false;
    const auto read = ReadLevelFile(path);
    if (!read)
        return Unexpected(read.error());
    QStringList notes;
    if (read->truncated)
        notes << tr("The file ends inside a level; the levels before it were read.");
    if (read->skippedLines > 0)
        notes << tr("%n line(s) that are not levels were left out.", nullptr, read->skippedLines);
    if (read->tooMany)
        notes << tr("Only the first %1 levels were read.").arg(kMaxFileLevels);
    const LevelSet &s = read->set;
    if (s.levels.empty()) {
        notes << tr("The file holds no levels; the levels stay as they were.");
        if (note)
            *note = notes.join(QLatin1Char('\n'));
        return false;
    }
    if (note)
        *note = notes.join(QLatin1Char('\n'));
    // Levels, colours and flags are replaced together, as they are matched by index.
    Levels = s.levels;
    FillColors = s.fillColors;
    LineColors = s.lineColors;
    LevelFlags = s.flags;
    LevelCount = int(Levels.size());
    // The palettes are given the file's colours as key colours, so a palette dialog opened next
    // starts from what the table shows.
    if (FillPalette)
        spreadKeyColors(*FillPalette, FillColors);
    if (LinePalette)
        spreadKeyColors(*LinePalette, LineColors);
    RefreshTable();
    return true;
}

// Writes the lists to a file and hands the name really used back through the parameter.
Expected<void> ContourLevelEditor::SaveLevels(QString &fileName)
{
    const QFileInfo info(fileName);
    // The part after the last dot is replaced: "line.v2.txt" becomes "line.v2.lvl", and "line"
    // becomes "line.lvl".
    fileName = QFileInfo(info.dir(), info.completeBaseName() + QStringLiteral(".lvl")).filePath();
    LevelSet s;
    s.levels = Levels;
    s.flags = LevelFlags;
    s.lineColors = LineColors;
    s.fillColors = FillColors;
    return SaveLevelFile(std::filesystem::path(fileName.toStdString()), s);
}

void ContourLevelEditor::loadWithDialog()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Load levels from file"), QString(),
                                                      tr("Level files[*.lvl, *.clr] (*.lvl *.clr)"));
    if (name.isEmpty())
        return;
    QString note;
    const auto loaded = LoadLevels(name, &note);
    if (!loaded) {
        QMessageBox::critical(this, windowTitle(), TranslatedError(loaded.error()));
        return;
    }
    // LoadLevels leaves this flag alone, so it is set here for a load chosen by the user. The
    // setup form then takes its limits from the new levels.
    if (*loaded)
        LevelsChanged = true;
    if (!note.isEmpty())
        QMessageBox::information(this, windowTitle(), note);
}

void ContourLevelEditor::saveWithDialog()
{
    QString name = QFileDialog::getSaveFileName(this, tr("Save levels to file"), QString(),
                                                tr("Levels files (*.lvl)"));
    if (name.isEmpty())
        return;
    if (const auto saved = SaveLevels(name); !saved)
        QMessageBox::critical(this, windowTitle(), TranslatedError(saved.error()));
}

} // namespace kestrane
