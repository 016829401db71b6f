// The online services' decisions without a network: tags of the news text, the news rules, the
// three-day gate, the release comparison, message lines and the relay's address.

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "io/online_services.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

using Config = std::map<std::string, std::string>;

// The lookup takes the map over into its own capture, so it stays valid after this function
// returns. An absent name gives nullopt and a name set to "" gives an empty string, so a missing
// setting and an empty one stay different cases.
ConfigLookup lookupIn(Config values)
{
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        // The map's keys are strings compared by std::less<std::string>, which cannot search by a
        // string_view, hence the temporary string.
        const auto it = values.find(std::string(name));
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
}

struct TagCase {
    const char *text, *tag, *value;
};

TEST(OnlineNews, TagValues)
{
    // 500 characters over the limit and properly closed by "<<", so the result can only be
    // shortened by the limit itself.
    const std::string longValue(2500, 'x');
    const std::string longText = "text>>" + longValue + "<<";
    // The tag is passed with its ">>" and the value runs up to the next "<<". Without that end the
    // value stops before the text's last character, so "text>>abc" gives "ab".
    const TagCase cases[] = {
        {"number>>5<<software>>all<<text>>hi<<\r", "number>>", "5"},
        {"number>>5<<software>>all<<text>>hi<<\r", "text>>", "hi"},
        {"text>>first<<text>>second<<.", "text>>", "first"}, // the first occurrence counts
        {"software>>a<<", "number>>", ""},                   // no tag, no value
        {"text>>a<b<<.", "text>>", "a<b"},                   // one "<" is text
        {"text>>abc", "text>>", "ab"},                       // never the text's last character
        {"text>>", "text>>", ""},
        {"text>><<", "text>>", ""},
    };
    for (const TagCase &c : cases)
        EXPECT_EQ(ExtractTagValue(c.text, c.tag), c.value) << c.text << " / " << c.tag;
    // At most 2000 characters.
    EXPECT_EQ(ExtractTagValue(longText, "text>>"), std::string(2000, 'x'));
}

TEST(OnlineNews, AnswerLosesItsLastByteUnlessCut)
{
    // The second argument tells whether the body was cut at the limit. With false the last byte
    // goes, whatever it is: "abc\n" gives "abc" and "x" gives nothing. An empty answer has no byte
    // to lose and must stay empty.
    EXPECT_EQ(NewsTextOfAnswer("abc\n", false), "abc");
    EXPECT_EQ(NewsTextOfAnswer("", false), "");
    EXPECT_EQ(NewsTextOfAnswer("x", false), "");
    // A body cut at the limit keeps every byte read, and never more than the limit.
    const std::string cut(kNewsBodyLimit, 'y');
    EXPECT_EQ(NewsTextOfAnswer(cut, true).size(), kNewsBodyLimit);
    EXPECT_EQ(NewsTextOfAnswer(cut + "zz", true).size(), kNewsBodyLimit);
    // A whole body of limit + 1 bytes gives the limit: the same as a cut one.
    EXPECT_EQ(NewsTextOfAnswer(cut + "z", false), cut);
}

// The message is compared only when an item comes back, so the rows that show nothing leave it
// empty.
struct NewsCase {
    const char *what;
    std::string text;
    int stored;
    std::optional<int> shown; // the number stored after showing; nothing: nothing shown
    std::string message;
};

TEST(OnlineNews, Decisions)
{
    // Builds a text with the tags in one fixed order. The rows about a missing tag or another
    // order write their text out instead.
    const auto news = [](const std::string &number, const std::string &software,
                         const std::string &text) {
        return "number>>" + number + "<<software>>" + software + "<<text>>" + text + "<<";
    };
    // An item is shown when its number is above the stored one: 6 against 5 is, 5 and 4 are not.
    // The number is the first integer in the tag, so " 7 8" counts as 7, and "|" in the text
    // becomes a line break. In the last row six Windows-1251 bytes become twelve UTF-8 bytes, the
    // first \xcf turning into \xd0\x9f.
    const NewsCase cases[] = {
        {"same number", news("5", "all", "hello"), 5, std::nullopt, ""},
        {"next number", news("6", "all", "hello"), 5, 6, "hello"},
        {"older number", news("4", "all", "hello"), 5, std::nullopt, ""},
        {"two lines", news("1", "all", "a|b"), 0, 1, "a\nb"},
        {"first integer counts", news(" 7 8", "all", "x"), 6, 7, "x"},
        {"no number", news("none", "all", "x"), 0, std::nullopt, ""},
        {"missing tag", "software>>all<<text>>x<<", 0, std::nullopt, ""},
        {"another program", news("9", "darvother", "x"), 0, std::nullopt, ""},
        {"family selector in capitals", news("9", "DarvKestrane", "x"), 0, std::nullopt, ""},
        {"selector without the family", news("9", "kest", "x"), 0, 9, "x"},
        {"tags in any order", "text>>t<<number>>3<<software>>any<<", 2, 3, "t"},
        {"Windows-1251 text", news("2", "all", "\xcf\xf0\xe8\xe2\xe5\xf2"), 1, 2,
         "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},
    };
    for (const NewsCase &c : cases) {
        const auto item = DecideNews(c.text, c.stored);
        // Must stop the test on a mismatch: the block below dereferences both optionals after
        // testing just one of them.
        ASSERT_EQ(item.has_value(), c.shown.has_value()) << c.what;
        if (item) {
            EXPECT_EQ(item->number, *c.shown) << c.what;
            EXPECT_EQ(item->text, c.message) << c.what;
        }
    }
}

TEST(OnlineNews, SelectorIsMatchedAgainstTheProgramName)
{
    // The selector is looked for inside the program name without regard to case: "darvx" is found
    // in "DarvX-tools" but not in "kestrane".
    const std::string text = "number>>3<<software>>darvx<<text>>m<<";
    EXPECT_FALSE(DecideNews(text, 0, "kestrane"));
    EXPECT_TRUE(DecideNews(text, 0, "DarvX-tools"));
}

TEST(OnlineNews, ThreeDayGate)
{
    const CivilDate today {2024, 3, 10};
    const int count = NewsDayCount(today);
    // 738760 + 90 + 10 = 738860. The 8th of March gives 738858, a difference of 2 and not yet due;
    // the 7th gives 738857, a difference of 3 and due.
    EXPECT_EQ(count, 2024 * 365 + 3 * 30 + 10);
    EXPECT_FALSE(NewsDue(count, NewsDayCount({2024, 3, 8}))); // two days ago
    EXPECT_TRUE(NewsDue(count, NewsDayCount({2024, 3, 7})));
    EXPECT_TRUE(NewsDue(count, 0)); // never fetched
    EXPECT_FALSE(NewsDue(count, count));
    // Stored values at the ends of the integer range do not overflow.
    EXPECT_TRUE(NewsDue(count, std::numeric_limits<int>::min()));
    EXPECT_FALSE(NewsDue(count, std::numeric_limits<int>::max()));
}

TEST(OnlineUpdate, RealDatesDecide)
{
    struct Case {
        CivilDate program, archive;
        bool newer;
    };
    // In the first row both dates come to 728701 by the 360-day sum (728640 + 30 + 31 and 728640 +
    // 60 + 1), so such a sum would miss the newer release. Equal dates do not count as newer.
    const Case cases[] = {
        {{2024, 1, 31}, {2024, 2, 1}, true}, // one day apart, though year·360+month·30+day ties
        {{2024, 2, 1}, {2024, 1, 31}, false},
        {{2024, 5, 6}, {2024, 5, 6}, false},
        {{2024, 5, 6}, {2024, 5, 7}, true},
        {{2023, 12, 31}, {2024, 1, 1}, true},
        {{2024, 12, 1}, {2025, 1, 1}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReleaseIsNewer(c.program, c.archive), c.newer)
            << ReleaseDateText(c.program) << " vs " << ReleaseDateText(c.archive);
    // Year, month and day are separated by blanks and not padded with zeros.
    EXPECT_EQ(ReleaseDateText({2024, 2, 1}), "2024 2 1");
    // One zero among year, month and day is enough to make the time empty.
    EXPECT_TRUE(EmptySystemTime({0, 1, 1}));
    EXPECT_TRUE(EmptySystemTime({2024, 0, 1}));
    EXPECT_TRUE(EmptySystemTime({2024, 1, 0}));
    EXPECT_FALSE(EmptySystemTime({2024, 1, 1}));
}

TEST(OnlineUpdate, OnlyWebAddressesAreOpened)
{
    EXPECT_TRUE(IsWebAddress("http://a/b.zip"));
    EXPECT_TRUE(IsWebAddress("HTTPS://a/b.zip"));
    for (const char *url : {"ftp://a/b.zip", "file:///etc/passwd", "javascript:x", "", "httpx://a",
                            " http://a"})
        EXPECT_FALSE(IsWebAddress(url)) << url;
}

TEST(OnlineServices, DownloadAddress)
{
    // What follows the last dot of the file name is replaced by "txt", whatever its length. The
    // dot has to come after the last slash, otherwise the host name would be cut.
    EXPECT_EQ(DownloadAddress("http://h/dfiles/raznoe/news.txt"), "http://h/dfiles/raznoe/news.txt");
    EXPECT_EQ(DownloadAddress("http://h/a/b.dat"), "http://h/a/b.txt");
    EXPECT_EQ(DownloadAddress("http://h/a/b.DATA"), "http://h/a/b.txt");
    EXPECT_EQ(DownloadAddress("http://h.data/a/b"), "http://h.data/a/b"); // a dot before the path
}

TEST(OnlineMessage, EmailShapeAndLines)
{
    // Both an "@" and a dot are needed; "a@b" lacks the dot and "a.b" the "@".
    EXPECT_FALSE(HasEmailShape("a@b"));
    EXPECT_FALSE(HasEmailShape("a.b"));
    EXPECT_FALSE(HasEmailShape("@"));
    EXPECT_TRUE(HasEmailShape("a@b.c"));

    using Lines = std::vector<std::string>;
    // The four fields come first, then the message's lines. Carriage returns and blank lines are
    // dropped, and an empty name or company leaves no empty line behind. The parentheses around
    // the list keep the macro from splitting it at its commas.
    EXPECT_EQ(MessageLines("kestrane", "Ann", "Survey Co", "a@b.c", "first\r\n\r\nsecond\nthird\r"),
              (Lines {"kestrane", "Ann", "Survey Co", "a@b.c", "first", "second", "third"}));
    EXPECT_EQ(MessageLines("kestrane", "", "", "a@b.c", ""), (Lines {"kestrane", "a@b.c"}));
    EXPECT_EQ(MessageLines("k", "", "Co", "e@x.y", "\n\nonly\n"), (Lines {"k", "Co", "e@x.y", "only"}));
}

TEST(OnlineMessage, RelayConfiguration)
{
    const std::string token = "123456789:AAbb_cc-DDeeFFggHHiiJJkkLLmmNNooPPq";
    const Config env = {
        {"KESTRANE_MESSAGE_RELAY", "https://relay.example.org/"},
        {"KESTRANE_MESSAGE_TOKEN", token},
        {"KESTRANE_MESSAGE_CHAT", "-1001234"},
    };
    const auto relay = MessageRelayFromConfig(lookupIn(env));
    ASSERT_TRUE(relay);
    // The trailing slash is gone, so appending "/bot" does not give a double slash.
    EXPECT_EQ(relay->address, "https://relay.example.org");
    // The text must be encoded byte by byte: a bare "&" would start a new parameter, "#" would end
    // the query, and "+" may be read as a blank.
    EXPECT_EQ(SendMessageAddress(*relay, "a+b & c=d #\xc3\xa9"),
              "https://relay.example.org/bot" + token
                  + "/sendMessage?chat_id=-1001234&text=a%2Bb%20%26%20c%3Dd%20%23%C3%A9");

    struct Bad {
        const char *name, *value;
    };
    // Each row spoils one setting of a configuration that is accepted as it stands, so a refusal
    // can only come from that value.
    const Bad bad[] = {
        {"KESTRANE_MESSAGE_RELAY", "http://relay.example.org"}, // the token would travel in clear
        {"KESTRANE_MESSAGE_RELAY", "https://user@relay.example.org"},
        {"KESTRANE_MESSAGE_RELAY", "https://relay.example.org/?x=1"},
        {"KESTRANE_MESSAGE_RELAY", "https://"},
        {"KESTRANE_MESSAGE_RELAY", "https:///path"},
        {"KESTRANE_MESSAGE_TOKEN", "123:abc/../x"},
        {"KESTRANE_MESSAGE_TOKEN", "123:abc?chat_id=1"},
        {"KESTRANE_MESSAGE_TOKEN", "abc:def"},
        {"KESTRANE_MESSAGE_TOKEN", "123:"},
        {"KESTRANE_MESSAGE_CHAT", ""},
        {"KESTRANE_MESSAGE_CHAT", "1\n2"},
    };
    for (const Bad &b : bad) {
        Config changed = env;
        changed[b.name] = b.value;
        EXPECT_FALSE(MessageRelayFromConfig(lookupIn(changed))) << b.name << "=" << b.value;
    }
    // Each of the three missing.
    for (const char *name : {"KESTRANE_MESSAGE_RELAY", "KESTRANE_MESSAGE_TOKEN",
                             "KESTRANE_MESSAGE_CHAT"}) {
        Config without = env;
        without.erase(name);
        EXPECT_FALSE(MessageRelayFromConfig(lookupIn(without))) << name;
    }
    // A default-made lookup, unlike one that finds no names, must also end in no relay.
    EXPECT_FALSE(MessageRelayFromConfig({}));
}

TEST(OnlineMessage, PercentEncodingKeepsOnlyUnreservedBytes)
{
    EXPECT_EQ(PercentEncode("AZaz09-._~"), "AZaz09-._~");
    // Control bytes and bytes above 127 become two capital hex digits as well; \xff must give %FF
    // even where char is signed.
    EXPECT_EQ(PercentEncode(" +&=#%/?\x01\xff"), "%20%2B%26%3D%23%25%2F%3F%01%FF");
}

}  // namespace KESTRANE_UNITY_ID
