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
    explicit ScaleView(Tgradfrmsetup *dialog) : QWidget(dialog), m_dialog(dialog)
    {
        setMouseTracking(true);
        setMinimumSize(300, 50);
        setToolTip(Tgradfrmsetup::tr("Use ctrl+click on colorscale to add or remove color ticks."));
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
        m_dialog->scaleMouseMove(e->position().toPoint());
        m_dialog->scaleMouseDown(e->position().toPoint(), e->button(), e->modifiers());
    }
    void mouseReleaseEvent(QMouseEvent *) override { m_dialog->scaleMouseUp(); }

private:
    Tgradfrmsetup *m_dialog;
};

} // namespace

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
                const int k = std::max(0, std::min(roundToInt(i / band - 0.5), palette.Steps));
                colors[std::size_t(i)] = t[std::size_t(k)];
            }
        } else {
            colors = PaletteColors(lines, palette.Colors, palette.Positions);
        }
        for (int x = 10; x <= W - 11; ++x) {
            p.setPen(qcolor(colors[std::size_t(x - 10)]));
            p.drawLine(x, 10, x, H - 1);
        }
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(10, 10, W - 21, H - 11));

    for (std::size_t i = 0; i < palette.Positions.size(); ++i) {
        const int a = roundToInt(lines * palette.Positions[i] / 100.0 + 10);
        p.setPen(int(i) == selectedTick ? QColor(Qt::red) : QColor(Qt::gray));
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawPolygon(QPolygon({QPoint(a, 10), QPoint(a - 3, 7), QPoint(a - 4, 1), QPoint(a + 4, 1),
                                QPoint(a + 3, 7)}));
    }

    const std::size_t m = histogram.size();
    if (m > 11) {
        const auto [loIt, hiIt] = std::minmax_element(histogram.begin(), histogram.end());
        const double lo = *loIt;
        const double hi = *hiIt;
        QPolygon line;
        for (std::size_t j = 0; j < m; ++j) {
            const int x = roundToInt(lines * (j + 0.5) / double(m) + 10);
            // All counts equal: a flat line at the bottom.
            const double f = hi > lo ? (histogram[j] - lo) / (hi - lo) : 0.0;
            const int y = roundToInt(H - 2 - H / 2.0 * f);
            line << QPoint(x, y);
        }
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawPolyline(line);
    }
    p.restore();
}

Tgradfrmsetup::Tgradfrmsetup(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Color palette"));
    Image1 = new ScaleView(this);
    Image1->setObjectName(QStringLiteral("Image1"));

    Chart1 = new plot::Chart(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setFixedHeight(60);
    Chart1->leftAxis().Visible = false;
    Chart1->bottomAxis().Clickable = false; // a value axis here, not a settings target
    Chart1->data().legend.visible = false;
    Chart1->AllowZoom = false;
    Chart1->AllowPanning = false;
    Chart1->hide();

    ComboBox1 = new QComboBox(this);
    ComboBox1->setToolTip(tr("Set of predefined color palettes"));
    for (int i = 0; i < kPredefinedPaletteCount; ++i)
        ComboBox1->addItem(tr(PredefinedPaletteName(i)));
    ComboBox1->setCurrentIndex(kDefaultPaletteIndex);

    CheckBox1 = new QCheckBox(tr("Continuous"), this);
    CheckBox1->setToolTip(tr("Interpolated or stepped palette"));
    Label1 = new QLabel(tr("N step"), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setToolTip(tr("Number of steps of stepped palette"));
    SpinEdit1->setRange(2, 256);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(tr("Open"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(tr("Save"));

    AdvStringGrid1 = new QTableWidget(16, 16, this);
    AdvStringGrid1->setToolTip(tr("Choose color from table for color ticks"));
    AdvStringGrid1->horizontalHeader()->hide();
    AdvStringGrid1->verticalHeader()->hide();
    AdvStringGrid1->horizontalHeader()->setMinimumSectionSize(4);
    AdvStringGrid1->verticalHeader()->setMinimumSectionSize(4);
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(16);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(12);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setFixedSize(16 * 16 + 4, 16 * 12 + 4);
    const auto &picker = PickerColors();
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) {
            auto *item = new QTableWidgetItem;
            item->setBackground(qcolor(picker[std::size_t(16 * r + c)]));
            AdvStringGrid1->setItem(r, c, item);
        }
    }

    auto *controls = new QHBoxLayout;
    controls->addWidget(ComboBox1);
    controls->addWidget(CheckBox1);
    controls->addWidget(Label1);
    controls->addWidget(SpinEdit1);
    controls->addStretch();
    controls->addWidget(SpeedButton1);
    controls->addWidget(SpeedButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Image1);
    layout->addWidget(Chart1);
    layout->addLayout(controls);
    layout->addWidget(AdvStringGrid1, 0, Qt::AlignHCenter);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loading || !Palette)
            return;
        Palette->SetPredefined(index);
        DrawScale();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool continuous) {
        updateStepControls();
        if (m_loading || !Palette)
            return;
        Palette->Stepped = !continuous;
        DrawScale();
    });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
        if (m_loading || !Palette)
            return;
        Palette->Steps = v;
        DrawScale();
    });
    connect(AdvStringGrid1, &QTableWidget::cellClicked, this, &Tgradfrmsetup::pickColor);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, tr("Open"), QString(),
                                                          tr("Color scale files (*.csf *.clr)"));
        if (name.isEmpty())
            return;
        if (const auto r = openFile(name); !r)
            QMessageBox::critical(this, windowTitle(), TranslatedError(r.error()));
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        QString name = QFileDialog::getSaveFileName(this, tr("Save"), QString(),
                                                    tr("Color scale files (*.csf)"));
        if (name.isEmpty())
            return;
        if (const auto r = saveFile(name); !r)
            QMessageBox::critical(this, windowTitle(), TranslatedError(r.error()));
    });
}

Tgradfrmsetup::~Tgradfrmsetup() = default;

void Tgradfrmsetup::updateStepControls()
{
    const bool allowed = !Palette || Palette->SteppedAllowed;
    const bool stepped = allowed && !CheckBox1->isChecked();
    CheckBox1->setVisible(allowed);
    SpinEdit1->setVisible(stepped);
    Label1->setVisible(stepped);
}

void Tgradfrmsetup::LoadPalette()
{
    if (!Palette)
        return;
    m_loading = true;
    CheckBox1->setChecked(!Palette->Stepped);
    SpinEdit1->setValue(Palette->Steps);
    m_loading = false;
    updateStepControls();
    DrawScale();
}

void Tgradfrmsetup::DrawScale()
{
    Image1->update();
}

void Tgradfrmsetup::showEvent(QShowEvent *event)
{
    updateStepControls();
    if (Palette)
        Palette->CheckPositions();
    SelectedTick = 0;
    QDialog::showEvent(event);
}

void Tgradfrmsetup::done(int result)
{
    if (Palette) {
        Palette->Stepped = !CheckBox1->isChecked();
        Palette->Steps = SpinEdit1->value();
    }
    QDialog::done(result);
}

void Tgradfrmsetup::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        deleteSelected();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tgradfrmsetup::scaleMouseMove(const QPoint &pos)
{
    const int W = Image1->width();
    const int H = Image1->height();
    m_xPercent = W > 20 ? (pos.x() - 10) / double(W - 20) * 100.0 : 0.0;
    m_yPercent = H > 0 ? pos.y() / double(H) * 100.0 : 0.0;
    m_pixel = pos;
    if (!Palette || DraggedTick < 0 || !(m_xPercent > 0 && m_xPercent < 100))
        return;
    if (std::size_t(DraggedTick) >= Palette->Positions.size())
        return;
    Palette->Positions[std::size_t(DraggedTick)] = m_xPercent;
    SortKeyColors(*Palette, SelectedTick, DraggedTick);
    DrawScale();
}

void Tgradfrmsetup::scaleMouseDown(const QPoint &pos, Qt::MouseButton button,
                                   Qt::KeyboardModifiers modifiers)
{
    if (!Palette || m_pixel.y() > 9)
        return;
    Q_UNUSED(pos);
    TGradPalette &pal = *Palette;
    pal.CheckPositions();
    const int W = Image1->width();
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
    if (a >= 0 && best / 100.0 * (W - 20) >= 5)
        a = -1;
    const bool inner = a > 0 && a < n - 1;

    if (ctrl && inside && a < 0) {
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
        SelectedTick = a;
        int none = -1;
        SortKeyColors(pal, SelectedTick, none);
        a = SelectedTick;
    } else if (button == Qt::LeftButton && !ctrl && inside && inner) {
        DraggedTick = a;
    }

    if (a < 0 || a >= int(pal.Colors.size()))
        return;
    SelectedTick = a;
    const auto &picker = PickerColors();
    const auto it = std::find(picker.begin(), picker.end(), pal.Colors[std::size_t(a)]);
    if (it != picker.end()) {
        const int index = int(it - picker.begin());
        AdvStringGrid1->setCurrentCell(index / 16, index % 16);
    }
    DrawScale();
}

void Tgradfrmsetup::scaleMouseUp()
{
    DraggedTick = -1;
}

void Tgradfrmsetup::deleteSelected()
{
    if (!Palette)
        return;
    TGradPalette &pal = *Palette;
    const int n = int(std::min(pal.Colors.size(), pal.Positions.size()));
    if (SelectedTick <= 0 || SelectedTick >= n - 1)
        return;
    pal.Colors.erase(pal.Colors.begin() + SelectedTick);
    pal.Positions.erase(pal.Positions.begin() + SelectedTick);
    int none = -1;
    SortKeyColors(pal, SelectedTick, none);
    DrawScale();
}

void Tgradfrmsetup::pickColor(int row, int column)
{
    if (!Palette || row < 0 || row > 15 || column < 0 || column > 15)
        return;
    if (SelectedTick < 0 || std::size_t(SelectedTick) >= Palette->Colors.size())
        return;
    Palette->Colors[std::size_t(SelectedTick)] = PickerColors()[std::size_t(16 * row + column)];
    DrawScale();
}

Expected<void> Tgradfrmsetup::openFile(const QString &fileName)
{
    if (!Palette)
        return {};
    const auto r = LoadColorScaleFile(std::filesystem::path(fileName.toStdString()), *Palette);
    DrawScale();
    return r;
}

Expected<void> Tgradfrmsetup::saveFile(QString &fileName)
{
    if (!Palette)
        return {};
    // The name takes the extension ".csf", whatever it had.
    const QFileInfo info(fileName);
    fileName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".csf");
    return SaveColorScaleFile(std::filesystem::path(fileName.toStdString()), *Palette);
}

} // namespace kestrane
