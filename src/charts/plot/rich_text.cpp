/*
 * Turns text with simple HTML-like tags into lines of evenly formatted runs, then measures and
 * paints them. The constructor keeps a stack of formats: an opening tag pushes a changed copy of
 * the top, a closing tag pops it. Gathered text is flushed into a run before the format changes,
 * since a run takes its format from the top of the stack. Measuring and drawing work from the
 * finished lines and never look at the tags again.
 */
#include "charts/plot/rich_text.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kestrane::plot {

namespace {

// One level of formatting. sizeDelta goes to toQFont() beside the font; rise is the shift from the
// baseline, positive upwards.
struct State {
    Font font;
    int color = kColorBlack;
    int sizeDelta = 0;
    double rise = 0;
    bool sub = false;
    bool sup = false;
};

// Text that fits no known form gives the fallback. Six digits after '#' run red, green, blue,
// while a number after '$' is taken as stored, with red lowest: "$000080" equals maroon.
int parseColor(const QString &v, int fallback)
{
    QString s = v.trimmed();
    if (s.startsWith(QLatin1Char('"')) || s.startsWith(QLatin1Char('\'')))
        s = s.mid(1, s.size() - 2);
    bool ok = false;
    if (s.startsWith(QLatin1Char('#')) && s.size() == 7) {
        const int rgb = s.mid(1).toInt(&ok, 16);
        return ok ? rgbColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) : fallback;
    }
    if (s.startsWith(QLatin1Char('$'))) {
        const int bgr = s.mid(1).toInt(&ok, 16);
        return ok ? bgr : fallback;
    }
    const int dec = s.toInt(&ok);
    if (ok)
        return dec;
    static const struct {
        const char *name;
        int color;
    } named[] = {{"black", kColorBlack}, {"white", kColorWhite}, {"red", kColorRed},
                 {"green", kColorGreen}, {"blue", kColorBlue},   {"yellow", kColorYellow},
                 {"gray", kColorGray},   {"grey", kColorGray},   {"silver", kColorSilver},
                 {"navy", 0x800000},     {"maroon", 0x000080},   {"purple", 0x800080}};
    // The prefix is optional, so "clNavy" and "navy" find the same entry.
    QString n = s.toLower();
    if (n.startsWith(QLatin1String("cl")))
        n = n.mid(2);
    for (const auto &c : named) {
        if (n == QLatin1String(c.name))
            return c.color;
    }
    return fallback;
}

QString unquote(QString s)
{
    // Only a matching pair is removed; a lone quote character stays.
    if (s.size() >= 2 && (s.front() == QLatin1Char('"') || s.front() == QLatin1Char('\''))
        && s.back() == s.front())
        s = s.mid(1, s.size() - 2);
    return s;
}

// Applies a tag to the state stack; false when the text is not a tag we know.
bool applyTag(const QString &tag, std::vector<State> &stack)
{
    const QString t = tag.trimmed();
    const QString lower = t.toLower();
    // Starting from a copy of the top lets nested tags inherit what they do not change.
    State cur = stack.back();
    auto push = [&](const State &s) { stack.push_back(s); };
    auto pop = [&] {
        // The bottom entry is the base format and must stay, because stack.back() is read without
        // a check. A surplus closing tag changes nothing.
        if (stack.size() > 1)
            stack.pop_back();
    };
    if (lower == QLatin1String("b")) { cur.font.bold = true; push(cur); return true; }
    if (lower == QLatin1String("i")) { cur.font.italic = true; push(cur); return true; }
    if (lower == QLatin1String("u")) { cur.font.underline = true; push(cur); return true; }
    if (lower == QLatin1String("s")) { cur.font.strikeOut = true; push(cur); return true; }
    if (lower == QLatin1String("sub") || lower == QLatin1String("sup")) {
        cur.sizeDelta -= 2;
        // The shift is measured on the surrounding font, not the reduced one, and adds to any
        // shift already present. At a height of 20, sup raises by 7 and sub lowers by 4.
        const double h = QFontMetricsF(toQFont(stack.back().font, stack.back().sizeDelta)).height();
        cur.rise += (lower == QLatin1String("sup") ? 0.35 : -0.2) * h;
        push(cur);
        return true;
    }
    static const QStringList closers = {QStringLiteral("/b"),   QStringLiteral("/i"),
                                        QStringLiteral("/u"),   QStringLiteral("/s"),
                                        QStringLiteral("/sub"), QStringLiteral("/sup"),
                                        QStringLiteral("/font")};
    // The newest entry is taken off whatever its kind, so tags must be closed in reverse order to
    // restore the right format.
    if (closers.contains(lower)) {
        pop();
        return true;
    }
    // The check after the word keeps longer names such as "fonts" from counting as this tag.
    if (lower.startsWith(QLatin1String("font")) && (lower.size() == 4 || lower[4].isSpace())) {
        static const QRegularExpression attr(
            QStringLiteral(R"((\w+)\s*=\s*("[^"]*"|'[^']*'|[^\s]+))"));
        auto it = attr.globalMatch(t.mid(4));
        while (it.hasNext()) {
            const auto m = it.next();
            const QString key = m.captured(1).toLower();
            const QString value = unquote(m.captured(2));
            if (key == QLatin1String("name") || key == QLatin1String("face")) {
                cur.font.name = value;
            } else if (key == QLatin1String("size")) {
                bool ok = false;
                const int n = value.toInt(&ok);
                // A signed number adjusts the current delta, a plain one sets the size and drops
                // the delta. Inside a sub tag, where the delta is -2, "+3" leaves 1, while "12"
                // gives size 12 with delta 0.
                if (ok) {
                    if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-')))
                        cur.sizeDelta += n;
                    else {
                        cur.font.size = n;
                        cur.sizeDelta = 0;
                    }
                }
            } else if (key == QLatin1String("color")) {
                cur.color = parseColor(value, cur.color);
            }
        }
        // Pushed even if no attribute was understood, so that the closing tag has its own entry to
        // pop.
        push(cur);
        return true;
    }
    return false;
}

} // namespace

RichText::RichText(const QString &source, const Font &base, int colorOverride)
{
    std::vector<State> stack(1);
    stack[0].font = base;
    // The override replaces only the starting colour; a colour attribute in the text still wins.
    stack[0].color = colorOverride == kColorDefault ? base.color : colorOverride;
    // flush() writes to the last line, so one must exist from the start; an empty source leaves
    // this single empty line.
    m_lines.emplace_back();
    QString pending;
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        const State &s = stack.back();
        RichRun run;
        run.text = fontText(s.font, pending);
        run.font = toQFont(s.font, s.sizeDelta);
        run.color = toQColor(s.color);
        run.rise = s.rise;
        m_lines.back().push_back(run);
        pending.clear();
    };
    int i = 0;
    while (i < source.size()) {
        const QChar ch = source[i];
        if (ch == QLatin1Char('<')) {
            // A '<' with no '>' after it, or with an unknown tag, falls through and is kept as an
            // ordinary character.
            const int close = source.indexOf(QLatin1Char('>'), i + 1);
            if (close > i) {
                const QString tag = source.mid(i + 1, close - i - 1);
                const QString lower = tag.trimmed().toLower();
                if (lower == QLatin1String("br") || lower == QLatin1String("br/")) {
                    flush();
                    m_lines.emplace_back();
                    i = close + 1;
                    continue;
                }
                // Must come before the new stack is taken over, or the text gathered so far would
                // get the new tag's format.
                flush();
                std::vector<State> probe = stack;
                if (applyTag(tag, probe)) {
                    stack = std::move(probe);
                    i = close + 1;
                    continue;
                }
            }
        }
        if (ch == QLatin1Char('\n')) {
            flush();
            m_lines.emplace_back();
        } else {
            pending += ch;
        }
        ++i;
    }
    flush();
}

// Line breaks alone still count as empty, as they add lines but no runs.
bool RichText::isEmpty() const
{
    for (const auto &line : m_lines) {
        if (!line.empty())
            return false;
    }
    return true;
}

QSizeF RichText::size() const
{
    double w = 0;
    double h = 0;
    for (const auto &line : m_lines) {
        double lw = 0;
        double lh = 0;
        for (const RichRun &r : line) {
            const QFontMetricsF fm(r.font);
            lw += fm.horizontalAdvance(r.text);
            // A shifted run needs extra room: a height of 20 with a rise of 7 counts as 27. Lines
            // without runs add no height, here or in draw().
            lh = std::max(lh, fm.height() + std::fabs(r.rise));
        }
        if (line.empty())
            lh = 0;
        w = std::max(w, lw);
        h += lh;
    }
    return {w, h};
}

QString RichText::plainText() const
{
    QStringList out;
    for (const auto &line : m_lines) {
        QString s;
        for (const RichRun &r : line)
            s += r.text;
        out << s;
    }
    return out.join(QLatin1Char('\n'));
}

void RichText::draw(QPainter &p, const QPointF &topLeft) const
{
    p.save();
    double y = topLeft.y();
    for (const auto &line : m_lines) {
        // The whole line is measured before anything is painted, as all its runs share one
        // baseline set by the greatest ascent. Raised runs enlarge the ascent, lowered ones the
        // descent.
        double ascent = 0;
        double descent = 0;
        for (const RichRun &r : line) {
            const QFontMetricsF fm(r.font);
            ascent = std::max(ascent, fm.ascent() + std::max(0.0, r.rise));
            descent = std::max(descent, fm.descent() + std::max(0.0, -r.rise));
        }
        double x = topLeft.x();
        for (const RichRun &r : line) {
            p.setFont(r.font);
            p.setPen(r.color);
            // The painter's y grows downwards, so a positive rise is subtracted.
            p.drawText(QPointF(x, y + ascent - r.rise), r.text);
            x += QFontMetricsF(r.font).horizontalAdvance(r.text);
        }
        y += ascent + descent;
    }
    p.restore();
}

void RichText::drawCentered(QPainter &p, const QPointF &center, double angle) const
{
    const QSizeF s = size();
    p.save();
    // Moving the origin to the centre first makes the text turn about its own middle. Positive
    // angles turn counter-clockwise, hence the negation.
    p.translate(center);
    if (angle != 0)
        p.rotate(-angle);
    draw(p, QPointF(-s.width() / 2, -s.height() / 2));
    p.restore();
}

} // namespace kestrane::plot
