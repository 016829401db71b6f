/*
 * Drives the main window in tests as a user would, with scripted answers in place of dialogs and a
 * settings file of the test's own. SettingsFileScope has to exist before a window is made or the
 * program started, because the settings path is looked up through the environment variable it
 * sets. ScriptedPrompter records what it is asked and takes its answers from the front of its
 * queues. The chart helpers turn axis values into pixels and send mouse events there, or read
 * painted pixels back. A global test environment closes the modal line settings window, which
 * would otherwise hold up a test.
 */
#include "app_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/polygon_mode.h"
#include "charts/contour/pseudo_section.h"
#include "charts/plot/chart.h"
#include "charts/polygon/polygon_chart.h"
#include "charts/section2d/mesh_section.h"
#include "app/startup.h"
#include "io/ui/line_layout_window.h"

namespace kestrane::test {

bool AutoAcceptLineLayout = true;

namespace {

// Opening plan data shows "Line settings" modally; tests that are not about it leave it with
// "Goto Interpretation mode" as the user would.
class LineLayoutAutoAccept : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // SetUp runs inside RUN_ALL_TESTS, so the application object has to be made before that;
        // it owns the timer. A modal window runs its own event loop, in which the timer goes on
        // firing.
        auto *timer = new QTimer(qApp);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [] {
            // Read at each tick, so a test can clear or set the flag while the timer runs.
            if (!AutoAcceptLineLayout)
                return;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<LineSettingsWindow *>(w); d && d->isVisible())
                    d->interpretationButton->click();
        });
        timer->start();
    }
};

// Initialised before main, which registers the environment before the tests start. GoogleTest
// takes ownership of it, so it is not deleted here.
[[maybe_unused]] ::testing::Environment *const kLineLayoutAutoAccept =
    ::testing::AddGlobalTestEnvironment(new LineLayoutAutoAccept);

} // namespace

TestMainWindow::TestMainWindow()
{
    MainFormContext c;
    // `settings` is declared before the other members, so its variable is already set here. `form`
    // is declared last and destroyed first, while the prompter it points to still exists.
    c.settingsFile = StartSettingsFile(StartOptions {});
    c.prompter = &prompter;
    c.threads = 1;
    c.terminate = [] { };
    form = std::make_unique<TMainForm>(std::move(c));
}

// Defaulted here and not in the header, where TMainForm is only declared and unique_ptr could not
// delete it.
TestMainWindow::~TestMainWindow() = default;

Expected<StartedProgram> StartInLanguage(const SettingsFileScope &settings,
                                         ScriptedPrompter &prompter, int language)
{
    // Replaces the whole settings file: language 2 leaves just "[common]" and "alang=2" in it.
    settings.write("[common]\r\nalang=" + std::to_string(language) + "\r\n");
    StartOptions options;
    options.splash = false;
    options.prompter = &prompter;
    options.threads = 1;
    return StartKestrane(options);
}

Prompter::Answer ScriptedPrompter::next(Answer otherwise)
{
    if (answers.empty())
        return otherwise;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

Prompter::Answer ScriptedPrompter::askYesNoCancel(const QString &text)
{
    questions << text;
    return next(Answer::Cancel);
}

bool ScriptedPrompter::askYesNo(const QString &text)
{
    questions << text;
    // Only a scripted Yes gives true; a scripted Cancel counts as No.
    return next(Answer::No) == Answer::Yes;
}

QString ScriptedPrompter::inputSecret(const QString &caption, const QString &label,
                                      const QString &text)
{
    inputCalls << caption + "|" + label + "|" + text;
    if (inputs.empty())
        return text;
    const QString s = inputs.front();
    inputs.pop_front();
    return s;
}

QString ScriptedPrompter::inputText(const QString &caption, const QString &prompt,
                                    const QString &value, bool *ok)
{
    inputCalls << caption + "|" + prompt + "|" + value;
    // Runs after the call is recorded and before the queue is looked at, so the callback can still
    // add the answer, and a throw from it uses up no input.
    if (onInputText)
        onInputText();
    // A queued empty string is an answer too; only an empty queue counts as cancelled.
    const bool answered = !inputs.empty();
    if (ok)
        *ok = answered;
    if (!answered)
        return value;
    const QString s = inputs.front();
    inputs.pop_front();
    return s;
}

void DrawPolygonRectangle(TMainForm &w, double x0, double z0, double x1, double z1)
{
    TPolygonChart &chart = *w.views().polygonChart;
    // Converts at each click with the axes as they are then, so a change of scale between two
    // clicks is followed.
    const auto click = [&chart](double x, double z, Qt::MouseButton button) {
        const QPoint at(int(chart.bottomAxis().valueToPixel(x)),
                        int(chart.leftAxis().valueToPixel(z)));
        QTest::mouseMove(&chart, at);
        QTest::mousePress(&chart, button, {}, at);
        QTest::mouseRelease(&chart, button, {}, at);
    };
    PolygonToolButton(w, 0)->trigger();
    // Comes before the first click, because the clicks' pixels depend on the scale.
    chart.AdjustScale();
    click(x0, z0, Qt::LeftButton);
    click(x1, z0, Qt::LeftButton);
    click(x1, z1, Qt::LeftButton);
    click(x0, z1, Qt::LeftButton);
    click(x0, z1, Qt::RightButton);
}

plot::Chart &ShownSection(const MainWindowViews &views)
{
    for (plot::Chart *c : {static_cast<plot::Chart *>(views.blockSection),
                           static_cast<plot::Chart *>(views.contourSection),
                           static_cast<plot::Chart *>(views.polygonChart)})
        if (c->isVisible())
            return *c;
    // Does not end the test, so a chart still has to be returned for the reference to be valid.
    ADD_FAILURE() << "no section on show";
    return *views.blockSection;
}

double WindowColumn(plot::Chart &chart, double x)
{
    // The pixel of a value depends on the layout, so it is renewed first. A chart starting at
    // window column 120 with x at its pixel 45.5 gives 165.5.
    chart.relayout();
    return chart.mapTo(chart.window(), QPoint(0, 0)).x() + chart.bottomAxis().valueToPixel(x);
}

void DragZoom(plot::Chart &chart)
{
    const QRectF r = chart.data().layout().plotRect;
    // With a plot from 40 and 400 wide, the drag runs from column 140 to column 340.
    const QPoint from(int(r.left() + r.width() / 4), int(r.top() + r.height() / 4));
    const QPoint to(int(r.left() + 3 * r.width() / 4), int(r.top() + 3 * r.height() / 4));
    QTest::mousePress(&chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(&chart, to);
    QTest::mouseRelease(&chart, Qt::LeftButton, {}, to);
}

void ChooseLine(const MainWindowViews &views, int index)
{
    QComboBox *lines = views.menus->comboBox("ComboBox1");
    lines->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so it is
    // emitted by hand, also when the index was already current.
    Q_EMIT lines->activated(index);
}

int BottomTickColumn(plot::Chart &chart, double value)
{
    const QImage picture = chart.grab().toImage();
    const plot::Axis &a = chart.bottomAxis();
    const int expected = int(std::lround(a.valueToPixel(value)));
    const int y = int(a.linePosition()) + 2; // inside the tick, below the plot's frame
    int best = -1;
    for (int x = expected - 3; x <= expected + 3; ++x) {
        // The nearest dark column wins: with 200 expected and 198 and 201 dark, 198 is taken first
        // and then replaced by 201. At equal distance the left one stays.
        if (x >= 0 && x < picture.width() && qGray(picture.pixel(x, y)) < 80
            && (best < 0 || std::abs(x - expected) < std::abs(best - expected)))
            best = x;
    }
    return best < 0 ? -1 : chart.mapTo(chart.window(), QPoint(best, 0)).x();
}

void whenMainWindowShown(std::function<void(TMainForm &)> action)
{
    // The start pumps events while the splash shows, before the window exists: poll for it.
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, action = std::move(action)] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TMainForm *>(w);
            if (form && form->isVisible()) {
                // Stopped before the action, which may run an event loop of its own in which the
                // timer would fire again. deleteLater, since the function running now belongs to
                // the timer's connection.
                timer->stop();
                timer->deleteLater();
                action(*form);
                return;
            }
        }
    });
    timer->start();
}

SettingsFileScope::SettingsFileScope()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() : "app";
    // Names of parameterised tests contain '/', which would make nested folders: "Modes/Menu" and
    // "Opens/1" become "Modes_Menu_Opens_1". The process id keeps test programs running at the
    // same time apart.
    for (char &c : name) {
        if (c == '/')
            c = '_';
    }
    m_dir = std::filesystem::temp_directory_path()
        / ("kestrane_app_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    qputenv("KESTRANE_SETTINGS", QByteArray::fromStdString((m_dir / "kestrane.in").string()));
}

SettingsFileScope::~SettingsFileScope()
{
    // The variable belongs to the whole process and is unset, not put back to an earlier value, so
    // two scopes must not overlap.
    qunsetenv("KESTRANE_SETTINGS");
    std::filesystem::remove_all(m_dir);
}

std::filesystem::path SettingsFileScope::file() const
{
    return StartSettingsFile(StartOptions {});
}

void SettingsFileScope::write(const std::string &bytes) const
{
    // Truncates what was there; binary mode keeps line ends as given.
    std::ofstream(file(), std::ios::binary) << bytes;
}

std::string SettingsFileScope::read() const
{
    // A file that does not exist reads as an empty string.
    std::ifstream in(file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace kestrane::test
