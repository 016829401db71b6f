// The survey's headers before Qt's, whose "slots" keyword clashes with their names.
#include "survey/list_routines.h"
#include "survey/mesh_model.h"
#include "survey/survey.h"
#include "survey/survey_lines.h"

#include "app/topography_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/boundary_mode.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/model_commands.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/image_item.h"
#include "charts/plot/series.h"
#include "charts/section2d/mesh_section.h"
#include "io/topography_table.h"
#include "io/ui/topography_dialogs.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "charts/translated_error.h"

namespace kestrane {

namespace {

// The context has to equal the one in the QT_TRANSLATE_NOOP marks at the calls; a lookup under
// another context finds nothing and returns the source text.
QString mtr(const char *text)
{
    return QCoreApplication::translate("kestrane::Topography", text);
}

bool hasLines(TMainForm &w)
{
    const survey &s = w.state().survdata;
    return !s.lines.empty() && s.activeline >= 0 && s.activeline < static_cast<int>(s.lines.size());
}

// The distinct station positions of the active line, ascending.
arofdoubleM stationPositions(const survey &s)
{
    arofdoubleM out;
    DistinctValueAdder add(out, 1e-5);
    for (const obs &p : s.linepoints)
        add.add(p.position);
    std::sort(out.begin(), out.end());
    return out;
}

void resetPolygons(TMainForm &w)
{
    if (QAction *remove = w.views().menus->action("Removeallpolygons1"))
        remove->trigger();
    w.commands().Drawc();
}

} // namespace

// The window is the QObject parent, so it deletes the object; the object name set here is the key
// topographyCommands() searches by.
TopographyCommands::TopographyCommands(TMainForm &w) : QObject(&w), m_w(w)
{
    setObjectName(QStringLiteral("TopographyCommands"));
    chooseTableFile = [&w] {
        return QFileDialog::getOpenFileName(&w, QString(), QString(),
                                            mtr(QT_TRANSLATE_NOOP("kestrane::Topography", "Text files (*.txt *.dat *.csv);;All files (*)")));
    };
}

// Each mode only gathers altitudes and positions in topopoints; the shared tail sorts them into a
// surface, sets the stations on it, stores both and selects the line again. False means that no
// new surface was stored: no line, a cancelled dialog, a table that could not be read or an
// unknown mode.
bool TopographyCommands::TopographyOperation(int mode)
{
    if (!hasLines(m_w))
        return false;
    MainWindowState &state = m_w.state();
    survey &s = state.survdata;
    MainWindowCommands &commands = m_w.commands();
    // The table is chosen first: a cancelled open dialog leaves the line as it is, undo included.
    QString file;
    if (mode == kTopoImport) {
        file = chooseTableFile ? chooseTableFile() : QString();
        if (file.isEmpty())
            return false;
    }
    // The active line again without a forward: the shown model goes into the line first.
    state.nolineforward = true;
    commands.selectLine(s.activeline, true);
    state.nolineforward = false;
    if (!hasLines(m_w))
        return false;

    const arofdoubleM positions = stationPositions(s);
    const auto surfaceAt = [&s](double p) { return InterpPoints(s.relief, p); };
    arc2M topopoints;
    topopoints.reserve(positions.size());
    switch (mode) {
    case kTopoImport: {
        TopographyCoordinatesDialog &d = m_w.dialogs().get<TopographyCoordinatesDialog>();
        d.topopoints.clear();
        for (double p : positions)
            d.topopoints.push_back({kMissing, p, kMissing});
        d.importmode = true;
        if (const Expected<void> read = d.readlnf(file); !read) {
            m_w.prompter().error(TranslatedError(read.error()));
            return false;
        }
        if (d.exec() != QDialog::Accepted)
            return false;
        topopoints = d.topopoints;
        break;
    }
    case kTopoEdit: {
        arofdoubleM heights;
        // topopoints takes the stored surface while the dialog may be offered the drawn line
        // instead, so a row the dialog returns no altitude for falls back to the stored height.
        for (double p : positions) {
            topopoints.push_back({surfaceAt(p), p, p});
            heights.push_back(fromdrawnline ? InterpPoints(drawnline, p) : surfaceAt(p));
        }
        TopographyEditor &d = m_w.dialogs().get<TopographyEditor>();
        d.setRows(positions, heights);
        if (d.exec() != QDialog::Accepted)
            return false;
        const arofdoubleM typed = d.altitudes();
        // Altitudes match stations by index, so the missing ones are erased only after this loop.
        // With 5 stations and 4 altitudes the fifth keeps its stored height.
        for (std::size_t k = 0; k < topopoints.size() && k < typed.size(); ++k)
            topopoints[k].altitude = typed[k];
        // A position whose cell holds no number leaves the surface.
        std::erase_if(topopoints, [](const arc2 &p) { return isMissing(p.altitude); });
        break;
    }
    case kTopoRemove:
        for (double p : positions)
            topopoints.push_back({0.0, p, p});
        // The heights are saved in extra before the tail sets z to zero. The tail leaves extra
        // alone in this mode, so that Restore can copy it back into z.
        for (obs &o : s.linepoints)
            o.extra = o.z;
        break;
    case kTopoRestore:
        for (double p : positions)
            topopoints.push_back({surfaceAt(p), p, p});
        break;
    case kTopoDenoise:
    case kTopoSmooth: {
        arofdoubleM heights;
        for (double p : positions)
            heights.push_back(surfaceAt(p));
        // Denoising changes heights in place, with a one passed for each station, while smoothing
        // returns a new array; the loop below needs it as long as positions.
        if (mode == kTopoDenoise)
            DenoiseProfile(positions, arofdoubleM(positions.size(), 1.0), heights);
        else
            heights = SmoothTopography(heights);
        for (std::size_t k = 0; k < positions.size(); ++k)
            topopoints.push_back({heights[k], positions[k], positions[k]});
        break;
    }
    default:
        return false;
    }

    // The new surface, and the stations' heights on it.
    arofcomplexM surface;
    for (const arc2 &p : topopoints)
        surface.push_back({p.position, p.altitude});
    // An imported table may list its points in any order, and the surface is kept ascending for
    // the interpolation below. Points of equal position stay in their given order.
    std::stable_sort(surface.begin(), surface.end(), [](complexM a, complexM b) { return a.re < b.re; });
    // With an empty surface there is nothing to interpolate and z stays as it was. Restore takes z
    // from the saved extra, not from the surface.
    for (obs &o : s.linepoints) {
        if (mode == kTopoRestore)
            o.z = o.extra;
        else if (!surface.empty())
            o.z = InterpPoints(surface, o.position);
        if (mode != kTopoRemove)
            o.extra = o.z;
    }
    StoreCurrentLine(s);
    s.relief = surface;
    tlinesd &line = s.lines[static_cast<std::size_t>(s.activeline)];
    line.relief = surface;
    // The polygons go; the mesh keeps its nodes and values over the new relief.
    line.polygons.clear();
    line.nodes.clear();
    // The forward matrix belongs to the old surface, so it is emptied and marked dirty before the
    // selection, which this time runs with nolineforward off.
    state.forward.forwardmatrix.clear();
    state.forward.matrixdirty = true;
    commands.selectLine(s.activeline, true);
    commands.RedrawModel();
    resetPolygons(m_w);
    return true;
}

void TopographyCommands::opocoefficient1Click()
{
    if (!hasLines(m_w))
        return;
    MeshModel &mesh = m_w.state().mesh;
    bool ok = false;
    const QString answer = m_w.prompter().inputText(
        mtr(QT_TRANSLATE_NOOP("kestrane::Topography", "Set topo coefficient")), mtr(QT_TRANSLATE_NOOP("kestrane::Topography", "0..5")),
        QString::fromStdString(ValueToStr(mesh.topocoef, 0, true)), &ok);
    if (!ok)
        return;
    const double value = StrToValue(answer.trimmed().toStdString());
    // No range test: the prompt's range is advice.
    if (isMissing(value) || !std::isfinite(value))
        return;
    survey &s = m_w.state().survdata;
    mesh.topocoef = value;
    // The mesh and the active line each hold the coefficient, so both get the new one; the forward
    // matrix made with the old one is dropped.
    s.lines[static_cast<std::size_t>(s.activeline)].topocoefficient = value;
    m_w.state().forward.matrixdirty = true;
    m_w.state().forward.forwardmatrix.clear();
    m_w.commands().DrawModel();
    m_w.commands().RedrawModel();
}

// Runs on the action's toggled signal, so isChecked() already gives the new state. A missing
// action counts as unchecked.
void TopographyCommands::Smoothtopography1Click()
{
    const QAction *item = m_w.views().menus->action("Smoothtopography1");
    MeshModel &mesh = m_w.state().mesh;
    mesh.splinedrelief = item && item->isChecked();
    m_w.state().forward.matrixdirty = true;
    mesh.UpdateRelief();
    m_w.commands().DrawModel();
    m_w.commands().RedrawModel();
}

// Called as the menu is about to show, so the label and the enabled state are brought up to date
// at each opening.
void TopographyCommands::opography1Click()
{
    MainMenus &menus = *m_w.views().menus;
    if (QAction *coef = menus.action("opocoefficient1"))
        coef->setText(mtr(QT_TRANSLATE_NOOP("kestrane::Topography", " Topo coefficient "))
                      + QString::fromStdString(ValueToStr(m_w.state().mesh.topocoef, 0, true)));
    if (QAction *areal = menus.action("Importtopography1"))
        areal->setEnabled(m_w.state().survdata.areal);
}

// Only prepares the drawing: it brings up the block section, enters boundary mode and starts a
// boundary. The surface is made in TopoFromDrawnLine, which is called when the boundary ends.
void TopographyCommands::Setbymouse1Click()
{
    if (!hasLines(m_w))
        return;
    // The line is drawn on the block section of the mesh mode.
    if (m_w.state().mesh.layered)
        MeshModeClick(m_w);
    if (m_w.common().ModelType != 1)
        if (QAction *block = m_w.views().menus->action("Blocksection1"))
            block->trigger();
    BoundaryMode &bm = boundaryMode(m_w);
    if (!m_w.data().boundmode)
        bm.toggleMode();
    // Marks the next finished boundary as a surface; without the flag TopoFromDrawnLine leaves it
    // alone. addNewBoundary() is also what ends the adding, so it is called only while the button
    // is unchecked.
    setbymouse = true;
    if (!bm.addButton->isChecked())
        bm.addNewBoundary();
}

void TopographyCommands::TopoFromDrawnLine()
{
    if (!setbymouse)
        return;
    // Cleared before the mode is left, so that a further boundary-ended call from the steps below
    // would return at once.
    setbymouse = false;
    MainWindowData &d = m_w.data();
    BoundaryMode &bm = boundaryMode(m_w);
    if (bm.addButton->isChecked())
        bm.addNewBoundary();
    if (d.boundmode)
        bm.toggleMode();
    if (d.boundseries.empty())
        return;
    plot::LineSeries *last = d.boundseries.back();
    arofcomplexM line;
    for (int i = 0; i < last->count(); ++i)
        line.push_back({last->xValue(i), last->yValue(i)});
    for (plot::Chart *c : {static_cast<plot::Chart *>(m_w.views().blockSection),
                           static_cast<plot::Chart *>(m_w.views().contourSection)})
        if (c->data().indexOf(last) >= 0) {
            c->data().removeSeries(last);
            c->update();
        }
    d.boundseries.pop_back();
    if (line.size() <= 2)
        return;
    std::stable_sort(line.begin(), line.end(), [](complexM a, complexM b) { return a.re < b.re; });
    double deepest = line.front().im, shallowest = line.front().im;
    for (const complexM &p : line) {
        deepest = std::max(deepest, p.im);
        shallowest = std::min(shallowest, p.im);
    }
    // Section depths grow downwards, so they are turned into heights above the deepest drawn
    // point: depths 2, 5 and 3 become heights 3, 0 and 2.
    drawnline.clear();
    for (const complexM &p : line)
        drawnline.push_back({p.re, deepest - p.im});
    // Holds only during this call, so that a later edit from the menu starts from the stored
    // surface again.
    fromdrawnline = true;
    const bool applied = TopographyOperation(kTopoEdit);
    fromdrawnline = false;
    // The picture behind the section keeps its place against the drawn surface.
    TTModelSection2d &block = *m_w.views().blockSection;
    plot::PointSeries &corners = *block.overlayseries;
    // Only an accepted edit moves the picture, and both corners lose the shallowest drawn depth:
    // with 2 as the shallowest, a corner at 10 goes to 8. The corners are read out before the
    // series is cleared.
    if (applied && corners.count() == 2) {
        const double x0 = corners.xValue(0), z0 = corners.yValue(0);
        const double x1 = corners.xValue(1), z1 = corners.yValue(1);
        corners.clear();
        corners.addXY(x0, z0 - shallowest);
        corners.addXY(x1, z1 - shallowest);
        block.overlaytool->followCorners();
        block.update();
    }
}

// WireTopography has to run first for this window, because the object found here is the one it
// creates.
TopographyCommands &topographyCommands(TMainForm &w)
{
    return *w.findChild<TopographyCommands *>(QStringLiteral("TopographyCommands"),
                                              Qt::FindDirectChildrenOnly);
}

// Bends a flat picture under the relief: each pixel column is moved down by the relief's depth at
// its x, in an image made taller by the relief's range. The picture comes back unchanged when it
// is null, when the relief does not match the mesh nodes or when the relief is flat.
QImage inserttopography(const QImage &picture, const MeshModel &mesh, double left, double right,
                        double bottom, double top)
{
    if (picture.isNull() || mesh.xnodes.empty() || mesh.relief.size() != mesh.xnodes.size())
        return picture;
    const auto [lo, hi] = std::minmax_element(mesh.relief.begin(), mesh.relief.end());
    const double r = *hi - *lo;
    // The picture's H rows cover the axis range less the relief's range r. With bottom 0, top 12,
    // r 2 and H 500, g is 10 and the new height is 500 + 2 * 500 / 10 = 600.
    const double g = std::fabs((top - r) - bottom);
    const int W = picture.width();
    const int H = picture.height();
    if (g <= 0 || !std::isfinite(g) || r <= 0)
        return picture;
    const double grown = roundHalfEven(H + r * H / g);
    // A relief many times the picture's height would make a picture beyond any use.
    if (!(grown < 32768))
        return picture;
    QImage out(W, static_cast<int>(grown), QImage::Format_RGB32);
    out.fill(Qt::white);
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    const arofdoubleM &xs = mesh.xnodes;
    const arofdoubleM &depth = mesh.relief;
    for (int i = 0; i < W; ++i) {
        const double x = left + (double(i) / W) * std::fabs(right - left);
        const double h = InterpTable(xs, depth, x);
        // The clamp keeps row + shift inside the taller image. In the example of 500 rows grown to
        // 600, a depth of 1 shifts its column by 500 * 1 / 10 = 50 rows, and no shift exceeds 100.
        const int shift = std::clamp(static_cast<int>(roundHalfEven(H * h / g)), 0, out.height() - H);
        for (int row = 0; row < H; ++row)
            reinterpret_cast<QRgb *>(out.scanLine(row + shift))[i] =
                reinterpret_cast<const QRgb *>(src.constScanLine(row))[i];
    }
    return out;
}

void WireTopography(TMainForm &w)
{
    // The window owns the object as its parent, so the pointer captured by the handlers needs no
    // delete here.
    auto *t = new TopographyCommands(w);
    MainMenus &menus = *w.views().menus;
    menus.wire("Importtopography2", [t] { t->TopographyOperation(kTopoImport); });
    menus.wire("Edittopography1", [t] { t->TopographyOperation(kTopoEdit); });
    menus.wire("Removetopography1", [t] { t->TopographyOperation(kTopoRemove); });
    menus.wire("Restoretopography1", [t] { t->TopographyOperation(kTopoRestore); });
    menus.wire("Smoothtopography2", [t] { t->TopographyOperation(kTopoDenoise); });
    menus.wire("Smoothtopography3", [t] { t->TopographyOperation(kTopoSmooth); });
    menus.wire("opocoefficient1", [t] { t->opocoefficient1Click(); });
    // The click turns the check itself; its toggled signal brings the relief along, also when
    // a project sets the check.
    menus.wire("Smoothtopography1", [] {});
    menus.wire("Setbymouse1", [t] { t->Setbymouse1Click(); });
    if (QAction *splined = menus.action("Smoothtopography1"))
        QObject::connect(splined, &QAction::toggled, t, [t] { t->Smoothtopography1Click(); });
    if (QMenu *menu = menus.menu("opography1"))
        QObject::connect(menu, &QMenu::aboutToShow, t, [t] { t->opography1Click(); });
    boundaryMode(w).onBoundaryEnded = [t] { t->TopoFromDrawnLine(); };
}

} // namespace kestrane
