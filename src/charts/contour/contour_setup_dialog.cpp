/*
 * Shows a section's margins, contour count, line switches and value limits in a form and writes
 * them back when Apply is pressed. ShowSection must run first: it stores the section's address,
 * which the other methods test or use, and fills the widgets. ApplyToSection checks the limits,
 * copies the widgets into the section and its chart data, then rebuilds, makes levels and redraws.
 * The colour scale button takes another path: it lends copies of the levels, colours and palettes
 * to the level editor and copies them back when that closes, without waiting for Apply.
 */
#include "charts/contour/contour_setup_dialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "charts/contour/level_editor.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/style_editors.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

// The range also clamps what setValue is given: a margin of 2500 pixels is shown as 2000, and the
// next Apply stores 2000.
QSpinBox *marginSpin(QWidget *parent, const char *name, const QString &hint)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 2000);
    s->setToolTip(hint);
    return s;
}

// Limits reach the form as text and are read back with StrToValue, so Apply stores what this text
// says rather than the original double.
QString limitText(double v)
{
    return QString::fromStdString(ValueToStr(v, 0, true));
}

// Clearing the mark leaves the focus alone. When two fields are refused in a row, the one marked
// last ends up with the focus and the selection.
void markRefused(QLineEdit *edit, bool refused)
{
    edit->setStyleSheet(refused ? QStringLiteral("background-color: #ffb0b0;") : QString());
    if (refused) {
        edit->setFocus();
        edit->selectAll();
    }
}

} // namespace

ContourSetupDialog::ContourSetupDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PseudosetupForm"));
    setWindowTitle(tr("Contour-section setup"));

    marginsBox = new QGroupBox(tr("Box margins (pixels)"), this);
    PSLeftval = marginSpin(marginsBox, "PSLeftval",
                           tr("Left margin of image. Change it if some parts of of image doesn't fit in window."));
    PStopval = marginSpin(marginsBox, "PStopval",
                          tr("Top margin of image. Change it if some parts of of image doesn't fit in window."));
    PSRightval = marginSpin(marginsBox, "PSRightval",
                            tr("Right margin of image. Change it if some parts of of image doesn't fit in window."));
    PSBottomval = marginSpin(marginsBox, "PSBottomval",
                             tr("Bottom margin of image. Change it if some parts of of image doesn't fit in window."));
    auto *margins = new QGridLayout(marginsBox);
    margins->addWidget(new QLabel(tr("Left"), marginsBox), 0, 0);
    margins->addWidget(PSLeftval, 0, 1);
    margins->addWidget(new QLabel(tr("Top"), marginsBox), 0, 2);
    margins->addWidget(PStopval, 0, 3);
    margins->addWidget(new QLabel(tr("Right"), marginsBox), 1, 0);
    margins->addWidget(PSRightval, 1, 1);
    margins->addWidget(new QLabel(tr("Bottom"), marginsBox), 1, 2);
    margins->addWidget(PSBottomval, 1, 3);

    PSLevNum = new QSpinBox(this);
    PSLevNum->setObjectName(QStringLiteral("PSLevNum"));
    // The lower bound keeps Apply from storing a count of 0, for which BuildPicture would draw
    // nothing.
    PSLevNum->setRange(1, kMaxLevelCount);
    PSLinesVisible = new QCheckBox(tr("Isolines"), this);
    PSLinesVisible->setObjectName(QStringLiteral("PSLinesVisible"));
    PSLinesVisible->setToolTip(tr("This turns on or off the contour \nlines on a color contour image."));
    labelsCheck = new QCheckBox(tr("  Labels"), this);
    labelsCheck->setObjectName(QStringLiteral("CheckBox2"));
    labelsCheck->setToolTip(tr("This turns on or off the labels\non  isolines."));
    fixedCheck = new QCheckBox(tr("Fixed"), this);
    fixedCheck->setObjectName(QStringLiteral("CheckBox1"));
    fixedCheck->setToolTip(tr("Lock colorscale graphic settings"));
    PSuseExternal = new QCheckBox(tr("User data limits"), this);
    PSuseExternal->setObjectName(QStringLiteral("PSuseExternal"));
    PSuseExternal->setToolTip(tr("Check it ON if minimum and maximum will be user defined"));
    PSExtMin = new QLineEdit(this);
    PSExtMin->setObjectName(QStringLiteral("PSExtMin"));
    PSExtMin->setToolTip(tr("Sets minimal isoline value "));
    PSExtMax = new QLineEdit(this);
    PSExtMax->setObjectName(QStringLiteral("PSExtMax"));
    PSExtMax->setToolTip(tr("Sets maximal isoline value "));
    colorScaleButton = new QPushButton(tr("Settings"), this);
    colorScaleButton->setObjectName(QStringLiteral("BitBtn1"));
    colorScaleButton->setToolTip(tr("Colorscale settings"));
    fontButton = new QPushButton(tr("Font"), this);
    fontButton->setObjectName(QStringLiteral("Button1"));
    fontButton->setToolTip(tr("Colorscale font settings"));
    applyButton = new QPushButton(tr("Apply"), this);
    applyButton->setObjectName(QStringLiteral("abcPicBtn3"));
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("abcPicBtn4"));

    auto *form = new QFormLayout;
    form->addRow(tr("Number of contours"), PSLevNum);
    auto *lines = new QHBoxLayout;
    lines->addWidget(PSLinesVisible);
    lines->addWidget(labelsCheck);
    lines->addStretch(1);
    form->addRow(lines);
    form->addRow(fixedCheck);
    form->addRow(PSuseExternal);
    form->addRow(tr("Minimum"), PSExtMin);
    form->addRow(tr("Maximum"), PSExtMax);
    auto *scale = new QHBoxLayout;
    scale->addWidget(colorScaleButton);
    scale->addWidget(fontButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(applyButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(marginsBox);
    layout->addLayout(form);
    layout->addLayout(scale);
    layout->addLayout(buttons);

    // The signal comes only when a box really changes its state, so ShowSection calls
    // updateEnabled itself as well.
    connect(PSLinesVisible, &QCheckBox::toggled, this, &ContourSetupDialog::updateEnabled);
    connect(PSuseExternal, &QCheckBox::toggled, this, &ContourSetupDialog::updateEnabled);
    connect(applyButton, &QPushButton::clicked, this, &ContourSetupDialog::applyClicked);
    // Cancel closes the form but takes nothing back: earlier Apply presses, font changes and level
    // edits are already in the section.
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(colorScaleButton, &QPushButton::clicked, this, &ContourSetupDialog::settingsClicked);
    // The font is edited in place in the section, so an accepted change shows at once and does not
    // depend on Apply.
    connect(fontButton, &QPushButton::clicked, this, [this] {
        if (m_section && plot::FontEditor::edit(m_section->colorbarfont, this))
            m_section->update();
    });
}

ContourSetupDialog::~ContourSetupDialog() = default;

void ContourSetupDialog::updateEnabled()
{
    // Disabling the box keeps its tick, so the label choice survives switching the isolines off
    // and on.
    labelsCheck->setEnabled(PSLinesVisible->isChecked());
    PSExtMin->setEnabled(PSuseExternal->isChecked());
    PSExtMax->setEnabled(PSuseExternal->isChecked());
}

// Takes a reference but keeps a bare pointer: the section is not owned here and must outlive its
// use by the form. Calling it again re-reads the section and drops any input not yet applied.
void ContourSetupDialog::ShowSection(TPseudoSection2d &section)
{
    m_section = &section;
    const ContourSection &s = section.section();
    const plot::ChartData &d = section.data();
    PSLeftval->setValue(d.MarginLeft);
    PStopval->setValue(d.MarginTop);
    PSRightval->setValue(d.MarginRight);
    PSBottomval->setValue(d.MarginBottom);
    PSLevNum->setValue(s.levelcount);
    PSLinesVisible->setChecked(s.showisolines);
    labelsCheck->setChecked(s.showlabels);
    // A hidden box still holds the section's value, but ApplyToSection does not write it back for
    // a section that offers no labels.
    labelsCheck->setVisible(section.offerslabels);
    fixedCheck->setChecked(s.fixedlevels);
    PSuseExternal->setChecked(s.userrange);
    PSExtMin->setText(limitText(s.usermin));
    PSExtMax->setText(limitText(s.usermax));
    // The form is reused, so a red field from an earlier refused Apply has to be cleared.
    markRefused(PSExtMin, false);
    markRefused(PSExtMax, false);
    updateEnabled();
}

// Returns false with the section untouched when there is no section or a needed limit is not a
// number. All checks come before the first write, so a refusal cannot leave half of the settings
// applied.
bool ContourSetupDialog::ApplyToSection()
{
    if (!m_section)
        return false;
    TPseudoSection2d &c = *m_section;
    ContourSection &s = c.section();
    const bool user = PSuseExternal->isChecked();
    const double mn = StrToValue(PSExtMin->text().toStdString());
    const double mx = StrToValue(PSExtMax->text().toStdString());
    // Limits in use must be numbers; unused ones may stay unset.
    markRefused(PSExtMax, user && isMissing(mx));
    // Marked after the maximum, so that when both are refused the focus lands on the minimum, the
    // first of the two in the form.
    markRefused(PSExtMin, user && isMissing(mn));
    if (user && (isMissing(mn) || isMissing(mx)))
        return false;
    plot::ChartData &d = c.data();
    d.MarginLeft = PSLeftval->value();
    d.MarginTop = PStopval->value();
    d.MarginRight = PSRightval->value();
    d.MarginBottom = PSBottomval->value();
    // The margins live both in the chart and in the section. Writing both keeps a later
    // syncToChart from bringing back old ones.
    s.margins = {d.MarginLeft, d.MarginTop, d.MarginRight, d.MarginBottom};
    s.levelcount = PSLevNum->value();
    s.showisolines = PSLinesVisible->isChecked();
    if (c.offerslabels)
        s.showlabels = labelsCheck->isChecked();
    s.fixedlevels = fixedCheck->isChecked();
    s.userrange = user;
    // With user limits off these may be missing values. They are stored as they are, so the texts
    // come back the next time the form is filled.
    s.usermin = mn;
    s.usermax = mx;
    // The order matters: the points and triangles are rebuilt first, the levels are made next, and
    // Redraw then draws the picture with those levels and colours.
    c.Rebuild(true);
    c.MakeLevels();
    c.Redraw();
    return true;
}

// Applies and leaves the form open.
void ContourSetupDialog::applyClicked()
{
    if (!ApplyToSection())
        return;
    TPseudoSection2d &c = *m_section;
    // Shows the values as stored, so a limit typed in another notation is replaced by its standard
    // text.
    ShowSection(c);
    // RenderSmooth reuses an existing texture unless it is marked stale, so the palette's colours
    // are renewed here before the redraw.
    if (c.section().smoothmode)
        c.BuildPaletteTexture();
    c.MakeLevels();
    c.Redraw();
    c.update();
}

// Made on first use and kept as a child of the form. Its fields therefore still hold the last
// session's data and must be refilled before each run.
ContourLevelEditor &ContourSetupDialog::levelEditor()
{
    if (!m_editor)
        m_editor = new ContourLevelEditor(this);
    return *m_editor;
}

// Runs the level editor on copies and takes them back whatever way it was closed, since the result
// of exec is not looked at.
void ContourSetupDialog::settingsClicked()
{
    if (!m_section)
        return;
    TPseudoSection2d &c = *m_section;
    ContourSection &s = c.section();
    // A count changed in the form but not yet applied takes effect here, so the editor opens with
    // as many levels as the form asks for.
    if (PSLevNum->value() != s.levelcount) {
        s.levelcount = PSLevNum->value();
        c.MakeLevels();
    }
    // Edited levels and colours stay as they are made.
    s.userrange = true;
    s.fixedlevels = true;
    fixedCheck->setChecked(true);

    ContourLevelEditor &e = levelEditor();
    // The flags run parallel to the levels. If the sizes differ, the old flags cannot be matched
    // to levels and all lines are shown.
    if (s.lineshown.size() != s.levels.size())
        s.lineshown.assign(s.levels.size(), true);
    e.Levels = s.levels;
    e.FillColors = s.bandcolors;
    e.LineColors = s.linecolors;
    e.LevelFlags = s.lineshown;
    e.LevelCount = s.levelcount;
    TGradPalette fill, line;
    c.copyPaletteTo(fill);
    line.Colors = s.linepalette.Colors;
    line.Positions = s.linepalette.Positions;
    line.CheckPositions();
    e.FillPalette = &fill;
    e.LinePalette = &line;
    // The editor is reused, so the last run's values go first. The point values feed the histogram
    // shown beside the palette.
    e.HistogramValues.clear();
    e.HistogramValues.reserve(s.vertices.size());
    for (const dVertex3d &v : s.vertices)
        e.HistogramValues.push_back(v.value);
    e.HistogramLog = s.logscale;
    // Left over from an earlier run, a true here would overwrite the limit fields below without
    // any edit.
    e.LevelsChanged = false;
    e.RefreshTable();
    e.exec();

    // Edited levels define the limits: levels 10, 20 and 50 put 10 and 50 into the fields. The
    // section's own usermin and usermax get them when Apply is pressed.
    if (e.LevelsChanged && !e.Levels.empty()) {
        PSuseExternal->setChecked(true);
        PSExtMin->setText(limitText(e.Levels.front()));
        PSExtMax->setText(limitText(e.Levels.back()));
    }
    c.setPalette(fill);
    s.linepalette.Colors = line.Colors;
    s.linepalette.Positions = line.Positions;
    // Both palettes are locals of this method while the editor lives on, so its pointers must not
    // outlast the call.
    e.FillPalette = nullptr;
    e.LinePalette = nullptr;
    s.levelcount = e.LevelCount;
    // Loading a level file can change the number of levels, so the count is read back from the
    // editor.
    PSLevNum->setValue(s.levelcount);
    s.levels = e.Levels;
    s.bandcolors = e.FillColors;
    s.linecolors = e.LineColors;
    s.lineshown = e.LevelFlags;
    c.update();
}

} // namespace kestrane
