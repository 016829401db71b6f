#pragma once
// The sounding plot windows of the layered mode: "SRT plot", "TDEM plot", "VES plot" and "MT plot".
// Each shows the observed and the computed data of the active line as two curve sets along the
// profile, curve i of both belonging to one shot, time channel, spacing or period, with the
// relative misfit in its caption. The windows are stay-on-top tool windows made once with the
// main window; what they need of it comes through the callbacks.

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

#include "soundings/ui/curve_set.h"
#include "survey/survey.h"

class QToolButton;

namespace kestrane {

class TPseudoSection2d;

namespace plot {
class Chart;
struct ChartMouseEvent;
} // namespace plot

// The curves of one window before they are drawn: per curve its observed and its computed
// points (x, value) in insertion order, the positions where a value is missing, and the misfit
// sum over the pairs with both values.
struct SoundingCurves {
    int count = 0;
    std::vector<std::vector<std::pair<double, double>>> observed, computed;
    // Per curve the x of the receivers or stations without a value: the curve's line is broken
    // there instead of joining its neighbours across the missing reading.
    std::vector<std::vector<double>> observedGaps, computedGaps;
    double misfitSum = 0;
    int misfitCount = 0;
    void resize(int n);
    void addPair(double o, double c);
};

// The points of one curve in drawing order with a break point (y = the missing value) between
// two neighbours whose segment would pass over a gap position.
std::vector<std::pair<double, double>> CurveWithBreaks(const std::vector<std::pair<double, double>> &points,
                                                       std::vector<double> gaps);

// One pair's share of the misfit: |o - c| / (max(|o|, |c|) + 1e-7); computed values may be
// negative (TEM signals), so both enter with their size.
double CurveMisfit(double observed, double computed);

SoundingCurves SRTCurves(const adatasurv &shots);
// Component 1 (the signal) in the time domain, else component 0; the first data row.
SoundingCurves TEMCurves(const ProfileData &data, bool timeDomain);
SoundingCurves VESCurves(const starr &stations);
SoundingCurves MTCurves(const tmstations &stations, bool phase);

// prefix + 100·sum/count + " %"; empty without a pair.
QString MisfitCaption(const QString &prefix, const SoundingCurves &curves);

enum class SoundingPlotKind { Srt, Tem, Ves, Mt };

class SoundingPlotWindow : public QWidget {
    Q_OBJECT

public:
    SoundingPlotWindow(SoundingPlotKind kind, QWidget *parent = nullptr);
    ~SoundingPlotWindow() override;

    SoundingPlotKind kind() const { return m_kind; }
    plot::Chart *chart = nullptr;
    multigraph observed;
    multigraph computed;

    // The active line; null draws nothing.
    std::function<const tlinesd *()> lineSource;
    // The double click: the method's response of the current layered model (nothing when unset).
    std::function<void()> recompute;
    // The cursor readout for the main window's status panel.
    std::function<void(const QString &)> readout;
    // Ctrl + mouse up: the window matched to the main section (nothing when unset).
    std::function<void()> matchScale;

    // Redraws from the active line's data; nothing when the line has none of this method.
    void DrawData();

    // The observed curve of channel k is switched off (TDEM: its data get no weight).
    bool channelHidden(int k) const;

    // MT: "r" (apparent resistivity) or "f" (phase).
    QToolButton *resistivityButton = nullptr;
    QToolButton *phaseButton = nullptr;
    bool showsPhase() const;
    // SRT: the velocity section under the curves.
    TPseudoSection2d *PseudoSection2d1 = nullptr;

    // The wheel over the legend, one notch: down slides the visible pairs towards the end.
    void slideVisible(bool down);
    bool curveShownAlone() const { return m_alone; }

private:
    void setupAxes();
    SoundingCurves collect(const tlinesd &line) const;
    bool hasData(const tlinesd &line) const;
    void onSeriesClicked(plot::ChartMouseEvent *e);
    void onReleased(plot::ChartMouseEvent *e);
    void onMoved(plot::ChartMouseEvent *e);
    void onLegendWheel(plot::ChartMouseEvent *e, int notches);
    void alignToSection();
    void keepPointsInside();

    SoundingPlotKind m_kind;
    QString m_prefix;      // caption prefix
    QString m_curvePrefix; // "s", "ch", "sp", "t"
    int m_lastCount = -1;
    bool m_alone = false;
    std::vector<bool> m_savedObserved, m_savedComputed;
};

// The four windows by their set-up.
class SrtPlotWindow : public SoundingPlotWindow {
public:
    explicit SrtPlotWindow(QWidget *parent = nullptr) : SoundingPlotWindow(SoundingPlotKind::Srt, parent) { }
};
class TdemPlotWindow : public SoundingPlotWindow {
public:
    explicit TdemPlotWindow(QWidget *parent = nullptr) : SoundingPlotWindow(SoundingPlotKind::Tem, parent) { }
};
class VesPlotWindow : public SoundingPlotWindow {
public:
    explicit VesPlotWindow(QWidget *parent = nullptr) : SoundingPlotWindow(SoundingPlotKind::Ves, parent) { }
};
class MtPlotWindow : public SoundingPlotWindow {
public:
    explicit MtPlotWindow(QWidget *parent = nullptr) : SoundingPlotWindow(SoundingPlotKind::Mt, parent) { }
};

} // namespace kestrane
