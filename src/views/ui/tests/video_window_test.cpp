// "Record video" without a display: frames from the given source, the file chosen by the user,
// an encoder that cannot start reported with nothing recorded, the countdown stopping a
// recording under an injected clock, and closing in the middle finishing the file.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "views/ui/video_window.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

struct Recorder {
    QTemporaryDir dir;
    VideoWindow w;
    QString file;
    QStringList errors;
    int grabbed = 0;
    Recorder()
    {
        file = dir.filePath(QStringLiteral("Movie.avi"));
        w.frameSize = QSize(161, 121);
        w.chooseFile = [this] { return file; };
        w.showError = [this](const QString &text) { errors << text; };
        w.grabFrame = [this] {
            QImage img(161, 121, QImage::Format_RGB32);
            img.fill(QColor(10 * grabbed++, 100, 200));
            return img;
        };
        w.captureTimer->stop(); // the test's ticks drive the frames
    }
};

TEST(VideoWindow, RecordsTheGrabbedFramesIntoTheChosenFile)
{
    Recorder r;
    EXPECT_EQ(r.w.windowTitle(), QStringLiteral("Record video"));
    EXPECT_EQ(r.w.captureTimer->interval(), 67);
    r.w.GrabFrame(); // not recording: nothing grabbed
    EXPECT_EQ(r.grabbed, 0);
    r.w.abcToolbarButton1->click();
    ASSERT_TRUE(r.w.recording());
    EXPECT_TRUE(r.w.show_timer->isActive());
    for (int k = 0; k < 4; ++k)
        r.w.GrabFrame();
    EXPECT_EQ(r.w.frames(), 4);
    r.w.abcToolbarButton1->click();
    EXPECT_FALSE(r.w.recording());
    EXPECT_EQ(r.w.resultValue, 1);
    EXPECT_GT(QFileInfo(r.file).size(), 1000);
    EXPECT_TRUE(r.errors.isEmpty());
}

TEST(VideoWindow, CancelledChoiceOrFailingEncoderRecordsNothing)
{
    Recorder r;
    r.file.clear();
    r.w.abcToolbarButton1->click();
    EXPECT_FALSE(r.w.recording());
    EXPECT_TRUE(r.errors.isEmpty());
    r.file = r.dir.filePath(QStringLiteral("no such folder/Movie.avi"));
    r.w.abcToolbarButton1->click();
    EXPECT_FALSE(r.w.recording());
    ASSERT_EQ(r.errors.size(), 1);
    EXPECT_TRUE(r.errors[0].contains(QStringLiteral("cannot be created")))
        << r.errors[0].toStdString();
    EXPECT_FALSE(r.w.show_timer->isActive());
    EXPECT_EQ(r.w.resultValue, -1);
}

TEST(VideoWindow, CountdownStopsARecordingUnlessRepainted)
{
    Recorder r;
    r.w.abcToolbarButton1->click();
    ASSERT_TRUE(r.w.recording());
    r.w.show_timer->stop(); // the clock is the test's
    for (int s = 0; s < 120; ++s)
        r.w.showTime();
    EXPECT_TRUE(r.w.recording());
    // A repaint starts the count again.
    r.w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.w));
    r.w.repaint();
    EXPECT_EQ(r.w.countdown, 120);
    for (int s = 0; s < 120; ++s)
        r.w.showTime();
    EXPECT_TRUE(r.w.recording());
    r.w.showTime();
    EXPECT_FALSE(r.w.recording());
    EXPECT_EQ(r.w.resultValue, 1);
    EXPECT_FALSE(r.w.isVisible());
}

TEST(VideoWindow, ClosingInTheMiddleFinishesTheFile)
{
    Recorder r;
    QTimer rotation;
    r.w.rotationTimer = &rotation;
    r.w.abcToolbarButton2->click();
    EXPECT_TRUE(rotation.isActive());
    r.w.abcToolbarButton2->click();
    EXPECT_FALSE(rotation.isActive());
    int closed = 0;
    QObject::connect(&r.w, &VideoWindow::closed, [&] { ++closed; });
    r.w.show();
    r.w.abcToolbarButton1->click();
    r.w.GrabFrame();
    r.w.GrabFrame();
    r.w.close();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(r.w.recording());
    EXPECT_EQ(r.w.resultValue, 0);
    EXPECT_GT(QFileInfo(r.file).size(), 500);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
