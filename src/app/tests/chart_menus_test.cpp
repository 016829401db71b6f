// The main window's charts take the settings-click menus in the interface language, and the
// program's prompter answers the chart windows' questions.

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "app/main_form.h"
#include "app/startup.h"
#include "app_test_util.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/panel_preview.h"
#include "charts/plot/series_editor.h"
#include "charts/section2d/mesh_section.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

// Returns the texts in menu order. A separator counts as an action too and gives an empty text.
QStringList captions(const QMenu *m)
{
    QStringList out;
    for (const QAction *a : m->actions())
        out << a->text();
    return out;
}

TEST(ChartMenus, MainWindowChartsSpeakTheInterfaceLanguage)
{
    // The language is chosen when the program starts, so each pass builds a whole window with its
    // own settings and prompter.
    for (const int language : {0, 1}) {
        test::SettingsFileScope settings;
        test::ScriptedPrompter prompter;
        auto started = test::StartInLanguage(settings, prompter, language);
        ASSERT_TRUE(started) << started.error().message;
        TMainForm &w = *started->window;
        // The casts give the three chart classes one common type, which the braced list needs.
        for (plot::Chart *c : {static_cast<plot::Chart *>(w.views().dataGraph),
                               static_cast<plot::Chart *>(w.views().blockSection),
                               static_cast<plot::Chart *>(w.views().contourSection)})
            EXPECT_EQ(c->LanguageIndex, language) << c->objectName().toStdString();

        plot::Chart &graph = *w.views().dataGraph;
        graph.resize(500, 300);
        // The click point is taken from the layout, so the layout must match the new size first.
        graph.relayout();
        const QPoint axis =
            graph.data().layout().axisBands[std::size_t(plot::AxisSide::Left)].center().toPoint();
        // Shift with the right button, on the middle of the left axis band, is the click that
        // opens this axis's settings menu. The call returns with the menu still open.
        QTest::mouseClick(&graph, Qt::RightButton, Qt::ShiftModifier, axis);
        ASSERT_NE(graph.popupMenu(), nullptr);
        // value(0) gives an empty text for an empty menu, so that case fails the comparison and
        // does not read past the list.
        EXPECT_EQ(captions(graph.popupMenu()).value(0),
                  language == 1 ? QString::fromUtf8("Опции") : QStringLiteral("Options"));
        graph.popupMenu()->close();

        // The editors' own captions come from the program's Russian texts.
        plot::LineSeries s;
        plot::SeriesEditor editor(s);
        EXPECT_EQ(editor.windowTitle(), language == 1 ? QString::fromUtf8("Редактор графика")
                                                      : QStringLiteral("Graphic editor"));
        // The window goes before the prompter and the settings it was started with. The references
        // w and graph are dead from here on.
        started->window.reset();
    }
}

TEST(ChartMenus, ThePrompterAnswersThePreviewsQuestion)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("logo.bmp");
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(file, "BMP"));
    // Created before the preview, which holds a pointer to it, and so destroyed after it.
    test::ScriptedPrompter prompter;
    prompter.answers = {Prompter::Answer::Yes};
    plot::PreviewPictureState pictures;
    plot::ChartPreview preview(pictures, &prompter);
    plot::PreviewPanel &panel = preview.page().addPanel();
    panel.PanelKind = plot::kPanelLogo;
    // A square of 150 by 150, unlike the picture's 200 by 100, so that the answer Yes visibly
    // changes the panel's size.
    panel.PagePlacement = QRect(20, 20, 150, 150);
    preview.choosePicture(plot::kPictureUserLogo, file);
    EXPECT_EQ(prompter.questions,
              QStringList({"Would you like to keep real image dimensions?"}));
    // Yes gives the panel the picture's own size, and stretching is turned off with it.
    EXPECT_EQ(panel.PagePlacement.size(), QSize(200, 100));
    EXPECT_FALSE(panel.StretchPicture);
}

}  // namespace KESTRANE_UNITY_ID
