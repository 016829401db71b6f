/*
 * Switches the section between its contour and block charts, and its colours and ranges between
 * gravity and magnetics. The block chart holds the mesh, and RedrawModel derives the contours from
 * it. A change of chart sets ModelType first (0 for contours, 1 for blocks), shows the matching
 * chart, carries range, palette and series across in SwitchSectionType, moves the background
 * picture and ends in afterSwitch. The ranges and palette texts kept for each method are the
 * shared memory behind this, and they must be saved before the values of another method are
 * loaded.
 */
#include "app/section_presentation.h"

#include <algorithm>

#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "charts/section2d/mesh_settings_text.h"
#include "charts/settings_text.h"
#include "interp/section_values.h"
#include "survey/mesh_model.h"

namespace kestrane {

QString SectionTitle(int method)
{
    return method == kMagnetics ? QObject::tr("Magnetic susceptibility section")
                                : QObject::tr("Density section");
}

QString ColorBarTitle(int method)
{
    return method == kMagnetics ? QStringLiteral("<font name=symbol>Dc<font name=arial size=-3>m")
                                : QStringLiteral("<font name=symbol>Ds<font name=arial size=-3>m");
}

SectionPresentation::SectionPresentation(MainWindowState &state, SectionParts parts, QObject *parent)
    : QObject(parent), m_state(state), m_parts(std::move(parts))
{
    // The contour section follows the option as the menu shows it from the start.
    m_parts.contour->section().extendbottom = extendBottom;
    connect(m_parts.contour, &TPseudoSection2d::cursorMove, this, &SectionPresentation::psmm);
}

// Anything but magnetics is treated as gravity, so the result can serve as an index into the
// ranges and palette texts.
int SectionPresentation::method() const
{
    return m_state.survdata.method == kMagnetics ? kMagnetics : kGravity;
}

// Brings the chart of the current type up to date. Nothing happens while the survey is flagged as
// not ready.
void SectionPresentation::RedrawModel()
{
    if (m_parts.surveyready && !*m_parts.surveyready)
        return;
    TTModelSection2d &block = *m_parts.block;
    TPseudoSection2d &contour = *m_parts.contour;
    const CommonSettings &c = *m_parts.common;
    contour.imagetool->transparency = block.modelimage->transparency;
    const int m = method();
    // The block chart draws its own mesh, so title, colour bar and a redraw are enough. Contours
    // have to be computed first, which is what the rest of the function does.
    if (c.ModelType == 1) {
        block.data().title.text = SectionTitle(m);
        block.colorbartitle = ColorBarTitle(m);
        block.Redraw();
        return;
    }
    const MeshModel &mesh = block.model();
    // Contours need a grid with at least one row and column and ParameterType 0; otherwise the
    // contour chart keeps what it showed.
    if (c.ModelType != 0 || mesh.grids.empty() || mesh.lastcol < 0 || mesh.lastrow < 0
        || c.ParameterType != 0)
        return;
    ContourSection &s = contour.section();
    s.topocoef = mesh.topocoef;
    s.clearPoints();
    ararofdoubleM nodes = ContourNodeValues(mesh.xnodes, mesh.znodes, mesh.grids[0]);
    // Without a given number of passes, three are used.
    if (smoothContours)
        nodes = ASmoothArray(nodes, false, m_parts.smoothpasses ? *m_parts.smoothpasses : 3);
    s.gridmode = true;
    s.gridvalues = std::move(nodes);
    s.gridz = mesh.znodes;
    // An empty relief stands for a mesh whose relief is switched off.
    s.gridrelief = mesh.reliefon ? mesh.relief : arofdoubleM{};
    s.gridx = mesh.xnodes;
    contour.data().title.text = SectionTitle(m);
    contour.colorbartitle = ColorBarTitle(m);
    // The order matters: the new grid is built first, then the levels, then the picture that uses
    // both.
    contour.Rebuild(true);
    contour.MakeLevels();
    contour.Redraw();
}

void SectionPresentation::ShowModelChart()
{
    const bool contour = m_parts.common->ModelType == 0;
    m_parts.block->setVisible(!contour);
    m_parts.contour->setVisible(contour);
}

// At most one mark is set. ModelType 1 with smoothing gives false, false, true, and a type other
// than 0 or 1 gives no mark at all.
SectionPresentation::SectionChecks SectionPresentation::UpdateSectionMenu() const
{
    const int type = m_parts.common->ModelType;
    const bool smooth = m_parts.block->smoothmode;
    return {type == 0, type == 1 && !smooth, type == 1 && smooth};
}

void SectionPresentation::afterSwitch()
{
    // Directly connected listeners run before the redraw.
    Q_EMIT sectionChartChanged();
    RedrawModel();
    if (m_parts.drawBoreholes)
        m_parts.drawBoreholes();
}

void SectionPresentation::Contoursection1Click()
{
    CommonSettings &c = *m_parts.common;
    if (c.ModelType == 0)
        return;
    // SwitchSectionType reads the new type from here, so it must be set before that call; the old
    // type goes in as the last argument.
    c.ModelType = 0;
    ShowModelChart();
    const int m = method();
    SwitchSectionType(m, m, 1);
    // The background picture follows the visible chart, lying lowest.
    TTModelSection2d &block = *m_parts.block;
    TPseudoSection2d &contour = *m_parts.contour;
    // takeImage hands over ownership, or null if the block chart does not hold the picture, in
    // which case nothing moves.
    if (auto owned = block.data().takeImage(block.overlaytool)) {
        contour.data().addImage(std::move(owned));
        contour.data().moveImage(block.overlaytool, 0);
    }
    if (auto corners = block.data().takeSeries(block.overlayseries))
        contour.data().addSeries(std::move(corners));
    afterSwitch();
}

void SectionPresentation::Blocksection1Click()
{
    m_parts.block->smoothmode = false;
    toBlockSection();
}

void SectionPresentation::Smoothsection1Click()
{
    // The mode is set before toBlockSection because that call redraws.
    m_parts.block->smoothmode = true;
    m_parts.block->FreeTexture(); // the smooth picture is rendered afresh
    toBlockSection();
}

void SectionPresentation::toBlockSection()
{
    TTModelSection2d &block = *m_parts.block;
    CommonSettings &c = *m_parts.common;
    const int m = method();
    // The block chart is already in use, so just the smoothing can have changed. With type and
    // previous both 1 SwitchSectionType does nothing, and the redraw does the work.
    if (c.ModelType == 1) {
        SwitchSectionType(m, m, 1);
        RedrawModel();
        return;
    }
    c.ModelType = 1;
    c.ParameterType = 0;
    ShowModelChart();
    SwitchSectionType(m, m, 0);
    // The background picture follows the visible chart, lying lowest.
    TPseudoSection2d &contour = *m_parts.contour;
    if (auto owned = contour.data().takeImage(block.overlaytool)) {
        block.data().addImage(std::move(owned));
        block.data().moveImage(block.overlaytool, 0);
    }
    if (auto corners = contour.data().takeSeries(block.overlayseries))
        block.data().addSeries(std::move(corners));
    afterSwitch();
}

// Hands the circle and cross series to the chart about to be shown. A series that the source chart
// does not hold is passed over, so a repeated call does no harm.
void SectionPresentation::moveSeries(TTModelSection2d &block, TPseudoSection2d &contour, bool back)
{
    plot::ChartData &from = back ? contour.data() : block.data();
    plot::ChartData &to = back ? block.data() : contour.data();
    for (plot::Series *s : {static_cast<plot::Series *>(block.circleseries),
                            static_cast<plot::Series *>(block.crossseries)}) {
        if (auto owned = from.takeSeries(s))
            to.addSeries(std::move(owned));
    }
}

// o and n are the old and new method, previous is the old section type, and the new type is read
// from the common settings. Combinations other than 1 to 0 and 0 to 1 change nothing.
void SectionPresentation::SwitchSectionType(int o, int n, int previous)
{
    TTModelSection2d &block = *m_parts.block;
    TPseudoSection2d &contour = *m_parts.contour;
    ContourSection &cs = contour.section();
    MeshView &view = block.view();
    auto &ranges = m_state.survdata.valuerange;
    const int type = m_parts.common->ModelType;
    const auto copyLook = [](plot::Chart &from, plot::Chart &to) {
        plot::ChartData &a = from.data();
        plot::ChartData &b = to.data();
        b.MarginLeft = a.MarginLeft;
        b.MarginTop = a.MarginTop;
        b.MarginRight = a.MarginRight;
        b.MarginBottom = a.MarginBottom;
        // Axis settings travel as text, written from one chart and parsed into the other.
        for (const plot::AxisSide side : {plot::AxisSide::Left, plot::AxisSide::Right,
                                          plot::AxisSide::Top, plot::AxisSide::Bottom})
            (void)StrToAxis(b.axis(side), AxisToStr(a.axis(side)), true);
    };
    if (type == 0 && previous == 1) {
        // The old range is stored before the one for n is read. With o equal to n the block's
        // limits thus pass straight to the contours: a view from 2.1 to 2.9 gives usermin 2.1 and
        // usermax 2.9.
        ranges[std::size_t(o)] = {view.minvalue, view.maxvalue};
        moveSeries(block, contour, false);
        copyLook(block, contour);
        cs.logscale = view.scaletype != 0;
        contour.colorbarfont = block.colorbarfont;
        cs.usermin = ranges[std::size_t(n)].re;
        cs.usermax = ranges[std::size_t(n)].im;
        cs.userrange = true;
        contour.setPalette(block.palette);
    } else if (type == 1 && previous == 0) {
        contour.copyPaletteTo(block.palette);
        // Levels separate the colour bands, so there is one band more: 10 levels make 11 steps.
        block.palette.Steps = cs.levelcount + 1;
        view.minvalue = cs.minvalue;
        view.maxvalue = cs.maxvalue;
        view.scaletype = cs.logscale ? 1 : 0;
        ranges[std::size_t(o)] = {view.minvalue, view.maxvalue};
        m_state.survdata.method = n;
        moveSeries(block, contour, true);
        copyLook(contour, block);
        block.colorbarfont = contour.colorbarfont;
        contour.copyPaletteTo(block.palette);
        block.palette.Steps = cs.levelcount + 1;
        // The table is rebuilt last, once palette, steps and range are final.
        block.RebuildColorTable();
    }
}

// Stores range and palette under the old method o and loads those of the new method n, for
// whichever chart is in use. Nothing happens if both are the same.
void SectionPresentation::SwitchMethodPalette(int o, int n)
{
    if (o == n)
        return;
    TTModelSection2d &block = *m_parts.block;
    TPseudoSection2d &contour = *m_parts.contour;
    ContourSection &cs = contour.section();
    MeshModel &mesh = block.model();
    MeshView &view = block.view();
    auto &ranges = m_state.survdata.valuerange;
    auto &texts = *m_parts.palettetexts;
    mesh.valuelimits.method = n;
    block.methodmin = mesh.valuelimits.active().colourRange.re;
    block.methodmax = mesh.valuelimits.active().colourRange.im;
    const auto on = std::size_t(o), nn = std::size_t(n);
    // Saved before MeshStrToSettings below can change the view.
    ranges[on] = {view.minvalue, view.maxvalue};
    if (m_parts.common->ModelType == 0) {
        // The settings text is made from the block chart, so the contour palette is copied there
        // before it is saved.
        contour.copyPaletteTo(block.palette);
        block.palette.Steps = cs.levelcount + 1;
        texts[on] = MeshSettingsToStr(block);
        MeshStrToSettings(block, texts[nn]);
        cs.logscale = view.scaletype != 0;
        cs.usermin = ranges[nn].re;
        cs.usermax = ranges[nn].im;
        cs.userrange = true;
        contour.setPalette(block.palette);
        view.minvalue = ranges[nn].re;
        view.maxvalue = ranges[nn].im;
        // Levels fixed by the user belong to the old method's values and are released.
        cs.fixedlevels = false;
    } else {
        contour.setPalette(block.palette);
        texts[on] = MeshSettingsToStr(block);
        MeshStrToSettings(block, texts[nn]);
        contour.setPalette(block.palette);
        // Equal ends mean that no range has been stored for this method, as with 0 and 0; the
        // limits then stay as the palette text left them.
        if (ranges[nn].re != ranges[nn].im) {
            view.minvalue = ranges[nn].re;
            view.maxvalue = ranges[nn].im;
        }
    }
}

// Stores palette and range under a method given by the caller, where StorePalette uses the current
// one. With blocks showing, the contour chart also receives the palette.
void SectionPresentation::Savefieldcol(int m)
{
    TTModelSection2d &block = *m_parts.block;
    if (m_parts.common->ModelType == 1)
        m_parts.contour->setPalette(block.palette);
    (*m_parts.palettetexts)[std::size_t(m)] = MeshSettingsToStr(block);
    m_state.survdata.valuerange[std::size_t(m)] = {block.view().minvalue, block.view().maxvalue};
}

void SectionPresentation::StorePalette()
{
    TTModelSection2d &block = *m_parts.block;
    const auto m = std::size_t(method());
    (*m_parts.palettetexts)[m] = MeshSettingsToStr(block);
    m_state.survdata.valuerange[m] = {block.view().minvalue, block.view().maxvalue};
}

void SectionPresentation::ResetSectionRanges()
{
    TTModelSection2d &block = *m_parts.block;
    ValueLimits &limits = block.model().valuelimits;
    limits.method = method();
    block.methodmin = limits.active().colourRange.re;
    block.methodmax = limits.active().colourRange.im;
    // The scale type is reset before the precision is calculated.
    block.view().scaletype = 0;
    block.CalcPseudoLogPrecision();
}

// Fills both sets of texts: entries 0 and 1 are the current settings for each method, 2 and 3 the
// second set from which ApplyMethodPaletteText fills palettetext. The block chart serves as the
// working copy, so its limits end up as those of method 1.
void SectionPresentation::InitPaletteTexts()
{
    TTModelSection2d &block = *m_parts.block;
    auto &texts = *m_parts.palettetexts;
    for (std::size_t m = 0; m < 2; ++m) {
        const complexM range = block.model().valuelimits.of(int(m)).colourRange;
        block.view().minvalue = block.methodmin = range.re;
        block.view().maxvalue = block.methodmax = range.im;
        texts[m] = texts[m + 2] = MeshSettingsToStr(block);
    }
}

void SectionPresentation::ApplyMethodPaletteText()
{
    const auto m = std::size_t(method());
    auto &texts = *m_parts.palettetexts;
    MeshStrToSettings(*m_parts.block, texts[m]);
    m_parts.block->palettetext = texts[m + 2];
}

void SectionPresentation::Extendbottom1Click(bool checked)
{
    extendBottom = checked;
    // The flag is stored even while blocks are showing and takes effect when the contours are next
    // built.
    m_parts.contour->section().extendbottom = checked;
    RedrawModel();
}

void SectionPresentation::psmm()
{
    // The status callback is optional; without it cursor moves are not reported.
    if (!m_parts.status)
        return;
    m_parts.status(1, m_parts.contour->cursortext);
    m_parts.status(3, m_parts.contour->valuetext);
}

} // namespace kestrane
