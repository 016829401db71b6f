// The main window keeps its fields private: helpers reach them through accessors, so a later
// command cannot write the window's state behind its back. Read from the header itself, since C++
// cannot list a class's members.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace KESTRANE_UNITY_ID {

std::string WithoutComments(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
        } else if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 1;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

// The declarations of the class's public sections (public:, public Q_SLOTS:, Q_SIGNALS:) that declare
// data: a statement at the class's own brace depth without a parameter list before its first '='.
std::vector<std::string> PublicDataMembers(const std::string &header, const std::string &cls)
{
    const std::string text = WithoutComments(header);
    std::size_t pos = text.find("class " + cls);
    while (pos != std::string::npos) { // skip forward declarations
        const std::size_t brace = text.find_first_of("{;", pos);
        if (brace != std::string::npos && text[brace] == '{') break;
        pos = text.find("class " + cls, pos + 1);
    }
    std::vector<std::string> found;
    if (pos == std::string::npos) return {"<class not found>"};
    std::size_t i = text.find('{', pos) + 1;
    int depth = 0;
    bool isPublic = false; // a class starts private
    std::string statement;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            if (depth == 0) break;
            if (--depth == 0) {
                // An inline body ends its function; a brace initializer belongs to its field.
                const std::size_t paren = statement.find('(');
                const std::size_t equals = statement.find('=');
                if (paren != std::string::npos && (equals == std::string::npos || paren < equals))
                    statement.clear();
                else
                    statement += "{}";
            }
            continue;
        }
        if (depth > 0) continue;
        statement += c;
        const std::size_t colon = statement.find(':');
        if (c == ':' && colon + 1 == statement.size() && statement.find("::") == std::string::npos) {
            std::istringstream words(statement.substr(0, colon));
            // The words before the colon: "public", "public slots", or a macro such as Q_OBJECT
            // followed by one of them.
            std::string word;
            std::string access;
            while (words >> word)
                if (word == "public" || word == "signals" || word == "Q_SIGNALS" || word == "private"
                    || word == "protected")
                    access = word;
            if (!access.empty()) {
                isPublic = access != "private" && access != "protected";
                statement.clear();
            }
            continue;
        }
        if (c != ';') continue;
        std::string s = statement;
        statement.clear();
        const std::size_t start = s.find_first_not_of(" \t\n");
        if (!isPublic || start == std::string::npos) continue;
        s = s.substr(start);
        if (s.rfind("using ", 0) == 0 || s.rfind("friend ", 0) == 0 || s.rfind("Q_", 0) == 0) continue;
        const std::size_t paren = s.find('(');
        const std::size_t equals = s.find('=');
        const bool function = paren != std::string::npos && (equals == std::string::npos || paren < equals);
        if (!function) found.push_back(s);
    }
    return found;
}

TEST(MainFormLayout, TheCheckSeesPublicFieldsAndOnlyThem)
{
    struct Case {
        const char *header;
        std::vector<std::string> fields;
    };
    const std::vector<Case> cases = {
        {"class W { int hidden; public: int shown; void f(); };", {"int shown;"}},
        {"class W; class W : public B { Q_OBJECT public: W() = default; int f() { return 1; }\n"
         "bool g() const; signals: void closed(); private: int a = f(); };",
         {}},
        {"struct X {}; class W { public Q_SLOTS: void s(); public: std::vector<int> v {1, 2};\n"
         "protected: int p; };",
         {"std::vector<int> v {};"}},
        {"class W { Q_OBJECT public: int x; private Q_SLOTS: void s(); int y; };", {"int x;"}},
        {"class W { public: // int commented;\n/* double too; */ int kept = 0; };", {"int kept = 0;"}},
    };
    for (const Case &c : cases) EXPECT_EQ(PublicDataMembers(c.header, "W"), c.fields) << c.header;
}

TEST(MainFormLayout, TheMainWindowHasNoPublicDataMember)
{
    std::ifstream in(KESTRANE_SOURCE_DIR "/src/app/include/app/main_form.h");
    ASSERT_TRUE(in) << "main_form.h not found";
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(PublicDataMembers(text.str(), "TMainForm"), std::vector<std::string> {});
}

}  // namespace KESTRANE_UNITY_ID
