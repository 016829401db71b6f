/*
 * Owns the polygon model of one section together with its relief, box, drawn lines, kept copy and
 * undo ring, and notifies the display of changes. NewModel rebuilds the bare frame and restarts
 * the undo history; inserting polygons begins with that step. The display hears linesReplacing
 * before the drawn lines change, while the other notices follow the change. Snapshots and kept
 * copies are copied on the way in and on the way out.
 */
#include "survey/polygon/polygon_section.h"

#include <algorithm>
#include <utility>

#include "survey/polygon/polygon_insert.h"

namespace kestrane {

PolygonSection::PolygonSection()
{
    m_ring.reset(-1);
}

void PolygonSection::SetReliefPoints(const arofcomplexM &points)
{
    arofcomplexM r = points;
    // Heights become depths below the highest point: 100, 130, 120 turn into 30, 0, 10. Fewer than
    // two points are stored unchanged.
    if (r.size() >= 2) {
        double top = r.front().im;
        for (const complexM &p : r)
            top = std::max(top, p.im);
        for (complexM &p : r)
            p.im = top - p.im;
    }
    relief = std::move(r);
}

void PolygonSection::NewModel(const arofcomplexM &reliefPoints, bool reliefOn,
                              const ModelBox &newBox)
{
    const arofcomplexM points = reliefPoints; // the caller may pass our own reliefinput
    reliefinput = points;
    SetReliefPoints(points);
    ClearCopies();
    ResetUndo();
    m_display->linesReplacing();
    drawnlines.clear();
    SetModelBox(true, newBox);
    reliefon = reliefOn;
    AllSpolygon frame(1);
    Tnodes nodes;
    CreateModelFrame(nodes, frame[0], relief, box(), reliefon);
    nodelist = std::move(nodes);
    polymodel = std::move(frame);
    modelready = true;
    // The ring was emptied above, so the bare frame becomes the first state that can be restored.
    SaveUndo();
    m_display->modelReplaced();
}

bool PolygonSection::SetModelBox(bool force, const ModelBox &b)
{
    const bool changed = b.xmin != xmin || b.xmax != xmax || b.zmin != zmin || b.zmax != zmax;
    if (!force && !NodesFitBox(nodelist, {b.xmin, b.xmax, zmin, b.zmax}))
        return false;
    // Each side is decided separately: one that would cut off a free node stays put while the
    // others may still move. This matters when force has skipped the fit test.
    const NodesExtent free = InteriorNodesExtent(nodelist);
    if (b.xmin <= free.xmin)
        xmin = b.xmin;
    if (b.xmax >= free.xmax)
        xmax = b.xmax;
    if (b.zmax >= free.zmax)
        zmax = b.zmax;
    MoveFrameNodes(nodelist, box());
    m_display->boxChanged();
    return changed;
}

void PolygonSection::InsertPolygons(Tnodes &sourceNodes, AllSpolygon &sourcePolys)
{
    const arofcomplexM points = reliefinput;
    NewModel(points, !points.empty(), box());
    // The source is altered in place, its nodes shifted and its surface runs thinned, so the
    // caller should treat it as used up. The undo ring holds only the bare frame at this point.
    kestrane::InsertPolygons(sourceNodes, sourcePolys, nodelist, polymodel, relief, box());
    m_display->modelReplaced();
}

void PolygonSection::ReplaceLines(lines newLines)
{
    m_display->linesReplacing();
    drawnlines = std::move(newLines);
}

void PolygonSection::KeepCopy()
{
    polymodelcopy = CopyAllSpolygon(polymodel);
    nodelistcopy = CopyNodes(nodelist);
}

void PolygonSection::RestoreCopy()
{
    if (nodelistcopy.empty())
        return;
    polymodel = CopyAllSpolygon(polymodelcopy);
    nodelist = CopyNodes(nodelistcopy);
}

void PolygonSection::ClearCopies()
{
    polymodelcopy.clear();
    nodelistcopy.clear();
}

void PolygonSection::SaveUndo()
{
    PolygonSnapshot &s = m_ring.save();
    s.polys = CopyAllSpolygon(polymodel);
    s.nodes = CopyNodes(nodelist);
    s.drawn = CopyLines(drawnlines);
    s.box = box();
}

bool PolygonSection::Undo()
{
    const PolygonSnapshot *s = m_ring.undo();
    if (!s)
        return false;
    restore(*s);
    return true;
}

bool PolygonSection::Redo()
{
    const PolygonSnapshot *s = m_ring.redo();
    if (!s)
        return false;
    restore(*s);
    return true;
}

void PolygonSection::ResetUndo()
{
    m_ring.reset(-1);
}

void PolygonSection::restore(const PolygonSnapshot &s)
{
    polymodel = CopyAllSpolygon(s.polys);
    nodelist = CopyNodes(s.nodes);
    m_display->linesReplacing();
    drawnlines = CopyLines(s.drawn);
    // The box is set directly because the snapshot's nodes were saved with it; SetModelBox would
    // move the frame nodes again.
    xmin = s.box.xmin;
    xmax = s.box.xmax;
    zmin = s.box.zmin;
    zmax = s.box.zmax;
    m_display->snapshotRestored();
}

} // namespace kestrane
