#pragma once
// The main window's own controls and views as the commands drive them, with the tools that live
// in the main window (the annotation toolbox, the observation-settings dialog). The main window
// implements them; tests give fakes. Members that only show something do nothing by default.
#include "interp/chart_services.h"
#include "numerics/arrays.h"
#include "survey/annotations.h"
#include "survey/survey.h"

namespace kestrane {

// What the line builder tells the main window. Every member does nothing by default.
class SurveyLinesView
{
public:
    virtual ~SurveyLinesView() = default;
    // The line selector: its items (line names), the chosen one, and whether it is shown.
    virtual void setLineSelector(const arofstrM &items, int index, bool shown) {}
    // The component selector: hidden, or shown with the component texts and the chosen one.
    virtual void hideComponentSelector() {}
    virtual void showComponentSelector(const arofstrM &items, int index) {}
    // The method buttons: which are enabled, and the active method (kGravity, kMagnetics).
    virtual void setMethodButtons(bool gravity, bool magnetics, int method) {}
    // The annotation elements shown with the lines are discarded.
    virtual void clearAnnotations() {}
    // The data graphs are drawn again.
    virtual void plotGraphs() {}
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
    // The mesh chart's colour range: what the line switch stores for the method it leaves and
    // gives back to the line it loads. (0, 0) without a chart.
    virtual complexM colourRange() const { return {0.0, 0.0}; }
    virtual void setColourRange(double low, double high) { }
    // Stores the old method's palette text and value range and applies the new one's.
    virtual void SwitchMethodPalette(int oldMethod, int newMethod) { }
    // The data graphs' cursor tool follows the observed series of the method.
    virtual bool observedSeriesHasPoints(int method) const { return false; }
    virtual void attachCursorTool(int method) { }
    // Both iteration lists of "View iterations" are emptied.
    virtual void clearIterations() { }
};

} // namespace kestrane
