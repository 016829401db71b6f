#pragma once
// What the headless commands of the main window (forward problem, line and method switching,
// observation settings) need of the windows and of the subsystems that live elsewhere: the
// polygon chart, the geological editor, the annotation toolbox, the borehole views, the
// layered-model dialog and the sounding engines, the mesh constructor and observation-settings
// dialogs, and the main window's own controls. The main window implements them; tests give fakes.
// Members that only show something do nothing by default.

#include <array>

#include "numerics/arrays.h"
#include "numerics/polygon_frame.h"
#include "numerics/polygon_model.h"
#include "survey/annotations.h"
#include "survey/boreholes.h"
#include "survey/layers.h"
#include "survey/mesh_constructor.h"
#include "survey/survey.h"
#include "survey/survey_lines.h"

namespace kestrane {

// The method flags of the layered engine, in the engine's order.
enum LayeredMethod : int {
    kLayeredGravity = 0,
    kLayeredMagnetics = 1,
    kLayeredSeismic = 2, // seismic refraction first arrivals
    kLayeredTem = 3,
    kLayeredReserved = 4, // always off
    kLayeredMt = 5,
    kLayeredVes = 6,
};
inline constexpr int kLayeredMethodCount = 7;
using LayeredMethodFlags = std::array<bool, kLayeredMethodCount>;

// The sounding methods that have a plot window.
enum class SoundingPlot { Srt, Tem, Ves, Mt };

// The three section charts of the main window, in the order the annotation toolbox looks for a
// visible one.
enum class SectionChart { Mesh, Contour, Polygon };

// A line record reached through its survey, so that the reference stays usable when the survey's
// line list grows; null when the index no longer names a line.
struct LineRecordRef {
    survey *owner = nullptr;
    int index = -1;

    tlinesd *get() const
    {
        if (!owner || index < 0 || static_cast<std::size_t>(index) >= owner->lines.size())
            return nullptr;
        return &owner->lines[static_cast<std::size_t>(index)];
    }
};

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
};

// The geological editor: its polygon model and drawn lines hold the a priori boundaries of the
// active line.
class GeologicalEditor
{
public:
    virtual ~GeologicalEditor() = default;
    virtual AllSpolygon &polygons() = 0;
    virtual Tnodes &nodes() = 0;
    virtual const lines &drawnLines() const = 0;
    // Frees the chart series of the present lines and takes the given ones.
    virtual void setDrawnLines(const lines &l) = 0;
};

// The annotation toolbox ("Element's toolbox").
class AnnotationToolbox
{
public:
    virtual ~AnnotationToolbox() = default;
    virtual allcoments &elements() = 0;
    virtual bool visible() const { return false; }
    // Writes each element's chart series back into its record.
    virtual void StoreElements() { }
    // Frees the series of every element and empties the list.
    virtual void ClearElements() { elements().clear(); }
    virtual void AttachChart(SectionChart chart) { }
    // Creates the chart series of every element.
    virtual void CreateElementSeries() { }
};

// The shown boreholes' chart objects.
class BoreholeViews
{
public:
    virtual ~BoreholeViews() = default;
    virtual void CreateBoreholeSeries(const arcar &boreholes) { }
};

// The layered-model dialog of the layered mode.
class LayeredModelDialog
{
public:
    virtual ~LayeredModelDialog() = default;
    // Takes a deep copy of the layers as the dialog's model.
    virtual void CopyLayers(const alayers &source) = 0;
    // The response of the dialog's model for the flagged methods, written into the calculated
    // values of the points and of the soundings.
    virtual void ForwardAll(const LayeredMethodFlags &flags) = 0;
    // A default start model from the main window's state, left as the dialog's model.
    virtual void InitFromMain() = 0;
    virtual void BuildStartModel() = 0;
    virtual const alayers &layers() const = 0;
};

// The sounding engines' current-line data and their plot windows.
class SoundingEngines
{
public:
    virtual ~SoundingEngines() = default;
    // The SRT, VES and MT engines work on the line's own arrays, so their edits reach the
    // record; the TEM engine keeps a copy and the time-domain setting.
    virtual void SetLineData(LineRecordRef line) { }
    virtual void SetTemData(const ProfileData &copy, bool timeDomain) { }
    // Prepares the VES stations again.
    virtual void VESPrepareAll() { }
    virtual bool plotVisible(SoundingPlot plot) const { return false; }
    virtual void hidePlot(SoundingPlot plot) { }
    // "Show SRT plot", "Show TDEM data", "Show VES plot", "Show MT plot": redraws and shows.
    virtual void showPlot(SoundingPlot plot) { }
};

// The "Mesh constructor" dialog around the node maker. The caller has given the maker the
// positions, sensor depths and the line's mesh settings (defaults filled in) and set the X and Z
// "In points" choices; exec shows them (its Z "In points" box enabled or not), lets the user
// change them and leaves in the maker the settings and the X and Z nodes they give, however the
// dialog was closed.
class MeshConstructorDialog
{
public:
    virtual ~MeshConstructorDialog() = default;
    virtual void exec(MeshConstructor &maker, bool zInPointsEnabled) = 0;
};

// Without a window: the nodes of the settings as they are.
class HeadlessMeshConstructor : public MeshConstructorDialog
{
public:
    void exec(MeshConstructor &maker, bool zInPointsEnabled) override;
};

// The "Observation settings" dialog.
class ObservationSettingsDialog
{
public:
    virtual ~ObservationSettingsDialog() = default;
    // Fills the dialog from the line's settings (already 18 entries or more) and points;
    // "Copy to other lines" is shown, unticked, when showCopy is set.
    virtual void LoadLineSettings(const survey &s, int line, bool showCopy) = 0;
    // Shows the dialog modally; its "Apply" writes the values back into the line and its points.
    // True when it was closed with OK.
    virtual bool exec(survey &s, int line) = 0;
    // "Copy to other lines" ticked (read after OK).
    virtual bool copyToOtherLines() const = 0;
};

// The main window's own controls and views as the commands drive them. Builds on what the line
// builder already tells the window (line selector, component selector, method buttons).
class MainWindowView : public SurveyLinesView
{
public:
    // Modes and visibility.
    virtual bool polygonMode() const { return false; } // "Polygonal forward modeling" is active
    virtual bool polygonChartVisible() const { return false; }
    virtual bool chartVisible(SectionChart chart) const { return chart == SectionChart::Mesh; }
    virtual bool absoluteCoordinates() const { return false; } // "Absolute coordinates" ticked

    // Status bar: panel 6 the misfit, panel 7 the stage text.
    virtual void setMisfitText(const std::string &text) { }
    virtual void setStageText(const std::string &text) { }
    virtual void processMessages() { }

    // Drawing.
    virtual void showDataGraphs() { } // the split panel of the data graphs
    virtual void setObsPoints(const arofcomplexM &pointsPositionDepth) { }
    virtual void clearObsPoints() { }
    virtual void DrawModel() { } // the mesh chart's model picture
    virtual void RedrawModel() { } // the model section of the active method
    virtual void Drawc() { } // the boreholes on the visible sections
    virtual void MarkLineOnMap() { }
    virtual void SetPolygonView() { }

    // Controls.
    virtual void setLineSelectorEnabled(bool enabled) { }
    virtual void setBoreholeSelectorVisible(bool visible) { }
    virtual void setLeftAxisOffset(SectionChart chart, double offset) { }
    // The mesh chart's default colour range (the pair its palette settings text carries).
    virtual void setDefaultColourRange(double low, double high) { }
    // Stores the old method's palette text and value range and applies the new one's.
    virtual void SwitchMethodPalette(int oldMethod, int newMethod) { }
    // The data graphs' cursor tool follows the observed series of the method.
    virtual bool observedSeriesHasPoints(int method) const { return false; }
    virtual void attachCursorTool(int method) { }
    // Both iteration lists of "View iterations" are emptied.
    virtual void clearIterations() { }
};

} // namespace kestrane
