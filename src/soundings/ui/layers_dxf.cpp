// The DXF drawing of the layered model: the model is drawn on an integer canvas of 1/1000 drawing
// unit, the drawing unit being a metre times the metre scale and the horizontal or vertical
// scale; depth grows downward as on the screen.

#include <algorithm>
#include <cmath>

#include "charts/dxf_writer.h"
#include "charts/plot/chart.h"
#include "charts/plot/scale_match.h"
#include "numerics/interpolation.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"
#include "soundings/ui/layered_model_dialog.h"

namespace kestrane {

namespace {

constexpr double kCanvasUnit = 0.001;

// The labels that remain of an axis: the trailing run that keeps the direction of the last two
// (a label that wrapped around, or a repeated one, ends it).
std::size_t trailingRunStart(const arofdoubleM &values)
{
    const std::size_t n = values.size();
    if (n < 2)
        return 0;
    // The last two labels set the direction, then the run grows backwards. For 0, 50, 100, 0, 50
    // it ascends from the second 0, because 100 is above it, and the result is 3: only the last
    // two labels are kept.
    const bool ascending = values[n - 1] >= values[n - 2];
    std::size_t start = n - 1;
    while (start > 0
           && (ascending ? values[start - 1] <= values[start] : values[start - 1] >= values[start]))
        --start;
    return start;
}

double labelValue(const plot::Axis &a, const std::string &text)
{
    // Undoes the axis display, where shown = (value + offset) * factor. With factor 2 and offset
    // 10 the label 50 gives 50 / 2 - 10 = 15. A factor of 0 cannot be divided by, so the number is
    // taken as it is.
    const double shown = StrToValue(text);
    return a.DisplayFactor != 0 ? shown / a.DisplayFactor - a.DisplayOffset : shown;
}

} // namespace

Expected<void> ExportLayersDXF(const LayeredModel &model, const std::string &fileName,
                               const OutputScales &scales, plot::Chart &section, bool drawLabels,
                               int kind)
{
    // Checked before the file is opened, so bad scales leave an existing file untouched. Infinity
    // passes the test against 0 and needs the separate one.
    for (double s : {scales.H, scales.V, scales.S})
        if (isMissing(s) || !(s > 0.0) || !std::isfinite(s))
            return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "The output scales must be numbers above 0."),
                            {});
    // u is the number of canvas units per metre before the directional scale. With S = 0.5 and H =
    // 2, x = 3 m gives 3 * 500 * 2 = 3000 canvas units, or 3 drawing units.
    const double h = scales.H, v = scales.V, u = 1000.0 * scales.S;
    // Brings the axes up to date before their limits and offset are read below.
    section.relayout();
    const plot::Axis &depthAxis = section.leftAxis();
    const plot::Axis &alongAxis = section.bottomAxis();
    const double offset = depthAxis.DisplayOffset;
    const double axisMax = depthAxis.Maximum, axisMin = depthAxis.Minimum;
    // Canvas coordinates, then drawing units (y up).
    const auto cx = [&](double x) { return roundHalfEven(x * u * h); };
    // Depth is shifted by the axis offset before scaling; point then turns the sign, as y grows
    // upward in the drawing. With offset 0, S = 1 and V = 2, a depth of 2.5 m becomes 5000 and is
    // drawn at y = -5.
    const auto cy = [&](double depth) { return roundHalfEven((depth + offset) * u * v); };
    const auto point = [&](double x, double depth) {
        return std::make_pair(cx(x) * kCanvasUnit, -cy(depth) * kCanvasUnit);
    };
    const std::size_t n = model.layers.size();

    return WriteDxfFile(fileName, {"0", "labels", "axises"}, [&](DxfSink &draw) {
        for (std::size_t i = 0; i < n; ++i) {
            // The first layer begins at the relief, the others at their own boundary. Skipping an
            // empty top also keeps front() and back() below valid.
            const arofcomplexM top = i == 0 ? model.ReliefPoints() : model.layers[i].boundary;
            if (top.empty())
                continue;
            std::vector<std::pair<double, double>> ring;
            for (const complexM &p : top)
                ring.push_back(point(p.re, p.im));
            if (i + 1 < n) {
                const arofcomplexM &next = model.layers[i + 1].boundary;
                // The lower boundary is walked backwards, so the outline goes along the top and
                // returns along the bottom instead of crossing itself.
                for (auto p = next.rbegin(); p != next.rend(); ++p)
                    ring.push_back(point(p->re, p->im));
            } else {
                ring.push_back(point(top.back().re, top.back().im));
                ring.push_back(point(top.front().re, top.front().im));
            }
            draw.polyline(ring, true);
        }

        draw.setLayer("labels");
        // The range test protects the index into params below.
        if (drawLabels && kind >= 0 && kind < kLayerParamKinds) {
            // Text height is a fortieth of the depth axis: a span of 100 m with S = V = 1 gives
            // 2500 canvas units, 2.5 in the drawing.
            const double font = roundHalfEven(std::fabs(axisMax - axisMin) * v * u / 40.0);
            const auto topAt = [&](std::size_t i, double x) {
                return i == 0 ? InterpPoints(model.ReliefPoints(), x)
                              : InterpPoints(model.layers[i].boundary, x);
            };
            for (std::size_t i = 0; i < n; ++i) {
                const arofdoubleM &values = model.layers[i].params[std::size_t(kind)];
                const int count = int(values.size());
                const arofdoubleM xs = model.ParameterNodeX(count);
                for (int j = 0; j < count; ++j) {
                    const double x = xs[std::size_t(j)];
                    // The label sits halfway between top and bottom of the layer, both cut at the
                    // axis maximum. With a top at 20, the next boundary at 60 and a maximum of 50,
                    // it lands at 35 and not at 40. The last layer has no lower boundary and ends
                    // at the maximum.
                    const double upper =
                        i == 0 ? topAt(0, x) : std::min(topAt(i, x), axisMax);
                    const double lower = i + 1 < n ? std::min(topAt(i + 1, x), axisMax) : axisMax;
                    const auto at = point(x, (upper + lower) / 2.0);
                    // In DXF's codes 0 is left, 1 centre and 2 right: the first label starts at
                    // its node and the last ends there, so neither sticks out past the profile. A
                    // single label is centred.
                    const int hJust = count == 1 ? 1 : j == 0 ? 0 : j == count - 1 ? 2 : 1;
                    draw.text(ValueToStr(values[std::size_t(j)], 1, true), at.first, at.second,
                              font * kCanvasUnit, hJust, 3);
                }
            }
        }

        draw.setLayer("axises");
        // L and the tick length t stay in canvas units and are converted where they are drawn,
        // while font is converted already. A span of 100 m at scale 1 gives L = 100000, t = 2500
        // and a font of 3.125.
        const double L = roundHalfEven(std::fabs(axisMax - axisMin) * v * u);
        const double t = std::floor(L / 40.0);
        const double font = roundHalfEven(L / 32.0) * kCanvasUnit;
        axparams axpar;
        axpar.chart = &section;
        axpar.axis = 0;
        CollectAxisLabels(axpar);
        {
            arofdoubleM values;
            for (const std::string &label : axpar.labels)
                values.push_back(labelValue(alongAxis, label));
            const double y0 = roundHalfEven(axpar.y1 * u * v);
            // Ticks point down from the axis line by t and the texts start at 2t. With y0 = 100000
            // and t = 2500 the tick runs from -100 to -102.5 and the label is at -105.
            for (std::size_t k = trailingRunStart(values); k < values.size(); ++k) {
                const double x = cx(values[k]) * kCanvasUnit;
                draw.segment(x, -y0 * kCanvasUnit, x, -(y0 + t) * kCanvasUnit);
                draw.text(axpar.labels[k], x, -(y0 + 2 * t) * kCanvasUnit, font, 1, 3);
            }
        }
        // The same structure is used again for the depth axis, so the labels of the first axis
        // must be drawn before this point.
        axpar.axis = 1;
        CollectAxisLabels(axpar);
        {
            arofdoubleM shown, values;
            for (const std::string &label : axpar.labels) {
                shown.push_back(StrToValue(label));
                values.push_back(labelValue(depthAxis, label));
            }
            const double x0 = roundHalfEven(axpar.x1 * u * h);
            // The run is judged on the numbers as printed, the position comes from the converted
            // depths. With factor -1 and offset -200 the label 30 means depth 170; cy adds the
            // offset again, and at scale 1 the tick is at y = 30.
            for (std::size_t k = trailingRunStart(shown); k < values.size(); ++k) {
                const double y = -cy(values[k]) * kCanvasUnit;
                draw.segment(x0 * kCanvasUnit, y, (x0 - t) * kCanvasUnit, y);
                draw.text(axpar.labels[k], (x0 - t) * kCanvasUnit, y, font, 2, 2);
            }
        }
    });
}

} // namespace kestrane
