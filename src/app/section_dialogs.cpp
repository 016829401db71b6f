/*
 * Runs the dialogs that act on the section charts: the value histogram, the choice of isolines and
 * the print preview, and connects the actions of the separate gravity and magnetic sections
 * window. WireSectionDialogs creates the SectionDialogs object as a child of the form and attaches
 * its handlers to the menus. ConnectSectionsWindow later finds that object by name, so printing
 * from the sections window does nothing until the wiring has run. The print preview asks for its
 * map through a callback, which leads to PreviewMapPicture and from there to the aerial picture
 * fetch.
 */
#include "app/section_dialogs.h"

#include <QAction>
#include <QPainter>
#include <QSplitter>

#include <algorithm>
#include <cmath>

#include "app/background_pictures.h"
#include "app/dialog_hub.h"
#include "app/graphics_map_wiring.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/map_services_wiring.h"
#include "app/section_windows.h"
#include "app/status_bar.h"
#include "app/surfer_sections.h"
#include "charts/contour/pseudo_section.h"
#include "charts/info_dialog.h"
#include "charts/plot/image_item.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "charts/value_dialogs.h"
#include "numerics/ini_file.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

namespace kestrane {

namespace {

// A point takes part if the value of the current method and both coordinates are set. The finite
// test additionally rejects NaN and infinity, which would spoil the extent.
bool hasMethodValue(const obs &p, int method)
{
    const double v = method == kGravity ? p.grav : p.mag;
    return isValid(v) && std::isfinite(v) && isValid(p.x) && isValid(p.y);
}

} // namespace

// Draws the active line in red over an aerial picture of the survey area. A null image comes back
// for an empty size, a missing fetch function, fewer than two usable points or a failed fetch.
QImage PreviewMapPicture(const survey &s, int width, int height, const AerialPictureFetch &fetch)
{
    if (width <= 0 || height <= 0 || !fetch)
        return {};
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int n = 0;
    for (const obs &p : s.allpoints) {
        if (!hasMethodValue(p, s.method))
            continue;
        // The first usable point sets all four bounds; later ones widen them.
        x0 = n ? std::min(x0, p.x) : p.x;
        x1 = n ? std::max(x1, p.x) : p.x;
        y0 = n ? std::min(y0, p.y) : p.y;
        y1 = n ? std::max(y1, p.y) : p.y;
        ++n;
    }
    if (n < 2)
        return {};
    // The ground area is a square, a fifth wider than the longer extent and centred on the points.
    // For x from 0 to 100 and y from 0 to 50 the side is 120 and the lower left corner is (-10,
    // -35).
    const double side = 1.2 * std::max(x1 - x0, y1 - y0);
    // Points that all coincide give a side of 0, which would be a divisor below; the negated test
    // catches NaN as well.
    if (!(side > 0))
        return {};
    const double bx = (x0 + x1) / 2 - side / 2;
    const double by = (y0 + y1) / 2 - side / 2;
    const QImage aerial = fetch(width, height, s.utmzone, bx, by, bx + side, by + side);
    if (aerial.isNull())
        return {};
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(QRect(0, 0, width, height), aerial);
    if (s.activeline >= 0 && std::size_t(s.activeline) < s.lines.size()) {
        QPolygon line;
        for (int i : s.lines[std::size_t(s.activeline)].pointindex) {
            // Indices outside the point list are skipped, and the line then joins the neighbours
            // directly.
            if (i < 0 || std::size_t(i) >= s.allpoints.size())
                continue;
            const obs &o = s.allpoints[std::size_t(i)];
            if (!hasMethodValue(o, s.method))
                continue;
            // Ground y grows upwards and pixel y downwards, hence the subtraction from the height.
            // With a side of 120 and a 600 by 600 picture, the centre (50, 25) of the example
            // above lands on pixel (300, 300).
            line << QPoint(roundToInt((o.x - bx) * width / side),
                           height - roundToInt((o.y - by) * height / side));
        }
        if (line.size() > 0) {
            p.setPen(QPen(Qt::red, 1));
            // A polyline needs two points to show anything, so a single one is drawn as a dot.
            if (line.size() == 1)
                p.drawPoint(line.front());
            else
                p.drawPolyline(line);
        }
    }
    return picture;
}

SectionDialogs::SectionDialogs(TMainForm &w)
    : QObject(&w), m_w(w), m_requests(std::make_unique<MapRequests>(&w))
{
    // ConnectSectionsWindow searches for this name.
    setObjectName(QStringLiteral("SectionDialogs"));
    fetchAerial = [this](int width, int height, int zone, double x1, double y1, double x2,
                         double y2) {
        return FetchAerialPicture(m_w, *m_requests, width, height, zone, x1, y1, x2, y2);
    };
}

// Defined where MapRequests is a complete type, as the unique_ptr needs it to be for deletion.
SectionDialogs::~SectionDialogs() = default;

HistogramDialog &SectionDialogs::histogramDialog()
{
    return m_w.dialogs().get<HistogramDialog>();
}
IsolinesDialog &SectionDialogs::isolinesDialog()
{
    return m_w.dialogs().get<IsolinesDialog>();
}
InfoDialog &SectionDialogs::infoDialog()
{
    return m_w.dialogs().get<InfoDialog>();
}

// Lets the user move the colour limits on a histogram of the first grid and applies them to the
// block section. It needs loaded data or a changed model, and a mesh with at least one grid.
void SectionDialogs::Modelhistogram1Click()
{
    const MainWindowState &st = m_w.state();
    if (!st.dataloaded && !st.modelchanged)
        return;
    TTModelSection2d &block = *m_w.views().blockSection;
    const MeshModel &mesh = block.model();
    if (mesh.grids.empty())
        return;
    HistogramDialog &d = histogramDialog();
    d.values = GridValues(mesh.grids[0]);
    d.chart->bottomAxis().setLogarithmic(false);
    d.lower = block.view().minvalue;
    d.upper = block.view().maxvalue;
    d.BuildHistogram();
    // The result is not looked at, so the limits take effect however the dialog is closed.
    d.exec();
    // The lines may have been moved; a limit without a value leaves that end as it is.
    const double lo = isValid(d.lower) ? d.lower : block.view().minvalue;
    const double hi = isValid(d.upper) ? d.upper : block.view().maxvalue;
    // The upper limit is passed before the lower one.
    block.SetRange(1, hi, lo);
    block.update();
}

void SectionDialogs::Setuserisolines1Click()
{
    TPseudoSection2d &contour = *m_w.views().contourSection;
    const MeshModel &mesh = m_w.views().blockSection->model();
    if (mesh.grids.empty())
        return;
    ContourSection &s = contour.section();
    IsolinesDialog &d = isolinesDialog();
    d.fill(s.levels, s.logscale, mesh.grids[0]);
    if (d.exec() != QDialog::Accepted)
        return;
    // The chosen indices refer to the dialog's level list, so the section takes over that list
    // before they are used. Cancelling or choosing nothing leaves the contours untouched.
    const std::vector<int> chosen = d.SelectedLevels();
    if (chosen.empty())
        return;
    s.levels = d.levels;
    s.levelcount = int(s.levels.size());
    // Starts with every line off; the loop further down switches on the chosen ones.
    s.lineshown.assign(s.levels.size(), false);
    // Band colours follow the level count.
    if (s.bandcolors.size() != s.levels.size() + 1)
        s.bandcolors.resize(s.levels.size() + 1,
                            s.bandcolors.empty() ? 0xFFFFFF : s.bandcolors.back());
    if (s.linecolors.size() != s.levels.size())
        s.linecolors.resize(s.levels.size(), 0);
    s.showisolines = true;
    s.fixedlevels = true;
    for (int i : chosen)
        s.lineshown[std::size_t(i)] = true;
    contour.Redraw();
    contour.update();
}

void SectionDialogs::Printpreview1Click()
{
    MainWindowState &st = m_w.state();
    if (st.survdata.allpoints.empty())
        return;
    const MainWindowViews &v = m_w.views();
    InfoDialog &info = infoDialog();
    const survey &s = st.survdata;
    // The survey is captured by reference and read when the dialog asks for the map. It belongs to
    // the form's state, not to this function.
    info.pictures.mapProvider = [this, &s](int width, int height) {
        return PreviewMapPicture(s, width, height, fetchAerial);
    };
    plot::Chart *model = nullptr;
    if (!v.blockSection->isHidden())
        model = v.blockSection;
    else if (!v.contourSection->isHidden())
        model = v.contourSection;
    else
        model = v.polygonChart;

    // What the preview changes on the charts goes back on every way out.
    struct Restore {
        TTModelSection2d &block;
        plot::Axis &axis;
        plot::Legend &legend;
        bool mark, legendShown;
        std::function<void(plot::Axis &)> notification;
        // Runs when the function is left, after the preview has returned. The saved values were
        // copied when the object was built, so it must be declared before the first change below.
        ~Restore()
        {
            block.showcursormark = mark;
            axis.OnChange = std::move(notification);
            legend.visible = legendShown;
        }
    } restore {*v.blockSection,
               model->bottomAxis(),
               v.dataGraph->data().legend,
               v.blockSection->showcursormark,
               v.dataGraph->data().legend.visible,
               model->bottomAxis().OnChange};
    // The cursor mark and the legend are kept out of the printed page, and the axis callback is
    // replaced for the time of the preview.
    v.blockSection->showcursormark = false;
    model->bottomAxis().OnChange = [this](plot::Axis &) { m_w.commands().Drawc(); };
    if (st.dataloaded)
        info.setMisfitLine(v.statusBar->panelText(6));
    v.dataGraph->data().legend.visible = false;

    IniFile layouts(m_w.settingsFile());
    info.layouts = &layouts;
    // A vertical splitter has the graph above the section, and the page follows the same
    // arrangement.
    const bool stacked = v.split->orientation() == Qt::Vertical;
    if (stacked)
        info.PreviewSection(v.window, v.dataGraph->data(), v.dataGraph->size(), model->data(),
                            model->size());
    else
        info.PreviewSideBySide(v.window, v.dataGraph->data(), v.dataGraph->size(), model->data(),
                               model->size());
    // The settings object is local, so the dialog must not keep its address after this function
    // ends.
    info.layouts = nullptr;
    // update just queues a repaint. It is carried out after the function has returned, when the
    // legend and cursor mark are back.
    v.dataGraph->update();
    model->update();
}

void ConnectSectionsWindow(TMainForm &w, GravMagSectionsWindow &window)
{
    // The property marks a window that is already connected; a second pass would make each action
    // run twice.
    if (window.property("kestraneConnected").toBool())
        return;
    window.setProperty("kestraneConnected", true);
    // The window is the context object of these connections, so they end when it is destroyed.
    QObject::connect(window.printAction, &QAction::triggered, &window, [&w, &window] {
        auto *d = w.findChild<SectionDialogs *>(QStringLiteral("SectionDialogs"));
        if (!d)
            return;
        d->infoDialog().PreviewSection(&window, window.gravityPane->data(),
                                       window.gravityPane->size(), window.magneticPane->data(),
                                       window.magneticPane->size());
    });
    QObject::connect(window.surferAction, &QAction::triggered, &window,
                     [&w, &window] { DrawSectionsInSurfer(w, window); });
    window.surferAction->setEnabled(true);
    QObject::connect(window.backgroundAction, &QAction::triggered, &window, [&w, &window] {
        // The method is read when the action runs, so the picture comes from the pane of the
        // method current at that moment.
        const bool magnetics = w.state().survdata.method == kMagnetics;
        TPseudoSection2d &pane = magnetics ? *window.magneticPane : *window.gravityPane;
        UseSectionPictureAsBackground(w, *pane.imagetool);
    });
}

SectionDialogs &WireSectionDialogs(TMainForm &w)
{
    auto *d = new SectionDialogs(w);
    MainMenus &menus = *w.views().menus;
    menus.wire("Modelhistogram1", [d] { d->Modelhistogram1Click(); });
    menus.wire("Setuserisolines1", [d] { d->Setuserisolines1Click(); });
    menus.wire("Printpreview1", [d] { d->Printpreview1Click(); });
    // The page has nothing to show until data are loaded.
    menus.action("Printpreview1")->setEnabled(false);
    // The form owns the object, so the reference stays valid as long as the form does.
    return *d;
}

} // namespace kestrane
