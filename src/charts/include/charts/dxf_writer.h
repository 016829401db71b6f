#pragma once
// DXF drawings written through dxflib: the tables with the named layers, then the entities a
// caller adds, the whole file replaced at once. The exports of the polygon chart and of the
// layered model draw through it.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "numerics/expected.h"

class DL_Dxf;
class DL_WriterA;

namespace kestrane {

// The entities of one drawing, written in the order given, in drawing units.
class DxfSink
{
public:
    DxfSink(DL_Dxf &dxf, DL_WriterA &w) : m_dxf(dxf), m_w(w) { }

    // The layer of the entities that follow ("0" at first).
    void setLayer(const std::string &layer) { m_layer = layer; }

    void polyline(const std::vector<std::pair<double, double>> &points, bool closed);
    // A solid fill of colour 0xRRGGBB inside the ring.
    void fill(const std::vector<std::pair<double, double>> &ring, int rgb);
    void segment(double x1, double y1, double x2, double y2);
    // hJust 0 left, 1 centre, 2 right; vJust 2 middle, 3 top.
    void text(const std::string &s, double x, double y, double height, int hJust, int vJust);

private:
    DL_Dxf &m_dxf;
    DL_WriterA &m_w;
    std::string m_layer = "0";
};

// Writes the drawing with the given layers (solid black, "0" among them) to fileName.
Expected<void> WriteDxfFile(const std::string &fileName, const std::vector<std::string> &layers,
                            const std::function<void(DxfSink &)> &draw);

} // namespace kestrane
