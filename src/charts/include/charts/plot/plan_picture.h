#pragma once
// Pictures laid under the plan views of the stations: a picture file (raster, or SVG as a vector
// picture), a DXF drawing drawn into a vector picture, and the palette of the value maps made
// from the stations' own values.

#include <QImage>
#include <QPicture>
#include <QRectF>
#include <QString>

namespace kestrane {

struct DxfDrawing;
class TPseudoSection2d;

struct LoadedPicture {
    QImage image;
    QPicture picture;
    QRectF rect;
    bool ok = false;
};

// A raster picture, or an SVG (our stand-in for the old metafiles) as a vector picture. Pictures
// of more pixels than a sane bound are refused rather than allocated.
LoadedPicture LoadPlanPicture(const QString &file);

// The drawing as a vector picture with y running down; `rect` gets its extents in the picture.
QPicture DxfPicture(const DxfDrawing &d, QRectF &rect);

// The value map's section: 30 levels, no contour lines and no levels of the user's, colours
// blue-white-red for topography, else the six colours of the field maps.
void SetPlanValuePalette(TPseudoSection2d &section, bool topography);

} // namespace kestrane
