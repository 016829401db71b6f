#include "charts/plot/chart_data.h"

#include <algorithm>
#include <cmath>

namespace kestrane::plot {

ChartData::ChartData()
    : m_axes{Axis(AxisSide::Left, this), Axis(AxisSide::Right, this), Axis(AxisSide::Top, this),
             Axis(AxisSide::Bottom, this)}
{
    title.font.size = 10;
    plotFrame.color = kColorGray;
    legend.frame.color = kColorGray;
}

ChartData::~ChartData() = default;

std::optional<AxisSide> ChartData::sideOf(const Axis &a) const
{
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        if (&m_axes[i] == &a)
            return AxisSide(i);
    }
    return std::nullopt;
}

Series *ChartData::addSeries(std::unique_ptr<Series> series)
{
    Series *raw = series.get();
    m_series.push_back(std::move(series));
    return raw;
}

void ChartData::removeSeries(const Series *series)
{
    std::erase_if(m_series, [&](const auto &s) { return s.get() == series; });
}

std::unique_ptr<Series> ChartData::takeSeries(const Series *series)
{
    const auto it = std::find_if(m_series.begin(), m_series.end(),
                                 [&](const auto &s) { return s.get() == series; });
    if (it == m_series.end())
        return nullptr;
    std::unique_ptr<Series> owned = std::move(*it);
    m_series.erase(it);
    return owned;
}

int ChartData::margin(int index) const
{
    switch (index) {
    case 0: return MarginLeft;
    case 1: return MarginTop;
    case 2: return MarginRight;
    case 3: return MarginBottom;
    default: return 0;
    }
}

void ChartData::setMargin(int index, int pixels)
{
    switch (index) {
    case 0: MarginLeft = pixels; break;
    case 1: MarginTop = pixels; break;
    case 2: MarginRight = pixels; break;
    case 3: MarginBottom = pixels; break;
    default: break;
    }
}

int ChartData::indexOf(const Series *series) const
{
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        if (m_series[i].get() == series)
            return int(i);
    }
    return -1;
}

ImageItem *ChartData::addImage()
{
    m_images.push_back(std::make_unique<ImageItem>());
    return m_images.back().get();
}

ImageItem *ChartData::addImage(std::unique_ptr<ImageItem> item)
{
    if (!item)
        return nullptr;
    m_images.push_back(std::move(item));
    return m_images.back().get();
}

std::unique_ptr<ImageItem> ChartData::takeImage(const ImageItem *item)
{
    const auto it = std::find_if(m_images.begin(), m_images.end(),
                                 [&](const auto &s) { return s.get() == item; });
    if (it == m_images.end())
        return nullptr;
    std::unique_ptr<ImageItem> owned = std::move(*it);
    m_images.erase(it);
    return owned;
}

void ChartData::removeImage(const ImageItem *item)
{
    std::erase_if(m_images, [&](const auto &s) { return s.get() == item; });
}

void ChartData::moveImage(const ImageItem *item, int newIndex)
{
    auto it = std::find_if(m_images.begin(), m_images.end(),
                           [&](const auto &s) { return s.get() == item; });
    if (it == m_images.end())
        return;
    auto owned = std::move(*it);
    m_images.erase(it);
    newIndex = std::clamp(newIndex, 0, int(m_images.size()));
    m_images.insert(m_images.begin() + newIndex, std::move(owned));
}

bool ChartData::axisInUse(AxisSide side) const
{
    const bool horizontal = side == AxisSide::Top || side == AxisSide::Bottom;
    for (const auto &s : m_series) {
        if (s->active && (horizontal ? s->horizAxis : s->vertAxis) == side)
            return true;
    }
    for (const auto &im : m_images) {
        if (im->active && (horizontal ? im->horizAxis : im->vertAxis) == side)
            return true;
    }
    return false;
}

std::optional<std::pair<double, double>> ChartData::axisDataLimits(const Axis &a) const
{
    const auto side = sideOf(a);
    if (!side)
        return std::nullopt;
    const bool horizontal = *side == AxisSide::Top || *side == AxisSide::Bottom;
    bool any = false;
    double lo = 0, hi = 0;
    for (const auto &s : m_series) {
        if (!s->active)
            continue;
        double l = 0, h = 0;
        bool has = false;
        if (horizontal && s->horizAxis == *side && !s->NoAutoX)
            has = s->extentX(l, h);
        else if (!horizontal && s->vertAxis == *side && !s->NoAutoY)
            has = s->extentY(l, h);
        if (!has)
            continue;
        lo = any ? std::min(lo, l) : l;
        hi = any ? std::max(hi, h) : h;
        any = true;
    }
    if (!any)
        return std::nullopt;
    return std::make_pair(lo, hi);
}

void ChartData::adjustAxes()
{
    for (Axis &a : m_axes)
        a.AdjustRange();
}

void ChartData::equalizeScales()
{
    Axis *axes[2] = {&leftAxis(), &bottomAxis()};
    // Limits we widened last time and nobody changed since: start again from the requested ones.
    for (std::size_t i = 0; i < 2; ++i) {
        EqualizedLimits &e = m_equalized[i];
        if (e.set && axes[i]->Minimum == e.appliedMin && axes[i]->Maximum == e.appliedMax) {
            axes[i]->Minimum = e.requestedMin;
            axes[i]->Maximum = e.requestedMax;
        }
        e.set = false;
    }
    if (leftAxis().EqualScale != 1 || leftAxis().Logarithmic || bottomAxis().Logarithmic)
        return;

    double perPixel[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const ScaleMap m = axes[i]->scaleMap();
        const double pixels = std::fabs(m.pixelOfMaximum - m.pixelOfMinimum);
        if (!(pixels > 0) || !std::isfinite(m.maximum - m.minimum))
            return;
        perPixel[i] = (m.maximum - m.minimum) / pixels;
    }
    const double unit = std::max(perPixel[0], perPixel[1]);
    const std::size_t narrow = perPixel[0] < perPixel[1] ? 0 : 1;
    if (perPixel[narrow] == unit)
        return;
    Axis &a = *axes[narrow];
    const ScaleMap m = a.scaleMap();
    const double centre = (m.minimum + m.maximum) / 2;
    const double half = unit * std::fabs(m.pixelOfMaximum - m.pixelOfMinimum) / 2;
    EqualizedLimits &e = m_equalized[narrow];
    e.requestedMin = a.Minimum;
    e.requestedMax = a.Maximum;
    a.Minimum = centre - half;
    a.Maximum = centre + half;
    e.appliedMin = a.Minimum;
    e.appliedMax = a.Maximum;
    e.set = true;
}

void ChartData::saveScales()
{
    if (m_zoomed)
        return;
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        const Axis &a = m_axes[i];
        m_saved[i] = {a.Automatic, a.AutomaticMinimum, a.AutomaticMaximum, a.Minimum, a.Maximum};
    }
    m_zoomed = true;
}

void ChartData::zoomToPixels(const QRectF &r)
{
    saveScales();
    for (Axis &a : m_axes) {
        const double p0 = a.Horizontal ? r.left() : r.top();
        const double p1 = a.Horizontal ? r.right() : r.bottom();
        const double v0 = a.pixelToValue(p0);
        const double v1 = a.pixelToValue(p1);
        if (std::isfinite(v0) && std::isfinite(v1) && v0 != v1)
            a.setMinMax(std::min(v0, v1), std::max(v0, v1));
    }
}

void ChartData::panPixels(const QPointF &from, const QPointF &to)
{
    saveScales();
    for (Axis &a : m_axes) {
        const ScaleMap m = a.scaleMap();
        const double u = m.pixelToValue(a.Horizontal ? from.x() : from.y());
        const double w = m.pixelToValue(a.Horizontal ? to.x() : to.y());
        const double d = m.transform(u) - m.transform(w);
        if (!std::isfinite(d) || d == 0)
            continue;
        const double lo = m.inverse(m.transform(a.Minimum) + d);
        const double hi = m.inverse(m.transform(a.Maximum) + d);
        if (std::isfinite(lo) && std::isfinite(hi))
            a.setMinMax(lo, hi);
    }
}

void ChartData::undoZoom()
{
    if (!m_zoomed)
        return;
    m_zoomed = false;
    for (std::size_t i = 0; i < m_axes.size(); ++i) {
        Axis &a = m_axes[i];
        const SavedScale &s = m_saved[i];
        a.setMinMax(s.minimum, s.maximum);
        a.Automatic = s.automatic;
        a.AutomaticMinimum = s.automaticMinimum;
        a.AutomaticMaximum = s.automaticMaximum;
    }
    adjustAxes();
}

std::pair<double, double> ChartData::unzoomedLimits(AxisSide side) const
{
    if (m_zoomed) {
        const SavedScale &s = m_saved[std::size_t(side)];
        return {s.minimum, s.maximum};
    }
    const Axis &a = axis(side);
    return {a.Minimum, a.Maximum};
}

DrawContext ChartData::drawContext(const Series &series) const
{
    DrawContext ctx;
    ctx.horiz = axis(series.horizAxis).scaleMap();
    ctx.vert = axis(series.vertAxis).scaleMap();
    ctx.plot = m_layout.plotRect;
    return ctx;
}

} // namespace kestrane::plot
