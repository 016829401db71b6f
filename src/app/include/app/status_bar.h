#pragma once
// The main window's status bar: eight panels in a row. 0 and 1 glyphs, 2 cursor coordinates,
// 3 and 4 texts (3 the hint text), 5 the progress gauge, 6 the misfit, 7 counts.

#include <QStatusBar>
#include <QString>

#include <array>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;

namespace kestrane {

// A stage text of the calculations (English words with numbers between them) in the interface
// language.
QString TranslatedStageText(const std::string &text);

// Status panel 7's counts after a load: the active line's points and the model's blocks, nodes
// or polygons, with the plural forms of the interface language ("121 points,  400 blocks").
enum class CountedParts { Blocks, Nodes, Polygons };
QString CountsText(long long points, long long parts, CountedParts kind);

class MainStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kPanelCount = 8;
    static constexpr int kHintPanel = 3;
    static constexpr int kGaugePanel = 5;
    static constexpr int kMisfitPanel = 6;
    // Stage texts of calculations, and between them the counts of the active line's model.
    static constexpr int kCountsPanel = 7;

    explicit MainStatusBar(QWidget *parent = nullptr);

    // Text of a panel; the gauge panel has none.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString &text);
    // A panel not shown stays in its place, empty, so that the others do not move; its text
    // comes back when it is shown again.
    void setPanelShown(int panel, bool shown);
    bool panelShown(int panel) const;
    // The counts panel's text whenever no stage text is shown, made by `counts` from the state
    // of that moment (shown at once); a calculation's stage text that ends empty gives way to it.
    void setCounts(std::function<QString()> counts);
    QWidget *panel(int panel) const { return m_panels[std::size_t(panel)]; }
    QProgressBar *gauge() const { return m_gauge; }

private:
    std::array<QWidget *, kPanelCount> m_panels {};
    QProgressBar *m_gauge = nullptr;
    std::array<QString, kPanelCount> m_texts;
    std::array<bool, kPanelCount> m_blank {};
    std::function<QString()> m_counts;
};

} // namespace kestrane
