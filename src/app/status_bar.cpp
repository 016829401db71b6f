#include "app/status_bar.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr const char *kStageContext = "kestrane::Progress";

// The words of the calculations' stage texts, which arrive in English with their numbers between
// them; the longest first, so that no phrase is cut by a shorter one inside it.
constexpr const char *kStagePhrases[] = {
    QT_TRANSLATE_NOOP("kestrane::Progress", "Smoothing factor optimize Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Constructing flatness filter"),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Forward matrix calculation "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Flatness filter done"),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Done... Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Iteration "),
    QT_TRANSLATE_NOOP("kestrane::Progress", " RMS "),
    // The layered joint inversion's sensitivity stages, one dot more per method.
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation. Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation.. Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation... Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation.... Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation..... Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation...... Iter "),
    QT_TRANSLATE_NOOP("kestrane::Progress", "Sensitivity calculation....... Iter "),
};

// The widest text of each panel with its numbers at their widest (English; the translations
// are measured as well). Empty: the panel keeps its design width.
struct PanelSample {
    int panel;
    const char *text;
    bool stage; // a stage text: measured through the phrase translation
};
constexpr PanelSample kPanelSamples[] = {
    // Cursor readouts: the data graph's position, value and second value; the block section's
    // position with its cell, or in the layered view its depth below the surface.
    {1, "-9999999 -99999.99 -99999.99", false},
    {1, "X:-9999999 Z:-99999 cellX:9999 cellZ:9999", false},
    {1, "X:-9999999 Z:-99999 D:-99999", false},
    // The misfit: both methods' misfits, or one value while the inversion runs.
    {6, "99999/99999", false},
    {6, "99999.9", false},
    {7, "Smoothing factor optimize Iter 100 RMS 99999.9", true},
    {7, "Forward matrix calculation 100 %", true},
    {7, "Done... Iter 100 RMS 99999.9", true},
    {7, "Constructing flatness filter", true},
};

// Space of the panel's frame and margins around its text.
constexpr int kPanelPadding = 12;

// A panel as wide as its longest text whatever it shows now (so the others never move), which
// still gives way in a window too narrow for all panels rather than widening it.
class PanelLabel : public QLabel
{
public:
    PanelLabel(int width, QWidget *parent) : QLabel(parent), m_width(width) { }
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {8, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
};

} // namespace

QString TranslatedStageText(const std::string &text)
{
    // Whole stage texts of the headless code are marked in the messages' context; the texts
    // made of phrases and numbers are translated phrase by phrase.
    for (const char *context : {kMessagesContext, kStageContext}) {
        const QString whole = QCoreApplication::translate(context, text.c_str());
        if (whole != QString::fromStdString(text))
            return whole;
    }
    QString out = QString::fromStdString(text);
    for (const char *phrase : kStagePhrases) {
        const QString translated = QCoreApplication::translate(kStageContext, phrase);
        if (translated != QLatin1String(phrase))
            out.replace(QLatin1String(phrase), translated);
    }
    return out;
}

QString CountsText(long long points, long long parts, CountedParts kind)
{
    const auto n = [](long long v) { return int(std::clamp<long long>(v, 0, INT_MAX)); };
    QString out = QCoreApplication::translate("kestrane::MainStatusBar", "%n points,  ", nullptr, n(points));
    switch (kind) {
    case CountedParts::Blocks:
        return out + QCoreApplication::translate("kestrane::MainStatusBar", "%n blocks", nullptr, n(parts));
    case CountedParts::Nodes:
        return out + QCoreApplication::translate("kestrane::MainStatusBar", "%n nodes", nullptr, n(parts));
    case CountedParts::Polygons:
        return out + QCoreApplication::translate("kestrane::MainStatusBar", "%n polygons", nullptr, n(parts));
    }
    return out;
}

MainStatusBar::MainStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setSizeGripEnabled(true);
    // Fixed widths keep the readouts from jumping while the cursor moves; the hint panel takes
    // what is left. The readouts are as wide as their longest text in the current language.
    std::array<int, kPanelCount> widths = {24, 24, 190, 0, 150, 140, 80, 120};
    const QFontMetrics metrics(font());
    for (const PanelSample &sample : kPanelSamples) {
        const QString english = QString::fromLatin1(sample.text);
        const QString shown = sample.stage ? TranslatedStageText(sample.text) : english;
        const int need = std::max(metrics.horizontalAdvance(english),
                                  metrics.horizontalAdvance(shown))
            + kPanelPadding;
        int &w = widths[std::size_t(sample.panel)];
        w = std::max(w, need);
    }
    for (int i = 0; i < kPanelCount; ++i) {
        QWidget *w;
        if (i == kGaugePanel) {
            m_gauge = new QProgressBar(this);
            m_gauge->setRange(0, 100);
            m_gauge->setValue(0);
            m_gauge->setTextVisible(false);
            w = m_gauge;
        } else {
            QLabel *label = widths[std::size_t(i)] > 0 ? new PanelLabel(widths[std::size_t(i)], this)
                                                       : new QLabel(this);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            label->setTextFormat(Qt::PlainText);
            w = label;
        }
        w->setObjectName(QStringLiteral("panel%1").arg(i));
        if (i == kGaugePanel)
            w->setFixedWidth(widths[std::size_t(i)]);
        else if (widths[std::size_t(i)] > 0)
            w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        else // a long hint is cut, it never widens the window
            w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        addPermanentWidget(w, widths[std::size_t(i)] > 0 ? 0 : 1);
        m_panels[std::size_t(i)] = w;
    }
}

QString MainStatusBar::panelText(int panel) const
{
    if (const auto *label = qobject_cast<const QLabel *>(m_panels.at(std::size_t(panel))))
        return label->text();
    return {};
}

bool MainStatusBar::panelShown(int panel) const
{
    return !m_blank.at(std::size_t(panel));
}

void MainStatusBar::setPanelText(int panel, const QString &given)
{
    const QString text = panel == kCountsPanel && given.isEmpty() && m_counts ? m_counts() : given;
    m_texts.at(std::size_t(panel)) = text;
    // The hint is read whole: its panel keeps room for it and the readouts give way first.
    if (panel == kHintPanel)
        m_panels[std::size_t(panel)]->setMinimumWidth(
            QFontMetrics(m_panels[std::size_t(panel)]->font()).horizontalAdvance(text)
            + kPanelPadding);
    if (auto *label = qobject_cast<QLabel *>(m_panels.at(std::size_t(panel))))
        label->setText(m_blank.at(std::size_t(panel)) ? QString() : text);
}

void MainStatusBar::setCounts(std::function<QString()> counts)
{
    m_counts = std::move(counts);
    setPanelText(kCountsPanel, QString());
}

void MainStatusBar::setPanelShown(int panel, bool shown)
{
    m_blank.at(std::size_t(panel)) = !shown;
    if (auto *label = qobject_cast<QLabel *>(m_panels.at(std::size_t(panel))))
        label->setText(shown ? m_texts[std::size_t(panel)] : QString());
}

} // namespace kestrane
