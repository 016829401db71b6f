#pragma once
// Helpers of the main-window tests: a prompter whose answers the test scripts, and a settings
// file of the test's own, named through KESTRANE_SETTINGS as the program finds it.

#include <QString>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/prompter.h"
#include "numerics/expected.h"

namespace kestrane {
class TMainForm;
struct MainWindowViews;
struct StartedProgram;
namespace plot {
class Chart;
}
}

namespace kestrane::test {

// While set (the default), a shown "Line settings" window is left at once with "Goto
// Interpretation mode"; tests of the window itself clear it.
extern bool AutoAcceptLineLayout;

// Once the event loop shows the main window, runs `action` on it (once).
void whenMainWindowShown(std::function<void(TMainForm &)> action);

class ScriptedPrompter final : public Prompter
{
public:
    std::deque<Answer> answers; // for askYesNoCancel and askYesNo (Yes / No); empty: Cancel / No
    std::deque<QString> inputs; // for inputSecret and inputText; empty: cancelled
    QStringList questions, informed, warnings, errors;
    QStringList inputCalls; // "caption|label|text"
    // Runs as inputText is asked, before it answers: a test throws from it what the input
    // dialog could meet (std::bad_alloc).
    std::function<void()> onInputText;
    std::deque<int> choices; // for askChoice: the button's index; empty: closed without one
    QStringList choiceCalls; // "caption|text|button|button..."

    Answer askYesNoCancel(const QString &text) override;
    bool askYesNo(const QString &text) override;
    void inform(const QString &text) override { informed << text; }
    void warn(const QString &text) override { warnings << text; }
    void error(const QString &text) override { errors << text; }
    QString inputSecret(const QString &caption, const QString &label, const QString &text) override;
    QString inputText(const QString &caption, const QString &prompt, const QString &value,
                      bool *ok) override;
    int askChoice(const QString &caption, const QString &text, const QStringList &buttons) override
    {
        choiceCalls << (QStringList {caption, text} + buttons).join('|');
        if (choices.empty())
            return -1;
        const int c = choices.front();
        choices.pop_front();
        return c;
    }

private:
    Answer next(Answer otherwise);
};

// A scratch folder with KESTRANE_SETTINGS naming "kestrane.in" in it; both go away with it.
class SettingsFileScope
{
public:
    SettingsFileScope();
    ~SettingsFileScope();
    SettingsFileScope(const SettingsFileScope &) = delete;
    SettingsFileScope &operator=(const SettingsFileScope &) = delete;

    const std::filesystem::path &dir() const { return m_dir; }
    // The settings file as the start finds it.
    std::filesystem::path file() const;
    void write(const std::string &bytes) const;
    std::string read() const;

private:
    std::filesystem::path m_dir;
};

// The example data file that the program's start command opens: two profiles with gravity and
// magnetics.
inline const std::filesystem::path kExampleData = std::filesystem::weakly_canonical(
    std::filesystem::path(KESTRANE_TEST_DATA) / ".." / ".." / "examples" / "two_lines.gm");

// A data file of one line of surface and borehole sensors (the "Borehole" layout selector shows)
// and two gravity components, Gz and its vertical gradient (the component selector shows).
inline constexpr const char *kMixedSensorsData =
    "line prpos z grav gheight gcomp\n"
    "1 0 100 0.10 0 0\n1 10 100 0.12 0 0\n1 20 100 0.15 0 0\n1 30 100 0.11 0 0\n"
    "1 0 100 0.30 -20 0\n1 10 100 0.35 -20 0\n1 20 100 0.40 -20 0\n1 30 100 0.33 -20 0\n"
    "1 0 100 0.01 0 1\n1 10 100 0.02 0 1\n1 20 100 0.03 0 1\n";

// A main window made directly (not through the start), with a settings file of its own and a
// scripted prompter; one engine thread.
struct TestMainWindow {
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    std::unique_ptr<TMainForm> form;

    TestMainWindow();
    ~TestMainWindow();
    TMainForm *operator->() const { return form.get(); }
};

// A rectangle drawn on the polygon chart of the polygonal mode with "Add polygon", as the mouse
// draws it: four clicks at its corners and a right click that ends it.
void DrawPolygonRectangle(TMainForm &w, double x0, double z0, double x1, double z1);

// The section chart on show: the block section, the contour section or the polygon chart.
plot::Chart &ShownSection(const MainWindowViews &views);

// Window column of position x on the chart's bottom axis, the chart laid out anew.
double WindowColumn(plot::Chart &chart, double x);

// A drag-zoom with the left button over the middle half of the chart's plot.
void DragZoom(plot::Chart &chart);

// The user's choice of the line of this index in the line selector.
void ChooseLine(const MainWindowViews &views, int index);

// Window x of the tick mark that the chart paints for `value` on its bottom axis: the dark pixel
// column just below the axis line nearest the axis's own pixel of the value; -1 without one.
int BottomTickColumn(plot::Chart &chart, double value);

// The whole start with "alang" set to `language` in the settings file of `settings`: no splash,
// one engine thread, questions to `prompter`.
Expected<StartedProgram> StartInLanguage(const SettingsFileScope &settings,
                                         ScriptedPrompter &prompter, int language);

} // namespace kestrane::test
