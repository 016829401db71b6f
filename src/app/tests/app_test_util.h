#pragma once
// Helpers of the main-window tests: a prompter whose answers the test scripts, and a settings
// file of the test's own, named through KESTRANE_SETTINGS as the program finds it.

#include <QString>
#include <QStringList>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "app/prompter.h"

namespace kestrane {
class TMainForm;
}

namespace kestrane::test {

// Once the event loop shows the main window, runs `action` on it (once).
void whenMainWindowShown(std::function<void(TMainForm &)> action);

class ScriptedPrompter final : public Prompter
{
public:
    std::deque<Answer> answers; // for askYesNoCancel and askYesNo (Yes / No); empty: Cancel / No
    std::deque<QString> inputs; // for inputSecret; empty: cancelled
    QStringList questions, informed, errors;
    QStringList inputCalls; // "caption|label|text"

    Answer askYesNoCancel(const QString &text) override;
    bool askYesNo(const QString &text) override;
    void inform(const QString &text) override { informed << text; }
    void error(const QString &text) override { errors << text; }
    QString inputSecret(const QString &caption, const QString &label, const QString &text) override;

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

} // namespace kestrane::test
