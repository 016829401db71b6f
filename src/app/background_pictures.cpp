/*
 * Puts a picture behind the model section, bent to the topography on request, and hands its pixels
 * to the inversion. The block section's overlay item and its two-point corner series hold the
 * state: loading, resizing and reuse of a section picture write them, in axis units rather than
 * displayed depths. Showing moves both to the block or contour chart in use, while the polygon
 * chart has an item of its own that receives copies. WireBackgroundPictures needs the views and
 * menus in place, as it hooks the clipping to the overlay and connects the menu entries.
 */
#include "app/background_pictures.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>

#include <algorithm>
#include <cmath>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/small_dialogs.h"
#include "app/topography_commands.h"
#include "boreholes/section_file.h"
#include "charts/plot/plan_picture.h"
#include "charts/translated_error.h"
#include "io/segy_file.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "engine/inversion_terms.h"
#include "numerics/number_text.h"
#include "survey/mesh_model.h"

namespace kestrane {

namespace {

// A vector picture larger than this is rendered smaller for the inversion.
constexpr int kLargestRenderedSide = 4096;

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Pixels or a vector picture will do; the drawing and copying code keeps the two in separate
// fields.
bool holdsPicture(const plot::ImageItem &item)
{
    return !item.image.isNull() || !item.picture.isNull();
}

// The chart whose image list holds the item, among the given charts.
plot::ChartData *holderOf(const plot::ImageItem *item, std::initializer_list<plot::Chart *> charts)
{
    // Null charts are skipped, and a null result means that none of the given charts holds the
    // item.
    for (plot::Chart *c : charts) {
        if (!c)
            continue;
        plot::ChartData &d = c->data();
        for (int i = 0; i < d.imageCount(); ++i)
            if (d.image(i) == item)
                return &d;
    }
    return nullptr;
}

// Clips the painter to the area below the topography while a background picture draws; the
// after-draw hook restores the painter. Only while the section's background picture is shown.
void clipBelowTopography(TMainForm &w, QPainter &p, const plot::ImageItem &item)
{
    // The save must come before the early returns, because the after-draw hook restores the
    // painter in all cases. A return ahead of it would leave a restore without its save.
    p.save();
    const MainWindowViews &v = w.views();
    if (!v.blockSection->overlaytool->active)
        return;
    // The overlay moves between the charts, so the axes have to come from the chart that holds the
    // item now; another chart's axes would place the clip at the wrong pixels.
    const plot::ChartData *d = holderOf(
        &item, {v.blockSection, v.contourSection, static_cast<plot::Chart *>(v.polygonChart)});
    if (!d)
        return;
    const plot::Axis &h = d->axis(item.horizAxis);
    const plot::Axis &z = d->axis(item.vertAxis);
    // Down to the plot's bottom, however tall the chart.
    double bottom = std::max({z.IStartPos(), z.IEndPos(), d->layout().plotRect.bottom()});
    // The picture may reach below the plot, so the clip area is extended to its lower edge as
    // well.
    const QRectF covered = item.screenRect(h, z);
    bottom = std::max(bottom, covered.bottom());
    const QPolygonF area = TopographyClip(v.blockSection->model(), h, z, bottom + 1);
    if (area.isEmpty())
        return;
    QPainterPath path;
    path.addPolygon(area);
    path.closeSubpath();
    // Intersecting keeps the clip already set on the painter; replacing it could let the picture
    // draw outside the plot.
    p.setClipPath(path, Qt::IntersectClip);
}

// The first hook keeps a reference to the window, so the window must outlive the item. The two
// hooks belong together: one saves the painter, the other restores it.
void hookClip(TMainForm &w, plot::ImageItem &item)
{
    item.OnBeforeDraw = [&w](QPainter &p, plot::ImageItem &self) { clipBelowTopography(w, p, self); };
    item.OnAfterDraw = [](QPainter &p, plot::ImageItem &) { p.restore(); };
}

// The section chart shown of the two (block or contour) gets the background picture and its
// corners, lying lowest.
void putOnShownSection(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    TTModelSection2d &block = *v.blockSection;
    plot::Chart *target = w.common().ModelType == 0 ? static_cast<plot::Chart *>(v.contourSection)
                                                    : static_cast<plot::Chart *>(&block);
    plot::Chart *other = target == &block ? static_cast<plot::Chart *>(v.contourSection)
                                          : static_cast<plot::Chart *>(&block);
    // Ownership passes from one chart to the other, while the object itself stays the same, so the
    // block's plain pointers to the overlay and its corners remain valid. Nothing is taken when
    // the other chart does not hold the item, which makes repeated calls harmless.
    if (auto owned = other->data().takeImage(block.overlaytool))
        target->data().addImage(std::move(owned));
    target->data().moveImage(block.overlaytool, 0);
    if (auto corners = other->data().takeSeries(block.overlayseries))
        target->data().addSeries(std::move(corners));
}

// Copies at most two points, fewer if the source has fewer. The target is cleared first, so the
// two series must be different objects.
void copyCorners(const plot::Series &from, plot::Series &to)
{
    to.clear();
    for (int i = 0; i < std::min(from.count(), 2); ++i)
        to.addXY(from.xValue(i), from.yValue(i));
}

// Takes over the content alone; corners, visibility and transparency stay with the target and are
// set by the callers. Qt shares the data of images and pictures until one is changed, so the copy
// costs little.
void copyPicture(const plot::ImageItem &from, plot::ImageItem &to)
{
    to.image = from.image;
    to.picture = from.picture;
    to.pictureRect = from.pictureRect;
}

// Returns the picture as RGB32 pixels, the format the pixel loop in HandPictureToEngine relies on.
// Pixels are just converted; a vector picture is drawn on white at its last size on screen or,
// without one, at its own size. The result is null when there is no usable size.
QImage renderedPicture(const plot::ImageItem &item)
{
    if (!item.image.isNull())
        return item.image.convertToFormat(QImage::Format_RGB32);
    const QRectF src = item.pictureRect.isEmpty() ? QRectF(item.picture.boundingRect()) : item.pictureRect;
    QSize size = item.lastSize();
    if (size.width() <= 0 || size.height() <= 0)
        size = src.size().toSize();
    if (size.width() <= 0 || size.height() <= 0 || src.width() <= 0 || src.height() <= 0)
        return {};
    // Each side is limited by itself, so 8000 x 2000 becomes 4096 x 2000. The separate scales
    // below still fit the whole picture in, and its proportions come from the corners anyway.
    size = size.boundedTo(QSize(kLargestRenderedSide, kLargestRenderedSide));
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    // Qt applies the later call to the points first: the source corner moves to zero and is then
    // scaled. With a source from 100 to 500 and 800 pixels the scale is 2, so 100 lands at 0 and
    // 500 at 800. In the other order the offset would not be scaled.
    p.scale(size.width() / src.width(), size.height() / src.height());
    p.translate(-src.topLeft());
    p.drawPicture(0, 0, item.picture);
    return out;
}

} // namespace

// Builds the outline in pixels: along the surface from the first x node to the last, one pixel
// higher than the relief, then back along the bottom. Without x nodes it is empty, and the caller
// then sets no clip. A relief that does not match the nodes in number counts as flat at 0.
QPolygonF TopographyClip(const MeshModel &mesh, const plot::Axis &h, const plot::Axis &v, double bottom)
{
    QPolygonF area;
    const arofdoubleM &x = mesh.xnodes;
    if (x.empty())
        return area;
    const bool relief = mesh.relief.size() == x.size();
    for (std::size_t i = 0; i < x.size(); ++i)
        area << QPointF(h.valueToPixel(x[i]), v.valueToPixel(relief ? mesh.relief[i] : 0.0) - 1);
    // The right end comes before the left one; swapped, the outline would cross itself.
    area << QPointF(h.valueToPixel(x.back()), bottom) << QPointF(h.valueToPixel(x.front()), bottom);
    return area;
}

// Expects the grey values row by row without gaps. A size of zero or less, or too few values,
// gives a null image.
QImage GreyImage(int width, int height, const std::vector<std::uint8_t> &grey)
{
    if (width <= 0 || height <= 0 || grey.size() < std::size_t(width) * std::size_t(height))
        return {};
    QImage out(width, height, QImage::Format_Grayscale8);
    // Rows are copied one at a time because QImage pads its lines to four bytes: a width of 5
    // takes 8 bytes per line, so one copy of the whole block would skew the picture.
    for (int row = 0; row < height; ++row)
        std::copy_n(grey.data() + std::size_t(row) * std::size_t(width), width, out.scanLine(row));
    return out;
}

// Replaces the picture and both corners without making the overlay visible; ShowBackgroundImage
// does that. The real part of a corner is its x and the imaginary part its depth in axis units.
void PlaceBackgroundPicture(TMainForm &w, const QImage &picture, complexM topLeft, complexM bottomRight)
{
    TTModelSection2d &block = *w.views().blockSection;
    block.overlaytool->image = picture;
    block.overlaytool->picture = QPicture();
    block.overlayseries->clear();
    block.overlayseries->addXY(topLeft.re, topLeft.im);
    block.overlayseries->addXY(bottomRight.re, bottomRight.im);
    block.overlaytool->followCorners();
}

namespace {

// Holds the open dialog of "Load background image" for the window's lifetime.
class BackgroundChooser : public QObject
{
public:
    // The window is the parent and deletes the chooser, so the reference captured below does not
    // outlive it. The object name is what ChooseBackgroundFile searches for.
    explicit BackgroundChooser(TMainForm &w) : QObject(&w)
    {
        setObjectName(QStringLiteral("BackgroundChooser"));
        choose = [&w] {
            return QFileDialog::getOpenFileName(
                &w, QString(), QString(),
                QCoreApplication::translate("kestrane::Background",
                                            "Section file/Pictures (*.sec *.bmp *.png *.jpg *.svg *.sgy)"));
        };
    }
    std::function<QString()> choose;
};

QString btr(const char *text)
{
    return QCoreApplication::translate("kestrane::Background", text);
}

} // namespace

// Hands out the stored function itself rather than a copy, so a caller can replace the file dialog
// by assigning to it. The chooser is created at the first call and found again afterwards.
std::function<QString()> &ChooseBackgroundFile(TMainForm &w)
{
    auto *c = w.findChild<BackgroundChooser *>(QStringLiteral("BackgroundChooser"), Qt::FindDirectChildrenOnly);
    if (!c)
        c = new BackgroundChooser(w);
    return c->choose;
}

// Reads the picture, asks for its rectangle and only then changes the overlay, so a failure or a
// cancelled dialog returns false with the old background intact.
bool LoadBackgroundImage(TMainForm &w, const QString &file)
{
    TTModelSection2d &block = *w.views().blockSection;
    const plot::Axis &depth = block.leftAxis();
    const double offset = depth.DisplayOffset;
    const double factor = depth.DisplayFactor;
    // The depths typed in are divided by the factor further down.
    if (factor == 0)
        return false;
    // Axis depth to displayed value. With offset -100 and factor -1, depth 30 is shown as (30 -
    // 100) * -1 = 70; the way back below gives 70 / -1 + 100 = 30.
    const auto display = [&](double z) { return (z + offset) * factor; };
    QString pictureFile = file;
    std::array<double, 4> prefill{};
    if (QFileInfo(file).suffix().toLower() == QLatin1String("sec")) {
        const Expected<SectionFile> sec = ReadSectionFile(file.toStdString());
        if (!sec) {
            // This one code ends the loading without a message; the other errors are reported.
            if (sec.error().code != kNoSectionFile)
                w.prompter().error(TranslatedError(sec.error()));
            return false;
        }
        // Corners in kilometres are scaled first, since the display conversion expects axis units:
        // 1.5 becomes 1500.
        const double k = sec->km ? 1000.0 : 1.0;
        pictureFile = QString::fromStdString(sec->picture.string());
        prefill = {sec->corners.x1 * k, display(sec->corners.z1 * k), sec->corners.x2 * k,
                   display(sec->corners.z2 * k)};
    } else {
        const plot::Axis &h = block.bottomAxis();
        // Without a section file the visible axis ranges are offered as the rectangle.
        prefill = {h.Minimum, display(depth.Minimum), h.Maximum, display(depth.Maximum)};
    }

    // The picture first, before the rectangle is asked: nothing changes when it cannot be read.
    QImage image;
    QPicture picture;
    QRectF pictureRect;
    if (pictureFile.toLower().contains(QLatin1String(".sgy"))) {
        const Expected<GreyRaster> raster = SegyToBitmap(pictureFile.toStdString());
        if (!raster) {
            w.prompter().error(TranslatedError(raster.error()));
            return false;
        }
        image = GreyImage(raster->width, raster->height, raster->grey);
    } else {
        const LoadedPicture loaded = LoadPlanPicture(pictureFile);
        if (!loaded.error.message.empty()) {
            w.prompter().error(TranslatedError(loaded.error));
            return false;
        }
        if (!loaded.ok) {
            w.prompter().error(btr(QT_TRANSLATE_NOOP("kestrane::Background", "The picture %1 cannot be read.")).arg(pictureFile));
            return false;
        }
        image = loaded.image;
        picture = loaded.picture;
        pictureRect = loaded.rect;
    }
    if (image.isNull() && picture.isNull()) {
        w.prompter().error(btr(QT_TRANSLATE_NOOP("kestrane::Background", "The picture %1 cannot be read.")).arg(pictureFile));
        return false;
    }

    const std::optional<std::array<double, 4>> r =
        AskRectangle(w, prefill, {}, true, 0);
    if (!r)
        return false;
    // The answer holds just the four numbers, so the check box is read from the dialog object
    // after it has closed.
    const bool bend = w.dialogs().get<RectangleDialog>().topographyCheck->isChecked();
    const double x1 = (*r)[0], x2 = (*r)[2];
    const double z1 = (*r)[1] / factor - offset;
    double z2 = (*r)[3] / factor - offset;

    const MeshModel &mesh = w.state().mesh;
    if (bend) {
        double range = 0.0;
        if (!mesh.relief.empty()) {
            const auto [lo, hi] = std::minmax_element(mesh.relief.begin(), mesh.relief.end());
            range = *hi - *lo;
        }
        // The lower corner moves down by the height range of the relief: with heights from 95 to
        // 120, a corner at 200 goes to 225. The bending and the stored corners both use this new
        // depth, so picture and rectangle agree.
        z2 += range;
        if (image.isNull()) {
            // A vector picture is bent as pixels.
            plot::ImageItem flat;
            flat.picture = picture;
            flat.pictureRect = pictureRect;
            image = renderedPicture(flat);
            picture = QPicture();
        }
        image = inserttopography(image, mesh, x1, x2, z1, z2);
    }
    // Nothing from here on can end the loading early, so the overlay's picture and corners change
    // together.
    block.overlaytool->image = image;
    block.overlaytool->picture = picture;
    block.overlaytool->pictureRect = pictureRect;
    block.overlayseries->clear();
    block.overlayseries->addXY(x1, z1);
    block.overlayseries->addXY(x2, z2);
    block.overlaytool->cornerSeries = block.overlayseries;
    // At transparency 0 the model would cover the picture lying beneath it. A value already chosen
    // is kept.
    if (block.transparency == 0)
        block.transparency = 50;
    block.overlaytool->followCorners();
    ShowBackgroundImage(w);
    // This has to follow ShowBackgroundImage: the setup takes the overlay's picture only if the
    // overlay is already active.
    if (!w.views().polygonChart->isHidden())
        SetupPolygonBackground(w);
    block.update();
    return true;
}

bool UseSectionPictureAsBackground(TMainForm &w, const plot::ImageItem &section)
{
    const MainWindowViews &v = w.views();
    TTModelSection2d &block = *v.blockSection;
    // Two extent points are needed, as they become the corners. The checks come before the first
    // change, so a refusal leaves the old background as it was.
    if (!block.overlaytool || !holdsPicture(section) || block.extentseries->count() < 2)
        return false;
    // The picture first; corners and transparency follow once it is in place.
    copyPicture(section, *block.overlaytool);
    copyCorners(*block.extentseries, *block.overlayseries);
    block.overlaytool->followCorners();
    if (block.transparency == 0)
        block.transparency = 50;
    ShowBackgroundImage(w);
    if (!v.polygonChart->isHidden())
        SetupPolygonBackground(w);
    return true;
}

void ShowBackgroundImage(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    TTModelSection2d &block = *v.blockSection;
    if (!block.overlaytool)
        return;
    // Without a picture the overlay stays as it is and the section images keep their transparency;
    // the polygon chart is still brought up to date below.
    if (holdsPicture(*block.overlaytool)) {
        block.overlaytool->active = true;
        putOnShownSection(w);
        block.modelimage->transparency = block.transparency;
        v.contourSection->imagetool->transparency = block.transparency;
    }
    v.polygonChart->shapeseries->transparency = block.transparency;
    if (plot::ImageItem *bg = w.data().bgimagetool)
        bg->active = true;
    w.commands().RedrawModel();
    v.polygonChart->update();
}

void RemoveBackgroundImage(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    TTModelSection2d &block = *v.blockSection;
    if (!block.overlaytool)
        return;
    // The overlay is only switched off. Its picture, corners and the chosen transparency stay, so
    // ShowBackgroundImage can bring it back without loading.
    block.overlaytool->active = false;
    putOnShownSection(w);
    block.modelimage->transparency = 0;
    v.contourSection->imagetool->transparency = 0;
    plot::ImageItem *bg = w.data().bgimagetool;
    if (!v.polygonChart->isHidden() && bg) {
        bg->active = false;
        bg->transparency = 0;
        v.polygonChart->shapeseries->transparency = 0;
        v.polygonChart->update();
    }
    w.commands().RedrawModel();
}

// Takes the four edits as x, displayed depth, x, displayed depth. It runs on Enter while the
// dialog is open, when an edit may be half filled, so one missing or non-finite value leaves the
// corners untouched.
void ApplyBackgroundRect(TMainForm &w, const RectangleDialog &d)
{
    TTModelSection2d &block = *w.views().blockSection;
    plot::PointSeries &corners = *block.overlayseries;
    if (corners.count() != 2)
        return;
    const std::array<double, 4> e = d.values();
    const double offset = block.leftAxis().DisplayOffset;
    const double factor = block.leftAxis().DisplayFactor;
    if (factor == 0 || std::any_of(e.begin(), e.end(), [](double x) { return isMissing(x) || !std::isfinite(x); }))
        return;
    corners.clear();
    corners.addXY(e[0], e[1] / factor - offset);
    corners.addXY(e[2], e[3] / factor - offset);
    block.overlaytool->followCorners();
    block.update();
    w.views().contourSection->update();
    w.update();
}

// Fills the dialog with the present corners, the depths converted to displayed values. The result
// of exec is not looked at: however the dialog is closed, its values are applied.
void ResizeBackgroundImage(TMainForm &w)
{
    TTModelSection2d &block = *w.views().blockSection;
    const plot::PointSeries &corners = *block.overlayseries;
    if (corners.count() != 2)
        return;
    const double offset = block.leftAxis().DisplayOffset;
    const double factor = block.leftAxis().DisplayFactor;
    RectangleDialog &d = w.dialogs().get<RectangleDialog>();
    d.leftEdit->setText(text(ValueToStr(corners.xValue(0), 0, true)));
    d.rightEdit->setText(text(ValueToStr(corners.xValue(1), 0, true)));
    d.topEdit->setText(text(ValueToStr((corners.yValue(0) + offset) * factor, 0, true)));
    d.bottomEdit->setText(text(ValueToStr((corners.yValue(1) + offset) * factor, 0, true)));
    // Enter applies the edits at once; closing applies them once more.
    d.OnApplyRect = [&w, &d] { ApplyBackgroundRect(w, d); };
    d.exec();
    // The dialog object also serves other questions, such as the rectangle asked for on loading; a
    // hook left in place would move this background from there.
    d.OnApplyRect = nullptr;
    ApplyBackgroundRect(w, d);
}

// Switches the polygon chart's own item and leaves the section's overlay alone. Before the first
// setup there is no item and nothing happens.
void ShowPolygonBackground(TMainForm &w, bool on)
{
    if (plot::ImageItem *bg = w.data().bgimagetool) {
        bg->active = on;
        w.views().polygonChart->update();
    }
}

// Creates the polygon chart's item and corner series if needed, then fills them from the section.
// It copies, so it has to be called again after the overlay changes.
void SetupPolygonBackground(TMainForm &w)
{
    const MainWindowViews &v = w.views();
    MainWindowData &data = w.data();
    TPolygonChart &pc = *v.polygonChart;
    TTModelSection2d &block = *v.blockSection;
    if (!data.bgimagetool || !data.bgcornerseries) {
        // Clears away a remaining half of the pair, so that item and series are created together.
        FreePolygonBackground(w);
        data.bgcornerseries = pc.data().addSeries<plot::PointSeries>();
        data.bgcornerseries->pointer.visible = false;
        data.bgcornerseries->showInLegend = false;
        data.bgcornerseries->NoClick = true;
        data.bgimagetool = pc.data().addImage();
        data.bgimagetool->cornerSeries = data.bgcornerseries;
        data.bgimagetool->active = true;
        hookClip(w, *data.bgimagetool);
    }
    plot::ImageItem &bg = *data.bgimagetool;
    plot::MapSeries &fills = *pc.shapeseries;
    data.bgcornerseries->clear();
    const plot::ImageItem &overlay = *block.overlaytool;
    if (overlay.active && block.overlayseries->count() > 0) {
        // The polygons over the section's background picture.
        copyCorners(*block.overlayseries, *data.bgcornerseries);
        copyPicture(overlay, bg);
        fills.transparency = block.transparency;
    } else {
        // The polygons over the present model picture.
        copyCorners(*block.extentseries, *data.bgcornerseries);
        // A background switched off by the user gets new corners but no new picture, and the
        // polygons are drawn opaque.
        if (bg.active) {
            copyPicture(w.common().ModelType == 1 ? *block.modelimage : *v.contourSection->imagetool, bg);
            fills.transparency = block.transparency;
        } else {
            fills.transparency = 0;
        }
    }
    // Comes last, when the corner series has its new points.
    bg.followCorners();
}

void FreePolygonBackground(TMainForm &w)
{
    MainWindowData &data = w.data();
    plot::ChartData &d = w.views().polygonChart->data();
    // The image goes before the series, because it refers to the series for its corners. Both
    // pointers are then set to null, which makes the next setup create a new pair.
    if (data.bgimagetool)
        d.removeImage(data.bgimagetool);
    if (data.bgcornerseries)
        d.removeSeries(data.bgcornerseries);
    data.bgimagetool = nullptr;
    data.bgcornerseries = nullptr;
}

// Fills the term with the pixels and corners of the background on view. The image is emptied
// first, so each early return leaves the term without a picture instead of with the previous one.
void HandPictureToEngine(const MainWindowViews &v, PictureTerm &term, bool wanted)
{
    term.Image = {};
    if (!wanted)
        return;
    const TTModelSection2d &block = *v.blockSection;
    const plot::ImageItem &tool = *block.overlaytool;
    const plot::PointSeries &corners = *block.overlayseries;
    if (block.isHidden() && v.contourSection->isHidden())
        return;
    if (!tool.active || corners.count() < 2 || !holdsPicture(tool))
        return;
    QImage image = renderedPicture(tool);
    if (image.isNull())
        return;
    const double x1 = corners.xValue(0), z1 = corners.yValue(0);
    const double x2 = corners.xValue(1), z2 = corners.yValue(1);
    // Column 0 at the smaller x and row 0 at the smaller depth, as the picture is shown.
    image = image.mirrored(x1 > x2, z1 > z2);
    SectionPicture &out = term.Image;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int row = 0; row < out.height; ++row) {
        // Reading the line as QRgb requires 32-bit pixels, which renderedPicture delivers in both
        // of its branches.
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(row));
        for (int col = 0; col < out.width; ++col) {
            const QRgb c = line[col];
            // Red goes into the lowest byte and blue into the third, the reverse of QRgb. Red 255,
            // green 128 and blue 0 give 0x0080FF.
            out.pixels[std::size_t(row) * std::size_t(out.width) + std::size_t(col)] =
                std::uint32_t(qBlue(c)) << 16 | std::uint32_t(qGreen(c)) << 8 | std::uint32_t(qRed(c));
        }
    }
    // The corners keep the order of the series even if the image was mirrored: in the case of 500
    // to 100, Corner1 still has x 500.
    term.Corner1 = {x1, z1};
    term.Corner2 = {x2, z2};
}

void WireBackgroundPictures(TMainForm &w)
{
    hookClip(w, *w.views().blockSection->overlaytool);
    MainMenus &menus = *w.views().menus;
    menus.wire("Sectionfile1", [&w] {
        // The function is looked up at each click, so a replacement assigned later takes effect.
        // An empty name means the dialog was cancelled.
        const QString file = ChooseBackgroundFile(w)();
        if (!file.isEmpty())
            LoadBackgroundImage(w, file);
    });
    menus.wire("Showbackgroundimage1", [&w] { ShowBackgroundImage(w); });
    menus.wire("Removebackground2", [&w] { RemoveBackgroundImage(w); });
    menus.wire("Resizebackgroundimage1", [&w] { ResizeBackgroundImage(w); });
    menus.wire("Showbackground1", [&w] { ShowPolygonBackground(w, true); });
    menus.wire("Removebackground1", [&w] { ShowPolygonBackground(w, false); });
}

} // namespace kestrane
