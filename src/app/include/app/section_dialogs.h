#pragma once
// The main window's commands over the model section's values and pages: "Model histogram" (the
// colour range from the value distribution), "Set user isolines" (contour lines at chosen
// levels) and "Print preview" (data chart and model chart on a page with the information panel,
// a logo place and the aerial map of the survey for the preview's map picture).

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>

namespace kestrane {

class MapRequests;
class TMainForm;
class IsolinesDialog;
class HistogramDialog;
class InfoDialog;
struct survey;

// The aerial picture of the plan box (x1, y1)–(x2, y2) of a UTM zone at width × height pixels;
// an empty picture when there is none.
using AerialPictureFetch = std::function<QImage(int width, int height, int zone, double x1,
                                                double y1, double x2, double y2)>;

// The map picture of the preview: the aerial picture of a square box around the survey's points
// that carry a value of the active method (side 1.2 times the larger extent, centred on them),
// with the active line's such points joined by a red polyline. Nothing with fewer than two points
// or without an aerial picture.
QImage PreviewMapPicture(const survey &s, int width, int height, const AerialPictureFetch &fetch);

// What the three commands keep: the dialogs (made on first use, kept with the window) and the
// aerial picture's source, which tests replace.
class SectionDialogs : public QObject
{
    Q_OBJECT

public:
    explicit SectionDialogs(TMainForm &w);
    ~SectionDialogs() override;

    HistogramDialog &histogramDialog();
    IsolinesDialog &isolinesDialog();
    InfoDialog &infoDialog();
    AerialPictureFetch fetchAerial;

    void Modelhistogram1Click();
    void Setuserisolines1Click();
    void Printpreview1Click();

private:
    TMainForm &m_w;
    std::unique_ptr<MapRequests> m_requests;
};

class GravMagSectionsWindow;
// The tool bar of the gravity and magnetic sections window: the print preview of both panes,
// "Draw in surfer" and "Use as background" with the pane of the active method. Once per window.
void ConnectSectionsWindow(TMainForm &w, GravMagSectionsWindow &window);

// Makes the holder and wires the three menu items; "Print preview" waits for data.
SectionDialogs &WireSectionDialogs(TMainForm &w);

} // namespace kestrane
