/*
 * Carries out the menu commands that store models in numbered slots, recall them, and show stored
 * or present models as sections. Slot commands reach the stored models through a ModelBuffers
 * built over the form's state and line store, and do nothing when there is no active buffer list.
 * Section commands gather nodes, node values, relief and axis display into a PaneGrid for a
 * window's panes, while the shaded map is rasterised here and laid over the block section.
 * WireBufferCommands ties these commands to their menu items.
 */
#include "app/buffer_commands.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cstdint>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/section_dialogs.h"
#include "app/section_presentation.h"
#include "app/section_windows.h"
#include "charts/contour/pseudo_section.h"
#include "charts/raster/triangle_raster.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "engine/param_transforms.h"
#include "numerics/arrays.h"
#pragma push_macro("slots")
#undef slots
#include "interp/model_buffers.h"
#include "interp/section_values.h"
#include "interp/shaded_map.h"
#include "survey/mesh_model.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// Indexed by slot number, so it needs at least kModelBufferCount entries, in slot order.
constexpr const char *kSlotItems[] = {"Model11", "Model21", "Model31", "Model41", "Model51"};
constexpr int kShownSlots = 4; // "Model 5" is kept but never shown
constexpr int kShadedMapTransparency = 50;

ModelBuffers buffersOf(TMainForm &w)
{
    return ModelBuffers(w.state(), w.commands().lineStore());
}

bool shown(const QWidget *chart)
{
    // Hidden is what the window decided; a window never put on screen (tests) still counts.
    return chart && !chart->isHidden();
}

// The panes' palette: the contour section's when it is shown, else the block section's.
TGradPalette mainPalette(TMainForm &w)
{
    // The block section's palette is the starting value, so p is complete even when no contour
    // section overwrites it.
    TGradPalette p = w.views().blockSection->palette;
    if (shown(w.views().contourSection))
        w.views().contourSection->copyPaletteTo(p);
    return p;
}

// The block section's mesh, relief and left-axis display, without node values.
PaneGrid sectionGeometry(TMainForm &w)
{
    const TTModelSection2d &block = *w.views().blockSection;
    const MeshModel &mesh = block.model();
    PaneGrid g;
    g.x = mesh.xnodes;
    g.z = mesh.znodes;
    // An empty relief stands for a mesh whose relief is switched off, even if it still holds
    // depths.
    g.relief = mesh.reliefon ? mesh.relief : arofdoubleM {};
    g.topocoef = mesh.topocoef;
    g.axisOffset = block.data().leftAxis().DisplayOffset;
    g.axisFactor = block.data().leftAxis().DisplayFactor;
    return g;
}

// The present relief (per X node of the shown mesh) interpolated at other X nodes: a stored model
// of another mesh size is drawn under the line's surface as it is now.
arofdoubleM reliefAt(const MeshModel &mesh, const arofdoubleM &x)
{
    // Relief is usable only with one depth per X node; otherwise the empty result means the same
    // as relief switched off.
    if (!mesh.reliefon || mesh.relief.size() != mesh.xnodes.size())
        return {};
    arofdoubleM out;
    out.reserve(x.size());
    for (double v : x)
        out.push_back(mesh.ReliefDepthAt(v));
    return out;
}

double smallest(const ararofdoubleM &grid)
{
    // Starts above any realistic value, so an empty grid gives 1e300 and can't lower a minimum
    // taken over several grids. A NaN is passed over, because it never compares less than m.
    double m = 1e300;
    for (const arofdoubleM &c : grid)
        for (double v : c)
            m = std::min(m, v);
    return m;
}

void showFailure(TMainForm &w, const Expected<void> &result)
{
    if (!result)
        w.prompter().error(TranslatedError(result.error()));
}

bool storeSlot(TMainForm &w, int slot)
{
    Prompter &ask = w.prompter();
    // The callback offers the present name for editing. A cancelled prompt returns nullopt, which
    // keeps it distinct from an accepted empty name, returned as it is.
    return buffersOf(w).tobuff(slot, [&ask](const std::string &present) -> std::optional<std::string> {
        bool ok = false;
        const QString name = ask.inputText(QString(), QString(), QString::fromStdString(present), &ok);
        if (!ok)
            return std::nullopt;
        return name.toStdString();
    });
}

} // namespace

void UpdateBufferMenu(TMainForm &w)
{
    ModelBuffers buffers = buffersOf(w);
    const std::vector<buffrec> *stored = buffers.activeBuffers();
    if (!stored)
        return;
    for (int k = 0; k < kModelBufferCount; ++k) {
        QAction *item = w.views().menus->action(kSlotItems[k]);
        if (!item)
            continue;
        // The check mark tells whether the slot is filled, and the caption is the slot's own name,
        // so both are refreshed from the active list at each opening.
        const buffrec &b = (*stored)[std::size_t(k)];
        item->setCheckable(true);
        item->setChecked(BufferFilled(b));
        item->setText(QString::fromStdString(b.name));
    }
}

void ModelBufferClick(TMainForm &w, int slot)
{
    ModelBuffers buffers = buffersOf(w);
    const std::vector<buffrec> *stored = buffers.activeBuffers();
    if (!stored || slot < 0 || slot >= kModelBufferCount)
        return;
    // An empty slot has nothing to recall, so the click stores into it without asking. For a
    // filled slot, answer 0 stores over it, 1 recalls it, and any other answer changes nothing.
    if (!BufferFilled((*stored)[std::size_t(slot)])) {
        storeSlot(w, slot);
        return;
    }
    const int answer = w.prompter().askChoice(
        QObject::tr("Working with buffer"), QObject::tr("Working with buffer"),
        {QObject::tr("To buffer"), QObject::tr("From buffer")});
    if (answer == 0) {
        storeSlot(w, slot);
    } else if (answer == 1) {
        Expected<void> switched;
        if (buffers.frombuff(slot, &switched))
            showFailure(w, switched);
    }
}

// Fills one pane per stored model that has values for the current method and returns how many were
// filled. The window is brought up only for two or more, so a result of 1 means a pane was
// prepared but the window was not shown by this call.
int Drawbuff(TMainForm &w)
{
    ModelBuffers buffers = buffersOf(w);
    const std::vector<buffrec> *stored = buffers.activeBuffers();
    if (!stored)
        return 0;
    TTModelSection2d &block = *w.views().blockSection;
    const MeshModel &mesh = block.model();
    const bool magnetics = w.state().survdata.method == kMagnetics;
    const SectionPresentation *sections = w.views().sections;
    BufferSectionsWindow &window = w.dialogs().get<BufferSectionsWindow>();
    const TGradPalette palette = mainPalette(w);

    std::vector<TPseudoSection2d *> drawn;
    double lowest = 1e300;
    for (int k = 0; k < kShownSlots; ++k) {
        const buffrec &b = (*stored)[std::size_t(k)];
        // Cell values are kept per method: index 0 for gravity, 1 for magnetics. A slot filled
        // without values for the current method is skipped like an empty one.
        const ararofdoubleM &cells = b.cellvalues[magnetics ? 1 : 0];
        if (!BufferFilled(b) || cells.empty())
            continue;
        PaneGrid g;
        CellsToNodes(cells, g.nodes);
        if (sections && sections->smoothContours)
            g.nodes = ASmoothArray(g.nodes, false, w.data().smoothpasses);
        g.x = b.xnodes;
        g.z = b.znodes;
        // Nodes and relief coefficient come from the stored model, but relief depths come from the
        // present mesh, resampled at the stored X nodes so that their count matches.
        g.relief = reliefAt(mesh, b.xnodes);
        g.topocoef = b.topocoefficient;
        g.axisOffset = block.data().leftAxis().DisplayOffset;
        g.axisFactor = block.data().leftAxis().DisplayFactor;
        const QString name = QString::fromStdString(b.name);
        // Indexing by the number drawn so far packs the panes without gaps: with slots 0 and 2
        // usable, they go to panes 0 and 1. The window needs at least kShownSlots panes.
        TPseudoSection2d &pane = *window.panes[drawn.size()];
        // Panes of a window already on screen keep the palette they have.
        if (!window.isVisible())
            pane.setPalette(palette);
        if (magnetics)
            FillPane(pane, g, QObject::tr("Magnetic contour-section ") + name,
                     SusceptibilityUnitTitle(), false);
        else
            FillPane(pane, g, QObject::tr("Gravity contour-section ") + name, DensityUnitTitle(),
                     false);
        // Taken after smoothing, so the test for a logarithmic scale sees the values actually
        // drawn.
        lowest = std::min(lowest, smallest(g.nodes));
        drawn.push_back(&pane);
    }
    // Gravity panes are logarithmic, but a logarithmic scale needs the shared range above 0:
    // density contrasts are shown linearly.
    ShareColourRange(drawn, !magnetics && lowest > 0.0);
    // Panes beyond the filled ones may still show models from an earlier call, so they are hidden.
    for (std::size_t k = drawn.size(); k < window.panes.size(); ++k)
        window.panes[k]->setVisible(false);
    if (drawn.size() >= 2) {
        window.mode = BufferSectionsWindow::SectionsFromBuffer;
        window.method = magnetics ? 1 : 0;
        window.show();
    }
    return int(drawn.size());
}

// Shows both methods' models of the active line side by side. It needs a valid active line that
// has gravity and magnetic data, and cell values for both methods.
void GravityMagneticSections(TMainForm &w)
{
    const survey &s = w.state().survdata;
    if (s.linepoints.empty() || s.activeline < 0 || std::size_t(s.activeline) >= s.lines.size())
        return;
    const tlinesd &line = s.lines[std::size_t(s.activeline)];
    if (!line.hasgrav || !line.hasmag)
        return;
    const MeshModel &mesh = w.views().blockSection->model();
    if (mesh.grids.empty())
        return;
    const bool magnetics = s.method == kMagnetics;
    // The mesh keeps the current method's values in grids[0] and the other method's in secondgrid,
    // so the two swap roles with the method.
    const ararofdoubleM &gravity = magnetics ? mesh.secondgrid : mesh.grids[0];
    const ararofdoubleM &magnetic = magnetics ? mesh.grids[0] : mesh.secondgrid;
    if (gravity.empty() || magnetic.empty())
        return;
    const SectionPresentation *sections = w.views().sections;
    const bool smooth = sections && sections->smoothContours;
    GravMagSectionsWindow &window = w.dialogs().get<GravMagSectionsWindow>();
    // Both panes share the present mesh's geometry and differ only in node values, title and unit.
    // Levels are made after FillPane has supplied the data and before the redraw.
    const auto fill = [&](TPseudoSection2d &pane, const ararofdoubleM &cells, const QString &title,
                          const QString &unit) {
        PaneGrid g = sectionGeometry(w);
        g.nodes = ContourNodeValues(mesh.xnodes, mesh.znodes, cells);
        if (smooth)
            g.nodes = ASmoothArray(g.nodes, false, w.data().smoothpasses);
        FillPane(pane, g, title, unit, false);
        pane.MakeLevels();
        pane.Redraw();
    };
    fill(*window.gravityPane, gravity, QObject::tr("Gravity contour section"), DensityUnitTitle());
    fill(*window.magneticPane, magnetic, QObject::tr("Magnetic contour section"),
         SusceptibilityUnitTitle());
    ConnectSectionsWindow(w, window);
    window.show();
}

void ViewIterations(TMainForm &w)
{
    BufferSectionsWindow &window = w.dialogs().get<BufferSectionsWindow>();
    window.mode = BufferSectionsWindow::Iterations;
    // Browsing starts again at the first position, and panes left from stored models are hidden,
    // since the same window serves both modes.
    window.position = 0;
    for (TPseudoSection2d *pane : window.panes)
        pane->setVisible(false);
    const TGradPalette palette = mainPalette(w);
    // The window borrows these pointers for the length of exec only. The palette is a local of
    // this function, so both are cleared before returning, lest the window keep a dangling
    // address.
    window.iterations = &w.commands().iterations;
    window.mesh = sectionGeometry(w);
    window.palette = &palette;
    window.exec();
    window.iterations = nullptr;
    window.palette = nullptr;
}

// Returns the grey picture it lays over the block section, or a null image, with the overlay
// untouched, when no section is shown, the polygon chart is visible, or the mesh, grey levels or
// picture size are empty.
QImage CreateShadedMap(TMainForm &w)
{
    TTModelSection2d &block = *w.views().blockSection;
    TPseudoSection2d &contour = *w.views().contourSection;
    const bool blockShown = shown(&block);
    const bool contourShown = shown(&contour);
    if ((!blockShown && !contourShown) || w.commands().polygonChartVisible())
        return {};
    const MeshModel &mesh = block.model();
    if (mesh.grids.empty() || mesh.grids[0].empty() || mesh.xnodes.size() < 2
        || mesh.znodes.size() < 2)
        return {};

    // The block section wins when both sections are shown; its axes and picture then set the scale
    // and size of the overlay.
    plot::Chart &chart = blockShown ? static_cast<plot::Chart &>(block) : contour;
    plot::ImageItem &target = blockShown ? *block.modelimage : *contour.imagetool;
    const plot::Axis &h = chart.data().bottomAxis();
    const plot::Axis &v = chart.data().leftAxis();

    ShadedMapInput in;
    in.x = mesh.xnodes;
    in.z = mesh.znodes;
    in.cells = mesh.grids[0];
    const SectionPresentation *sections = w.views().sections;
    // Either shown section can ask for smoothing, even when the other one is the target.
    in.smooth = (contourShown && sections && sections->smoothContours)
                || (blockShown && block.smoothmode);
    in.passes = w.data().smoothpasses;
    const ContourSection &cs = contour.section();
    // The value range follows the contour levels when that section is shown and has any, else the
    // block section's own limits.
    if (contourShown && !cs.levels.empty()) {
        in.low = cs.levels.front();
        in.high = cs.levels.back();
    } else {
        in.low = block.view().minvalue;
        in.high = block.view().maxvalue;
    }
    in.pixelsX = h.IEndPos() - h.IStartPos();
    in.pixelsZ = v.IEndPos() - v.IStartPos();
    const ararofdoubleM grey = ShadedGreyLevels(in);
    if (grey.empty())
        return {};

    // An existing picture fixes the overlay's size, so the two match pixel for pixel; without one,
    // the size is worked out from the axes.
    const QSize size = target.image.isNull() ? target.pixelSize(h, v) : target.image.size();
    if (size.isEmpty())
        return {};
    const PictureMap map = PictureMap::fromImage(target, h, v, size);
    QImage bitmap(size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    raster::Canvas canvas {reinterpret_cast<std::uint32_t *>(bitmap.bits()), bitmap.width(),
                           bitmap.height(), bitmap.bytesPerLine() / 4};
    // Rounds and then limits to a grey byte: 260.3 gives 255 and -2 gives 0. It is applied again
    // after interpolation, before the conversion to an unsigned integer.
    const auto byte = [](double g) { return std::clamp(roundHalfEven(g), 0.0, 255.0); };
    const auto corner = [&](int i, int j) {
        return raster::Vertex<1> {double(map.XToPixel(mesh.xnodes[std::size_t(i)])),
                                  double(map.ZToPixel(mesh.NodeZ(i, j))),
                                  {byte(grey[std::size_t(i)][std::size_t(j)])}};
    };
    // Each cell as the two triangles (TL, TR, BR) and (TL, BR, BL) of a fan from its top-left
    // corner, the greys of the corners interpolated across each.
    const int nx = int(mesh.xnodes.size()) - 1;
    const int nz = int(mesh.znodes.size()) - 1;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            const std::array<raster::Vertex<1>, 4> quad = {corner(i, j), corner(i + 1, j),
                                                           corner(i + 1, j + 1), corner(i, j + 1)};
            raster::fillFan<1>(std::span<const raster::Vertex<1>>(quad), canvas.width,
                               canvas.height, [&](int x, int y, const std::array<double, 1> &a) {
                                   // The same byte goes into red, green and blue under a full
                                   // alpha byte: 128 becomes 0xFF808080.
                                   const auto g = std::uint32_t(byte(a[0]));
                                   canvas.row(y)[x] = 0xFF000000u | (g << 16) | (g << 8) | g;
                               });
        }

    // Under the model, over the same extent as the target's picture.
    plot::ImageItem &overlay = *block.overlaytool;
    overlay.setArea(target.x1, target.y1, target.x2, target.y2);
    // A transparency of 0 is replaced by the default; any other setting is kept.
    if (block.transparency == 0)
        block.transparency = kShadedMapTransparency;
    overlay.image = bitmap;
    overlay.active = true;
    block.CheckImageSize();
    block.Redraw();
    w.commands().RedrawModel();
    return bitmap;
}

// The handlers hold the form by reference, so it must outlive the menu wiring. The slot number is
// captured by value, as the loop variable is gone by the time an item is clicked.
void WireBufferCommands(TMainForm &w)
{
    MainMenus &menus = *w.views().menus;
    if (QMenu *buffer = menus.menu("Buffer1"))
        QObject::connect(buffer, &QMenu::aboutToShow, &w, [&w] { UpdateBufferMenu(w); });
    for (int k = 0; k < kModelBufferCount; ++k)
        menus.wire(kSlotItems[k], [&w, k] { ModelBufferClick(w, k); });
    menus.wire("Open1", [&w] { Drawbuff(w); });
    menus.wire("GravityMagneticsections1", [&w] { GravityMagneticSections(w); });
    menus.wire("Viewiterations1", [&w] { ViewIterations(w); });
    // The map is made only once data were loaded or the model was changed.
    menus.wire("Createshadedmap1", [&w] {
        if (w.state().dataloaded || w.state().modelchanged)
            CreateShadedMap(w);
    });
}

} // namespace kestrane
