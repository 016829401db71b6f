/*
 * A floating tool window that shows a model picture in a chart and cuts it to an outline. The
 * image's before-draw hook sets the clip path and its after-draw hook removes it, with m_clipped
 * telling the second whether the first saved a painter state. Releasing the mouse with Ctrl held
 * matches the scales with the chart that referenceChart returns.
 */
#include "charts/section2d/imported_section.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "charts/alt_gesture.h"
#include "charts/plot/scale_match.h"
#include "charts/section2d/mesh_section.h"

namespace kestrane {

ImportedSectionWindow::ImportedSectionWindow(QWidget *mainWindow)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowStaysOnTopHint), m_main(mainWindow)
{
    setObjectName(QStringLiteral("Impform"));
    // Closing the window also deletes it, so a pointer kept elsewhere is invalid from then on.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    TModelSection2d1 = new TTModelSection2d(this);
    TModelSection2d1->setObjectName(QStringLiteral("TModelSection2d1"));
    layout->addWidget(TModelSection2d1);
    resize(600, 400);
    FormCreate();
}

ImportedSectionWindow::~ImportedSectionWindow() = default;

void ImportedSectionWindow::FormCreate()
{
    TTModelSection2d &c = *TModelSection2d1;
    c.model().passive = true;
    c.AllowZoom = false;
    c.AllowPanning = false;
    c.data().title.visible = false;
    c.modelimage->OnBeforeDraw = [this](QPainter &p, plot::ImageItem &) { ClipToOutline(p); };
    c.modelimage->OnAfterDraw = [this](QPainter &p, plot::ImageItem &) { Unclip(p); };
    connect(&c, &plot::Chart::mouseReleased, this,
            [this](plot::ChartMouseEvent *e) { ModelSectionMouseUp(e->modifiers); });
}

void ImportedSectionWindow::ClipToOutline(QPainter &p)
{
    // Cleared before the early return, so that an empty outline leaves the picture uncut and
    // Unclip does not restore a state that was never saved.
    m_clipped = false;
    if (outline.empty())
        return;
    const plot::Axis &h = TModelSection2d1->bottomAxis();
    const plot::Axis &v = TModelSection2d1->leftAxis();
    QPolygonF polygon;
    for (const complexM &pt : outline)
        polygon << QPointF(h.valueToPixel(pt.re), v.valueToPixel(pt.im));
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    m_clipped = true;
}

void ImportedSectionWindow::Unclip(QPainter &p)
{
    if (m_clipped)
        p.restore();
    m_clipped = false;
}

void ImportedSectionWindow::ModelSectionMouseUp(Qt::KeyboardModifiers modifiers)
{
    // Ctrl with Shift is the Alt gesture, not this one.
    if (!modifiers.testFlag(Qt::ControlModifier) || AltGesture(modifiers) || !referenceChart)
        return;
    if (plot::Chart *reference = referenceChart())
        samescale(*reference, *TModelSection2d1);
}

void ImportedSectionWindow::showCentred()
{
    // The window is centred over the main one on the first showing alone; later calls keep the
    // place the user has moved it to.
    if (!m_placed && m_main) {
        const QRect r = m_main->frameGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    m_placed = true;
    show();
}

} // namespace kestrane
