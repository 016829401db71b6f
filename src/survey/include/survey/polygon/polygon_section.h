#pragma once
// The polygon model of one section as the polygon chart holds it: groups, shared nodes and drawn
// lines, the model box, the relief of the section top, the edit copies, the slots new polygons
// receive and an undo ring of 125 snapshots. Headless: the chart widget owns one and draws it,
// tests use one without a window.
//
// A display registers itself and is told what to redraw; the model never draws.

#include "numerics/arrays.h"
#include "numerics/undo_ring.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// What a display of the model follows. Every member does nothing by default.
class PolygonDisplay
{
public:
    virtual ~PolygonDisplay() = default;
    // The drawn lines are about to be replaced: whatever draws them goes.
    virtual void linesReplacing() { }
    // The box changed (and the frame nodes with it): axes, scale and shapes follow.
    virtual void boxChanged() { }
    // A new model (the bare frame, or a model read or inserted) is in place.
    virtual void modelReplaced() { }
    // An undo snapshot was restored: box, shapes and lines follow; an edit under way is over.
    virtual void snapshotRestored() { }
};

// One state of the undo ring. Neither the relief nor anything of the display is kept.
struct PolygonSnapshot {
    AllSpolygon polys;
    Tnodes nodes;
    lines drawn;
    ModelBox box;
};

class PolygonSection
{
public:
    static constexpr int undocapacity = 125;
    using Ring = UndoRing<PolygonSnapshot, undocapacity>;

    PolygonSection();
    PolygonSection(const PolygonSection &) = delete;
    PolygonSection &operator=(const PolygonSection &) = delete;

    void setDisplay(PolygonDisplay *display) { m_display = display ? display : &m_none; }

    // --- the model ---------------------------------------------------------------------------
    AllSpolygon polymodel; // group 0, sub-polygon 0 is the frame
    Tnodes nodelist;
    lines drawnlines;
    AllSpolygon polymodelcopy; // edit copies
    Tnodes nodelistcopy;
    double xmin = 0.0, xmax = 1000.0; // the box (m); z is depth, zmax the bottom
    double zmin = 0.0, zmax = 100.0;
    bool reliefon = false;
    arofcomplexM relief;      // (x, depth below the highest relief point)
    arofcomplexM reliefinput; // (x, elevation) as the owner gave them
    // The two numbers of a polygon block's second line: kept from the last block read and
    // written back into every block written.
    double blockvalues[2] = {0.0, 0.0};
    // The slots every polygon created on this model receives.
    PolygonDefaults defaultprops;
    bool modelready = false; // a model was made or read

    ModelBox box() const { return {xmin, xmax, zmin, zmax}; }

    // (x, elevation) points to depths below the highest one; a single point stays as it is.
    void SetReliefPoints(const arofcomplexM &points);
    // Replaces the model by an empty frame on the box (the top follows the relief when the flag
    // is set); empties the edit copies, the lines and the undo ring, whose first snapshot the
    // frame becomes. The box rules of SetModelBox apply with the nodes held before: callers that
    // shrink the box empty the node list first.
    void NewModel(const arofcomplexM &reliefPoints, bool reliefOn, const ModelBox &box);
    // Without force, false and nothing changed when the free nodes do not fit the new box
    // (zmin is not tested). Otherwise each side that would not cut off a free node is taken,
    // the top never moves, and the frame nodes follow. True when the request differed from the
    // box, also when some sides were kept.
    bool SetModelBox(bool force, const ModelBox &box);
    // Replaces the model by a fresh frame of the current box and relief and fits the source
    // model into it (nodes beyond the box are squeezed into its outer twentieth, depths into
    // its bottom tenth). The source arrays are changed on the way; they must pass
    // CheckPolygonModel.
    void InsertPolygons(Tnodes &sourceNodes, AllSpolygon &sourcePolys);
    // Replaces the drawn lines (the display lets go of the old ones first).
    void ReplaceLines(lines newLines);

    // --- edit copies -------------------------------------------------------------------------
    void KeepCopy();
    // Back to the edit copies, when there are any.
    void RestoreCopy();
    void ClearCopies();

    // --- undo ring ---------------------------------------------------------------------------
    void SaveUndo();
    // One stamp older or newer; false (and nothing changed) when the ring does not hold it.
    bool Undo();
    bool Redo();
    // Empties the ring; the next snapshot gets stamp 0.
    void ResetUndo();
    int undostamp() const { return m_ring.currentStamp(); }
    const Ring &ring() const { return m_ring; }

private:
    void restore(const PolygonSnapshot &s);

    PolygonDisplay m_none;
    PolygonDisplay *m_display = &m_none;
    Ring m_ring;
};

} // namespace kestrane
