// The OpenGL drawing tests need a real X display (xvfb-run in CI). Without one they fail: a
// skipped run would hide that nothing was ever drawn.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("views_gl_tests: no X display; run under xvfb-run\n", stderr);
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
