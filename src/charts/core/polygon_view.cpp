/*
 * Picks node marker colours, builds polygon captions, computes an axis scale and stores chart
 * settings as one line of words. The settings travel by position: the writer puts out four
 * colours, four margins and the font, the parser reads them back into optional values, and the
 * last function copies the colours into a view. Margins and font stay in the parsed result for the
 * caller.
 */
#include "charts/core/polygon_view.h"

#include <charconv>
#include <cmath>

#include "numerics/number_text.h"
#include "survey/polygon/polygon_frame.h"

namespace kestrane {

namespace {

// A property that yields no number is shown as its own text.
std::string valueText(const PolyProp &p)
{
    const auto v = PropToDouble(p);
    return v ? ValueToStr(*v, 1, true) : PropToText(p);
}

bool wholeNumber(std::string_view w, int &out)
{
    if (!w.empty() && w.front() == '+')
        w.remove_prefix(1);
    if (w.empty())
        return false;
    // The whole word must be consumed, so "12px" fails although its digits parse.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), out);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

} // namespace

std::optional<int> PolygonView::NodeMarkerColour(int index, const tnode &node) const
{
    if (index < 4)
        return std::nullopt;
    // Order sets priority: a fixed node that also has a frame class gets the frame colour.
    if (node.frameclass >= kFrameLeft)
        return colourframe;
    if (node.fixed)
        return colourfixed;
    return node.topoclass <= 1 ? colourouter : colourinterior;
}

void PolygonView::clearSelection()
{
    selshapes.clear();
    selgroups.clear();
    selsubs.clear();
}

std::optional<std::string> PolygonCaption(const aaa &slots, bool showcaptions,
                                          const CaptionContext &line)
{
    if (!showcaptions)
        return PropToText(slots[7]);
    const auto kind = PropToInt(slots[8]);
    if (!kind)
        return std::nullopt;
    const PolyProp &density = slots[kSlotDensity];
    const PolyProp &susceptibility = slots[kSlotSusceptibility];
    switch (*kind) {
    // With neither field present the caption is empty text, not nullopt.
    case 0: {
        std::string text;
        if (line.hasGravity)
            text = valueText(density) + " ";
        if (line.hasMagnetics)
            text += valueText(susceptibility);
        return text;
    }
    case 1: return valueText(line.method == 1 ? susceptibility : density);
    case 2: return valueText(density);
    case 3: return valueText(susceptibility);
    case 4: return PropToText(slots[7]);
    default: return std::nullopt;
    }
}

double PixelsPerUnit(double pixels, double minimum, double maximum)
{
    const double range = maximum - minimum;
    // 800 pixels over -100 to 300 give 2 per unit; an empty or reversed range gives 1.
    const double r = range > 1e-10 ? pixels / range : 1.0;
    return r == 0.0 || !std::isfinite(r) ? 1.0 : r;
}

std::string PolygonSettingsText(const PolygonView &view, const std::array<int, 4> &margins,
                                std::string_view fontText)
{
    std::string t;
    for (int c : {view.colourouter, view.colourfixed, view.colourinterior, view.colourframe})
        t += " " + std::to_string(c);
    for (int m : margins)
        t += " " + std::to_string(m);
    t += " ";
    t += fontText;
    return t;
}

std::optional<PolygonSettings> ParsePolygonSettings(std::string_view text)
{
    const arofstrM words = ParseWordLine(text);
    if (words.empty())
        return std::nullopt;
    PolygonSettings s;
    // A short line is accepted: three words set three colours only. One bad word among the first
    // eight rejects everything.
    for (std::size_t k = 0; k < 8 && k < words.size(); ++k) {
        int v = 0;
        if (!wholeNumber(words[k], v))
            return std::nullopt;
        if (k < 4)
            s.colours[k] = v;
        else
            s.margins[k - 4] = v;
    }
    if (words.size() > 8)
        s.font = words[8];
    return s;
}

void ApplyPolygonSettings(const PolygonSettings &s, PolygonView &view)
{
    // Same order as the writer; a colour that was not read keeps the view's current value.
    int *colours[] = {&view.colourouter, &view.colourfixed, &view.colourinterior,
                      &view.colourframe};
    for (std::size_t k = 0; k < 4; ++k)
        if (s.colours[k])
            *colours[k] = *s.colours[k];
}

} // namespace kestrane
