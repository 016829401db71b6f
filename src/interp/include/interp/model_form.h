#pragma once
// The three model forms of a line (cell mesh, polygons, layers) and the switches between them:
// the mode buttons' commands as ordered steps on the main window, which a view carries out. The
// window implements the view; tests give one that records the calls.

namespace kestrane {

enum class ModelForm { Mesh, Polygon, Layered };

class ModelFormView
{
public:
    virtual ~ModelFormView() = default;
    virtual bool surveyReady() const = 0;
    virtual bool polygonChartVisible() const = 0;
    // The form whose mode button is pressed.
    virtual ModelForm activeForm() const = 0;
    // Deep copies of the polygon chart's polygons and nodes into the active line.
    virtual void storePolygonsInLine() = 0;
    virtual void SetLayeredView(bool on, bool restore) = 0;
    virtual void SetPolygonView(bool on) = 0;
    // The polygon chart's undo ring emptied down to the present model.
    virtual void resetPolygonUndo() = 0;
    // Exactly the form's mode button pressed.
    virtual void setModeButtons(ModelForm form) = 0;
    virtual void PlotObsPoints() = 0;
    virtual void showPolygonTools(bool shown) = 0;
    // The mesh tool window and the a priori boundary tools hidden, the boundary mode off.
    virtual void hideMeshTools() = 0;
    virtual void forward() = 0;
    // The Euler points and the element toolbox on the visible section chart.
    virtual void attachToVisibleChart() = 0;
};

class ModelFormController
{
public:
    explicit ModelFormController(ModelFormView &view) : m_view(view) { }

    // "Polygonal forward modeling": also when the polygon view is already on, which stores the
    // polygons, starts the undo ring again and recalculates.
    void enterPolygonMode();
    // "Mesh mode".
    void enterMeshMode();
    // "Arbitrary layered mode".
    void enterLayeredMode();
    // The polygon view left for another form: the polygons kept in the line, the view off.
    void leavePolygonView();

private:
    ModelFormView &m_view;
};

} // namespace kestrane
