// Errors made below the windows reach the user in the window's language: every message marked
// for translation in the sources has a finished Russian text in translations/kestrane_ru.ts, no
// failure is made from an unmarked literal, and a Russian window shows a failing command's
// message in Russian with its arguments put in.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/main_window_views.h"
#include "app/section_presentation.h"
#include "app/startup.h"
#include "app_test_util.h"
#include "charts/contour/level_editor.h"
#include "charts/contour/pseudo_section.h"
#include "charts/section2d/mesh_section.h"
#include "charts/translated_error.h"
#include "interp/open_data.h"
#include "io/project_file.h"
#include "survey/mesh_model.h"

using namespace kestrane;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;

namespace KESTRANE_UNITY_ID {

namespace fs = std::filesystem;

const fs::path kSourceDir = fs::path(KESTRANE_SOURCE_DIR);

std::string readText(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The source with its comments blanked (line breaks kept), so commented-out code and examples in
// comments count for nothing, as for lupdate. String and character literals stay as they are.
std::string withoutComments(const std::string &s)
{
    std::string out = s;
    enum { Code, Line, Block, String, Char } state = Code;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/') {
                state = Line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = Block;
                out[i] = out[i + 1] = ' ';
                ++i;
            } else if (c == 'R' && next == '"'
                       && (i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1])))) {
                // A raw string: skip to its closing )delimiter".
                const std::size_t paren = s.find('(', i + 2);
                if (paren == std::string::npos)
                    break;
                const std::string close = ")" + s.substr(i + 2, paren - i - 2) + "\"";
                const std::size_t end = s.find(close, paren);
                i = end == std::string::npos ? s.size() : end + close.size() - 1;
            } else if (c == '"') {
                state = String;
            } else if (c == '\'') {
                state = Char;
            }
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                state = Code;
                out[i] = out[i + 1] = ' ';
                ++i;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
        case Char:
            if (c == '\\')
                ++i;
            else if (c == (state == String ? '"' : '\''))
                state = Code;
            break;
        }
    }
    return out;
}

// Index just past the ')' that closes the '(' at `open`, skipping literals; npos when unclosed.
std::size_t closingParen(const std::string &s, std::size_t open)
{
    int depth = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"' || c == '\'') {
            for (++i; i < s.size() && s[i] != c; ++i)
                if (s[i] == '\\')
                    ++i;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// The text of adjacent C string literals ("a" "b"), escapes resolved.
std::string literalText(const std::string &literals)
{
    std::string text;
    bool inside = false;
    for (std::size_t i = 0; i < literals.size(); ++i) {
        const char c = literals[i];
        if (!inside) {
            inside = c == '"';
            continue;
        }
        if (c == '"') {
            inside = false;
        } else if (c == '\\' && i + 1 < literals.size()) {
            const char e = literals[++i];
            text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        } else {
            text += c;
        }
    }
    return text;
}

const char *const kMarker = "QT_TRANSLATE_NOOP(";
const std::string kContext = "kestrane::Messages";

struct Marked {
    std::string text;
    std::string file;
};

// Every QT_TRANSLATE_NOOP("kestrane::Messages", "...") of one source text.
std::vector<Marked> markedMessages(const std::string &code, const std::string &file)
{
    std::vector<Marked> out;
    const std::string text = withoutComments(code);
    for (std::size_t at = text.find(kMarker); at != std::string::npos;
         at = text.find(kMarker, at + 1)) {
        const std::size_t open = at + std::string(kMarker).size() - 1;
        const std::size_t end = closingParen(text, open);
        if (end == std::string::npos)
            continue;
        const std::string args = text.substr(open + 1, end - open - 2);
        const std::size_t comma = args.find(',');
        if (comma == std::string::npos || literalText(args.substr(0, comma)) != kContext)
            continue;
        out.push_back({literalText(args.substr(comma + 1)), file});
    }
    return out;
}

bool isSource(const fs::path &p)
{
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".h";
}

// The program's sources under src/: tests and fuzz drivers are not the program.
std::vector<fs::path> programSources()
{
    std::vector<fs::path> out;
    for (auto it = fs::recursive_directory_iterator(kSourceDir / "src");
         it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name == "tests" || name == "fuzz")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path()))
            out.push_back(it->path());
    }
    return out;
}

struct TsEntry {
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty when finished
};

// source text -> translation, for one context of the .ts file, read with Qt's XML reader.
std::map<std::string, TsEntry> tsContext(const fs::path &file, const QString &context)
{
    std::map<std::string, TsEntry> out;
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString name, source;
    TsEntry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            name = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && name == context) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            out[source.toStdString()] = entry;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return out;
}

// The %1 … %9 markers of a text, in the order of their numbers.
std::multiset<std::string> markers(const QString &text)
{
    std::multiset<std::string> out;
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured().toStdString());
    return out;
}

TEST(MessagesTranslation, EveryMarkedMessageHasAFinishedRussianTextWithItsArguments)
{
    const auto russian =
        tsContext(kSourceDir / "translations" / "kestrane_ru.ts", QString::fromStdString(kContext));
    std::vector<Marked> all;
    for (const fs::path &file : programSources())
        for (Marked &m :
             markedMessages(readText(file), file.lexically_relative(kSourceDir).string()))
            all.push_back(std::move(m));
    // The scan sees the markers at all: the data-file message of the open command is one.
    ASSERT_TRUE(std::any_of(all.begin(), all.end(),
                            [](const Marked &m) { return m.text == kDataFileError; }));

    for (const Marked &m : all) {
        SCOPED_TRACE(m.file + ": " + m.text);
        const auto found = russian.find(m.text);
        ASSERT_NE(found, russian.end()) << "no entry in translations/kestrane_ru.ts: run the "
                                           "update_translations target and translate it";
        EXPECT_TRUE(found->second.type.isEmpty()) << found->second.type.toStdString();
        EXPECT_FALSE(found->second.translation.trimmed().isEmpty());
        // A lost %1 would drop the file name or the number from the Russian message.
        EXPECT_EQ(markers(found->second.translation), markers(QString::fromStdString(m.text)));
    }
}

// --- failures made from unmarked literals -----------------------------------------------------

struct Call {
    std::string file;
    std::string text; // the call as written, for the report
    std::string firstArgument;
    bool unmarkedLiteral = false; // a string literal outside every marker
};

bool isWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The calls fail(…), failWith(…) and Error(…) of one source text (not obj.fail(…), p->Error(…),
// ns::Error(…) or names that only begin so).
std::vector<Call> failureCalls(const std::string &code, const std::string &file)
{
    std::vector<Call> out;
    const std::string text = withoutComments(code);
    for (const std::string name : {"fail", "failWith", "Error"}) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + 1)) {
            const char before = at > 0 ? text[at - 1] : ' ';
            if (isWordChar(before) || before == '.' || before == '>' || before == ':')
                continue;
            std::size_t open = at + name.size();
            if (open < text.size() && isWordChar(text[open]))
                continue;
            while (open < text.size() && std::isspace(static_cast<unsigned char>(text[open])))
                ++open;
            if (open >= text.size() || text[open] != '(')
                continue;
            const std::size_t end = closingParen(text, open);
            if (end == std::string::npos)
                continue;
            Call c;
            c.file = file;
            c.text = text.substr(at, end - at);
            std::string args = text.substr(open + 1, end - open - 2);
            // Marked literals are as they should be: take them out, then look for any left.
            for (std::size_t m = args.find(kMarker); m != std::string::npos;
                 m = args.find(kMarker)) {
                const std::size_t stop = closingParen(args, m + std::string(kMarker).size() - 1);
                if (stop == std::string::npos)
                    break;
                args.replace(m, stop - m, "MARKED");
            }
            c.unmarkedLiteral = args.find('"') != std::string::npos;
            // The first argument at the top level.
            int depth = 0;
            std::size_t i = 0;
            for (; i < args.size(); ++i) {
                const char ch = args[i];
                if (ch == '(' || ch == '{' || ch == '[')
                    ++depth;
                else if (ch == ')' || ch == '}' || ch == ']')
                    --depth;
                else if (ch == ',' && depth == 0)
                    break;
            }
            c.firstArgument = args.substr(0, i);
            out.push_back(std::move(c));
        }
    }
    return out;
}

// Message constants (kName = QT_TRANSLATE_NOOP("kestrane::Messages", …)) of one source text.
std::set<std::string> markedConstants(const std::string &code)
{
    std::set<std::string> out;
    const std::string text = withoutComments(code);
    for (std::size_t at = text.find(kMarker); at != std::string::npos;
         at = text.find(kMarker, at + 1)) {
        const std::size_t end = closingParen(text, at + std::string(kMarker).size() - 1);
        if (end == std::string::npos)
            continue;
        const std::string args = text.substr(at, end - at);
        if (literalText(args.substr(0, args.find(','))) != kContext)
            continue;
        std::size_t i = at;
        while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1])))
            --i;
        if (i == 0 || text[i - 1] != '=')
            continue;
        --i;
        while (i > 0 && std::isspace(static_cast<unsigned char>(text[i - 1])))
            --i;
        std::size_t begin = i;
        while (begin > 0 && isWordChar(text[begin - 1]))
            --begin;
        const std::string name = text.substr(begin, i - begin);
        if (name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1])))
            out.insert(name);
    }
    return out;
}

// What is wrong with a call: an unmarked literal, or a message constant that is not marked.
std::string fault(const Call &c, const std::set<std::string> &constants)
{
    if (c.unmarkedLiteral)
        return "passes a string literal without QT_TRANSLATE_NOOP(\"kestrane::Messages\", …)";
    const std::size_t b = c.firstArgument.find_first_not_of(" \t\r\n");
    const std::size_t e = c.firstArgument.find_last_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const std::string name = c.firstArgument.substr(b, e - b + 1);
    const bool constant = name.size() > 1 && name[0] == 'k'
        && std::isupper(static_cast<unsigned char>(name[1]))
        && std::all_of(name.begin(), name.end(), isWordChar);
    if (constant && !constants.count(name))
        return "passes the message constant " + name + ", which is not marked";
    return {};
}

TEST(MessagesTranslation, TheScanTellsMarkedFromUnmarkedFailures)
{
    struct Case {
        const char *code;
        std::size_t calls;
        bool faulty;
    } cases[] = {
        {R"(return fail("Cannot open it.");)", 1, true},
        {R"(return fail("Cannot open " + name + ".", kReadFailed);)", 1, true},
        {R"(return Unexpected<Error>(Error("bare", 2));)", 1, true},
        {R"(return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "At %1"), {"x"});)", 1, true},
        {R"(return fail(kUnmarked);)", 1, true},
        {R"(return fail(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot open it."));)", 1, false},
        {R"(return failWith(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot open \"%1\"."),
                            {name}, kReadFailed);)",
         1, false},
        {R"(return fail(kMarked, kReadRejected);)", 1, false},
        {R"(return fail(e.what()); // fail("commented out"))", 1, false},
        {R"(return Unexpected(read.error()); failed("not a failure"); m.fail("x");)", 0, false},
    };
    const std::set<std::string> constants = markedConstants(
        R"(const char *const kMarked = QT_TRANSLATE_NOOP("kestrane::Messages", "Marked."); )");
    ASSERT_EQ(constants, std::set<std::string> {"kMarked"});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const auto calls = failureCalls(c.code, "case");
        std::string faults;
        for (const Call &call : calls)
            faults += fault(call, constants);
        EXPECT_EQ(calls.size(), c.calls);
        EXPECT_EQ(!faults.empty(), c.faulty) << faults;
    }
}

// Scans every program source under src/ but tests and fuzz drivers: the headless modules
// (numerics, survey, engine, transforms, soundings, io, interp, charts/core, app/core) and the
// window layers that make failures of their own (charts, transforms/ui, io/ui, app).
TEST(MessagesTranslation, NoFailureIsMadeFromAnUnmarkedLiteral)
{
    std::vector<Call> calls;
    std::set<std::string> constants;
    for (const fs::path &file : programSources()) {
        const std::string code = readText(file);
        for (Call &c : failureCalls(code, file.lexically_relative(kSourceDir).string()))
            calls.push_back(std::move(c));
        const auto here = markedConstants(code);
        constants.insert(here.begin(), here.end());
    }
    // The scan reaches the modules that make failures.
    for (const char *module : {"src/numerics/", "src/survey/", "src/engine/", "src/interp/",
                               "src/io/", "src/soundings/", "src/transforms/", "src/charts/",
                               "src/boreholes/", "src/app/"})
        EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [&](const Call &c) {
            return c.file.rfind(module, 0) == 0;
        })) << module;
    for (const Call &c : calls) {
        const std::string why = fault(c, constants);
        EXPECT_TRUE(why.empty()) << c.file << ": " << c.text << "\n  " << why;
    }
}

// --- the Russian window -----------------------------------------------------------------------

const std::filesystem::path &kExample = kestrane::test::kExampleData;

TEST(TranslatedErrors, ARussianWindowShowsFailingCommandsInRussianWithTheirArguments)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    auto started = test::StartInLanguage(settings, prompter, 1);
    ASSERT_TRUE(started) << started.error().message;
    ASSERT_TRUE(started->translations->programTexts());
    TMainForm &w = *started->window;
    MainWindowCommands &commands = w.commands();
    commands.arguments = [] { return QStringList(); };
    // Shown, as the program shows it after the start, so that the section charts lay out.
    w.resize(1200, 900);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The contour section's XYZ export into a path under a plain file: the file layer's message,
    // in Russian, through the window's prompter.
    MeshModel &mesh = w.views().blockSection->model();
    mesh.SetMesh({0, 100, 200, 300}, {0, 50, 100}, {}, 0);
    mesh.grids[0] = {{1, 1}, {2, 2}, {3, 3}};
    w.data().surveyready = true;
    w.views().sections->Contoursection1Click();
    TPseudoSection2d &contour = *w.views().contourSection;
    const fs::path plain = settings.dir() / "plain";
    std::ofstream(plain) << "x";
    contour.askSaveFileName = [&plain](const QString &, const QString &) {
        return QString::fromStdString((plain / "points").string());
    };
    contour.PopupMenuClick(int(ContourMenuItem::SaveXyz));
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_TRUE(prompter.errors[0].startsWith(QString::fromUtf8("Не удаётся записать в ")
                                              + QString::fromStdString((plain / "points.dat")
                                                                           .string())))
        << prompter.errors[0].toStdString();

    prompter.errors.clear();

    // A data file its reader rejects.
    const fs::path bad = settings.dir() / "bad.gm";
    std::ofstream(bad) << "line prpos z\n1 0 1\n1 10 2\n";
    EXPECT_FALSE(commands.OpenData(QString::fromStdString(bad.string())));
    // The message, the reader's reason, then where: the file and its refused line, in Russian too.
    ASSERT_EQ(prompter.errors.size(), 1);
    EXPECT_EQ(prompter.errors[0].toStdString(),
              "Ошибка в файле данных!\nВ строке заголовка нет ни гравиметрического, ни магнитного "
              "столбца.\n" + bad.string() + ", строка 1: line prpos z");

    // A good file whose name cannot go into the recent-files list: the settings file has become
    // a folder. The message names the settings file and says why.
    prompter.errors.clear();
    fs::remove(settings.file());
    fs::create_directory(settings.file());
    commands.chooseOpenFile = [] { return QString::fromStdString(kExample.string()); };
    w.views().menus->action("SpeedButton1")->trigger();
    ASSERT_TRUE(w.state().dataloaded);
    const std::string why = std::generic_category().message(EISDIR);
    EXPECT_EQ(prompter.errors.join('|').toStdString(),
              "Не удаётся записать в " + settings.file().string() + ": " + why);
    fs::remove(settings.file());

    started->window.reset();
    started->translations.reset();
}

TEST(TranslatedErrors, ABadLevelFileAndABadProjectAreReportedInRussian)
{
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    auto started = test::StartInLanguage(settings, prompter, 1);
    ASSERT_TRUE(started) << started.error().message;

    // A folder with the level files' extension: the level reader's failure, its name put in.
    const fs::path folder = settings.dir() / "levels.lvl";
    fs::create_directory(folder);
    ContourLevelEditor editor;
    const auto loaded = editor.LoadLevels(QString::fromStdString(folder.string()));
    ASSERT_FALSE(loaded);
    EXPECT_EQ(TranslatedError(loaded.error()).toStdString(),
              "Не удаётся прочитать файл «" + folder.string() + "»: это папка.");
    // The English text stays in the error for logs and headless callers.
    EXPECT_EQ(loaded.error().message, "Cannot read file \"" + folder.string() + "\": it is a folder.");

    // A compressed project cut short after its header: the unpacker's message under the file's
    // name, both in Russian.
    const fs::path project = settings.dir() / "cut.zgmp";
    std::ofstream(project, std::ios::binary) << "\x78\xDA";
    const auto read = ReadProjectFile(project.string());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, kProjectCorrupt);
    EXPECT_EQ(read.error().message,
              "\"" + project.string() + "\": The compressed project is truncated.");
    EXPECT_EQ(TranslatedError(read.error()).toStdString(),
              "«" + project.string() + "»: Сжатый проект обрезан.");

    started->window.reset();
    started->translations.reset();
}

TEST(TranslatedErrors, WithoutATranslatorTheEnglishMessageStandsAndArgumentsStayAsGiven)
{
    // No translator: the English text, an argument holding "%2" kept as it is.
    const Error e(QT_TRANSLATE_NOOP("kestrane::Messages", "Cannot open the file \"%1\"."),
                  {"odd%2name.gm"}, 0);
    EXPECT_EQ(e.message, "Cannot open the file \"odd%2name.gm\".");
    EXPECT_EQ(TranslatedError(e).toStdString(), e.message);
    // A message of no marker is shown as it was made.
    EXPECT_EQ(TranslatedError(Error("composed 100% text")).toStdString(), "composed 100% text");
}

}  // namespace KESTRANE_UNITY_ID
