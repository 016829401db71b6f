/*
 * Draws a colour scale with movable marks and lets the user edit it in a dialog. The palette is
 * changed in place: each control, mouse or key action writes to it and then asks the scale view to
 * repaint, so the picture is always derived from the palette itself. Mouse events pass from the
 * view to the dialog as positions in percent, the same unit the marks are stored in. LoadPalette
 * has to run after a palette is assigned, because closing the dialog copies the control values
 * back into it.
 */
#include "charts/grad_palette_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "charts/plot/chart.h"
#include "charts/plot/colors.h"
#include "charts/translated_error.h"

namespace kestrane {

namespace {

QColor qcolor(int c)
{
    return plot::toQColor(ColorToRGB(c));
}

// The scale picture: paints through DrawPaletteScale and hands its mouse to the dialog.
class ScaleView : public QWidget {
public:
    explicit ScaleView(GradPaletteDialog *dialog) : QWidget(dialog), m_dialog(dialog)
    {
        // Without tracking, Qt sends moves only while a button is down; with it the dialog's
        // stored mouse position also follows a hovering pointer.
        setMouseTracking(true);
        setMinimumSize(300, 50);
        setToolTip(
            GradPaletteDialog::tr("Use ctrl+click on colorscale to add or remove color ticks."));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_dialog->Palette)
            DrawPaletteScale(p, width(), height(), *m_dialog->Palette, m_dialog->SelectedTick,
                             m_dialog->PaletteHistogram);
    }
    void mouseMoveEvent(QMouseEvent *e) override { m_dialog->scaleMouseMove(e->position().toPoint()); }
    void mousePressEvent(QMouseEvent *e) override
    {
        // The press handler reads the position stored by the move handler, so the move has to go
        // first. Otherwise a click would be judged at the place of the last move.
        m_dialog->scaleMouseMove(e->position().toPoint());
        m_dialog->scaleMouseDown(e->position().toPoint(), e->button(), e->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dialog->scaleMouseUp(); }

private:
    GradPaletteDialog *m_dialog;
};

} // namespace

// The bar is inset by 10 pixels at the left and right, which leaves room for marks at 0 and 100
// percent, as each reaches 4 pixels to either side. The palette is not const because
// CheckPositions runs on it before its positions are used. An empty histogram simply draws no
// curve.
void DrawPaletteScale(QPainter &p, int width, int height, TGradPalette &palette, int selectedTick,
                      const arofintM &histogram)
{
    const int W = width;
    const int H = height;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, W, 11), Qt::white);
    palette.CheckPositions();

    const int lines = W - 20;
    if (lines > 0) {
        arofintM colors;
        if (palette.Stepped && palette.SteppedAllowed && palette.Steps > 0) {
            const arofintM t = PaletteColors(palette.Steps, palette.Colors, palette.Positions);
            const double band = double(lines) / palette.Steps;
            colors.resize(std::size_t(lines));
            for (int i = 0; i < lines; ++i) {
                // Picks the step for a column. With 280 columns and 4 steps a band is 70 wide:
                // column 71 gives 0.51 and so step 1, column 279 gives 3.49 and so step 3. Column
                // 0 gives -0.5, which the lower bound holds at step 0.
                const int k = std::max(0, std::min(roundToInt(i / band - 0.5), palette.Steps));
                colors[std::size_t(i)] = t[std::size_t(k)];
            }
        } else {
            colors = PaletteColors(lines, palette.Colors, palette.Positions);
        }
        // Runs over exactly `lines` columns: at width 300, x goes from 10 to 289 and the colour
        // index from 0 to 279.
        for (int x = 10; x <= W - 11; ++x) {
            p.setPen(qcolor(colors[std::size_t(x - 10)]));
            p.drawLine(x, 10, x, H - 1);
        }
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen covers one pixel more than the given size, so the frame lands
    // on the outermost bar columns, 10 and W - 11, and on the bottom row H - 1.
    p.drawRect(QRect(10, 10, W - 21, H - 11));

    for (std::size_t i = 0; i < palette.Positions.size(); ++i) {
        // The inverse of the conversion in scaleMouseMove: at width 300 a mark at 25 percent has
        // its tip at x = 80. Both must use the same margin and span, or marks would drift away
        // from the pointer.
        const int a = roundToInt(lines * palette.Positions[i] / 100.0 + 10);
        p.setPen(int(i) == selectedTick ? QColor(Qt::red) : QColor(Qt::gray));
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawPolygon(QPolygon({QPoint(a, 10), QPoint(a - 3, 7), QPoint(a - 4, 1), QPoint(a + 4, 1),
                                QPoint(a + 3, 7)}));
    }

    const std::size_t m = histogram.size();
    // The curve needs at least 12 counts.
    if (m > 11) {
        const auto [loIt, hiIt] = std::minmax_element(histogram.begin(), histogram.end());
        const double lo = *loIt;
        const double hi = *hiIt;
        QPolygon line;
        for (std::size_t j = 0; j < m; ++j) {
            // Each count sits at the middle of its share of the width: with 20 counts over 280
            // columns the first is at x = 17.
            const int x = roundToInt(lines * (j + 0.5) / double(m) + 10);
            // All counts equal: a flat line at the bottom.
            const double f = hi > lo ? (histogram[j] - lo) / (hi - lo) : 0.0;
            // The curve uses the lower half of the picture: at height 50 the lowest count is at y
            // = 48 and the highest at y = 23.
            const int y = roundToInt(H - 2 - H / 2.0 * f);
            line << QPoint(x, y);
        }
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawPolyline(line);
    }
    p.restore();
}

GradPaletteDialog::GradPaletteDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Color palette"));
    scaleView = new ScaleView(this);
    scaleView->setObjectName(QStringLiteral("Image1"));

    valueAxisChart = new plot::Chart(this);
    valueAxisChart->setObjectName(QStringLiteral("Chart1"));
    valueAxisChart->setFixedHeight(60);
    valueAxisChart->leftAxis().Visible = false;
    valueAxisChart->bottomAxis().Clickable = false; // a value axis here, not a settings target
    valueAxisChart->data().legend.visible = false;
    valueAxisChart->AllowZoom = false;
    valueAxisChart->AllowPanning = false;
    // A hidden widget takes no room in the layout, so the controls sit directly under the scale
    // until the chart is shown.
    valueAxisChart->hide();

    presetCombo = new QComboBox(this);
    presetCombo->setToolTip(tr("Set of predefined color palettes"));
    for (int i = 0; i < kPredefinedPaletteCount; ++i)
        presetCombo->addItem(tr(PredefinedPaletteName(i)));
    presetCombo->setCurrentIndex(kDefaultPaletteIndex);

    continuousCheck = new QCheckBox(tr("Continuous"), this);
    continuousCheck->setToolTip(tr("Interpolated or stepped palette"));
    stepsLabel = new QLabel(tr("N step"), this);
    stepsSpin = new QSpinBox(this);
    stepsSpin->setToolTip(tr("Number of steps of stepped palette"));
    // The spin box clamps what it is given, so a palette with 1 step is shown as 2, and done()
    // then stores 2.
    stepsSpin->setRange(2, 256);
    openButton = new QToolButton(this);
    openButton->setText(tr("Open"));
    saveButton = new QToolButton(this);
    saveButton->setText(tr("Save"));

    colorTable = new QTableWidget(16, 16, this);
    colorTable->setToolTip(tr("Choose color from table for color ticks"));
    colorTable->horizontalHeader()->hide();
    colorTable->verticalHeader()->hide();
    // The lowered minimum permits cells of 16 by 12 pixels, which a style's own minimum section
    // size could exceed.
    colorTable->horizontalHeader()->setMinimumSectionSize(4);
    colorTable->verticalHeader()->setMinimumSectionSize(4);
    colorTable->horizontalHeader()->setDefaultSectionSize(16);
    colorTable->verticalHeader()->setDefaultSectionSize(12);
    colorTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    colorTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // 16 columns of 16 pixels and 16 rows of 12, plus 4 pixels each way for the frame.
    colorTable->setFixedSize(16 * 16 + 4, 16 * 12 + 4);
    const auto &picker = PickerColors();
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            auto *item = new QTableWidgetItem;
            item->setBackground(qcolor(picker[std::size_t(16 * r + c)]));
            colorTable->setItem(r, c, item);
        }
    }

    auto *controls = new QHBoxLayout;
    controls->addWidget(presetCombo);
    controls->addWidget(continuousCheck);
    controls->addWidget(stepsLabel);
    controls->addWidget(stepsSpin);
    controls->addStretch();
    controls->addWidget(openButton);
    controls->addWidget(saveButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scaleView);
    layout->addWidget(valueAxisChart);
    layout->addLayout(controls);
    layout->addWidget(colorTable, 0, Qt::AlignHCenter);

    connect(presetCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || !Palette)
            return;
        Palette->SetPredefined(index);
        DrawScale();
    });
    connect(continuousCheck, &QCheckBox::toggled, this, [this](bool continuous) {
        // Runs ahead of the guard so that the step controls follow the check box even while
        // LoadPalette is filling it or no palette is set.
        updateStepControls();
        if (m_loading || !Palette)
            return;
        Palette->Stepped = !continuous;
        DrawScale();
    });
    connect(stepsSpin, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading || !Palette)
            return;
        Palette->Steps = v;
        DrawScale();
    });
    connect(colorTable, &QTableWidget::cellClicked, this, &GradPaletteDialog::pickColor);
    connect(openButton, &QToolButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, tr("Open"), QString(),
                                                          tr("Color scale files (*.csf *.clr)"));
        if (name.isEmpty())
            return;
        if (const auto r = openFile(name); !r)
            QMessageBox::critical(this, windowTitle(), TranslatedError(r.error()));
    });
    connect(saveButton, &QToolButton::clicked, this, [this] {
        QString name = QFileDialog::getSaveFileName(this, tr("Save"), QString(),
                                                    tr("Color scale files (*.csf)"));
        if (name.isEmpty())
            return;
        if (const auto r = saveFile(name); !r)
            QMessageBox::critical(this, windowTitle(), TranslatedError(r.error()));
    });
}

GradPaletteDialog::~GradPaletteDialog() = default;

// Without a palette, stepping counts as allowed. When the palette forbids it, the check box is
// hidden along with the step count, whatever its state.
void GradPaletteDialog::updateStepControls()
{
    const bool allowed = !Palette || Palette->SteppedAllowed;
    const bool stepped = allowed && !continuousCheck->isChecked();
    continuousCheck->setVisible(allowed);
    stepsSpin->setVisible(stepped);
    stepsLabel->setVisible(stepped);
}

void GradPaletteDialog::LoadPalette()
{
    if (!Palette)
        return;
    // Setting the controls emits their change signals. The flag keeps those handlers from writing
    // half-loaded or clamped values back into the palette.
    m_loading = true;
    continuousCheck->setChecked(!Palette->Stepped);
    stepsSpin->setValue(Palette->Steps);
    m_loading = false;
    updateStepControls();
    DrawScale();
}

void GradPaletteDialog::DrawScale()
{
    // update() only schedules a paint, so several calls during one event merge into a single
    // repaint.
    scaleView->update();
}

void GradPaletteDialog::showEvent(QShowEvent *event)
{
    updateStepControls();
    if (Palette)
        Palette->CheckPositions();
    // Every showing starts with the first mark selected; it can be recoloured at once but not
    // deleted.
    SelectedTick = 0;
    QDialog::showEvent(event);
}

// QDialog routes both accept and reject through here, so the two fields are written whatever the
// result.
void GradPaletteDialog::done(int result)
{
    if (Palette) {
        Palette->Stepped = !continuousCheck->isChecked();
        Palette->Steps = stepsSpin->value();
    }
    QDialog::done(result);
}

// A Delete that the focused child uses itself, such as while editing the step count, does not
// arrive here. Other keys go on to QDialog, which handles Escape and Enter.
void GradPaletteDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        deleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

void GradPaletteDialog::scaleMouseMove(const QPoint &pos)
{
    const int W = scaleView->width();
    const int H = scaleView->height();
    // At width 300, x = 80 gives 70 / 280, or 25 percent. Points in the margins give values below
    // 0 or above 100, which the callers of this value have to test for.
    m_xPercent = W > 20 ? (pos.x() - 10) / double(W - 20) * 100.0 : 0.0;
    m_yPercent = H > 0 ? pos.y() / double(H) * 100.0 : 0.0;
    m_pixel = pos;
    // The strict bounds keep a dragged mark off the exact ends, which belong to the first and last
    // marks. A pointer outside leaves the mark at its last valid place.
    if (!Palette || DraggedTick < 0 || !(m_xPercent > 0 && m_xPercent < 100))
        return;
    if (std::size_t(DraggedTick) >= Palette->Positions.size())
        return;
    Palette->Positions[std::size_t(DraggedTick)] = m_xPercent;
    // A mark dragged past a neighbour changes the order of the arrays, so both indices are handed
    // to the sort with them.
    SortKeyColors(*Palette, SelectedTick, DraggedTick);
    DrawScale();
}

void GradPaletteDialog::scaleMouseDown(const QPoint &pos, Qt::MouseButton button,
                                   Qt::KeyboardModifiers modifiers)
{
    // Only the strip above the bar, where the marks are, reacts; the bar starts at row 10.
    if (!Palette || m_pixel.y() > 9)
        return;
    Q_UNUSED(pos);
    TGradPalette &pal = *Palette;
    pal.CheckPositions();
    const int W = scaleView->width();
    const int n = int(pal.Colors.size());
    const double x = m_xPercent;
    const bool inside = x >= 0 && x <= 100;
    const bool ctrl = modifiers & Qt::ControlModifier;

    // The nearest mark, if it lies within 5 pixels.
    int a = -1;
    double best = 0;
    for (int i = 0; i < n; ++i) {
        const double d = std::fabs(pal.Positions[std::size_t(i)] - x);
        if (a < 0 || d < best) {
            a = i;
            best = d;
        }
    }
    // Positions are percentages, so the distance is turned into pixels first. At width 300, 1.5
    // percent is 4.2 pixels and hits the mark, while 2 percent is 5.6 and misses.
    if (a >= 0 && best / 100.0 * (W - 20) >= 5)
        a = -1;
    // The first and last marks hold the ends of the scale, so they can be selected but neither
    // dragged nor removed.
    const bool inner = a > 0 && a < n - 1;

    if (ctrl && inside && a < 0) {
        // The colour is read before the mark is added, while the palette still describes the scale
        // as the user sees it.
        const int color = ColorAtPosition(pal, x);
        pal.Colors.push_back(color);
        pal.Positions.push_back(x);
        SelectedTick = int(pal.Colors.size()) - 1;
        int none = -1;
        SortKeyColors(pal, SelectedTick, none);
        a = SelectedTick;
    } else if (ctrl && inside && inner) {
        pal.Colors.erase(pal.Colors.begin() + a);
        pal.Positions.erase(pal.Positions.begin() + a);
        // The index now names the former right neighbour, which exists because the last mark is
        // never removed: taking mark 2 of 0 to 4 selects the old mark 3.
        SelectedTick = a;
        int none = -1;
        SortKeyColors(pal, SelectedTick, none);
        a = SelectedTick;
    } else if (button == Qt::LeftButton && !ctrl && inside && inner) {
        DraggedTick = a;
    }

    // A plain click away from the marks ends here and leaves the selection as it was.
    if (a < 0 || a >= int(pal.Colors.size()))
        return;
    SelectedTick = a;
    const auto &picker = PickerColors();
    // Shows the mark's colour in the table if it has an exact match: index 37 is row 2, column 5.
    // Setting the current cell does not emit cellClicked, so pickColor is not triggered.
    const auto it = std::find(picker.begin(), picker.end(), pal.Colors[std::size_t(a)]);
    if (it != picker.end()) {
        const int index = int(it - picker.begin());
        colorTable->setCurrentCell(index / 16, index % 16);
    }
    DrawScale();
}

void GradPaletteDialog::scaleMouseUp()
{
    DraggedTick = -1;
}

void GradPaletteDialog::deleteSelected()
{
    if (!Palette)
        return;
    TGradPalette &pal = *Palette;
    const int n = int(std::min(pal.Colors.size(), pal.Positions.size()));
    // Keeps both end marks. With fewer than three marks no index passes, so nothing can be
    // deleted.
    if (SelectedTick <= 0 || SelectedTick >= n - 1)
        return;
    pal.Colors.erase(pal.Colors.begin() + SelectedTick);
    pal.Positions.erase(pal.Positions.begin() + SelectedTick);
    int none = -1;
    SortKeyColors(pal, SelectedTick, none);
    DrawScale();
}

// Recolours the selected mark; unlike deletion, this includes the two end marks.
void GradPaletteDialog::pickColor(int row, int column)
{
    if (!Palette || row < 0 || row > 15 || column < 0 || column > 15)
        return;
    if (SelectedTick < 0 || std::size_t(SelectedTick) >= Palette->Colors.size())
        return;
    Palette->Colors[std::size_t(SelectedTick)] = PickerColors()[std::size_t(16 * row + column)];
    DrawScale();
}

// Without a palette this reports success and reads nothing. The repaint follows a failed load too,
// so the view matches whatever the palette then holds.
Expected<void> GradPaletteDialog::openFile(const QString &fileName)
{
    if (!Palette)
        return {};
    const auto r = LoadColorScaleFile(std::filesystem::path(fileName.toStdString()), *Palette);
    DrawScale();
    return r;
}

Expected<void> GradPaletteDialog::saveFile(QString &fileName)
{
    if (!Palette)
        return {};
    // The name takes the extension ".csf", whatever it had.
    const QFileInfo info(fileName);
    // The caller's string is rewritten, so it learns the name really used. Only the last suffix is
    // dropped: "/data/a.b.txt" becomes "/data/a.b.csf".
    fileName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".csf");
    return SaveColorScaleFile(std::filesystem::path(fileName.toStdString()), *Palette);
}

} // namespace kestrane
