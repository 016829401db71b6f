// Tests of the program on a real X display (xvfb-run in CI). Without a display they fail: a
// skipped screenshot would hide that the window was never seen. They run in an environment of
// their own (test_environment.h): the display is the only thing they take from the machine.

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>

#include "../../charts/tests/test_environment.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fputs("app_screen_tests: no X display; run under xvfb-run\n", stderr);
        return 1;
    }
    const kestrane::test::OwnEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    kestrane::test::OwnEnvironment::applyFont();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
