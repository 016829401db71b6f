// The 3D viewer's axis editor: its refusals, the units it shows the vertical axis in, and
// "Axes settings" of the viewer's menu applying it to the 3D chart's axes.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

#include "curtain_rows.h"
#include "views/ui/axis3d_editor.h"
#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

TEST(Axis3dEditor, TakesNumbersWithWidthOnlyAndShowsTheVerticalAxisAsElevations)
{
    struct Case {
        const char *low, *high;
        bool accepted;
        double minimum, maximum; // in the axis's own units, factor -1
    } cases[] = {
        {"-50", "10", true, -10, 50},
        {"-50,5", "-20", true, 20, 50.5}, // a comma reads as the decimal point
        {"abc", "10", false, 0, 0},
        {"10", "", false, 0, 0},
        {"10", "10", false, 0, 0}, // no width
        {"20", "10", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.low) + " .. " + c.high);
        Axis3dEditor d(QStringLiteral("Z-Axis"), {false, 100, 300, false}, -1.0);
        // The depths 100 .. 300 show as the elevations -300 .. -100.
        EXPECT_EQ(d.minimumEdit->text(), "-300");
        EXPECT_EQ(d.maximumEdit->text(), "-100");
        d.minimumEdit->setText(QString::fromLatin1(c.low));
        d.maximumEdit->setText(QString::fromLatin1(c.high));
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_FALSE(d.settings().automatic);
            EXPECT_DOUBLE_EQ(d.settings().minimum, c.minimum);
            EXPECT_DOUBLE_EQ(d.settings().maximum, c.maximum);
        } else {
            // The refused field is marked and the settings stay.
            EXPECT_FALSE(d.minimumEdit->styleSheet().isEmpty() && d.maximumEdit->styleSheet().isEmpty());
            EXPECT_DOUBLE_EQ(d.settings().minimum, 100);
        }
    }
    // Automatic: the limits are not read and their fields are off.
    Axis3dEditor d(QStringLiteral("X-Axis"), {false, 0, 1, false}, 1.0);
    d.automaticBox->setChecked(true);
    EXPECT_FALSE(d.minimumEdit->isEnabled());
    d.minimumEdit->setText(QStringLiteral("words"));
    d.accept();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(d.settings().automatic);
}

// The item of the viewer's "Axes settings" submenu with that caption, as the menu shows it.
QAction *axisItem(Sect3dWindow &w, const QString &caption)
{
    for (QAction *a : w.optionsMenu->actions())
        if (a->menu() && a->text() == QStringLiteral("Axes settings"))
            for (QAction *item : a->menu()->actions())
                if (item->text() == caption)
                    return item;
    return nullptr;
}

TEST(Axis3dEditor, AxesSettingsOfTheViewerApplyToThe3DChart)
{
    Sect3dState state;
    test::addCurtains(state, 2);
    Sect3dWindow w(nullptr, state);
    w.FillLinesTable();
    w.ApplyAxisScales();
    Chart3dAxes &axes = w.view3d->axes();
    ASSERT_DOUBLE_EQ(axes.bottom.minimum, state.xmin);

    QString caption;
    std::function<void(Axis3dEditor &)> answer;
    w.runDialog = [&](QDialog &d) {
        auto *editor = qobject_cast<Axis3dEditor *>(&d);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return int(QDialog::Rejected);
        caption = editor->windowTitle();
        answer(*editor);
        return editor->result();
    };
    const auto fixed = [](const char *low, const char *high, bool inverted) {
        return [=](Axis3dEditor &d) {
            d.automaticBox->setChecked(false);
            d.minimumEdit->setText(QString::fromLatin1(low));
            d.maximumEdit->setText(QString::fromLatin1(high));
            d.invertedBox->setChecked(inverted);
            d.accept();
        };
    };

    struct Case {
        const char *item;
        Axis3d Chart3dAxes::*axis;
        const char *low, *high;
        bool inverted;
        double minimum, maximum;
    } cases[] = {
        {"X-Axis", &Chart3dAxes::bottom, "250", "750", false, 250, 750},
        {"Y-Axis", &Chart3dAxes::depth, "50", "400", true, 50, 400},
        {"Z-Axis", &Chart3dAxes::left, "-80", "20", false, -20, 80}, // shown as elevations
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        QAction *item = axisItem(w, QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        answer = fixed(c.low, c.high, c.inverted);
        item->trigger();
        EXPECT_EQ(caption, c.item);
        const Axis3d &a = axes.*c.axis;
        EXPECT_FALSE(a.automatic);
        EXPECT_DOUBLE_EQ(a.minimum, c.minimum);
        EXPECT_DOUBLE_EQ(a.maximum, c.maximum);
        EXPECT_EQ(a.inverted, c.inverted);
    }
    // The viewer's own rescaling (a factor, the parameter, the tab) keeps the user's limits.
    w.ApplyAxisScales();
    EXPECT_DOUBLE_EQ(axes.bottom.minimum, 250);
    EXPECT_DOUBLE_EQ(axes.left.maximum, 80);
    // Cancel changes nothing.
    answer = [](Axis3dEditor &d) { d.reject(); };
    axisItem(w, QStringLiteral("X-Axis"))->trigger();
    EXPECT_DOUBLE_EQ(axes.bottom.maximum, 750);
    // Automatic again: the extents at once.
    answer = [](Axis3dEditor &d) {
        d.automaticBox->setChecked(true);
        d.accept();
    };
    axisItem(w, QStringLiteral("X-Axis"))->trigger();
    EXPECT_TRUE(axes.bottom.automatic);
    EXPECT_DOUBLE_EQ(axes.bottom.minimum, state.xmin);
    EXPECT_DOUBLE_EQ(axes.bottom.maximum, state.xmax);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
