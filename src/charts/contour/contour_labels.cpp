/*
 * Prepares and draws the annotation of a contour chart: line colours that stand out from the
 * bands, thinned label texts, label positions and the colour bar. Label placement works on a grid
 * whose cells hold a level number, or -1 where they are free. PlaceLabelsOnGrid handles levels in
 * ascending order, collects places with search and boxClear, and writes the chosen boxes back into
 * the grid, so earlier levels take room from later ones.
 */
#include "charts/contour/contour_labels.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

#include "charts/plot/colors.h"
#include "charts/plot/rich_text.h"
#include "numerics/color_values.h"
#include "numerics/number_text.h"
#include "charts/core/contour_section.h"

namespace kestrane {

namespace {

// Channels are clamped separately, so a colour can change hue once one reaches its limit; it comes
// back unchanged when all three have, which ends the searches below.
int stepChannels(int c, int d)
{
    const int r = std::clamp(redOf(c) + d, 0, 255);
    const int g = std::clamp(greenOf(c) + d, 0, 255);
    const int b = std::clamp(blueOf(c) + d, 0, 255);
    return rgbColor(r, g, b);
}

} // namespace

// Moves the colour of each shown line away from the band colours and from lines handled before it.
// One search brightens, the other darkens, and the nearer result wins. The outcome depends on line
// order.
void MakeUniqueLineColors(const arofboolM &lineshown, arofintM &linecolors,
                          const arofintM &bandcolors)
{
    std::vector<int> earlier;
    for (std::size_t i = 0; i < linecolors.size(); ++i) {
        // Hidden lines keep their colour and do not block it for others; an index beyond lineshown
        // counts as shown.
        if (i < lineshown.size() && !lineshown[i])
            continue;
        const auto collides = [&](int x) {
            return std::find(bandcolors.begin(), bandcolors.end(), x) != bandcolors.end()
                   || std::find(earlier.begin(), earlier.end(), x) != earlier.end();
        };
        const int c = linecolors[i];
        int a = c;
        // White is refused here even when nothing else uses it, and the search leaves it only if
        // it cannot step further.
        while (collides(a) || a == 0xFFFFFF) {
            const int next = stepChannels(a, 1);
            if (next == a)
                break;
            a = next;
        }
        int b = c;
        while (collides(b)) {
            const int next = stepChannels(b, -1);
            if (next == b)
                break;
            b = next;
        }
        const long long db = std::llabs(static_cast<long long>(b) - c);
        const long long da = std::llabs(static_cast<long long>(a) - c);
        // The distance is that of the packed numbers. A colliding grey of 128 in all channels goes
        // to 129 or 127, equally far, and the tie goes to the brighter one. Black is not taken
        // from the darkening search.
        linecolors[i] = db < da && b > 0 ? b : a;
        earlier.push_back(linecolors[i]);
    }
}

std::vector<LabelText> MakeLabelTexts(const arofdoubleM &levels, const arofboolM &lineshown,
                                      const arofintM &linecolors, bool logarithmic)
{
    // Rounding works on a copy, so the caller's levels stay exact.
    arofdoubleM rounded = levels;
    RoundLevels(rounded, logarithmic, 0.05);
    const auto shown = [&](std::size_t i) { return i >= lineshown.size() || lineshown[i]; };
    std::size_t count = 0;
    for (std::size_t i = 0; i < levels.size(); ++i)
        count += shown(i) ? 1 : 0;
    std::size_t step = 1;
    if (count > 10) {
        // Seeks the smallest step that leaves 1 to 9 shown labels: 25 shown levels give 13 at step
        // 2 and 9 at step 3. A step is sure to be found, since the index of the last shown level
        // used as step hits only that level and perhaps level 0.
        for (step = 2; step < levels.size() + 2; ++step) {
            std::size_t k = 0;
            for (std::size_t i = 0; i < levels.size(); i += step)
                k += shown(i) ? 1 : 0;
            if (k >= 1 && k <= 9)
                break;
        }
    }
    std::vector<LabelText> out;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // Steps count all levels, hidden ones too, so labels stay on fixed multiples of step.
        if (!shown(i) || i % step != 0)
            continue;
        out.push_back({static_cast<int>(i),
                       QString::fromStdString(AxisLabelText(rounded, static_cast<int>(i), 1.0)),
                       i < linecolors.size() ? linecolors[i] : 0});
    }
    return out;
}

namespace {

// A possible label centre. Room tells how large a box was clear around it: 1 for the plain box, 2
// for twice and 3 for four times the size. A rejected candidate failed a larger box but keeps its
// room and stays usable.
struct Candidate {
    int row = 0, col = 0;
    int room = 0;
    bool vertical = false;
    bool rejected = false;
};

// The box test of one label at (r, c). Half sizes ha (across the line's run) and hb (along it):
// for a horizontal label the line must enter through column c - hw and leave through c + hw.
// `vertical` exchanges rows and columns.
bool boxClear(const LabelGrid &g, int q, int r, int c, int hw, int hh, int band, bool vertical)
{
    // (u, v): u runs along the line, v across it.
    const auto cls = [&](int u, int v) {
        const int col = vertical ? v : u;
        const int row = vertical ? u : v;
        if (col < 0 || row < 0 || col >= g.width || row >= g.height)
            return -2;
        return g.at(col, row);
    };
    const int u0 = vertical ? r : c; // position along
    const int v0 = vertical ? c : r; // position across
    const int uSize = vertical ? g.height : g.width;
    const int vSize = vertical ? g.width : g.height;
    // The enlarged box must stay inside the grid.
    if (u0 - hw < 0 || u0 + hw >= uSize || v0 - hh < 0 || v0 + hh >= vSize)
        return false;
    // At both ends the line must be met by exactly one cell within the narrow band and by one in
    // the full height. Together this means it passes near the middle of the end and does not come
    // back elsewhere on that side.
    for (const int u : {u0 - hw, u0 + hw}) {
        for (const int reach : {band, hh}) {
            int own = 0;
            for (int v = v0 - reach; v <= v0 + reach; ++v) {
                const int k = cls(u, v);
                if (k == q)
                    ++own;
                else if (k >= 0)
                    return false;
            }
            if (own != 1)
                return false;
        }
    }
    for (const int v : {v0 - hh, v0 + hh}) {
        for (int u = u0 - hw; u <= u0 + hw; ++u) {
            // The long sides must be completely free; even the label's own line may not pass
            // through them, as it would where it bends too much.
            if (cls(u, v) != -1)
                return false;
        }
    }
    return true;
}

void search(const LabelGrid &g, int q, int hw, int hh, int band, bool vertical,
            std::vector<Candidate> &out)
{
    std::vector<Candidate> found;
    const int along = vertical ? g.height : g.width;
    const int across = vertical ? g.width : g.height;
    for (int row = 0; row < g.height; ++row) {
        for (int col = 0; col < g.width; ++col) {
            if (g.at(col, row) != q)
                continue;
            const int u = vertical ? row : col;
            const int v = vertical ? col : row;
            // Keeps label centres at least three half sizes from the grid's borders.
            if (v < 3 * hh || v > across - 3 * hh || u < 3 * hw || u > along - 3 * hw)
                continue;
            if (boxClear(g, q, row, col, hw, hh, band, vertical))
                found.push_back({row, col, 1, vertical, false});
        }
    }
    // Room: the box doubled, then doubled again, for the candidates that passed so far.
    for (int pass = 2, f = 2; pass <= 3; ++pass, f *= 2) {
        bool any = false;
        for (Candidate &c : found) {
            if (c.rejected || c.room != pass - 1)
                continue;
            if (boxClear(g, q, c.row, c.col, hw * f, hh * f, band * f, vertical)) {
                c.room = pass;
                any = true;
            } else {
                c.rejected = true;
            }
        }
        if (!any)
            break;
    }
    out.insert(out.end(), found.begin(), found.end());
}

// Fills the label's box with its level number, cut at the grid's borders. Later levels then meet a
// foreign number there and boxClear turns them down.
void markBox(LabelGrid &g, int q, const PlacedLabel &l, int w, int h)
{
    const int hr = l.vertical ? w / 2 : h / 2;
    const int hc = l.vertical ? h / 2 : w / 2;
    for (int row = std::max(0, l.row - hr); row <= std::min(g.height - 1, l.row + hr); ++row) {
        for (int col = std::max(0, l.column - hc); col <= std::min(g.width - 1, l.column + hc); ++col)
            g.at(col, row) = q;
    }
}

} // namespace

std::vector<PlacedLabel> PlaceLabelsOnGrid(LabelGrid &grid, const std::vector<QSizeF> &sizes)
{
    std::vector<PlacedLabel> placed;
    const int W = grid.width, H = grid.height;
    for (int q = 0; q < static_cast<int>(sizes.size()); ++q) {
        // The box is half as large again as the text, which leaves a margin: a text of 40 by 16
        // gives w = 60, h = 24, half sizes 30 and 12, and a band of 4.
        const int w = roundToInt(1.5 * sizes[std::size_t(q)].width());
        const int h = roundToInt(1.5 * sizes[std::size_t(q)].height());
        const int hw = w / 2, hh = h / 2;
        const int band = std::max(1, h / 6);
        std::vector<Candidate> cands;
        search(grid, q, hw, hh, band, false, cands);
        // Upright labels are considered only when at most three level places exist.
        if (cands.size() <= 3)
            search(grid, q, hw, hh, band, true, cands);
        if (cands.empty())
            continue;

        int n = 0;
        for (const Candidate &c : cands)
            n = std::max(n, c.room);
        std::vector<std::size_t> chosen;
        // The first label nearest the centre.
        {
            double best = 1e300;
            std::size_t pick = cands.size();
            for (std::size_t i = 0; i < cands.size(); ++i) {
                if (cands[i].room != n)
                    continue;
                const double d = std::hypot(cands[i].row - H / 2.0, cands[i].col - W / 2.0);
                if (d < best) {
                    best = d;
                    pick = i;
                }
            }
            // pick is valid here, as n is the largest room present and at least one candidate has
            // it.
            chosen.push_back(pick);
        }
        // Then up to three more, far from every chosen one and as far as possible from them.
        while (chosen.size() < 4) {
            std::size_t pick = cands.size();
            double best = -1;
            for (std::size_t i = 0; i < cands.size(); ++i) {
                if (cands[i].room != n
                    || std::find(chosen.begin(), chosen.end(), i) != chosen.end())
                    continue;
                bool far = true;
                double sum = 0;
                for (const std::size_t k : chosen) {
                    const double dr = std::abs(cands[i].row - cands[k].row);
                    const double dc = std::abs(cands[i].col - cands[k].col);
                    // Both directions must differ, one by more than a fifth and the other by more
                    // than a tenth of the grid. On a 500 by 400 grid that means over 80 rows and
                    // 50 columns, or over 100 columns and 40 rows.
                    far = far && ((dr > H / 5.0 && dc > W / 10.0) || (dc > W / 5.0 && dr > H / 10.0));
                    sum += std::hypot(dr, dc);
                }
                if (far && sum > best) {
                    best = sum;
                    pick = i;
                }
            }
            if (pick < cands.size()) {
                chosen.push_back(pick);
                continue;
            }
            if (n <= 1)
                break;
            // When no candidate of this room is far enough, those with less room get their turn,
            // down to the plain box.
            --n;
        }
        for (const std::size_t i : chosen) {
            const PlacedLabel l{cands[i].col, cands[i].row, q, cands[i].vertical};
            placed.push_back(l);
            // The candidates were collected before this, so labels of the same level are kept
            // apart by the distance rule alone.
            markBox(grid, q, l, w, h);
        }
    }
    return placed;
}

void DrawContourColorBar(QPainter &p, const ContourSection &s, int x0, int y0, int h, int w,
                         const QString &title, const plot::Font &font,
                         const arofintM &smoothColors)
{
    if (s.linecolors.empty() || s.bandcolors.empty() || h <= 0)
        return;
    p.save();
    // Without smoothing, the one-pixel lines and adjoining rectangles below leave no blended
    // seams.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(plot::toQFont(font));
    const double th = std::fabs(QFontMetricsF(p.font()).boundingRect(QStringLiteral("123")).height());
    const int nb = static_cast<int>(s.bandcolors.size());
    const double hb = double(h) / nb;
    if (s.smoothmode && !smoothColors.empty()) {
        const double C = double(smoothColors.size() - 1);
        for (int j = y0; j < y0 + h; ++j) {
            // The top row takes the last colour and lower rows count down: with 101 colours and h
            // = 200, row 50 gives index 75.
            const int k = roundToInt(std::clamp(C - C * (j - y0) / h, 0.0, C));
            p.setPen(QPen(plot::toQColor(smoothColors[std::size_t(k)]), 1));
            p.drawLine(x0, j, x0 + w, j);
        }
    } else {
        for (int i = 0; i < nb; ++i) {
            // Both edges come from the same formula, so one band's bottom is the next one's top. A
            // height of 100 with three bands gives borders at 0, 33, 67 and 100.
            const int top = roundToInt(y0 + i * hb);
            const int bottom = roundToInt(y0 + (i + 1) * hb);
            p.fillRect(QRect(x0, top, w, bottom - top),
                       plot::toQColor(s.bandcolors[std::size_t(nb - 1 - i)]));
        }
    }
    // Level ticks and values at the borders below the top band; values that would overlap the
    // one above are left out.
    const int nl = static_cast<int>(s.levels.size());
    double lastBottom = -10;
    const QFontMetricsF fm(p.font());
    for (int i = 1; i < nb; ++i) {
        // The bar runs from the highest band down, so border i belongs to the i-th level from the
        // end. The range test covers lists whose lengths do not match.
        const int k = nl - i;
        if (k < 0 || k >= nl)
            continue;
        const int y = roundToInt(y0 + i * hb);
        const int lc = k < static_cast<int>(s.linecolors.size()) ? s.linecolors[std::size_t(k)] : 0;
        p.setPen(QPen(plot::toQColor(lc), 1));
        p.drawLine(x0 + w, y, x0 + w + 3, y);
        // A skipped value leaves lastBottom alone, so the next one is compared with the last text
        // really drawn; the tick is drawn either way.
        if (y - th / 2 >= lastBottom) {
            p.setPen(Qt::black);
            const QString text = QString::fromStdString(AxisLabelText(s.levels, k, 1.0));
            p.drawText(QPointF(x0 + w + 6, y - th / 2 + fm.ascent()), text);
            lastBottom = y + th / 2;
        }
    }
    plot::Font titleFont = font;
    titleFont.size += 2;
    const double th2 =
        std::fabs(QFontMetricsF(plot::toQFont(titleFont)).boundingRect(QStringLiteral("123")).height());
    // The title is placed above the bar by its own text height and three pixels, so the caller
    // must leave room over y0.
    plot::RichText(title, titleFont).draw(p, QPointF(x0, y0 - th2 - 3));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // The frame comes last so that the fills do not cover it.
    p.drawRect(QRect(x0, y0, w, h));
    p.restore();
}

} // namespace kestrane
