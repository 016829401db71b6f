/*
 * Fetches aerial pictures and point elevations from a web map service, and builds and reads
 * requests for magnetic field values. UTM positions become degrees first; then the service address
 * and key are checked, and only after that does a request go out through the WebGet function the
 * caller passes in. Answers are not parsed as XML but searched for the end of a tag, and the text
 * up to the next "<" is read. A value that cannot be read becomes kMissing, while a failed request
 * becomes an Error that names the host.
 */
#include "io/map_services.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "io/online_services.h"
#include "numerics/number_text.h"
#include "numerics/translatable.h"

namespace kestrane {

namespace {

constexpr double kPi = 3.141592653589793;

// Works on plain char without a cast and without regard to the locale, unlike std::isdigit, so it
// can be handed straight to the standard algorithms.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A kept text reads as a number only when it holds a digit ("." alone is no number here).
double numberOfKept(std::string_view kept)
{
    if (std::none_of(kept.begin(), kept.end(), isDigit))
        return kMissing;
    // A text that yields several numbers is as unusable as one that yields none, so both give
    // kMissing.
    const arofdoubleM values = ParseDoubleLine(kept);
    return values.size() == 1 ? values[0] : kMissing;
}

// The characters after `tag` (from `first` on, at most `span` of them, up to a "<") that `keep`
// accepts, read as one number.
template<typename Keep>
double numberAfter(std::string_view text, std::string_view tag, std::size_t span, Keep keep)
{
    const std::size_t at = text.find(tag);
    // find returns 0 for an empty tag, so that case needs its own test or the number would be read
    // from the start of the text.
    if (tag.empty() || at == std::string_view::npos)
        return kMissing;
    std::string kept;
    const std::size_t from = at + tag.size();
    // `span` limits the characters looked at, not those kept, so rejected characters use it up
    // too.
    for (std::size_t i = from; i < text.size() && i < from + span; ++i) {
        if (text[i] == '<')
            break;
        // A rejected character is dropped and does not end the number: "1 234" is read as 1234.
        if (keep(text[i]))
            kept += text[i];
    }
    return numberOfKept(kept);
}

// The text says that nothing was sent, so it may only be used before the first request, as both
// fetch functions do.
std::string keyFailureText()
{
    return QT_TRANSLATE_NOOP("kestrane::Messages",
                             "The map service needs an access key: enter it with \"Bing maps "
                             "api_key\" (setting \"apikey\"). Nothing was sent.");
}

std::string coordinatePair(double latitude, double longitude)
{
    return RequestNumber(latitude) + "," + RequestNumber(longitude);
}

// Expects the host as CheckServiceBase cuts it out: without port, and with brackets for an IPv6
// address. After "127." only digits and exactly three dots pass, so a domain name that merely
// begins with "127." is refused.
bool isLoopbackHost(std::string_view host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    if (!host.starts_with("127."))
        return false;
    int dots = 0;
    for (const char c : host) {
        if (c == '.')
            ++dots;
        else if (!isDigit(c))
            return false;
    }
    return dots == 3;
}

} // namespace

// Inverse transverse Mercator projection by series. A negative zone means the southern hemisphere,
// where northings carry an offset of 10000000 that is taken off first. Zone 33 and zone -33 share
// the central meridian (33 - 1) * 6 - 180 + 3 = 15 degrees; an easting of 500000 makes x and d
// zero and so lands exactly on it.
GeoPoint UtmToGeo(int zone, double easting, double northing)
{
    // a and e2 fix the ellipsoid, and three of the others follow from them: ep2 is e2 / (1 - e2),
    // aOneMinusE2 is a * (1 - e2), and arcDivisor is a times the constant term of the meridian arc
    // series. A change to a or e2 must be carried into all three.
    constexpr double a = 6378137.0;
    constexpr double e2 = 0.00669438;
    constexpr double ep2 = 0.006739496752268451;
    constexpr double k0 = 0.9996;
    constexpr double arcDivisor = 6367449.145945056;
    constexpr double aOneMinusE2 = 6335439.32722994;

    const double x = easting - 500000.0;
    const double y = zone < 0 ? northing - 10000000.0 : northing;
    const double centralMeridian = (std::abs(zone) - 1) * 6.0 - 180.0 + 3.0;

    const double root = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    // mu is the latitude on a sphere with the same meridian length, and phi1 corrects it to the
    // latitude on the central meridian that has this northing. The terms below use phi1 as their
    // starting point.
    const double mu = (y / k0) / arcDivisor;
    const double phi1 = mu + (3.0 * e1 / 2.0 - 27.0 * std::pow(e1, 3) / 32.0) * std::sin(2.0 * mu)
        + (21.0 * e1 * e1 / 16.0 - 55.0 * std::pow(e1, 4) / 32.0) * std::sin(4.0 * mu)
        + (151.0 * std::pow(e1, 3) / 96.0) * std::sin(6.0 * mu);

    const double sinPhi = std::sin(phi1);
    const double cosPhi = std::cos(phi1);
    const double tanPhi = std::tan(phi1);
    const double w = 1.0 - e2 * sinPhi * sinPhi;
    const double n1 = a / std::sqrt(w);
    const double t1 = tanPhi * tanPhi;
    const double c1 = ep2 * cosPhi * cosPhi;
    const double r1 = aOneMinusE2 / std::pow(w, 1.5);
    // d is the distance from the central meridian in units of the radius of curvature. Both series
    // are in powers of d, so they are most accurate near the meridian and degrade far outside the
    // zone.
    const double d = x / (n1 * k0);
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double d6 = d4 * d2;

    const double latitude = phi1
        - (n1 * tanPhi / r1)
            * (d2 / 2.0 - (5.0 + 3.0 * t1 + 10.0 * c1 - 4.0 * c1 * c1 - 9.0 * ep2) * d4 / 24.0
               + (61.0 + 90.0 * t1 + 298.0 * c1 + 45.0 * t1 * t1 - 252.0 * ep2 - 3.0 * c1 * c1)
                   * d6 / 720.0);
    const double bracket = (d - (1.0 + 2.0 * t1 + c1) * d2 * d / 6.0
                            + (5.0 - 2.0 * c1 + 28.0 * t1 - 3.0 * c1 * c1 + 8.0 * ep2
                               + 24.0 * t1 * t1)
                                * d4 * d / 120.0)
        / cosPhi;
    // The series work in radians; the central meridian is already in degrees and must be added
    // after the conversion.
    return {latitude * 180.0 / kPi, centralMeridian + bracket * 180.0 / kPi};
}

// A coarse test for results of UtmToGeo that have run away, such as infinities and NaN. The limit
// is 10000, not 90 or 180, so passing it does not mean that the point lies on the globe.
bool PlausibleDegrees(const GeoPoint &p)
{
    return std::isfinite(p.latitude) && std::isfinite(p.longitude)
        && std::max(std::abs(p.latitude), std::abs(p.longitude)) <= 10000.0;
}

// The order of the tests decides the message. A cancelled or truncated reply may carry a status as
// well, and must be caught before the status is reported as the cause. Status 0 is left for the
// case that no HTTP answer came.
Error ReplyFailure(const WebReply &reply, std::string_view host)
{
    const std::string h(host);
    if (reply.cancelled)
        return Error(QT_TRANSLATE_NOOP("kestrane::Messages", "The request to %1 was cancelled."),
                     {h}, 0);
    if (reply.truncated)
        return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                       "The answer of %1 is larger than expected."),
                     {h}, 0);
    if (reply.status != 0)
        return Error(QT_TRANSLATE_NOOP("kestrane::Messages", "%1 answered with HTTP status %2."),
                     {h, std::to_string(reply.status)}, 0);
    return Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                   "%1 cannot be reached or did not answer in time."),
                 {h}, 0);
}

Expected<std::string> CheckServiceBase(std::string_view base)
{
    const auto refuse = [&] {
        // At most 200 characters of the refused address go into the message, which keeps it short
        // for a very long input.
        return failWith(QT_TRANSLATE_NOOP("kestrane::Messages",
                                          "The service address \"%1\" is not an https address."),
                        {std::string(base.substr(0, 200))});
    };
    std::string_view rest = trimmed(base);
    bool secure = true;
    if (rest.starts_with("https://")) {
        rest.remove_prefix(8);
    } else if (rest.starts_with("http://")) {
        rest.remove_prefix(7);
        secure = false;
    } else {
        return refuse();
    }
    while (rest.ends_with('/'))
        rest.remove_suffix(1);
    // "?" and "#" would turn the path appended later into a query or fragment, and "@" would make
    // the part before it a user name instead of the host. The cast catches 0x7f and also bytes
    // above it where char is unsigned; where it is signed those are negative and fall under c <= '
    // '.
    for (const char c : rest)
        if (c <= ' ' || c == '@' || c == '?' || c == '#' || c == '\\'
            || static_cast<unsigned char>(c) >= 0x7f)
            return refuse();
    const std::string_view authority = rest.substr(0, rest.find('/'));
    std::string_view host = authority;
    // An IPv6 address holds colons itself, so its port is looked for only after the closing
    // bracket. The brackets stay in `host`, which is the form isLoopbackHost compares with.
    if (host.starts_with('[')) {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos)
            return refuse();
        // After the bracket comes either nothing or a colon with at least one digit.
        const std::string_view port = host.substr(close + 1);
        if (!port.empty() && (port.front() != ':' || port.size() < 2
                              || !std::all_of(port.begin() + 1, port.end(), isDigit)))
            return refuse();
        host = host.substr(0, close + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), isDigit))
            return refuse();
        host = host.substr(0, colon);
    }
    // Names and IPv4 addresses may hold only letters, digits, dots and hyphens; the bracketed form
    // is exempt because of its colons.
    if (!host.starts_with('[')
        && std::any_of(host.begin(), host.end(), [](char c) {
               return !(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-');
           }))
        return refuse();
    // The empty host is tested here, after port and path are cut off, so a bare scheme or a port
    // without a name is refused as well.
    if (host.empty() || (!secure && !isLoopbackHost(host)))
        return refuse();
    std::string out = secure ? "https://" : "http://";
    out += rest;
    return out;
}

// Keeps a port if there is one: only the scheme and everything from the first "/" on are removed.
// The result goes into messages, and a base without a scheme works too.
std::string ServiceHost(std::string_view base)
{
    std::string_view rest = base;
    if (const std::size_t scheme = rest.find("://"); scheme != std::string_view::npos)
        rest.remove_prefix(scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    return std::string(rest);
}

// Callers pass the tag without its "<", as in "Name>", so the first element whose name ends that
// way matches, with or without a prefix. The text stops at the next "<" or after 200 bytes, and
// entities such as &amp; are left as they stand.
std::string XmlTextAfterTag(std::string_view text, std::string_view tag)
{
    const std::size_t at = text.find(tag);
    if (tag.empty() || at == std::string_view::npos)
        return {};
    std::string out;
    for (std::size_t i = at + tag.size(); i < text.size() && out.size() < 200; ++i) {
        if (text[i] == '<')
            break;
        out += text[i];
    }
    return out;
}

double XmlNumberAfterTag(std::string_view text, std::string_view tag)
{
    return numberAfter(text, tag, 20,
                       [](char c) { return isDigit(c) || c == ',' || c == '-' || c == '.'; });
}

// Without the minus sign a date becomes one number: "2011-06-01" is read as 20110601.
// FetchAerialMap uses this only to see whether a date is there at all.
double XmlDigitsAfterTag(std::string_view text, std::string_view tag)
{
    return numberAfter(text, tag, 20, [](char c) { return isDigit(c) || c == ',' || c == '.'; });
}

std::string RequestNumber(double v)
{
    return ValueToStr(v, 6, true);
}

// Asks for 1.5 times the plot size, with the longer side held to 1024 and the proportions kept. A
// plot of 600 x 400 gives 900 x 600; one of 1000 x 500 gives 1500 x 750, which is scaled to 1024 x
// 512.
std::optional<PictureSize> AerialPictureSize(int plotWidth, int plotHeight)
{
    if (plotWidth <= 0 || plotHeight <= 0)
        return std::nullopt;
    const double w = 1.5 * plotWidth;
    const double h = 1.5 * plotHeight;
    const double l = roundHalfEven(std::max(w, h));
    if (l <= 0)
        return std::nullopt;
    if (l <= 1024)
        return PictureSize{static_cast<int>(roundHalfEven(w)), static_cast<int>(roundHalfEven(h))};
    // Rounding down keeps the limit even where l was rounded down: a width of 1003 gives w =
    // 1504.5 and l = 1504, so w / l * 1024 is 1024.3 and becomes 1024.
    return PictureSize{static_cast<int>(std::floor(w / l * 1024)),
                       static_cast<int>(std::floor(h / l * 1024))};
}

// Finds the pixels of the wanted area in a picture that covers the bounds b, taking degrees as
// linear in pixels. With b from 10 to 12 degrees east, a wanted 10.5 to 11.5 and a width of 800,
// left is 0.5 / 2 * 800 = 200 and right is 800 - 200 = 600.
std::optional<CropRect> AerialCrop(const MapBounds &b, double latmin, double latmax, double lonmin,
                                   double lonmax, PictureSize size)
{
    for (const double v : {b.south, b.west, b.north, b.east})
        if (isMissing(v) || !std::isfinite(v))
            return std::nullopt;
    const double we = std::abs(b.east - b.west);
    const double ns = std::abs(b.north - b.south);
    if (we <= 0 || ns <= 0 || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    const double r = size.width;
    const double s = size.height;
    // The clamp keeps the cast to int in range when the bounds are tiny and the quotient becomes
    // huge.
    const auto clampedRound = [](double v) {
        return static_cast<int>(roundHalfEven(std::clamp(v, -1e6, 1e6)));
    };
    CropRect c;
    c.left = clampedRound(std::abs(std::min(b.west, b.east) - lonmin) / we * r);
    c.right = clampedRound(r - std::abs(std::max(b.west, b.east) - lonmax) / we * r);
    // Pixel rows count downwards, so the top is measured from the northern edge and the bottom
    // from the southern one.
    c.top = clampedRound(std::abs(std::max(b.south, b.north) - latmax) / ns * s);
    c.bottom = clampedRound(s - std::abs(std::min(b.south, b.north) - latmin) / ns * s);
    if (c.left == c.right || c.top == c.bottom)
        return std::nullopt;
    return c;
}

// Runs in steps that build on each other: place name, metadata with the proposed zoom, probes for
// a zoom that has pictures, metadata again if the zoom changed, then the picture. An early return
// hands back what was gathered so far. An unusable plot size or implausible position returns
// without a failure text; a refused address, a missing key or a failed request sets one.
AerialMap FetchAerialMap(const WebGet &get, const MapServiceConfig &config, int plotWidth,
                         int plotHeight, int zone, double x1, double y1, double x2, double y2)
{
    AerialMap out;
    const std::optional<PictureSize> size = AerialPictureSize(plotWidth, plotHeight);
    if (!size)
        return out;
    out.size = *size;
    const GeoPoint p1 = UtmToGeo(zone, x1, y1);
    const GeoPoint p2 = UtmToGeo(zone, x2, y2);
    if (!PlausibleDegrees(p1) || !PlausibleDegrees(p2))
        return out;
    const Expected<std::string> base = CheckServiceBase(config.base);
    if (!base) {
        out.failure = base.error();
        return out;
    }
    if (config.key.empty()) {
        out.failure = Error(keyFailureText());
        return out;
    }
    const std::string host = ServiceHost(*base);
    const std::string key = PercentEncode(config.key);
    const double meanLat = (p1.latitude + p2.latitude) / 2;
    const double meanLon = (p1.longitude + p2.longitude) / 2;
    out.areaCentre = ValueToStr(meanLat, 4, true) + "," + ValueToStr(meanLon, 4, true);

    // Each step ends the sequence when its request fails.
    const auto ask = [&](const std::string &url, std::size_t limit) -> std::optional<std::string> {
        WebReply reply = get(url, limit);
        if (reply.ok && !reply.truncated && !reply.cancelled)
            return std::move(reply.body);
        // The failure carries the host and not the URL, because the URL contains the access key.
        out.failure = ReplyFailure(reply, host);
        out.cancelled = reply.cancelled;
        return std::nullopt;
    };

    const std::optional<std::string> place =
        ask(*base + "/REST/v1/Locations/" + coordinatePair(meanLat, meanLon) + "?o=xml&key=" + key,
            kXmlBodyLimit);
    if (!place)
        return out;
    std::string name = XmlTextAfterTag(*place, "FormattedAddress>");
    // The formatted address is preferred; "Name>" is searched only if that gave no text. With
    // neither, areaName keeps its initial value.
    if (name.empty())
        name = XmlTextAfterTag(*place, "Name>");
    if (!name.empty())
        out.areaName = name;

    // The two points may be any opposite corners, so they are sorted here. The request and
    // AerialCrop use the same four limits.
    const double latmin = std::min(p1.latitude, p2.latitude);
    const double latmax = std::max(p1.latitude, p2.latitude);
    const double lonmin = std::min(p1.longitude, p2.longitude);
    const double lonmax = std::max(p1.longitude, p2.longitude);
    const std::string area = "mapArea=" + RequestNumber(latmin) + "," + RequestNumber(lonmin) + ","
        + RequestNumber(latmax) + "," + RequestNumber(lonmax);
    const std::string mapSize =
        "&mapSize=" + std::to_string(size->width) + "," + std::to_string(size->height);

    MapBounds bounds;
    double zoom = kMissing;
    // Bounds and zoom are replaced together, so they come from the same answer. This runs a second
    // time when the probes settle on a lower zoom.
    const auto readMetadata = [&](const std::string &answer) {
        bounds.south = XmlNumberAfterTag(answer, "SouthLatitude>");
        bounds.west = XmlNumberAfterTag(answer, "WestLongitude>");
        bounds.north = XmlNumberAfterTag(answer, "NorthLatitude>");
        bounds.east = XmlNumberAfterTag(answer, "EastLongitude>");
        const double z = XmlNumberAfterTag(answer, "Zoom>");
        // The service's levels are 1 … 23; anything else is no level.
        zoom = isMissing(z) || !(std::abs(z) < 1e6) ? kMissing : roundHalfEven(z);
        // After this zoom is either missing or between 1 and 30, which keeps the later casts to
        // int in range.
        if (zoom < 1 || zoom > 30)
            zoom = kMissing;
    };
    const std::string metadataPath = *base + "/REST/v1/Imagery/Map/Aerial?" + area + mapSize;
    const std::optional<std::string> metadata =
        ask(metadataPath + "&mapMetadata=1&o=xml&key=" + key, kXmlBodyLimit);
    if (!metadata)
        return out;
    readMetadata(*metadata);
    if (isMissing(zoom)) {
        out.failure = Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "The map service has no map of this area."));
        return out;
    }

    const int proposed = static_cast<int>(zoom);
    int level = proposed;
    // Goes down one level at a time until an answer holds a VintageStart with digits. If 15 is
    // proposed and 15 and 14 have none but 13 has, three requests are made and level is 13. Level
    // 2 or below is accepted without a date, which ends the loop.
    for (;;) {
        const std::optional<std::string> probe =
            ask(*base + "/REST/V1/Imagery/Metadata/Aerial/" + coordinatePair(meanLat, meanLon)
                    + "?zl=" + std::to_string(level) + "&o=xml&key=" + key,
                kXmlBodyLimit);
        if (!probe)
            return out;
        const double vintage = XmlDigitsAfterTag(*probe, "VintageStart>");
        if (!isMissing(vintage) || level <= 2)
            break;
        --level;
    }
    // The bounds belong to one zoom, so a changed level needs new metadata; the old bounds would
    // give a crop for another picture.
    if (level != proposed) {
        const std::optional<std::string> again = ask(
            metadataPath + "&zl=" + std::to_string(level) + "&mapMetadata=1&o=xml&key=" + key,
            kXmlBodyLimit);
        if (!again)
            return out;
        readMetadata(*again);
    }
    if (isMissing(bounds.south))
        return out;
    // The crop is worked out before the picture is asked for, so a picture that could not be
    // cropped is not downloaded.
    const std::optional<CropRect> crop =
        AerialCrop(bounds, latmin, latmax, lonmin, lonmax, *size);
    if (!crop || isMissing(zoom)) {
        out.failure = Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "The map service has no map of this area."));
        return out;
    }
    std::optional<std::string> png =
        ask(*base + "/REST/v1/Imagery/Map/Aerial?" + area + mapSize + "&zoomlevel="
                + std::to_string(static_cast<int>(zoom)) + "&fmt=png&dpi=Large&key=" + key,
            kPictureBodyLimit);
    if (!png)
        return out;
    // Picture and crop are set together and only at the very end, so `png` is not filled without a
    // matching crop.
    out.png = std::move(*png);
    out.crop = *crop;
    return out;
}

// An empty optional means that no element named exactly "Elevations" was found, which
// FetchElevations treats as a failed attempt. An empty vector means that the element is there but
// holds no readable number, which counts as an answer.
std::optional<arofdoubleM> ElevationsOfAnswer(std::string_view answer, std::size_t count)
{
    std::size_t i = 0;
    bool found = false;
    while (i < answer.size()) {
        if (answer[i++] != '<')
            continue;
        const std::size_t close = answer.find('>', i);
        if (close == std::string_view::npos)
            break;
        const std::string_view name = answer.substr(i, close - i);
        i = close + 1;
        if (name == "Elevations") {
            found = true;
            break;
        }
    }
    if (!found)
        return std::nullopt;
    arofdoubleM values;
    // Takes the text after each tag whose name ends in "t", opening or closing. After a closing
    // tag there is normally just white space, which the digit test below drops. i starts behind
    // the ">" of the element found, so answer[i - 1] exists, and `count` caps the result to what
    // the caller has room for.
    for (; i < answer.size() && values.size() < count; ++i) {
        if (answer[i] != '>' || answer[i - 1] != 't')
            continue;
        // find returns npos when no "<" follows; the minimum turns that into the end of the
        // answer.
        const std::size_t end = std::min(answer.find('<', i + 1), answer.size());
        const std::string_view text = trimmed(answer.substr(i + 1, end - i - 1));
        if (!text.empty() && std::any_of(text.begin(), text.end(), isDigit)) {
            const double v = StrToValue(text);
            if (!isMissing(v) && std::isfinite(v))
                values.push_back(v);
        }
    }
    return values;
}

// Returns one height per point, in the order of `points`; whatever is not answered stays kMissing.
// Points go out in batches, and a batch that fails all its tries does not stop the next.
// Cancelling does stop the run, but keeps the heights of the batches already answered.
Elevations FetchElevations(const WebGet &get, const MapServiceConfig &config,
                           const arofcomplexM &points, int zone,
                           const std::function<bool(int attempt)> &pause)
{
    Elevations out;
    out.z.assign(points.size(), kMissing);
    if (points.empty())
        return out;
    std::vector<GeoPoint> geo;
    geo.reserve(points.size());
    for (const complexM &p : points)
        geo.push_back(UtmToGeo(zone, p.re, p.im));
    if (!PlausibleDegrees(geo[0]))
        return out;
    const Expected<std::string> base = CheckServiceBase(config.base);
    if (!base) {
        out.failure = base.error();
        return out;
    }
    if (config.key.empty()) {
        out.failure = Error(keyFailureText());
        return out;
    }
    // Set only once address and key have passed, so it tells a run that reached the request stage
    // from one that ended before it.
    out.asked = true;
    const std::string host = ServiceHost(*base);
    const std::string key = PercentEncode(config.key);
    // If kElevationBatch were 50, 120 points would go out as 50, 50 and 20, with `first` at 0, 50
    // and 100.
    for (std::size_t first = 0; first < points.size(); first += kElevationBatch) {
        const std::size_t count = std::min(kElevationBatch, points.size() - first);
        std::string url = *base + "/REST/v1/Elevation/List?points=";
        for (std::size_t k = 0; k < count; ++k) {
            if (k > 0)
                url += ',';
            url += coordinatePair(geo[first + k].latitude, geo[first + k].longitude);
        }
        url += "&mapMetadata=1&o=xml&key=" + key;
        std::optional<Error> batchFailure;
        bool answered = false;
        // kElevationTries counts the first attempt as well. `pause` is called before each repeat
        // but not before the first try; returning false cancels the run, and an empty function
        // means repeating at once.
        for (int attempt = 1; attempt <= kElevationTries && !answered; ++attempt) {
            if (attempt > 1 && pause && !pause(attempt)) {
                out.cancelled = true;
                WebReply stopped;
                stopped.cancelled = true;
                out.failure = ReplyFailure(stopped, host);
                return out;
            }
            const WebReply reply = get(url, kXmlBodyLimit);
            if (reply.cancelled) {
                out.cancelled = true;
                out.failure = ReplyFailure(reply, host);
                return out;
            }
            std::optional<arofdoubleM> values;
            if (reply.ok && !reply.truncated)
                values = ElevationsOfAnswer(reply.body, count);
            if (!values) {
                batchFailure = reply.ok && !reply.truncated
                    ? Error(QT_TRANSLATE_NOOP("kestrane::Messages",
                                              "%1 answered without elevations."),
                            {host}, 0)
                    : ReplyFailure(reply, host);
                continue;
            }
            // At most `count` values come back, so the copy stays inside this batch's part of z.
            // If there are fewer, the rest of the part stays kMissing.
            std::copy(values->begin(), values->end(),
                      out.z.begin() + static_cast<std::ptrdiff_t>(first));
            answered = true;
        }
        // With several failed batches the error of the last one remains.
        if (!answered)
            out.failure = batchFailure;
    }
    return out;
}

// Reads degrees with optional minutes and seconds, separated by colons or blanks: "12:30:36" gives
// 12 + 30 / 60 + 36 / 3600 = 12.51. Numbers after the third are ignored.
double DegreesOfText(std::string_view text)
{
    std::string t(text);
    std::replace(t.begin(), t.end(), ':', ' ');
    const arofdoubleM numbers = ParseDoubleLine(t);
    if (numbers.empty())
        return kMissing;
    // The sign is taken off here and put back at the end, since minutes and seconds add to the
    // size of the angle: "-12:30" is -12.5, while adding to -12 would give -11.5.
    const double d = std::abs(numbers[0]);
    const double m = numbers.size() > 1 ? numbers[1] : 0.0;
    const double s = numbers.size() > 2 ? numbers[2] : 0.0;
    const double value = d + m / 60.0 + s / 3600.0;
    if (!std::isfinite(value))
        return kMissing;
    // The sign is the text's: "-0 30" is half a degree south or west.
    return trimmed(t).starts_with('-') ? -value : value;
}

// Start and end year are the same, so one year is asked for. The key is percent-encoded, as a
// character like "&" in it would otherwise begin a new parameter.
std::string GeomagRequestUrl(const GeomagConfig &config, double latitude, double longitude,
                             int year)
{
    std::string base(config.base);
    while (base.ends_with('/'))
        base.pop_back();
    const std::string y = std::to_string(year);
    return base + "/geomag-web/calculators/calculateIgrfwmm?lat1=" + ValueToStr(latitude, 3, true)
        + "&lon1=" + ValueToStr(longitude, 3, true) + "&model=WMM&startYear=" + y
        + "&endYear=" + y + "&key=" + PercentEncode(config.key) + "&resultFormat=xml";
}

// The answer is put into lower case, so the tags searched for must be written in lower case too.
// Line feeds become blanks, so a tag broken at its blank is still found. Each of the three values
// is looked up on its own and is kMissing if its tag is absent.
GeomagField GeomagFieldOfAnswer(std::string_view answer)
{
    std::string text(answer);
    for (char &c : text)
        c = c == '\n' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // From the tag's last character: it and the 20 after it.
    const auto after = [&](std::string_view tag) {
        // The tag is searched without its ">", which therefore becomes the first of the 21
        // characters looked at and is dropped by the filter: "> 4.25 <" gives 4.25.
        return numberAfter(text, tag.substr(0, tag.size() - 1), 21, [](char c) {
            return isDigit(c) || c == '.' || c == ',' || c == '-';
        });
    };
    GeomagField f;
    f.declination = after("<declination units=\"degree\">");
    f.inclination = after("<inclination units=\"degree\">");
    f.intensity = after("<totalintensity units=\"nanotesla (nt)\">");
    return f;
}

} // namespace kestrane
