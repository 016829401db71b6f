// The manual built with the program, Kestrane_en.pdf: typeset from doc/manual.ms, with a heading
// (a PDF bookmark) for every module in the order a user meets them, and worked examples on the
// files of examples/; it names no item the menu keeps hidden as a command.

#include <gtest/gtest.h>

#include <QString>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/core/menu_states.h"
#include "app/menu_table.h"

namespace KESTRANE_UNITY_ID {

std::string bytesOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Manual, ThePdfHasAHeadingForEveryModuleInTheOrderAUserMeetsThem)
{
    const std::string pdf = bytesOf(KESTRANE_MANUAL_PDF);
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u) << KESTRANE_MANUAL_PDF;
    const std::vector<std::string> modules = {
        "Getting started",       "The examples",
        "Data and lines",        "Mesh models",
        "Polygon models",        "Forward problem and inversion",
        "Transformations",       "Layered models and soundings",
        "Boreholes",             "Plan map and 3D view",
        "Exports",               "Settings and files",
    };
    std::size_t last = 0;
    for (const std::string &m : modules) {
        const std::size_t at = pdf.find("/Title (" + m + ")");
        ASSERT_NE(at, std::string::npos) << m;
        EXPECT_GT(at, last) << m << " is out of order";
        last = at;
    }
    // A worked example for each method.
    std::size_t examples = 0;
    for (std::size_t at = pdf.find("/Title (Worked example"); at != std::string::npos;
         at = pdf.find("/Title (Worked example", at + 1))
        ++examples;
    EXPECT_GE(examples, 8u);
}

TEST(Manual, ItNamesEveryExampleFile)
{
    const std::string source = bytesOf(std::filesystem::path(KESTRANE_SOURCE_DIR) / "doc" / "manual.ms");
    for (const std::filesystem::directory_entry &e :
         std::filesystem::directory_iterator(std::filesystem::path(KESTRANE_SOURCE_DIR) / "examples"))
        EXPECT_NE(source.find(e.path().filename().string()), std::string::npos) << e.path();
}

// The caption as the menu shows it, in lower case: "&&" is a plain "&", a single "&" marks the
// accelerator key.
std::string shownCaption(const char *caption)
{
    QString c = QString::fromUtf8(caption).trimmed();
    c.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    c.remove(u'&');
    c.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return c.toLower().toStdString();
}

TEST(Manual, ItNamesNoItemTheMenuKeepsHidden)
{
    // Hidden items that a mode or a menu's state shows stay reachable.
    std::set<std::string_view> shownSometimes = {"Modeling1", "Layered1"};
    for (std::string_view menu : kestrane::MenusWithStates())
        for (const kestrane::MenuItemState &s : kestrane::MenuStatesOnOpen(menu, {}))
            if (s.visible)
                shownSometimes.insert(s.name);
    std::vector<std::string> hidden, shown;
    for (const auto &table : {kestrane::MainMenuTable(), kestrane::PopupMenuTable()})
        for (const kestrane::MenuItemRow &row : table) {
            if (row.separator() || !*row.caption)
                continue;
            const bool neverShown = row.has(kestrane::kMenuHidden) && !shownSometimes.count(row.name);
            (neverShown ? hidden : shown).push_back(shownCaption(row.caption));
        }
    ASSERT_GE(hidden.size(), 10u);

    std::string manual = bytesOf(std::filesystem::path(KESTRANE_SOURCE_DIR) / "doc" / "manual.ms");
    for (char &c : manual)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string &caption : hidden) {
        // A caption that begins a shown one ("Show background" of "Show background image")
        // cannot be told apart in the text.
        bool beginsShown = false;
        for (const std::string &s : shown)
            beginsShown = beginsShown || s.rfind(caption, 0) == 0;
        if (!beginsShown) {
            EXPECT_EQ(manual.find(caption), std::string::npos) << caption;
        }
    }
}

} // namespace KESTRANE_UNITY_ID
