// Widget tests need an application object; they run on the offscreen platform unless told
// otherwise, so they pass without a display, and in an environment of their own (see
// test_environment.h), so they pass whatever the machine's user, desktop and language.
//
// QTest keeps the mouse buttons it pressed from one event to the next, across tests: a press
// without its release would reach every later test's clicks as a button still held down (a left
// click becomes a left-and-right drag). A test that ends so fails, and the buttons are let go so
// that the tests after it start as the first one did.

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "test_environment.h"

namespace {

class MouseButtonsLetGo final : public ::testing::EmptyTestEventListener
{
    // End events reach the listeners added last first: the failure is the test's own and is
    // printed with it.
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons;
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        EXPECT_EQ(int(held), int(Qt::NoButton))
            << "the test ended with mouse buttons held down: release what it pressed";
    }
};

} // namespace

int main(int argc, char **argv)
{
    const kestrane::test::OwnEnvironment environment;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kestrane::test::OwnEnvironment::applyFont();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new MouseButtonsLetGo);
    return RUN_ALL_TESTS();
}
