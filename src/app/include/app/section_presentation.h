#pragma once
// The model section under the data graph: the mesh model of the active line shown as a block
// section, a smooth section (the block section's smooth mode) or a contour section of node values
// averaged from the cells. The main window keeps one palette text and one colour range per
// method and moves palette, range, axes, margins and point series between the two section charts
// when the section type changes.

#include <QObject>
#include <QString>

#include <array>
#include <functional>

#include "app/core/settings.h"

#pragma push_macro("slots")
#undef slots
#include "interp/main_window_state.h"
#pragma pop_macro("slots")

namespace kestrane {

class TPseudoSection2d;
class TTModelSection2d;

struct SectionParts {
    TTModelSection2d *block = nullptr;   // TModelSection2d1: blocks, smooth, and the mesh model
    TPseudoSection2d *contour = nullptr; // PseudoSection2d3
    CommonSettings *common = nullptr;    // ModelType and ParameterType
    std::array<QString, 4> *palettetexts = nullptr; // per method, then the start-up copies
    int *smoothpasses = nullptr;
    const bool *surveyready = nullptr;
    std::function<void(int panel, const QString &text)> status;
    // Boreholes drawn again on the visible section (Drawc); nothing when not given.
    std::function<void()> drawBoreholes;
};

// Section and colour-bar titles of a method.
QString SectionTitle(int method);
QString ColorBarTitle(int method);

class SectionPresentation : public QObject {
    Q_OBJECT

public:
    SectionPresentation(MainWindowState &state, SectionParts parts, QObject *parent = nullptr);

    // "Smooth contours" (checked at start): contour sections from smoothed node values.
    bool smoothContours = true;
    // "Extend bottom" (checked at start): the contour section's last row lies flat at the bottom.
    bool extendBottom = true;

    // The section of the active method in the chart of ModelType. Nothing before a survey exists.
    void RedrawModel();
    // ModelType 0 shows the contour section, 1 the block section.
    void ShowModelChart();

    struct SectionChecks {
        bool contour = false, block = false, smooth = false;
    };
    SectionChecks UpdateSectionMenu() const;

    // "Contour-section", "Block-section", "Smooth-section".
    void Contoursection1Click();
    void Blocksection1Click();
    void Smoothsection1Click();

    // Moves palette, range, axes, margins, font and point series between the two charts after a
    // change of ModelType from `previous` (callers pass the active method twice).
    void SwitchSectionType(int oldMethod, int newMethod, int previous);
    // Keeps the old method's palette text and range and applies the new method's.
    void SwitchMethodPalette(int oldMethod, int newMethod);
    void Savefieldcol(int method);
    void StorePalette();
    void ResetSectionRanges();
    // The block section's settings text for each method and its start-up copies, from its state
    // at (-5, 5) for gravity and (-50, 50) for magnetics.
    void InitPaletteTexts();
    // The block section takes the active method's palette text; its default text becomes the
    // start-up copy.
    void ApplyMethodPaletteText();

    // "Extend bottom".
    void Extendbottom1Click(bool checked);
    // Cursor readout of the contour section: panel 1 the position, panel 3 the band or level.
    void psmm();

Q_SIGNALS:
    // The section chart shown changed (contour or block section).
    void sectionChartChanged();

private:
    int method() const;
    void moveSeries(TTModelSection2d &from, TPseudoSection2d &to, bool back);
    void afterSwitch();
    // The block section (smooth or not) in place of the contour section, or redrawn.
    void toBlockSection();

    MainWindowState &m_state;
    SectionParts m_parts;
};

} // namespace kestrane
