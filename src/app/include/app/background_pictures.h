#pragma once
// The background picture behind the model section: a picture stretched between two corners in
// section units, drawn only below the topography, with the model pictures drawn semi-transparently
// over it; its show, remove and resize commands; the polygon chart's own background (a copy of
// the background picture or of the model picture under the polygons); and the picture as the
// inversion's picture coupling reads it.
//
// The block section's `overlaytool` carries the picture and `overlayseries` its corners (first
// left and top, then right and bottom); both move to the contour section while it is shown. The
// polygon chart's `bgimagetool` and `bgcornerseries` are the main window's (MainWindowData), made
// by the first polygon view and freed when new data are loaded.

#include <QImage>
#include <QPolygonF>
#include <QString>

#include <functional>

#include "numerics/arrays.h"

class QPainter;

namespace kestrane {

class MeshModel;
class ResForwardInvers;
class TMainForm;
class RectangleDialog;
struct MainWindowViews;
struct PictureTerm;

namespace plot {
class Axis;
class ImageItem;
} // namespace plot

// The area below the topography in pixels of the given axes: per X node the pixel of the
// surface, one pixel higher, then down to `bottom` under the last and the first node. Empty
// when the mesh has no X nodes.
QPolygonF TopographyClip(const MeshModel &mesh, const plot::Axis &h, const plot::Axis &v, double bottom);

// Puts a picture behind the section between (left, top) and (right, bottom), inactive until
// "Show background image" (what the loading of a picture or a SEG-Y file hands over).
void PlaceBackgroundPicture(TMainForm &w, const QImage &picture, complexM topLeft, complexM bottomRight);
// A grey raster (SEG-Y) as a picture.
QImage GreyImage(int width, int height, const std::vector<std::uint8_t> &grey);

// "Load background image" of a chosen file: a section file (".sec": its picture and corners,
// the corners in km when its second line says so), a picture Qt reads (".svg" for metafiles) or
// a SEG-Y file (".sgy"), its corners confirmed in "Set rectangle" (in the depth axis's display
// units); with "Insert topography" the picture is bent into the relief. False when nothing
// changed (a cancel, a section file without its picture, a picture that cannot be read; the
// last says why through the prompter).
bool LoadBackgroundImage(TMainForm &w, const QString &file);
// The open dialog of "Load background image" (empty: cancelled); tests replace it.
std::function<QString()> &ChooseBackgroundFile(TMainForm &w);

// "Use as background" of the sections window: the given contour picture (the picture of a
// section of the active line, in memory) goes behind the model section between the two corners
// of the section's extent; a model transparency of 0 becomes 50, another is kept; the picture is
// shown (on the contour section beneath its other items while that is shown, and on the polygon
// chart while that is shown). The corners and the transparency change only once the picture is
// in place. False, and nothing changes, for a picture without content or a section without
// extent.
bool UseSectionPictureAsBackground(TMainForm &w, const plot::ImageItem &section);

// "Show background image", "Remove background image", "Change sizes".
void ShowBackgroundImage(TMainForm &w);
void RemoveBackgroundImage(TMainForm &w);
void ResizeBackgroundImage(TMainForm &w);
// Reads the four edits of "Set rectangle" into the corners: left, top / f - d, right,
// bottom / f - d with d and f the block section's depth display offset and factor. Text that is
// no number leaves the corners as they were.
void ApplyBackgroundRect(TMainForm &w, const RectangleDialog &d);
// "Show background" and "Remove background" of the Modeling menu.
void ShowPolygonBackground(TMainForm &w, bool on);
// The polygon chart's background as the polygon view sets it up (making its tool and corners the
// first time), and their end when new data come.
void SetupPolygonBackground(TMainForm &w);
void FreePolygonBackground(TMainForm &w);

// The shown background picture and its corners for a "BG image" run: pixel row 0 at the
// smaller depth and column 0 at the smaller x. Empty when the run does not couple to the
// picture, when neither section chart is shown or when no picture is shown.
void HandPictureToEngine(const MainWindowViews &v, PictureTerm &picture, bool wanted);

// The clipping of the background pictures and the five menu items.
void WireBackgroundPictures(TMainForm &w);

} // namespace kestrane
