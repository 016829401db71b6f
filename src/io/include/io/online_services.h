#pragma once
// What the online services of the authors' server decide without a network: the news text and
// its tags, when the news are due, whether a release is newer, the lines of a message to the
// authors and the relay address a line goes to. The transfers themselves are io_ui's.

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrane {

// The name the news selector is matched against (the program's, whatever its binary is called).
inline constexpr std::string_view kProgramName = "kestrane";
// The user agent of every request but the update check's.
inline constexpr std::string_view kUserAgent = "kestrane";
inline constexpr std::string_view kUpdateUserAgent = "LastModifiedRss";

// Paths on the authors' server.
inline constexpr std::string_view kNewsPath = "/dfiles/raznoe/news.txt";
inline constexpr std::string_view kArchivePath = "/dfiles/Kestrane.zip";

// At most this many bytes of a news answer are read.
inline constexpr std::size_t kNewsBodyLimit = 10001;
// At most one news fetch in this many days.
inline constexpr int kNewsIntervalDays = 3;

// A calendar date; 0 in a field means no date.
struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;

    auto operator<=>(const CivilDate &) const = default;
};

// True when the year, the month or the day is 0: the server gave no usable date.
bool EmptySystemTime(const CivilDate &d);

// The day count the news section stores in "date1": year·365 + month·30 + day. Only the three-day
// gate uses it, so stored values stay comparable with those of earlier runs.
int NewsDayCount(const CivilDate &d);
// Whether a fetch is due: at least three counted days since the last one.
bool NewsDue(int today, int lastFetch);

// The address actually requested for `url`: an extension containing "dat" (any case) is replaced
// by ".txt".
std::string DownloadAddress(std::string_view url);

// The value of `tag` in `text`: the characters after its first occurrence, up to the first "<<",
// at most 2000 of them, and never the last character of the text. Empty when the tag is absent.
std::string ExtractTagValue(std::string_view text, std::string_view tag);

// The news text of an answer: its bytes but the last one (the server ends the text with a byte
// that is not part of it). A body that was cut at the read limit keeps every byte read.
std::string NewsTextOfAnswer(std::string_view body, bool truncated);

struct NewsItem {
    int number = 0;   // becomes the stored "number"
    std::string text; // UTF-8, "|" turned into line breaks
};

// The news to show, if any, from a news text (Windows-1251 bytes): its number must be greater
// than the stored one, and a selector that contains "darv" must be contained in the program's
// name (lower-cased).
std::optional<NewsItem> DecideNews(std::string_view text, int storedNumber,
                                   std::string_view programName = kProgramName);

// True when the server's archive is of a later day than the program: real calendar dates, so
// the last day of a month comes before the first of the next.
bool ReleaseIsNewer(const CivilDate &program, const CivilDate &archive);
// "Y M D", numbers without leading zeros.
std::string ReleaseDateText(const CivilDate &d);

// Only web addresses are handed to the system's browser.
bool IsWebAddress(std::string_view url);

// An e-mail address as the message dialog accepts it: it holds "@" and ".".
bool HasEmailShape(std::string_view email);

// The lines of a message in the order they are sent: the program's file name, the name and the
// company when not empty, the e-mail address, then every non-empty line of the memo (line
// breaks "\n", "\r\n" or "\r").
std::vector<std::string> MessageLines(std::string_view programFile, std::string_view name,
                                      std::string_view company, std::string_view email,
                                      std::string_view memo);

// Where messages to the authors go: a messaging-bot service. The deployment names all three;
// none of them is built into the program or kept in the user's settings, and the token must
// never be logged or shown.
struct MessageRelay {
    std::string address; // https://host[:port][/path], no trailing "/"
    std::string token;   // the bot's number, ":" and its key
    std::string chat;    // the authors' chat

    bool operator==(const MessageRelay &) const = default;
};

// Names of the deployment's configuration values.
inline constexpr std::string_view kRelayAddressVariable = "KESTRANE_MESSAGE_RELAY";
inline constexpr std::string_view kRelayTokenVariable = "KESTRANE_MESSAGE_TOKEN";
inline constexpr std::string_view kRelayChatVariable = "KESTRANE_MESSAGE_CHAT";

using ConfigLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The relay when the deployment names all three values and they are sound: an https address
// without user, query or fragment, a token of the form digits ":" [A-Za-z0-9_-]+, a chat without
// control characters. Nothing otherwise.
std::optional<MessageRelay> MessageRelayFromConfig(const ConfigLookup &lookup);

// The relay's "sendMessage" address for one line: the token in the path, the chat and the line
// percent-encoded as query values.
std::string SendMessageAddress(const MessageRelay &relay, std::string_view line);

// Every byte but the unreserved ones (letters, digits, "-", ".", "_", "~") as %XX.
std::string PercentEncode(std::string_view bytes);

} // namespace kestrane
