#pragma once
// The main window's status bar: eight panels in a row. 0 and 1 glyphs, 2 cursor coordinates,
// 3 and 4 texts (3 the hint text), 5 the progress gauge, 6 the misfit, 7 counts.

#include <QStatusBar>

#include <array>

class QLabel;
class QProgressBar;

namespace kestrane {

class MainStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kPanelCount = 8;
    static constexpr int kHintPanel = 3;
    static constexpr int kGaugePanel = 5;
    static constexpr int kMisfitPanel = 6;

    explicit MainStatusBar(QWidget *parent = nullptr);

    // Text of a panel; the gauge panel has none.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    QWidget *panel(int panel) const { return m_panels[std::size_t(panel)]; }
    QProgressBar *gauge() const { return m_gauge; }

private:
    std::array<QWidget *, kPanelCount> m_panels {};
    QProgressBar *m_gauge = nullptr;
};

} // namespace kestrane
