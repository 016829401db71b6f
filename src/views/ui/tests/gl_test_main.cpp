// The OpenGL drawing tests need a real X display (xvfb-run in CI). Without one they fail: a
// skipped run would hide that nothing was ever drawn. They run in an environment of their own
// (test_environment.h): the display is the only thing they take from the machine.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include "../../../charts/tests/test_environment.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("views_gl_tests: no X display; run under xvfb-run\n", stderr);
        return 1;
    }
    const kestrane::test::OwnEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kestrane::test::OwnEnvironment::applyFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
