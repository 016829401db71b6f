/*
 * Runs a dialog in which boreholes are edited as layer tables or logging curves beside a chart of
 * the section. A user action changes m_model first; the table and boxes are then refilled from it,
 * and the chart is drawn from a converted copy, so the model stays the one source of truth. The
 * kind of the current borehole picks the mode, 0 for layers and 1 for curves. Refilling widgets
 * sets off their change signals, which m_filling keeps from being taken for edits. File choices,
 * questions and messages go through replaceable function members.
 */
#include "boreholes/ui/borehole_editor.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "boreholes/las_import.h"
#include "boreholes/ui/curve_dialogs.h"
#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/picture_files.h"
#include "charts/plot/image_item.h"
#include "charts/section2d/borehole_overlay.h"
#include "charts/translated_error.h"
#include "numerics/arrays.h"
#include "numerics/file_replace.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// Valid codes run from 0 to 56. The picker's grid has 64 cells, so its last seven stay disabled.
constexpr int kPatternCodes = 57;

QString qs(const std::string &s) { return QString::fromStdString(s); }
std::string ss(const QString &s) { return s.toStdString(); }

QColor windowsColor(int c) { return plot::toQColor(c); }

// A swatch of a fill pattern in a colour: the clear pattern drawn clear, the others in the
// colour on white.
QBrush swatchBrush(int pattern, int color)
{
    if (pattern == kPatternClear)
        return QBrush(Qt::white);
    return BoreholePatternBrush(pattern, windowsColor(color));
}

// The item has no owner until setItem hands it to a table, which then deletes it.
QTableWidgetItem *centred(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

// Draws the layers from depth 0 at the top edge down to the last bottom at the lower edge. With
// bottoms 10 and 40 and a height of 80, one unit takes 2 pixels and the layers cover 0 to 20 and
// 20 to 80. Both sides are held to 1 to 10000 pixels.
QImage BoreholeColumnPicture(const carotagedata &b, int width, int height)
{
    QImage picture(std::max(1, std::min(width, 10000)), std::max(1, std::min(height, 10000)),
                   QImage::Format_RGB32);
    picture.fill(Qt::white);
    const double last = b.bottoms.empty() ? 0.0 : b.bottoms.back();
    // No layers, or a last bottom at or above the surface, gives a plain white picture and keeps
    // the division below away from zero.
    if (last <= 0.0)
        return picture;
    QPainter p(&picture);
    const double perUnit = picture.height() / last;
    for (std::size_t j = 0; j < b.bottoms.size(); ++j) {
        const double top = j == 0 ? 0.0 : b.bottoms[j - 1];
        // The patterns and colors lists may be shorter than the bottoms; a layer without an entry
        // uses 0.
        const int pattern = j < b.patterns.size() ? b.patterns[j] : 0;
        const int color = j < b.colors.size() ? b.colors[j] : 0;
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's right side,
        // so the width is cut by 1 to keep that line in the picture.
        const QRectF r(0, top * perUnit, picture.width() - 1, (b.bottoms[j] - top) * perUnit);
        // A column shows the clear pattern filled solid.
        p.fillRect(r, pattern == kPatternClear ? QBrush(windowsColor(color))
                                               : BoreholePatternBrush(pattern, windowsColor(color)));
        p.setPen(Qt::black);
        p.drawRect(r);
    }
    return picture;
}

// Lets the user pick a pattern from an 8 by 8 grid and a colour from the system dialog. Both
// choices go through setValue, which keeps m_value, the grid and the swatch in step; the caller
// reads value() once the dialog is accepted.
PatternPicker::PatternPicker(PatternSlot start, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Pattern"));
    auto *layout = new QVBoxLayout(this);
    patterns = new QTableWidget(8, 8, this);
    patterns->setObjectName(QStringLiteral("patternCodes"));
    patterns->horizontalHeader()->hide();
    patterns->verticalHeader()->hide();
    patterns->horizontalHeader()->setDefaultSectionSize(28);
    patterns->verticalHeader()->setDefaultSectionSize(28);
    patterns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    patterns->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(patterns);
    auto *row = new QHBoxLayout;
    m_swatch = new QLabel(this);
    m_swatch->setFixedSize(40, 24);
    row->addWidget(m_swatch);
    auto *colorButton = new QPushButton(tr("Color..."), this);
    colorAction = new QAction(tr("Color..."), this);
    // The button only triggers the action, so the action alone runs the colour choice and can be
    // triggered without the button.
    connect(colorButton, &QPushButton::clicked, colorAction, &QAction::trigger);
    connect(colorAction, &QAction::triggered, this, [this] {
        const QColor c = QColorDialog::getColor(windowsColor(m_value.color), this);
        // A cancelled colour dialog returns an invalid colour, and the old value then stays.
        if (c.isValid())
            setValue({m_value.pattern, plot::fromQColor(c)});
    });
    row->addWidget(colorButton);
    row->addStretch();
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(patterns, &QTableWidget::cellClicked, this, [this](int r, int c) {
        // Codes run along the rows: row 2, column 3 is 19. Row 7, column 0 is 56, the last valid
        // one, and clicks beyond it are ignored.
        const int code = r * 8 + c;
        if (code < kPatternCodes)
            setValue({code, m_value.color});
    });
    // Comes last because setValue fills the grid and the swatch, which must exist by then.
    setValue(start);
}

// Rebuilds the whole grid, since its swatches are painted in the current colour and a new colour
// changes them together. setItem deletes the item it replaces, so nothing piles up over repeated
// calls.
void PatternPicker::setValue(PatternSlot v)
{
    m_value = v;
    for (int code = 0; code < 64; ++code) {
        auto *item = new QTableWidgetItem;
        if (code < kPatternCodes) {
            item->setBackground(swatchBrush(code, m_value.color));
            item->setToolTip(QString::number(code));
        } else {
            // Without flags the spare cells can be neither selected nor enabled.
            item->setFlags(Qt::NoItemFlags);
        }
        patterns->setItem(code / 8, code % 8, item);
    }
    // Moving the current cell does not emit cellClicked, so setValue is not entered again from
    // here.
    patterns->setCurrentCell(v.pattern / 8, v.pattern % 8);
    showSwatch();
}

void PatternPicker::showSwatch()
{
    QPixmap pix(m_swatch->size());
    QPainter p(&pix);
    // A new pixmap has undefined pixels and a pattern brush can leave gaps, so white goes down
    // first.
    p.fillRect(pix.rect(), Qt::white);
    p.fillRect(pix.rect(), swatchBrush(m_value.pattern, m_value.color));
    // Painting has to end before the pixmap is handed to the label.
    p.end();
    m_swatch->setPixmap(pix);
}

// Sets the default dialogs first, then builds the widgets in the order they need each other:
// buildLayout puts the actions in menus and the tool bar and makes the chart, and the overlay and
// background image need that chart. SetMode and fillTable come last because they touch both the
// actions and the table.
BoreholeEditor::BoreholeEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("bhfrm1"));
    setWindowTitle(tr("Add borehole data"));
    chooseFile = [this](FileDialog kind, const QString &filter) {
        QString selected;
        // SaveCrtFile asks its own question about an existing file, so this kind turns off the
        // file dialog's overwrite question; otherwise the user would be asked twice.
        const QFileDialog::Options options = kind == FileDialog::SaveAskingOurselves
                                                 ? QFileDialog::DontConfirmOverwrite
                                                 : QFileDialog::Options();
        const QString name = kind == FileDialog::Open
                                 ? QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                filter, &selected)
                                 : QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                filter, &selected, options);
        // The filter is returned as its place in the ";;" list, so the second of two filters gives
        // 1. A filter that is not found gives -1, which becomes 0, the first one.
        return FileChoice{name, std::max(0, int(filter.split(QStringLiteral(";;")).indexOf(selected)))};
    };
    inputText = [this](const QString &caption, const QString &prompt, const QString &value) {
        bool ok = false;
        const QString answer =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok);
        // An empty optional means cancelled, which callers can tell apart from an accepted empty
        // text.
        return ok ? std::optional<QString>(answer) : std::nullopt;
    };
    choosePattern = [this](PatternSlot start) -> std::optional<PatternSlot> {
        PatternPicker picker(start, this);
        // The picker runs through execDialog, so a replacement of that member takes effect here
        // too. The member is looked up at the call, which is why it may be assigned after this
        // lambda.
        if (execDialog(picker) != QDialog::Accepted)
            return std::nullopt;
        return picker.value();
    };
    execDialog = [](QDialog &d) { return d.exec(); };
    askYesNo = [this](const QString &question) {
        return QMessageBox::question(this, windowTitle(), question,
                                     QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    showError = [this](const QString &message) {
        QMessageBox::warning(this, windowTitle(), message);
    };
    inform = [this](const QString &message) {
        QMessageBox::information(this, windowTitle(), message);
    };

    buildActions();
    buildLayout();
    m_overlay = std::make_unique<BoreholeOverlay>(*chart);
    // Depth grows downwards on the chart.
    chart->leftAxis().Inverted = true;
    // One image item serves for the life of the dialog. applyBackground changes its picture and
    // corners, and it stays inactive until a picture is given.
    m_background = chart->data().addImage();
    m_background->active = false;
    fillPalette();
    SetMode(0);
    fillTable();
}

// Defined here because the unique_ptr to the overlay needs the complete BoreholeOverlay type when
// it is destroyed.
BoreholeEditor::~BoreholeEditor() = default;

// Makes the actions that menus, tool bar and pop-up menu share. Most handlers follow one order:
// change the model, refill the table and boxes, then redraw. Where the model can refuse a change,
// the refill and redraw depend on its answer.
void BoreholeEditor::buildActions()
{
    auto make = [this](const char *name, const QString &text, auto handler) {
        auto *a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    openAction = make("openAction", tr("Open file"), [this] { onOpen(); });
    saveAction = make("saveAction", tr("Save file"), [this] { onSave(); });
    addBoreholeAction = make("addBoreholeAction", tr("Add new borehole"), [this] {
        const plot::Axis &h = chart->bottomAxis();
        // The new borehole goes to the middle of the visible horizontal range: with an axis from 0
        // to 200 it stands at 100.
        m_model.AddBorehole((h.Minimum + h.Maximum) / 2);
        ShowBorehole(m_model.current);
        redrawAll(false);
    });
    removeBoreholeAction = make("removeBoreholeAction", tr("Remove borehole"), [this] {
        if (m_model.RemoveCurrent()) {
            ShowBorehole(m_model.current);
            redrawAll(false);
        }
    });
    addLayerAction = make("addLayerAction", tr("Add layer"), [this] {
        if (m_mode == 0 && m_model.InsertLayer(std::max(0, currentLayer()))) {
            fillTable();
            redrawAll(false);
        }
    });
    deleteLayerAction = make("deleteLayerAction", tr("Delete layer"), [this] {
        if (m_mode == 0 && m_model.DeleteLayer(currentLayer())) {
            fillTable();
            redrawAll(false);
        }
    });
    lithologyAction = make("lithologyAction", tr("Lithological сolumn mode"), [this] {
        carotagedata *b = m_model.currentBorehole();
        // Only a borehole of kind 0 is converted, and ShowBorehole then picks the mode from its
        // new kind.
        if (b && b->kind == 0 && m_model.MakeLithological()) {
            ShowBorehole(m_model.current);
            redrawAll(false);
        } else {
            // A click has already flipped the check mark of this checkable action, so setting the
            // present mode again puts both marks right when nothing was converted.
            SetMode(m_mode);
        }
    });
    loggingAction = make("loggingAction", tr("Logging mode(graphic)"), [this] { onLogging(); });
    prevAction = make("prevAction", tr("Prev borehole"), [this] {
        m_model.Prev();
        ShowBorehole(m_model.current);
        redrawAll(false);
    });
    nextAction = make("nextAction", tr("Next borehole"), [this] {
        m_model.Next();
        ShowBorehole(m_model.current);
        redrawAll(false);
    });
    // Passing true keeps the vertical range as it is when there are several boreholes; the other
    // calls fit it anew.
    repaintAction = make("repaintAction", tr("Repaint boreholes"), [this] { redrawAll(true); });
    sortAction = make("sortAction", tr("Sort boreholes by coordinates"), [this] {
        m_model.SortByPosition();
        ShowBorehole(m_model.current);
        redrawAll(false);
    });
    chartColorAction = make("chartColorAction", tr("Chart colour"), [this] {
        const QColor c = QColorDialog::getColor(chart->palette().color(QPalette::Base), this);
        if (c.isValid()) {
            // The window and base colours are both set, so the next colour dialog, which starts
            // from Base, offers the colour in use.
            QPalette pal = chart->palette();
            pal.setColor(QPalette::Window, c);
            pal.setColor(QPalette::Base, c);
            chart->setPalette(pal);
            chart->update();
        }
    });
    loadPaletteAction = make("loadPaletteAction", tr("Load default palette "), [this] {
        const FileChoice c = chooseFile(FileDialog::Open, tr("Palette (*.txt)"));
        if (!c.name.isEmpty())
            LoadPalette(c.name);
    });
    savePaletteAction = make("savePaletteAction", tr("Save default palette"), [this] {
        const FileChoice c = chooseFile(FileDialog::Save, tr("Palette (*.txt)"));
        if (!c.name.isEmpty())
            SavePalette(c.name);
    });
    widthAction = make("widthAction", tr("Set borehole width"), [this] { onSetWidth(); });
    // The doubled ampersand shows as one; a single one would mark a shortcut letter.
    exchangePCAction = make("exchangePCAction", tr("Exchange P&&C"), [this] { onExchange(0); });
    exchangePAction = make("exchangePAction", tr("Exchange P"), [this] { onExchange(1); });
    exchangeCAction = make("exchangeCAction", tr("Exchange C"), [this] { onExchange(2); });
    exitAction = make("exitAction", tr("Exit"), [this] { close(); });
    removeBackgroundAction = make("removeBackgroundAction", tr("Remove background"), [this] {
        // This only hides the picture. m_hasBackground and the corners stay, so the vertical range
        // still follows them and the picture can be shown again.
        m_background->active = false;
        chart->update();
    });
    showBackgroundAction = make("showBackgroundAction", tr("Show background"), [this] {
        // Without a loaded picture this leaves the item inactive.
        m_background->active = m_hasBackground;
        chart->update();
    });
    pasteAction = make("pasteAction", tr("Paste"), [this] {
        pasteThicknesses(QApplication::clipboard()->text());
    });
    pasteAction->setShortcut(QKeySequence::Paste);
    pasteAction->setShortcutContext(Qt::WindowShortcut);
    // The action is in no menu or tool bar, so it has to be added to the dialog itself for its
    // shortcut to work.
    addAction(pasteAction);
    lithologyAction->setCheckable(true);
    loggingAction->setCheckable(true);
}

// Builds the menu bar, tool bar and pop-up menu, then a splitter with the fields, layer table and
// palette on the left and the chart on the right. Signals are connected as the widgets are made;
// the handlers rely on members that are set by the time the user can act.
void BoreholeEditor::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(tr("File"));
    // Adds an entry with its own wording that triggers an existing action, so the handler lives in
    // one place while menu and tool bar texts differ.
    auto alias = [this](QMenu *menu, const QString &text, QAction *target) {
        QAction *a = menu->addAction(text);
        connect(a, &QAction::triggered, target, &QAction::trigger);
    };
    alias(file, tr("Open project"), openAction);
    alias(file, tr("Save project"), saveAction);
    file->addAction(exitAction);
    QMenu *options = bar->addMenu(tr("Options"));
    alias(options, tr("Add borehole"), addBoreholeAction);
    alias(options, tr("Remove borehole"), removeBoreholeAction);
    alias(options, tr("Add layer"), addLayerAction);
    alias(options, tr("Remove layer"), deleteLayerAction);
    alias(options, tr("Prev borehole"), prevAction);
    alias(options, tr("Next borehole"), nextAction);
    alias(options, tr("Refresh image"), repaintAction);
    alias(options, tr("Sort boreholes"), sortAction);
    options->addAction(removeBackgroundAction);
    options->addAction(showBackgroundAction);
    options->addSeparator();
    options->addAction(loadPaletteAction);
    options->addAction(savePaletteAction);
    options->addAction(widthAction);
    layout->setMenuBar(bar);

    toolBar = new QToolBar(this);
    for (QAction *a : {openAction, saveAction, addBoreholeAction, removeBoreholeAction,
                       addLayerAction, deleteLayerAction, lithologyAction, loggingAction,
                       prevAction, nextAction, repaintAction, sortAction, chartColorAction})
        toolBar->addAction(a);
    layout->addWidget(toolBar);

    // Opened by a right click on a pattern cell; its actions work on the pattern and colour saved
    // in m_rightClicked at that click.
    patternMenu = new QMenu(this);
    patternMenu->addAction(exchangePCAction);
    patternMenu->addAction(exchangePAction);
    patternMenu->addAction(exchangeCAction);

    splitter = new QSplitter(this);
    splitter->setObjectName(QStringLiteral("editorSplitter"));
    splitter->setChildrenCollapsible(false);
    auto *left = new QWidget(splitter);
    left->setMinimumWidth(200);
    auto *side = new QVBoxLayout(left);
    auto *fields = new QFormLayout;
    positionBox = new QLineEdit(left);
    positionBox->setToolTip(tr("horizontal position"));
    positionBox->setObjectName(QStringLiteral("positionBox"));
    captionBox = new QLineEdit(left);
    captionBox->setToolTip(tr("borehole caption"));
    captionBox->setObjectName(QStringLiteral("captionBox"));
    angleBox = new QLineEdit(left);
    angleBox->setToolTip(tr("Borehole angle"));
    angleBox->setObjectName(QStringLiteral("angleBox"));
    const std::pair<QLineEdit *, QString> boxes[] = {
        {positionBox, tr("Position")}, {captionBox, tr("Caption")}, {angleBox, tr("Angle")}};
    for (const auto &[box, label] : boxes) {
        QLineEdit *edit = box; // a lambda cannot capture a structured binding under clang 14
        fields->addRow(label, edit);
        // textEdited is emitted for typing but not for setText, so filling the boxes from the
        // model does not come back as an edit.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { onBoxEdited(edit); });
    }
    side->addLayout(fields);
    // A right click on this box opens the prompt for plan coordinates in place of the usual edit
    // menu.
    positionBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(positionBox, &QWidget::customContextMenuRequested, this, [this] { onPositionPlan(); });

    // Row 0 holds the headings and layer j stands in row j + 1. The columns are the number, the
    // thickness H, the bottom Z, the pattern C and the label.
    layerTable = new QTableWidget(2, 5, left);
    layerTable->setObjectName(QStringLiteral("AdvStringGrid1"));
    layerTable->setToolTip(tr("Click on cells of \"C\" column to change layer pattern."));
    layerTable->horizontalHeader()->hide();
    layerTable->verticalHeader()->hide();
    // The five columns share the panel's width, so the pattern and label columns stay in view.
    layerTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layerTable->horizontalHeader()->setMinimumSectionSize(24);
    layerTable->verticalHeader()->setDefaultSectionSize(24);
    layerTable->setMinimumHeight(4 * 24 + 4);
    layerTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse presses in a table arrive at its viewport, so a filter on the table itself would not
    // see them.
    layerTable->viewport()->installEventFilter(this);
    // cellChanged also fires when fillTable puts items in; onCellChanged tells the two cases apart
    // by m_filling.
    connect(layerTable, &QTableWidget::cellChanged, this,
            [this](int r, int c) { onCellChanged(r, c); });
    side->addWidget(layerTable, 1);

    paletteGrid = new QTableWidget(1, kPaletteSlots, left);
    paletteGrid->setObjectName(QStringLiteral("paletteGrid"));
    paletteGrid->setToolTip(
        tr("Frequently used patterns. Use right-click on blank cell  to copy current "));
    paletteGrid->horizontalHeader()->hide();
    paletteGrid->verticalHeader()->hide();
    // All eleven slots in one row across the panel, without a scroll bar to cover them.
    paletteGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    paletteGrid->horizontalHeader()->setMinimumSectionSize(8);
    paletteGrid->verticalHeader()->setDefaultSectionSize(22);
    paletteGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    paletteGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One row of 22 pixels plus the frame at top and bottom, so the hidden scroll bars are not
    // missed.
    paletteGrid->setFixedHeight(22 + 2 * paletteGrid->frameWidth());
    paletteGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    paletteGrid->viewport()->installEventFilter(this);
    side->addWidget(paletteGrid);
    // In the logging mode the table is hidden: the palette stays under the fields.
    side->addStretch(0);

    chart = new plot::Chart(splitter);
    chart->setObjectName(QStringLiteral("editorChart"));
    // The filter watches the chart for resizes, after which a rendered background has to be drawn
    // again.
    chart->installEventFilter(this);
    connect(chart, &plot::Chart::mouseMoved, this, [this](kestrane::plot::ChartMouseEvent *e) {
        const plot::Axis &h = chart->bottomAxis();
        const plot::Axis &v = chart->leftAxis();
        const double x = h.pixelToValue(e->pos.x());
        // The offset is in axis units, so it is added before scaling: an axis value of 50 with
        // offset 10 and scale 2 shows 120. The horizontal value is shown unscaled.
        const double z = (v.pixelToValue(e->pos.y()) + v.DisplayOffset) * m_model.scale();
        statusBar->showMessage(qs(ValueToStrFixed(x, 1) + " " + ValueToStrFixed(z, 1)));
    });
    connect(chart, &plot::Chart::mousePressed, this,
            [this](kestrane::plot::ChartMouseEvent *e) { LayerClick(e); });
    splitter->addWidget(left);
    splitter->addWidget(chart);
    // Extra width goes to the chart, while the left panel keeps its size when the window grows.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    layout->addWidget(splitter, 1);
    statusBar = new QStatusBar(this);
    layout->addWidget(statusBar);
    resize(900, 600);
}

// Takes the list by value and turns its steps into layer tables, the form the editor works on,
// before the model gets it. Redraw makes the opposite conversion on its copy. The first borehole
// becomes current; an empty list just clears the table and boxes.
void BoreholeEditor::setBoreholes(arcar boreholes)
{
    for (carotagedata &b : boreholes) {
        StepsToLayerTable(b);
        // A width of 0 counts as not set and is replaced by the model's width for new boreholes.
        if (b.width == 0.0)
            b.width = m_model.widthForNew();
    }
    m_model.boreholes = std::move(boreholes);
    m_model.current = 0;
    ShowBorehole(0);
    redrawAll(false);
}

// Fixes the horizontal range and the display scale. The ends may come in either order: 200 and 0
// give the range 0 to 200.
void BoreholeEditor::setAxes(double left, double right, double displayFactor, double displayOffset)
{
    plot::Axis &h = chart->bottomAxis();
    h.Automatic = false;
    h.setMinMax(std::min(left, right), std::max(left, right));
    plot::Axis &v = chart->leftAxis();
    v.DisplayFactor = displayFactor;
    v.DisplayOffset = displayOffset;
    // The model needs the same factor as the axis, since it formats the lengths in the table;
    // ShowBorehole then writes them again in the new scale.
    m_model.displayFactor = displayFactor;
    ShowBorehole(m_model.current);
}

void BoreholeEditor::setBackground(const QImage &picture, const SectionCorners &corners)
{
    // A fixed picture has no renderer. Dropping the old one keeps a later resize from replacing
    // this picture.
    m_renderBackground = nullptr;
    applyBackground(picture, corners);
}

void BoreholeEditor::setBackgroundSource(std::function<QImage(QSize)> render,
                                  const SectionCorners &corners)
{
    m_renderBackground = std::move(render);
    // The first call passes an empty size, because the corners must be in place before the pixel
    // size can be worked out. refreshBackground then asks for a picture of the right size. An
    // empty function gives a null image, which clears the background.
    applyBackground(m_renderBackground ? m_renderBackground(QSize()) : QImage(), corners);
    refreshBackground();
}

// Renders the background again at the pixel size its corners take up on the chart. It runs after
// setBackgroundSource and, queued, after chart resizes.
void BoreholeEditor::refreshBackground()
{
    // Cleared before the early returns; otherwise one call that draws nothing would keep later
    // resizes from queuing another.
    m_refreshQueued = false;
    if (!m_renderBackground || !m_hasBackground)
        return;
    // The pixel positions below are right only after the axes have been laid out at the chart's
    // present size.
    chart->relayout();
    const plot::Axis &h = chart->bottomAxis();
    const plot::Axis &v = chart->leftAxis();
    const SectionCorners &c = m_cornerValues;
    // The absolute values allow for corners in either order and for the inverted depth axis: pixel
    // positions 640 and 40 give a width of 600.
    const QSize area(std::abs(h.calcPosValue(c.x2) - h.calcPosValue(c.x1)),
                     std::abs(v.calcPosValue(c.z2) - v.calcPosValue(c.z1)));
    // Not yet laid out, or drawn at this size already.
    if (area.width() < 16 || area.height() < 16 || area == m_background->image.size())
        return;
    const QImage picture = m_renderBackground(area);
    // A failed render keeps the picture shown so far, stretched to the new size.
    if (picture.isNull())
        return;
    m_background->image = picture;
    chart->update();
}

// Takes over a picture and its corners, or clears the background when the picture is null. The
// corners and the flag have to be set before redrawAll, which takes the vertical range from them.
void BoreholeEditor::applyBackground(const QImage &picture, const SectionCorners &corners)
{
    m_background->image = picture;
    m_background->setArea(corners.x1, corners.z1, corners.x2, corners.z2);
    m_cornerValues = corners;
    m_hasBackground = !picture.isNull();
    m_background->active = m_hasBackground;
    redrawAll(false);
}

// Turns the table's current row into a layer index within the layers there are: row 3 is layer 2.
// The heading row, or no current row at all, gives 0. So does a borehole without layers, so the
// result alone does not prove that a layer exists.
int BoreholeEditor::currentLayer() const
{
    const int row = layerTable->currentRow();
    return std::clamp(row - 1, 0, std::max(0, m_model.layerCount() - 1));
}

// Rebuilds the table from the current borehole; without one, only the headings and a blank row
// remain. It does not redraw the chart. m_filling is raised throughout, because every item put in
// fires cellChanged and would otherwise be read as an edit.
void BoreholeEditor::fillTable()
{
    m_filling = true;
    const carotagedata *b = m_model.currentBorehole();
    const int layers = b ? int(b->bottoms.size()) : 0;
    layerTable->clearContents();
    // Three layers need four rows. The minimum of two keeps one row under the headings when there
    // are no layers.
    layerTable->setRowCount(std::max(2, layers + 1));
    layerTable->setItem(0, 1, centred(QStringLiteral("H")));
    layerTable->setItem(0, 2, centred(QStringLiteral("Z")));
    layerTable->setItem(0, 3, centred(QStringLiteral("C")));
    for (int c = 0; c < 5; ++c)
        if (!layerTable->item(0, c))
            layerTable->setItem(0, c, centred(QString()));
    // Leaving out the editable flag protects the headings; the number and pattern cells below are
    // protected the same way.
    for (int c = 0; c < 5; ++c)
        layerTable->item(0, c)->setFlags(Qt::ItemIsEnabled);
    for (int j = 0; j < layers; ++j) {
        const int row = j + 1;
        auto *number = centred(QString::number(j + 1));
        number->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        layerTable->setItem(row, 0, number);
        // The thicknesses list has to be as long as the bottoms, since it is read without a check.
        // Patterns, colors and labels may be shorter.
        layerTable->setItem(row, 1, centred(qs(m_model.lengthText(b->thicknesses[j]))));
        layerTable->setItem(row, 2, centred(qs(m_model.lengthText(b->bottoms[j]))));
        auto *swatch = centred(QString());
        const int pattern = j < int(b->patterns.size()) ? b->patterns[j] : 0;
        const int color = j < int(b->colors.size()) ? b->colors[j] : 0;
        swatch->setBackground(swatchBrush(pattern, color));
        swatch->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        layerTable->setItem(row, 3, swatch);
        layerTable->setItem(row, 4,
                                centred(j < int(b->labels.size()) ? qs(b->labels[j]) : QString()));
    }
    // Boreholes of kind 1 and 3 are shown but cannot be edited here; onLogging turns the same
    // kinds away.
    layerTable->setEnabled(b && b->kind != 1 && b->kind != 3);
    m_filling = false;
}

void BoreholeEditor::fillPalette()
{
    for (int i = 0; i < kPaletteSlots; ++i) {
        auto *item = new QTableWidgetItem;
        item->setBackground(swatchBrush(m_model.palette[i].pattern, m_model.palette[i].color));
        paletteGrid->setItem(0, i, item);
    }
}

// Makes a borehole current and refills the table and boxes from it, without redrawing the chart.
// An index out of range leaves the current one as it is, so the call also serves as a plain
// refresh.
void BoreholeEditor::ShowBorehole(int index)
{
    if (index >= 0 && index < int(m_model.boreholes.size()))
        m_model.current = index;
    fillTable();
    const carotagedata *b = m_model.currentBorehole();
    // Raised again here because fillTable has lowered it on leaving.
    m_filling = true;
    positionBox->setText(b ? qs(m_model.lengthText(b->position)) : QString());
    captionBox->setText(b ? qs(b->caption) : QString());
    angleBox->setText(b ? qs(ValueToStr(b->angle, 0, true)) : QString());
    m_filling = false;
    // Kind 0 holds a curve and opens the logging mode; other kinds open the layer table. Without a
    // borehole the mode stays as it was.
    if (b)
        SetMode(b->kind == 0 ? 1 : 0);
}

// Switches the widgets between layers, mode 0, and curves, mode 1, and does not touch the
// borehole. setChecked does not emit triggered, so the two mode handlers are not run from here and
// this call can safely be used to restore their check marks.
void BoreholeEditor::SetMode(int mode)
{
    m_mode = mode;
    lithologyAction->setChecked(mode == 0);
    loggingAction->setChecked(mode == 1);
    addLayerAction->setEnabled(mode == 0);
    deleteLayerAction->setEnabled(mode == 0);
    layerTable->setVisible(mode == 0);
}

// Passes a typed thickness, bottom or label to the model, which may refuse the first two. The
// table is refilled in either case, but the chart is redrawn only after an accepted change.
void BoreholeEditor::onCellChanged(int row, int column)
{
    if (m_filling || row < 1)
        return;
    const int layer = row - 1;
    // The text is copied out now because fillTable deletes the item it comes from.
    const std::string text = ss(layerTable->item(row, column)->text());
    bool accepted = false;
    if (column == 1)
        accepted = m_model.SetThicknessText(layer, text);
    else if (column == 2)
        accepted = m_model.SetBottomText(layer, text);
    else if (column == 4) {
        m_model.SetLabel(layer, text);
        accepted = true;
    }
    // A refused edit shows the old value again.
    fillTable();
    layerTable->setCurrentCell(row, column);
    if (accepted)
        redrawAll(false);
}

// Pastes a column of thicknesses from the current row down, if the layer table is in use and the
// current cell is in column H below the headings. The text "5\t12\r\n7\r\n\r\n" gives the two
// entries 5 and 7.
void BoreholeEditor::pasteThicknesses(const QString &clipboard)
{
    if (m_mode != 0 || layerTable->currentColumn() != 1 || layerTable->currentRow() < 1)
        return;
    std::vector<std::string> texts;
    QString text = clipboard;
    text.remove(QLatin1Char('\r'));
    // Only the first column of what is pasted lands in column 1.
    for (const QString &line : text.split(QLatin1Char('\n')))
        texts.push_back(ss(line.section(QLatin1Char('\t'), 0, 0).trimmed()));
    // Spreadsheets end a copied range with a line break, which leaves empty entries at the end.
    // Those are dropped, while blanks in the middle stay so that later values keep their rows.
    while (!texts.empty() && texts.back().empty())
        texts.pop_back();
    m_model.PasteThicknesses(layerTable->currentRow() - 1, texts);
    fillTable();
    redrawAll(false);
}

// Runs at each change the user types. The boxes are not refilled from the model afterwards,
// because that would overwrite a number while it is half typed.
void BoreholeEditor::onBoxEdited(QLineEdit *s)
{
    if (m_filling)
        return;
    carotagedata *b = m_model.currentBorehole();
    if (!b)
        return;
    if (s == positionBox) {
        m_model.SetPositionText(ss(positionBox->text()));
    } else if (s == captionBox) {
        b->caption = ss(captionBox->text());
    } else if (s == angleBox) {
        const double v = StrToValue(ss(angleBox->text()));
        // Text that is not yet a number, such as a lone minus sign, leaves the old angle in force.
        if (!isMissing(v))
            b->angle = v;
    }
    redrawAll(false);
}

// Offers plan coordinates for the current borehole as one line of x, y and z and hands the edited
// line to the model. Cancelling changes nothing.
void BoreholeEditor::onPositionPlan()
{
    carotagedata *b = m_model.currentBorehole();
    if (!b)
        return;
    complexM xy{b->planx, b->plany};
    // The stored pair is used only if both values are there. If one is missing, both come from the
    // position along the line, or stay missing when no converter is set.
    if (isMissing(xy.re) || isMissing(xy.im))
        xy = linePosToXY ? linePosToXY(b->position) : complexM{kMissing, kMissing};
    // The height falls back in steps: the stored value, then the relief at this position, then 0.
    const double z = !isMissing(b->planz) ? b->planz : reliefAt ? reliefAt(b->position) : 0.0;
    const QString offer = qs(ValueToStr(xy.re, 0) + " " + ValueToStr(xy.im, 0) + " " +
                             ValueToStr(z, 0));
    const auto answer = inputText(tr("UTM xyz positions"), tr("m"), offer);
    if (answer)
        m_model.SetPlanText(ss(*answer));
}

void BoreholeEditor::onSetWidth()
{
    const double w = m_model.defaultWidth;
    // A default width of 0 counts as not set, and the prompt then offers 1.
    const auto answer = inputText(tr("Set borehole width"), tr("Percent"),
                                  w != 0.0 ? qs(ValueToStr(w, 2, true)) : QStringLiteral("1"));
    if (answer && m_model.SetWidthText(ss(answer->trimmed())))
        redrawAll(false);
}

// Handles a press on a pattern cell. A right press opens the exchange menu, and a left press first
// selects the row, then on the next press opens the picker. The heading row gives layer -1 and is
// turned away with boreholes whose layers cannot be edited.
void BoreholeEditor::onPatternCellClicked(int row, Qt::MouseButton button)
{
    const int layer = row - 1;
    carotagedata *b = m_model.currentBorehole();
    if (!b || layer < 0 || layer >= m_model.layerCount() || !m_model.layersEditable())
        return;
    const PatternSlot here{layer < int(b->patterns.size()) ? b->patterns[layer] : 0,
                           layer < int(b->colors.size()) ? b->colors[layer] : 0};
    if (button == Qt::RightButton) {
        // popup returns at once, so the pattern and colour are saved for onExchange, which runs
        // later, when a menu entry is chosen.
        m_rightClicked = here;
        patternMenu->popup(QCursor::pos());
        return;
    }
    // With row 2 pressed last, a press in row 4 only moves there, and a second press in row 4 goes
    // on to the picker.
    if (row != m_lastRow) {
        m_lastRow = row;
        layerTable->setCurrentCell(row, 3);
        return;
    }
    if (const auto chosen = choosePattern(here)) {
        // The mask keeps the low seven bits, a range of 0 to 127, so the picker's codes 0 to 56
        // pass unchanged.
        m_model.SetPatternAndColor(layer, chosen->pattern & 0x7F, chosen->color);
        fillTable();
        layerTable->setCurrentCell(row, 3);
        redrawAll(false);
    }
}

// Exchanges what was saved at the right click for a new choice: 0 passes the old and new pattern
// and colour, 1 the patterns alone, and 2 the old pair with a new colour. The picker opens in all
// three cases, and cancelling it changes nothing.
void BoreholeEditor::onExchange(int which)
{
    const auto chosen = choosePattern(m_rightClicked);
    if (!chosen)
        return;
    const PatternSlot p = m_rightClicked;
    if (which == 0)
        m_model.ExchangePC(p.pattern, p.color, chosen->pattern & 0x7F, chosen->color);
    else if (which == 1)
        m_model.ExchangeP(p.pattern, chosen->pattern & 0x7F);
    else
        m_model.ExchangeC(p.pattern, p.color, chosen->color);
    fillTable();
    redrawAll(false);
}

// A right press stores the current layer's pattern in the slot, and a left press applies the slot
// to that layer. Storing repaints only the palette, since no borehole has changed.
void BoreholeEditor::onPaletteClicked(int slot, Qt::MouseButton button)
{
    const int layer = currentLayer();
    if (button == Qt::RightButton) {
        if (m_model.StoreSlot(slot, layer))
            fillPalette();
    } else if (m_model.ApplySlot(slot, layer)) {
        const int row = layerTable->currentRow();
        fillTable();
        layerTable->setCurrentCell(row, 3);
        redrawAll(false);
    }
}

bool BoreholeEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The section under the boreholes is drawn again at the chart's new size, once the resize
    // (a window resize or a splitter drag) has settled.
    if (watched == chart && event->type() == QEvent::Resize && m_renderBackground
        && !m_refreshQueued) {
        // A drag sends many resizes, and the flag lets just one call wait in the queue. The queued
        // call runs after control returns to the event loop, and it is dropped if the dialog is
        // destroyed first.
        m_refreshQueued = true;
        QMetaObject::invokeMethod(this, [this] { refreshBackground(); }, Qt::QueuedConnection);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (watched == layerTable->viewport()) {
            const QModelIndex index = layerTable->indexAt(me->position().toPoint());
            if (index.isValid() && index.column() == 3 && m_mode == 0) {
                onPatternCellClicked(index.row(), me->button());
                // Returning true keeps the press from the table, so its own selection does not run
                // and onPatternCellClicked decides which cell becomes current.
                return true;
            }
            // A press in another column also counts as visiting the row, so the next press on that
            // row's pattern cell opens the picker straight away.
            if (index.isValid())
                m_lastRow = index.row();
        } else if (watched == paletteGrid->viewport()) {
            const QModelIndex index = paletteGrid->indexAt(me->position().toPoint());
            if (index.isValid() && m_mode == 0) {
                onPaletteClicked(index.column(), me->button());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows the settings of the curve in logging mode, or else loads one from a file into the current
// borehole. A LAS file goes through the import table and may give several curves; other files are
// read as two columns. Leaving early calls SetMode(m_mode), because the click has already flipped
// the action's check mark.
void BoreholeEditor::onLogging()
{
    carotagedata *b = m_model.currentBorehole();
    if (!b || b->kind == 1 || b->kind == 3) {
        SetMode(m_mode);
        return;
    }
    // Carries the curve's settings into the dialog and back into the borehole. They are also
    // returned, because the depth unit has no field in the borehole and the text import needs it.
    auto showSettings = [this](carotagedata &hole, bool depthUnits) {
        CurveSettingsDialog settings(this);
        CurveSettings s;
        s.logscale = hole.logscale;
        s.norming = hole.norming;
        s.dataindex = hole.dataindex;
        s.color = hole.color;
        s.caption = hole.caption;
        settings.setSettings(s);
        settings.setDepthUnitsEnabled(depthUnits);
        execDialog(settings);
        const CurveSettings out = settings.settings();
        hole.logscale = out.logscale;
        hole.norming = out.norming;
        hole.dataindex = out.dataindex;
        hole.color = out.color;
        hole.caption = out.caption;
        return out;
    };
    if (m_mode == 1 && b->kind == 0) {
        showSettings(*b, false);
    } else {
        const FileChoice c = chooseFile(FileDialog::Open, tr("Carotage files (*.txt *.dat *.las)"));
        if (c.name.isEmpty()) {
            SetMode(m_mode);
            return;
        }
        const auto bytes = ReadBoreholeFileBytes(c.name.toStdString());
        if (!bytes) {
            if (showError)
                showError(TranslatedError(bytes.error()));
            SetMode(m_mode);
            return;
        }
        const QString stem = QFileInfo(c.name).completeBaseName();
        // The suffix is compared in lower case and needs only to contain "las", so .LAS is
        // accepted as well.
        if (QFileInfo(c.name).suffix().toLower().contains(QStringLiteral("las"))) {
            // The null value stands in the file's header, so it is read from the raw text and
            // passed on when the curves are built.
            const double nullValue = LasNullValue(*bytes);
            CurveImportDialog table(this);
            table.LoadText(*bytes);
            if (execDialog(table) != QDialog::Accepted) {
                SetMode(m_mode);
                return;
            }
            const auto curves = table.BuildCurves(nullValue, unit);
            // Copied before the loop, because adding a borehole can move the list in memory and
            // leave b pointing at nothing valid.
            const int kind = b->kind;
            const double position = b->position;
            // The first curve fills the current borehole, and each further one gets a new borehole
            // at the same position. Two curves from well.las are named well.0 and well.1.
            for (std::size_t k = 0; k < curves.size(); ++k) {
                if (k > 0) {
                    m_model.AddBorehole(position);
                    m_model.boreholes[m_model.current].kind = kind;
                }
                // Fetched anew on each pass, since AddBorehole has changed the list and the
                // current index.
                carotagedata &hole = *m_model.currentBorehole();
                hole.kind = 0;
                hole.logscale = curves[k].logscale;
                hole.color = ImportedCurveColor(int(k));
                hole.samples = curves[k].samples;
                hole.shownsamples = curves[k].samples;
                // One colour entry of 0 per sample keeps the two lists equally long.
                hole.colors.assign(hole.samples.size(), 0);
                hole.dataindex = int(k);
                hole.caption = ss(stem) + "." + std::to_string(k);
                showSettings(hole, false);
            }
        } else {
            const auto rows = TextCurveRows(*bytes);
            // TextCurveRows gives nothing for a text with too few rows of numbers; the borehole is
            // then left as it was.
            if (!rows) {
                SetMode(m_mode);
                return;
            }
            b->kind = 0;
            b->logscale = false;
            b->caption = ss(stem);
            b->color = 0;
            b->norming = 0;
            b->dataindex = 0;
            // The default name and settings are in place by now, so the dialog shows them. It has
            // to close before the samples are stored, because its depth unit sets their scale.
            const CurveSettings s = showSettings(*b, true);
            // Feet in a program set to kilometres give a factor of 0.0003048. It applies to re,
            // the depth, and leaves the measured value in im alone.
            const double f = DepthUnitFactor(s.depthUnit, unit);
            b->samples = *rows;
            for (complexM &p : b->samples)
                p.re *= f;
            b->colors.assign(b->samples.size(), 0);
        }
    }
    // The shown samples are worked out from the new data before the boreholes are displayed and
    // redrawn.
    PrepareShownSamples(m_model.boreholes);
    ShowBorehole(m_model.current);
    SetMode(1);
    redrawAll(false);
}

// Fits the depth axis and then redraws. The repaint button passes true, which keeps the present
// range if there are several boreholes; a single one is fitted again. With neither boreholes nor a
// background there is nothing to fit, and the call returns.
void BoreholeEditor::redrawAll(bool fromButton)
{
    if (m_model.boreholes.empty() && !m_hasBackground)
        return;
    plot::Axis &v = chart->leftAxis();
    if (!fromButton || m_model.boreholes.size() == 1) {
        double top = 0.0, bottom = 0.0;
        if (m_hasBackground) {
            // The corners may be given in either order, so the smaller depth is taken as the top.
            top = std::min(m_cornerValues.z1, m_cornerValues.z2);
            bottom = std::max(m_cornerValues.z1, m_cornerValues.z2);
        } else {
            // Without a background: from the surface to below the deepest borehole.
            for (const carotagedata &b : m_model.boreholes) {
                if (!b.bottoms.empty())
                    bottom = std::max(bottom, b.bottoms.back());
                for (const complexM &s : b.samples)
                    bottom = std::max(bottom, s.re);
            }
            // A tenth is added below the deepest point, so 200 gives 220. When no depth is above 0
            // the axis runs to 100, which avoids an empty range.
            bottom = bottom > 0.0 ? bottom * 1.1 : 100.0;
        }
        v.Automatic = false;
        v.setMinMax(top, bottom);
    }
    Redraw();
}

// Draws the boreholes from a copy. LayerTableToSteps changes its argument, and the model has to
// keep the layer tables that the editor works on.
void BoreholeEditor::Redraw()
{
    m_drawn = m_model.boreholes;
    for (carotagedata &b : m_drawn)
        LayerTableToSteps(b);
    PrepareShownSamples(m_drawn);
    m_overlay->create(m_drawn);
    // The layout has to be current before the axis ends are read and the columns are drawn.
    chart->relayout();
    double a = chart->bottomAxis().Maximum;
    double b = chart->bottomAxis().Minimum;
    // A range of no width is opened by 1 on both sides, so 5 to 5 becomes 4 to 6.
    if (std::fabs(a - b) < 1e-7) {
        a += 1;
        b -= 1;
    }
    BoreholeDrawContext context;
    context.columnsOnRelief = false;
    m_overlay->draw(m_drawn, a, b, context);
    // The current borehole's layers outlined in red.
    const int current = m_model.current;
    // The index is checked against the overlay and the model, as the image comes from one and the
    // layers from the other.
    if (current >= 0 && current < m_overlay->size() && current < int(m_model.boreholes.size())) {
        if (plot::ImageItem *img = m_overlay->image(current)) {
            // Copied into the handler, which runs at later repaints, when the model's list may
            // have changed or gone.
            const arofdoubleM bottoms = m_model.boreholes[std::size_t(current)].bottoms;
            img->OnAfterDraw = [this, bottoms](QPainter &p, plot::ImageItem &item) {
                const plot::Axis &h = chart->bottomAxis();
                const plot::Axis &v = chart->leftAxis();
                const QRectF r = item.screenRect(h, v).normalized();
                const double top = std::min(item.y1, item.y2);
                p.save();
                p.setPen(QPen(Qt::red, 1));
                p.setBrush(Qt::NoBrush);
                for (std::size_t j = 0; j < bottoms.size(); ++j) {
                    // Bottoms count from the top of the column: with a top of 20 and bottoms 10
                    // and 30, the outlines run from 20 to 30 and from 30 to 50.
                    const double y0 = v.valueToPixel(top + (j == 0 ? 0.0 : bottoms[j - 1]));
                    const double y1 = v.valueToPixel(top + bottoms[j]);
                    // The lower of the two pixel values is taken as the top, so the rectangle is
                    // valid whichever way the axis runs.
                    p.drawRect(QRectF(r.left(), std::min(y0, y1), r.width() - 1,
                                      std::fabs(y1 - y0)));
                }
                p.restore();
            };
        }
    }
    chart->update();
}

// Finds the column under the pointer, makes its borehole current and selects the layer at that
// depth. A right press also opens the picker for that layer. Where columns overlap, the one with
// the lowest index takes the click.
void BoreholeEditor::LayerClick(plot::ChartMouseEvent *e)
{
    const plot::Axis &h = chart->bottomAxis();
    const plot::Axis &v = chart->leftAxis();
    // The smaller count keeps the index valid in both the overlay and the model.
    const int count = std::min(m_overlay->size(), int(m_model.boreholes.size()));
    for (int i = 0; i < count; ++i) {
        const plot::ImageItem *img = m_overlay->image(i);
        if (!img || !img->active || !img->screenRect(h, v).contains(QPointF(e->pos)))
            continue;
        // The depth below the column top; the items are made anew by the redraw below.
        const double depth = v.pixelToValue(e->pos.y()) - std::min(img->y1, img->y2);
        if (i != m_model.current) {
            ShowBorehole(i);
            redrawAll(false);
        }
        const int layer = m_model.LayerAtDepth(i, depth);
        if (layer < 0)
            return;
        layerTable->setCurrentCell(layer + 1, 3);
        // Counts as a visit to the row, so the next press on its pattern cell opens the picker.
        m_lastRow = layer + 1;
        if (e->button == Qt::RightButton && m_model.layersEditable()) {
            // Marked as handled before the picker opens, while the event is being delivered.
            e->handled = true;
            const carotagedata &b = m_model.boreholes[std::size_t(i)];
            const PatternSlot here{layer < int(b.patterns.size()) ? b.patterns[layer] : 0,
                                   layer < int(b.colors.size()) ? b.colors[layer] : 0};
            if (const auto chosen = choosePattern(here)) {
                m_model.SetPatternAndColor(layer, chosen->pattern & 0x7F, chosen->color);
                fillTable();
                layerTable->setCurrentCell(layer + 1, 3);
                redrawAll(false);
            }
        }
        return;
    }
}

// Replaces the edited boreholes with those of a file. The model is touched only after a successful
// read, so an error leaves the present work in place; warnings are shown and the loading goes on.
bool BoreholeEditor::OpenCrtFile(const QString &file)
{
    CrtReadContext context;
    context.unit = unit;
    context.forSections = false;
    // The reader gets files named in the borehole file through this function; one that cannot be
    // read comes back as an empty optional instead of an error.
    context.dataFile = [](const std::string &path) -> std::optional<std::string> {
        Expected<std::string> bytes = ReadBoreholeFileBytes(path);
        return bytes ? std::optional<std::string>(std::move(*bytes)) : std::nullopt;
    };
    const auto read = ReadCrtFile(file.toStdString(), context);
    if (!read) {
        if (showError)
            showError(TranslatedError(read.error()));
        return false;
    }
    if (inform)
        for (const Error &warning : read->warnings)
            inform(TranslatedError(warning));
    arcar holes = read->boreholes;
    for (carotagedata &b : holes)
        StepsToLayerTable(b);
    m_model.boreholes = std::move(holes);
    m_model.current = 0;
    ShowBorehole(0);
    redrawAll(false);
    return true;
}

// Loads a section picture as the background and leaves the boreholes alone. The present background
// is replaced only when both the section file and its picture have been read.
bool BoreholeEditor::LoadSectionFile(const QString &file)
{
    const auto section = ReadSectionFile(file.toStdString());
    if (!section) {
        // An error with the code kNoSectionFile ends the call without a message; the others are
        // shown.
        if (showError && section.error().code != kNoSectionFile)
            showError(TranslatedError(section.error()));
        return false;
    }
    const Expected<QImage> read = ReadPictureImage(QString::fromStdString(section->picture.string()));
    if (!read) {
        if (showError)
            showError(TranslatedError(read.error()));
        return false;
    }
    QImage picture = *read;
    SectionCorners c = section->corners;
    // Corners in kilometres are converted when the program works in metres, so 1.5 becomes 1500.
    // Otherwise they are used as read.
    if (section->km && unit == LengthUnit::Metres) {
        c.x1 *= 1000;
        c.x2 *= 1000;
        c.z1 *= 1000;
        c.z2 *= 1000;
    }
    setBackground(picture, c);
    return true;
}

// Writes the boreholes to a .crt file, new or extended, and takes over the captions the writer
// filled in. It works on a copy of the list, so a failed write leaves the model unchanged.
bool BoreholeEditor::SaveCrtFile(const QString &file)
{
    QString name = file;
    // Another extension is replaced, not added to: wells.txt becomes wells.crt in the same folder,
    // and a.b.dat becomes a.b.crt.
    if (!name.endsWith(QStringLiteral(".crt"), Qt::CaseInsensitive))
        name = QFileInfo(name).path() + QLatin1Char('/') + QFileInfo(name).completeBaseName() +
               QStringLiteral(".crt");
    arcar holes = m_model.boreholes;
    writeContext.unit = unit;
    // Appending needs an existing file and a yes; with no question function set, the file is
    // written anew.
    const bool append =
        QFileInfo::exists(name) && askYesNo
        && askYesNo(tr("Add boreholes to existing file - yes, create new - no"));
    if (const Expected<void> written = WriteCrtFile(name.toStdString(), holes, writeContext, append);
        !written) {
        // A refused append leaves the file as it was; the user learns why.
        if (showError)
            showError(TranslatedError(written.error()) + QLatin1Char('\n')
                      + QDir::toNativeSeparators(name));
        return false;
    }
    // The writer names captionless boreholes by their position.
    for (std::size_t i = 0; i < holes.size() && i < m_model.boreholes.size(); ++i)
        m_model.boreholes[i].caption = holes[i].caption;
    // Shows the captions just taken over in the caption box.
    ShowBorehole(m_model.current);
    return true;
}

// Saves one column picture per borehole in the folder and returns the paths that were really
// written, so a shorter list than that of the boreholes means some failed. Names and boreholes are
// matched by index.
QStringList BoreholeEditor::SaveBitmapsArray(const QString &folder)
{
    QStringList written;
    const auto names = BitmapArrayNames(m_model.boreholes);
    for (std::size_t i = 0; i < m_model.boreholes.size(); ++i) {
        const carotagedata &b = m_model.boreholes[i];
        const double depth = b.bottoms.empty() ? 0.0 : b.bottoms.back();
        // One scaled depth unit takes one pixel: a depth of 150 at scale 2 gives 300. The clamp
        // gives a borehole without layers a height of 1.
        const int height = int(std::clamp(depth * m_model.scale(), 1.0, 10000.0));
        const QImage picture = BoreholeColumnPicture(b, 40, height);
        const QString path = QDir(folder).filePath(qs(names[i]));
        if (picture.save(path, "BMP"))
            written << path;
    }
    return written;
}

// Reads the slots into the model's palette and repaints them. Layers already painted keep their
// own patterns, as the palette is only a source to copy from.
bool BoreholeEditor::LoadPalette(const QString &file)
{
    const auto bytes = ReadBoreholeFileBytes(file.toStdString());
    if (!bytes) {
        if (showError)
            showError(TranslatedError(bytes.error()));
        return false;
    }
    ReadPaletteText(*bytes, m_model.palette);
    fillPalette();
    return true;
}

bool BoreholeEditor::SavePalette(QString file)
{
    // The same extension rule as for borehole files: colours.dat is saved as colours.txt.
    if (!file.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        file = QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
               QStringLiteral(".txt");
    // Replaced whole, so a full disk or a crash keeps the old palette.
    return bool(ReplaceFileContents(file.toStdString(), PaletteFileText(m_model.palette)));
}

void BoreholeEditor::onOpen()
{
    const FileChoice c =
        chooseFile(FileDialog::Open, tr("Carotage file (*.crt);;Section file (*.sec)"));
    if (c.name.isEmpty())
        return;
    // The name counts as well as the filter, so a .sec file typed under the first filter is still
    // read as a section.
    if (c.filter == 1 || c.name.endsWith(QStringLiteral(".sec"), Qt::CaseInsensitive))
        LoadSectionFile(c.name);
    else
        OpenCrtFile(c.name);
}

void BoreholeEditor::onSave()
{
    // An existing borehole file gets the one question of SaveCrtFile; of the name, the bitmaps
    // array takes only the folder.
    const FileChoice c = chooseFile(FileDialog::SaveAskingOurselves,
                                    tr("Carotage file (*.crt);;Bitmaps array (*.bmp)"));
    if (c.name.isEmpty())
        return;
    if (c.filter == 1)
        SaveBitmapsArray(QFileInfo(c.name).path());
    else
        SaveCrtFile(c.name);
}

} // namespace kestrane
