// The 3D viewer's "X-Axis" editor on a real display: after OK the drawn labels of the bottom
// axis are the ticks of the new range, and "Inverted" turns their order on the screen.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <vector>

#include "curtain_rows.h"
#include "numerics/number_text.h"
#include "views/ui/axis3d_editor.h"
#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// The drawn labels of the bottom axis (the first ones laid out): value and box centre, each box
// holding dark pixels on the screen.
std::vector<std::pair<double, int>> bottomLabels(Chart3d &chart)
{
    const QImage img = chart.grabFramebuffer();
    const Chart3dAxes &axes = chart.axes();
    const std::size_t n = AxisTicks(axes.bottom.minimum, axes.bottom.maximum, 6).size();
    std::vector<std::pair<double, int>> out;
    const std::vector<AxisLabel> &labels = chart.labels();
    for (std::size_t i = 0; i < n && i < labels.size(); ++i) {
        const AxisLabel &l = labels[i];
        int dark = 0;
        const QRect box = l.box.intersected(img.rect());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                dark += qGray(img.pixel(x, y)) < 128;
        EXPECT_GT(dark, 0) << l.text.toStdString();
        out.emplace_back(StrToValue(l.text.toStdString()), l.box.center().x());
    }
    return out;
}

TEST(Axis3dEditorGl, TheBottomAxisShowsTheEditedRange)
{
    Sect3dState s;
    test::addCurtains(s, 2);
    Sect3dWindow w(nullptr, s);
    w.FillLinesTable();
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.tabs->setCurrentIndex(1);
    ASSERT_TRUE(w.view3d->isVisible());
    QTest::qWait(100);
    const auto before = bottomLabels(*w.view3d);
    ASSERT_FALSE(before.empty());
    EXPECT_GE(std::max_element(before.begin(), before.end())->first, 900);

    bool inverted = false;
    w.runDialog = [&](QDialog &d) {
        auto &editor = dynamic_cast<Axis3dEditor &>(d);
        editor.automaticBox->setChecked(false);
        editor.minimumEdit->setText(QStringLiteral("250"));
        editor.maximumEdit->setText(QStringLiteral("750"));
        editor.invertedBox->setChecked(inverted);
        editor.accept();
        return editor.result();
    };
    ASSERT_NE(w.xAxisAction, nullptr);
    w.xAxisAction->trigger();
    QTest::qWait(50);
    auto after = bottomLabels(*w.view3d);
    ASSERT_GE(after.size(), 2u);
    for (const auto &[value, x] : after) {
        EXPECT_GE(value, 250);
        EXPECT_LE(value, 750);
    }
    std::sort(after.begin(), after.end());
    EXPECT_LT(after.front().second, after.back().second); // small values on the left

    inverted = true;
    w.xAxisAction->trigger();
    QTest::qWait(50);
    after = bottomLabels(*w.view3d);
    std::sort(after.begin(), after.end());
    ASSERT_GE(after.size(), 2u);
    EXPECT_GT(after.front().second, after.back().second); // and now on the right
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
