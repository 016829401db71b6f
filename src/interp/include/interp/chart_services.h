#pragma once
// What the main window's commands need of the section charts: which chart is meant, the polygon
// chart's model and the mesh constructor dialog. The charts' window side implements them; tests
// give fakes.
#include "survey/mesh_constructor.h"
#include "survey/polygon/polygon_frame.h"
#include "survey/polygon/polygon_model.h"

namespace kestrane {

// The three section charts of the main window, in the order the annotation toolbox looks for a
// visible one.
enum class SectionChart { Mesh, Contour, Polygon };

// The polygon chart's model (its polygons and shared nodes) and the operations on it that the
// commands call.
class PolygonChartModel
{
public:
    virtual ~PolygonChartModel() = default;
    virtual AllSpolygon &polymodel() = 0;
    virtual Tnodes &nodelist() = 0;
    virtual ModelBox box() const = 0;
    // Replaces the model by an empty frame on the box; relief points are (position, elevation).
    virtual void NewModel(const arofcomplexM &reliefPoints, bool reliefOn, const ModelBox &box) = 0;
    // Empties the chart's selection list.
    virtual void clearSelection() { }
    // The frame nodes move onto the box, which the model takes (its top unchanged); the caller
    // has checked that the nodes fit it.
    virtual void MoveToBox(const ModelBox &box) { }
    // Drops a drawing or drag under way: it belongs to the model shown, not to the next one.
    virtual void DropEdit() { }
};

// The "Mesh constructor" dialog around the node maker. The caller has given the maker the
// positions, sensor depths and the line's mesh settings (defaults filled in) and set the X and Z
// "In points" choices; exec shows them (its Z "In points" box enabled or not), lets the user
// change them and leaves in the maker the settings and the X and Z nodes they give, however the
// dialog was closed. True when it was closed with "Apply".
class MeshConstructorDialog
{
public:
    virtual ~MeshConstructorDialog() = default;
    virtual bool exec(MeshConstructor &maker, bool zInPointsEnabled) = 0;
};

// Without a window: the nodes of the settings as they are.
class HeadlessMeshConstructor : public MeshConstructorDialog
{
public:
    bool exec(MeshConstructor &maker, bool zInPointsEnabled) override;
};

} // namespace kestrane
