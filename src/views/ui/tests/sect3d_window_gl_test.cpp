// The 3D viewer window on a real display: its "3D View" tab draws the curtains in palette
// colours, a borehole without plan coordinates is named in the status bar, and a recording of the
// rotating view holds one frame per tick, read back by Debian's ffmpeg (package ffmpeg).

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <spawn.h>
#include <sys/wait.h>

#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <fcntl.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "views/ui/chart3d.h"
#include "views/ui/sect3d_window.h"
#include "views/ui/video_window.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// Pixels that are neither grey nor white: the palette colours of the curtains.
int colouredPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()})
                > 60)
                ++n;
        }
    return n;
}

Sect3dState twoRows()
{
    Sect3dState s;
    for (int k = 1; k <= 2; ++k) {
        fdata row;
        row.xnodes = {0, 500, 1000};
        row.znodes = {0, 100, 200};
        row.params = {{{1.0 * k, 2.0}, {3.0, 4.0 * k}}};
        row.polyline = {{0, 300.0 * k}, {1000, 300.0 * k + 200}};
        s.rows.push_back(row);
        s.PrepareLine(k);
        s.BuildLineMesh(k);
    }
    s.ComputeExtents();
    s.paramlog[0] = false;
    s.AutoColorLimits();
    return s;
}

// The MD5 of every decoded frame of a video, by ffmpeg's framemd5 output.
std::vector<std::string> frameDigests(const QString &video, const QString &out)
{
    std::vector<std::string> all = {"/usr/bin/ffmpeg",   "-v", "error",    "-i",
                                    video.toStdString(), "-f", "framemd5", out.toStdString()};
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    EXPECT_EQ(spawned, 0) << "ffmpeg missing: is the Debian package ffmpeg installed?";
    int status = 0;
    if (spawned == 0)
        waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> digests;
    std::ifstream in(out.toStdString());
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            digests.push_back(line.substr(line.rfind(',') + 1));
    return digests;
}

TEST(Sect3dWindowGl, ViewTabDrawsTheRows)
{
    Sect3dState s = twoRows();
    Sect3dWindow w(nullptr, s);
    carotagedata lost;
    lost.caption = "BH-7";
    lost.filename = "bh7.crt";
    lost.planx = kMissing;
    lost.plany = kMissing;
    lost.samples = {{0, 1}, {50, 2}};
    lost.shownsamples = lost.samples;
    w.viewerboreholes = {lost};
    w.FillLinesTable();
    w.resize(900, 700);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Before the view is shown nothing was drawn in 3D.
    w.tabs->setCurrentIndex(1);
    ASSERT_TRUE(w.view3d->isVisible());
    QTest::qWait(100);
    const QImage before = w.view3d->grabFramebuffer();
    EXPECT_GT(colouredPixels(before), 2000);
    // Hiding both rows takes the curtains away.
    for (int r = 0; r < 2; ++r)
        w.linesTable->item(r, 6)->setCheckState(Qt::Unchecked);
    w.sliceButton->click(); // and the slice
    const QImage hidden = w.view3d->grabFramebuffer();
    EXPECT_LT(colouredPixels(hidden), colouredPixels(before) / 10);
    EXPECT_TRUE(w.statusBar->currentMessage().startsWith(
        QStringLiteral("Boreholes without plan coordinates are not drawn: ")))
        << w.statusBar->currentMessage().toStdString();
}

TEST(Sect3dWindowGl, RecordingTheRotatingViewHoldsOneFramePerTick)
{
    Sect3dState s = twoRows();
    Sect3dWindow w(nullptr, s);
    w.FillLinesTable();
    w.resize(801, 601);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // "Create video" needs the rotation on the "3D View" tab.
    w.rotateAction->trigger();
    EXPECT_FALSE(w.videoAction->isEnabled());
    w.tabs->setCurrentIndex(1);
    EXPECT_TRUE(w.videoAction->isEnabled());
    w.videoAction->trigger();
    VideoWindow *v = w.videoWindow();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(w.rotationTimer->isActive());
    EXPECT_EQ(v->frameSize.width() % 2, 0);
    EXPECT_EQ(v->frameSize.height() % 2, 0);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Movie.avi"));
    v->chooseFile = [&] { return file; };
    // The test's ticks drive rotation and capture.
    w.rotationTimer->stop();
    v->captureTimer->stop();
    v->abcToolbarButton1->click();
    ASSERT_TRUE(v->recording());
    for (int k = 0; k < 15; ++k) {
        w.RotationTick();
        v->GrabFrame();
    }
    EXPECT_EQ(v->frames(), 15);
    v->abcToolbarButton1->click(); // stops and closes
    EXPECT_EQ(w.videoWindow(), nullptr);
    EXPECT_FALSE(w.rotationTimer->isActive());
    const std::vector<std::string> digests =
        frameDigests(file, dir.filePath(QStringLiteral("frames.md5")));
    EXPECT_EQ(digests.size(), 15u);
    EXPECT_GT(std::set<std::string>(digests.begin(), digests.end()).size(), 1u);
}

} // namespace KESTRANE_UNITY_ID
} // namespace kestrane
