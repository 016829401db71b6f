// Texts that fit: a window keeps the width its title needs.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QWidget>

#include "charts/text_fit.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

TEST(TextFit, AWindowIsAsWideAsItsTitleNeeds)
{
    for (const QString &title :
         {QStringLiteral("Set smoothing radius"), QStringLiteral("Set horizontal shift,m"),
          QString::fromUtf8("Задайте горизонтальный сдвиг, м")}) {
        QWidget w;
        w.setWindowTitle(title);
        w.resize(120, 80);
        FitWindowToTitle(w);
        // The text itself, and at least its title bar's icon and three buttons besides.
        EXPECT_GE(w.minimumWidth(), QFontMetrics(w.font()).horizontalAdvance(title) + 4 * 24)
            << title.toStdString();
    }
}

} // namespace KESTRANE_UNITY_ID
