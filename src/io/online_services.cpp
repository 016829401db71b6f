/*
 * Rules and text handling behind a news check and a message relay; nothing here opens a connection
 * itself. For news, NewsDue compares day counts made by NewsDayCount, and DecideNews pulls the
 * tagged fields out of an answer and yields an item only for a higher number meant for this
 * program. For messages, MessageRelayFromConfig checks the configured settings once, and
 * SendMessageAddress then relies on that check when it builds the request for one line. The
 * functions share no state.
 */
#include "io/online_services.h"

#include <algorithm>

#include "numerics/codepage.h"
#include "numerics/number_text.h"

namespace kestrane {

namespace {

constexpr std::size_t kTagValueLimit = 2000;

// Changes only A to Z, so bytes of other alphabets and the length of the text stay as they are.
std::string lowerAscii(std::string_view s)
{
    std::string r(s);
    for (char &c : r)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return r;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isTokenChar(char c)
{
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

// The deployment's token: digits, ":" and a key of letters, digits, "_" and "-". Anything else
// could change the path or the query of the relay's address.
bool soundToken(std::string_view t)
{
    const std::size_t colon = t.find(':');
    // Both parts must hold something, because all_of accepts an empty range: without this test
    // "12:" and ":ab" would pass.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 >= t.size())
        return false;
    const std::string_view bot = t.substr(0, colon);
    const std::string_view key = t.substr(colon + 1);
    return std::all_of(bot.begin(), bot.end(), isDigit)
        && std::all_of(key.begin(), key.end(), isTokenChar);
}

// An https address of a host, with an optional port and path: no user part (which could hide
// the host), no query or fragment (the relay's own query follows), no blanks or control bytes.
std::optional<std::string> soundRelayAddress(std::string_view a)
{
    constexpr std::string_view scheme = "https://";
    if (a.size() <= scheme.size() || lowerAscii(a.substr(0, scheme.size())) != scheme)
        return std::nullopt;
    for (const char c : a) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '?' || c == '#' || c == '@' || c == '\\')
            return std::nullopt;
    }
    std::string r(a);
    while (!r.empty() && r.back() == '/')
        r.pop_back();
    const std::string_view host = std::string_view(r).substr(scheme.size());
    if (host.empty() || host.front() == '/' || host.front() == ':')
        return std::nullopt;
    // The trailing slashes are gone, so SendMessageAddress can append "/bot" without doubling the
    // slash.
    return r;
}

} // namespace

bool EmptySystemTime(const CivilDate &d)
{
    return d.year == 0 || d.month == 0 || d.day == 0;
}

int NewsDayCount(const CivilDate &d)
{
    // Not a true calendar count, so compare it only with counts made by the same formula. 31
    // January and 1 February 2024 both give 738821, while 31 December 2023 to 1 January 2024 steps
    // from 738786 to 738791.
    return d.year * 365 + d.month * 30 + d.day;
}

bool NewsDue(int today, int lastFetch)
{
    // In 64 bits: a stored count near the integer limits must not overflow the difference.
    return static_cast<long long>(today) - lastFetch >= kNewsIntervalDays;
}

std::string DownloadAddress(std::string_view url)
{
    const std::size_t slash = url.find_last_of('/');
    const std::size_t dot = url.find_last_of('.');
    // A dot before the last slash belongs to a host or folder, not to the file name, so such an
    // address is returned unchanged.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(url);
    // Everything from the last dot is tested and then replaced: "a/news.DAT" becomes "a/news.txt",
    // and so does "a/news.data".
    if (lowerAscii(url.substr(dot)).find("dat") == std::string::npos)
        return std::string(url);
    return std::string(url.substr(0, dot)) + ".txt";
}

std::string ExtractTagValue(std::string_view text, std::string_view tag)
{
    const std::size_t at = text.find(tag);
    // The empty test matters for an empty tag, which is found even in an empty text; size() - 1
    // below would then wrap around.
    if (at == std::string_view::npos || text.empty())
        return {};
    const std::size_t begin = at + tag.size();
    // The value ends at the nearest of three places: the closing "<<", the length limit, or the
    // text's last byte, which is itself left out. "number>>12<<" gives begin 8 and end 10, hence
    // "12".
    std::size_t end = std::min(text.size() - 1, begin + kTagValueLimit);
    if (const std::size_t close = text.find("<<", begin); close != std::string_view::npos)
        end = std::min(end, close);
    return end > begin ? std::string(text.substr(begin, end - begin)) : std::string();
}

std::string NewsTextOfAnswer(std::string_view body, bool truncated)
{
    // A truncated body is used up to the limit, while a complete one loses its last byte: "abc"
    // gives "ab".
    if (truncated)
        return std::string(body.substr(0, kNewsBodyLimit));
    if (body.empty())
        return {};
    return std::string(body.substr(0, std::min(body.size() - 1, kNewsBodyLimit)));
}

std::optional<NewsItem> DecideNews(std::string_view text, int storedNumber,
                                   std::string_view programName)
{
    const std::string number = ExtractTagValue(text, "number>>");
    const std::string selector = ExtractTagValue(text, "software>>");
    // A selector of the program family addresses the programs whose name contains it as written.
    if (lowerAscii(selector).find("darv") != std::string::npos
        && lowerAscii(programName).find(selector) == std::string::npos)
        return std::nullopt;
    const arofintM numbers = ParseIntLine(number);
    // Only the first integer counts, and it must exceed the stored one, so the same item is not
    // reported twice once its number is stored.
    if (numbers.empty() || numbers.front() <= storedNumber)
        return std::nullopt;
    std::string message = ExtractTagValue(text, "text>>");
    std::replace(message.begin(), message.end(), '|', '\n');
    return NewsItem {numbers.front(), cp1251ToUtf8(message)};
}

bool ReleaseIsNewer(const CivilDate &program, const CivilDate &archive)
{
    return program < archive;
}

std::string ReleaseDateText(const CivilDate &d)
{
    return std::to_string(d.year) + " " + std::to_string(d.month) + " " + std::to_string(d.day);
}

bool IsWebAddress(std::string_view url)
{
    const std::string lower = lowerAscii(url);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool HasEmailShape(std::string_view email)
{
    return email.find('@') != std::string_view::npos && email.find('.') != std::string_view::npos;
}

std::vector<std::string> MessageLines(std::string_view programFile, std::string_view name,
                                      std::string_view company, std::string_view email,
                                      std::string_view memo)
{
    std::vector<std::string> lines;
    lines.emplace_back(programFile);
    if (!name.empty())
        lines.emplace_back(name);
    if (!company.empty())
        lines.emplace_back(company);
    lines.emplace_back(email);
    std::size_t start = 0;
    // Empty memo lines are dropped and "\r\n" counts as one break: "a\r\n\r\nb" gives "a" and "b".
    // At the end of the memo, start becomes size() + 1, which ends the loop.
    while (start <= memo.size()) {
        std::size_t end = memo.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = memo.size();
        if (end > start)
            lines.emplace_back(memo.substr(start, end - start));
        if (end < memo.size() && memo[end] == '\r' && end + 1 < memo.size() && memo[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

// All three settings must be present and well formed, otherwise there is no relay. Address and
// token are checked strictly because they enter the request unencoded; the chat is encoded later,
// so only an empty one or control bytes are refused.
std::optional<MessageRelay> MessageRelayFromConfig(const ConfigLookup &lookup)
{
    if (!lookup)
        return std::nullopt;
    const auto address = lookup(kRelayAddressVariable);
    const auto token = lookup(kRelayTokenVariable);
    const auto chat = lookup(kRelayChatVariable);
    if (!address || !token || !chat || chat->empty())
        return std::nullopt;
    const auto sound = soundRelayAddress(*address);
    if (!sound || !soundToken(*token))
        return std::nullopt;
    for (const char c : *chat)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return std::nullopt;
    return MessageRelay {*sound, *token, *chat};
}

std::string SendMessageAddress(const MessageRelay &relay, std::string_view line)
{
    return relay.address + "/bot" + relay.token + "/sendMessage?chat_id=" + PercentEncode(relay.chat)
        + "&text=" + PercentEncode(line);
}

std::string PercentEncode(std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        // Unsigned, because a negative char would index outside the digit table. The byte 0xC3
        // gives 12 and 3, hence "%C3".
        const auto u = static_cast<unsigned char>(c);
        if (isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.'
            || c == '_' || c == '~') {
            r += c;
        } else {
            r += '%';
            r += kHex[u >> 4];
            r += kHex[u & 0x0f];
        }
    }
    return r;
}

} // namespace kestrane
