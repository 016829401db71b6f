/*
 * Checks the requests sent to map, elevation and geomagnetic services and the values cut out of
 * their answers, without any network. Conversions, address checks and text extraction are called
 * directly. FetchAerialMap and FetchElevations instead receive the WebGet of a Script, which
 * records each address and size limit and replies from a function set by the test. The number,
 * order and wording of the recorded requests are therefore as much under test as the returned
 * data. Several tests also require that unsuitable input sends nothing at all.
 */
#include "io/map_services.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "numerics/number_text.h"

namespace kestrane {
namespace KESTRANE_UNITY_ID {

// --- UTM to geographic ----------------------------------------------------------------------

TEST(UtmToGeo, PointsOnTheEquatorAndCentralMeridians)
{
    struct Case {
        int zone;
        double easting, northing, latitude, longitude;
    };
    // A zone's central meridian is zone * 6 - 183, so 31 gives 3 and 1 gives -177, and easting
    // 500000 lies on it. A negative zone means the southern hemisphere, where the equator has
    // northing 10000000 instead of 0.
    const Case cases[] = {
        {31, 500000, 0, 0, 3},
        {-31, 500000, 10000000, 0, 3},
        {1, 500000, 0, 0, -177},
        {60, 500000, 0, 0, 177},
        {-1, 500000, 10000000, 0, -177},
    };
    for (const Case &c : cases) {
        const GeoPoint p = UtmToGeo(c.zone, c.easting, c.northing);
        EXPECT_NEAR(p.latitude, c.latitude, 1e-12) << c.zone;
        EXPECT_NEAR(p.longitude, c.longitude, 1e-12) << c.zone;
    }
}

// Reference pairs computed by PROJ (the command is in the fixture's head).
TEST(UtmToGeo, AgreesWithProjInsideTheZone)
{
    std::ifstream in(KESTRANE_TEST_DATA "/utm_wgs84_reference.txt");
    ASSERT_TRUE(in) << "fixture missing";
    std::string line;
    int rows = 0;
    double worst = 0;
    while (std::getline(in, line)) {
        // Blank lines and the head, marked with #, carry no reference pair.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string from;
        int zone = 0;
        double e = 0, n = 0, lat = 0, lon = 0;
        fields >> from >> zone >> e >> n >> lat >> lon;
        ASSERT_FALSE(fields.fail()) << line;
        const GeoPoint p = UtmToGeo(zone, e, n);
        // Longitudes on the antimeridian may come back as +180 or -180.
        double dlon = p.longitude - lon;
        // Removes whole turns: 180 against -180 differs by 360, which rounds to one turn and
        // leaves 0. Without this a correct point on the antimeridian would fail.
        dlon -= 360.0 * std::round(dlon / 360.0);
        // 1e-7 degree is about 11 mm on the ground. These checks name the failing row; the limit
        // on worst after the loop is stricter.
        EXPECT_NEAR(p.latitude, lat, 1e-7) << line;
        EXPECT_NEAR(dlon, 0.0, 1e-7) << line;
        // On the ground: a degree of latitude is about 111.3 km.
        const double metres = std::hypot(p.latitude - lat,
                                         dlon * std::cos(lat * 3.141592653589793 / 180.0))
            * 111320.0;
        // The longitude difference was scaled by the cosine of the latitude, because meridians
        // draw together towards the poles.
        worst = std::max(worst, metres);
        ++rows;
    }
    // A fixture that is empty or cut short would otherwise pass with worst still at 0.
    EXPECT_GE(rows, 45);
    // Under a millimetre on the ground (0.4 mm at worst here).
    EXPECT_LT(worst, 0.001);
}

TEST(UtmToGeo, PlausibleDegreesRejectsNonUtmCoordinates)
{
    // An ordinary easting and northing pair in metres, to show that the check does not refuse
    // everything.
    EXPECT_TRUE(PlausibleDegrees(UtmToGeo(37, 412345, 6179876)));
    // Kilometres or a local grid instead of metres give nonsense angles.
    EXPECT_FALSE(PlausibleDegrees(UtmToGeo(37, 1e12, 6179876)));
}

// --- addresses -------------------------------------------------------------------------------

TEST(MapServiceBase, HttpsOrLoopbackHttpOnly)
{
    struct Case {
        const char *base;
        const char *checked; // nullptr: refused
    };
    const Case cases[] = {
        {"https://dev.example.net", "https://dev.example.net"},
        {"https://dev.example.net/", "https://dev.example.net"},
        {"https://host:8443/api", "https://host:8443/api"},
        {"http://127.0.0.1:5000", "http://127.0.0.1:5000"},
        {"http://localhost:80/", "http://localhost:80"},
        {"http://[::1]:81", "http://[::1]:81"},
        {"http://dev.example.net", nullptr},
        {"http://127.0.0.1.evil.net", nullptr},
        {"ftp://host", nullptr},
        {"https://user@host", nullptr},
        {"https://host/?key=1", nullptr},
        {"https://host#x", nullptr},
        {"https://", nullptr},
        {"https://host:/", nullptr},
        {"https://ho st", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const Expected<std::string> r = CheckServiceBase(c.base);
        if (c.checked) {
            ASSERT_TRUE(r) << c.base;
            EXPECT_EQ(*r, c.checked);
        } else {
            EXPECT_FALSE(r) << c.base;
        }
    }
    // The port belongs to the host text, the scheme and path do not.
    EXPECT_EQ(ServiceHost("https://host:8443/api"), "host:8443");
}

// --- cutting values out of answers -------------------------------------------------------------

TEST(XmlAfterTag, NumbersDigitsAndTexts)
{
    // The tag is given without its opening bracket and searched for as plain text; the value is
    // read from right behind it.
    EXPECT_EQ(XmlNumberAfterTag("<a><Zoom>12</Zoom></a>", "Zoom>"), 12);
    EXPECT_EQ(XmlNumberAfterTag("<Zoom>-5.5</Zoom>", "Zoom>"), -5.5);
    EXPECT_EQ(XmlNumberAfterTag("<Other>3</Other>", "Zoom>"), kMissing);
    EXPECT_EQ(XmlNumberAfterTag("<Zoom></Zoom>", "Zoom>"), kMissing);
    // Keeps digits and the decimal point and drops hyphens, so -5.5 loses its sign and a date
    // becomes one number that is easy to compare.
    EXPECT_EQ(XmlDigitsAfterTag("<Zoom>-5.5</Zoom>", "Zoom>"), 5.5);
    EXPECT_EQ(XmlDigitsAfterTag("<VintageStart>2010-05-31</VintageStart>", "VintageStart>"),
              20100531);
    // Only 20 characters after the tag are looked at.
    EXPECT_EQ(XmlNumberAfterTag("<Zoom>                    7</Zoom>", "Zoom>"), kMissing);
    EXPECT_EQ(XmlTextAfterTag("<Name>Moscow, Russia</Name>", "Name>"), "Moscow, Russia");
    EXPECT_EQ(XmlTextAfterTag("<Name>", "Other>"), "");
    // Text without a closing tag ends after 200 characters.
    EXPECT_EQ(XmlTextAfterTag("<Name>" + std::string(500, 'x'), "Name>").size(), 200u);
}

TEST(AerialPicture, SizeRuleAndCrop)
{
    // Both sizes keep the proportions of the request: 1200 x 600 shrinks to 1024 x 512, while 600
    // x 400 grows by 1.5 to 900 x 600. A side of zero or less gives no size.
    EXPECT_EQ(AerialPictureSize(1200, 600), (PictureSize{1024, 512}));
    EXPECT_EQ(AerialPictureSize(600, 400), (PictureSize{900, 600}));
    EXPECT_EQ(AerialPictureSize(0, 400), std::nullopt);
    EXPECT_EQ(AerialPictureSize(-5, 400), std::nullopt);

    // The delivered map is twice as wide and high as the box, centred on it.
    const MapBounds b{.south = 9, .west = 19, .north = 11, .east = 21};
    // The box starts 0.5 of 2 degrees from the west edge, 0.25 * 800 = 200, and 0.5 of 2 degrees
    // below the north edge, 0.25 * 600 = 150. It ends at 600 and 450. Rows count down from the
    // north, so north gives the upper edge.
    EXPECT_EQ(AerialCrop(b, 9.5, 10.5, 19.5, 20.5, {800, 600}), (CropRect{200, 150, 600, 450}));
    EXPECT_EQ(AerialCrop(MapBounds{.south = 9, .west = 19, .north = 9, .east = 21}, 9.5, 10.5,
                         19.5, 20.5, {800, 600}),
              std::nullopt);
    // Bounds that were never filled in give no crop, like the map without height above.
    EXPECT_EQ(AerialCrop(MapBounds{}, 9.5, 10.5, 19.5, 20.5, {800, 600}), std::nullopt);
}

// --- the request sequences against a scripted service -------------------------------------------

struct Script {
    std::vector<std::string> urls;
    // Runs parallel to urls: entry i is the size limit passed with request i.
    std::vector<std::size_t> limits;
    std::function<WebReply(const std::string &)> answer;

    WebGet get()
    {
        // The function holds a pointer to this Script, which must therefore stay in place while a
        // fetch runs. The request is recorded before the answer is made, so failed and cancelled
        // ones count too.
        return [this](const std::string &url, std::size_t limit) {
            urls.push_back(url);
            limits.push_back(limit);
            return answer(url);
        };
    }
};

WebReply ok(std::string body)
{
    WebReply r;
    r.ok = true;
    r.status = 200;
    r.body = std::move(body);
    return r;
}

// A status without the ok flag: the server did answer, but with an error.
WebReply refused(int status)
{
    WebReply r;
    r.status = status;
    return r;
}

WebReply stopped()
{
    WebReply r;
    r.cancelled = true;
    return r;
}

// Marked ok with status 200, so only the truncated flag tells it from a good reply.
WebReply oversized()
{
    WebReply r = ok("");
    r.truncated = true;
    return r;
}

// The key consists of characters that a URL carries unescaped, so the tests can search for it
// literally.
const MapServiceConfig kConfig{"https://maps.test", "K3y_~abc"};

// Describes a delivered map: its geographic bounds and the zoom level the service proposes.
std::string metadataAnswer(int zoom)
{
    return "<Response><SouthLatitude>55.7</SouthLatitude><WestLongitude>37.5</WestLongitude>"
           "<NorthLatitude>55.9</NorthLatitude><EastLongitude>37.7</EastLongitude><Zoom>"
        + std::to_string(zoom) + "</Zoom></Response>";
}

TEST(FetchAerialMap, AsksInOrderAndLowersTheZoomUntilImageryExists)
{
    Script s;
    // The service proposes zoom 17 but has dated imagery only at 15. An empty VintageStart means
    // no imagery at that level, so the sequence has to step down through 16.
    s.answer = [](const std::string &url) {
        if (url.find("/Locations/") != std::string::npos)
            return ok("<FormattedAddress>Moscow, Russia</FormattedAddress>");
        // The capital V1 sets the imagery metadata requests apart from the map metadata request,
        // which uses v1 in its path.
        if (url.find("/V1/Imagery/Metadata/") != std::string::npos)
            return ok(url.find("zl=15") != std::string::npos
                          ? "<VintageStart>2010-05-31</VintageStart>"
                          : "<VintageStart></VintageStart>");
        if (url.find("fmt=png") != std::string::npos)
            return ok("PNGBYTES");
        // The first map metadata request names no zoom and gets 17. The second asks for 15 and
        // must get bounds that belong to 15.
        return ok(metadataAnswer(url.find("&zl=15") != std::string::npos ? 15 : 17));
    };
    const AerialMap m = FetchAerialMap(s.get(), kConfig, 600, 400, 37, 400000, 6170000, 420000,
                                       6190000);
    // Area name, map metadata, imagery at 17, 16 and 15, map metadata again for 15, then the
    // picture: seven requests.
    ASSERT_EQ(s.urls.size(), 7u);
    EXPECT_TRUE(s.urls[0].starts_with("https://maps.test/REST/v1/Locations/"));
    EXPECT_TRUE(s.urls[1].starts_with("https://maps.test/REST/v1/Imagery/Map/Aerial?mapArea="));
    EXPECT_NE(s.urls[1].find("&mapSize=900,600&mapMetadata=1&o=xml&key=K3y_~abc"),
              std::string::npos);
    EXPECT_NE(s.urls[2].find("/REST/V1/Imagery/Metadata/Aerial/"), std::string::npos);
    EXPECT_NE(s.urls[2].find("?zl=17&o=xml&key="), std::string::npos);
    EXPECT_NE(s.urls[3].find("?zl=16&"), std::string::npos);
    EXPECT_NE(s.urls[4].find("?zl=15&"), std::string::npos);
    EXPECT_NE(s.urls[5].find("&mapSize=900,600&zl=15&mapMetadata=1"), std::string::npos);
    EXPECT_NE(s.urls[6].find("&zoomlevel=15&fmt=png&dpi=Large&key=K3y_~abc"), std::string::npos);
    // The picture may be larger than the XML answers, so each kind of request passes its own
    // limit.
    EXPECT_EQ(s.limits[6], kPictureBodyLimit);
    EXPECT_EQ(s.limits[0], kXmlBodyLimit);
    EXPECT_EQ(m.png, "PNGBYTES");
    EXPECT_EQ(m.areaName, "Moscow, Russia");
    EXPECT_FALSE(m.failure);
    EXPECT_EQ(m.size, (PictureSize{900, 600}));
    // The centre is the mean of the two corners after conversion to degrees, not the converted
    // mean of the UTM values, written with four decimals.
    const GeoPoint c1 = UtmToGeo(37, 400000, 6170000);
    const GeoPoint c2 = UtmToGeo(37, 420000, 6190000);
    EXPECT_EQ(m.areaCentre, ValueToStr((c1.latitude + c2.latitude) / 2, 4, true) + ","
                  + ValueToStr((c1.longitude + c2.longitude) / 2, 4, true));
    // Every request carries the key once, only as its key= value.
    for (const std::string &url : s.urls) {
        // The first occurrence of the key must lie four characters after the start of "key=". If
        // "key=" were absent, npos + 4 would wrap round to 3 and the comparison would fail as
        // well.
        EXPECT_EQ(url.find("K3y_~abc"), url.find("key=K3y_~abc") + 4);
        EXPECT_TRUE(url.starts_with("https://"));
    }
}

TEST(FetchAerialMap, ImageryAtTheProposedZoomAsksNoSecondMetadata)
{
    Script s;
    s.answer = [](const std::string &url) {
        if (url.find("/Locations/") != std::string::npos)
            return ok("<Name>Somewhere</Name>");
        if (url.find("/V1/Imagery/Metadata/") != std::string::npos)
            return ok("<VintageStart>2012-01-01</VintageStart>");
        if (url.find("fmt=png") != std::string::npos)
            return ok("P");
        return ok(metadataAnswer(17));
    };
    const AerialMap m =
        FetchAerialMap(s.get(), kConfig, 1200, 600, 37, 400000, 6170000, 420000, 6190000);
    // Bounds already fetched for zoom 17 remain valid, so the second map metadata request falls
    // away: name, map metadata, one imagery check and the picture.
    ASSERT_EQ(s.urls.size(), 4u);
    EXPECT_NE(s.urls[1].find("&mapSize=1024,512&"), std::string::npos);
    // The area name is found under a Name element too, not only under FormattedAddress.
    EXPECT_EQ(m.areaName, "Somewhere");
    EXPECT_EQ(m.png, "P");
}

TEST(FetchAerialMap, FailuresEndTheSequenceWithAReason)
{
    struct Case {
        const char *name;
        std::function<WebReply(const std::string &)> answer;
        std::size_t requests;
        bool failure;
    };
    const Case cases[] = {
        {"refused key", [](const std::string &) { return refused(401); }, 1, true},
        {"no zoom",
         [](const std::string &url) {
             // An answer without a place name does not end the sequence, but map metadata without
             // a zoom does, hence two requests.
             return url.find("/Locations/") != std::string::npos ? ok("<x/>") : ok("<Other/>");
         },
         2, true},
        {"oversized picture",
         [](const std::string &url) {
             // The name, map metadata and imagery requests succeed here, so the failure comes with
             // the fourth request, the picture itself.
             if (url.find("fmt=png") != std::string::npos)
                 return oversized();
             if (url.find("/V1/") != std::string::npos)
                 return ok("<VintageStart>2010</VintageStart>");
             return ok(metadataAnswer(10));
         },
         4, true},
        {"cancelled", [](const std::string &) { return stopped(); }, 1, true},
    };
    for (const Case &c : cases) {
        Script s;
        s.answer = c.answer;
        const AerialMap m =
            FetchAerialMap(s.get(), kConfig, 100, 100, 37, 400000, 6170000, 420000, 6190000);
        EXPECT_EQ(s.urls.size(), c.requests) << c.name;
        EXPECT_EQ(m.failure.has_value(), c.failure) << c.name;
        EXPECT_TRUE(m.png.empty()) << c.name;
        EXPECT_FALSE(m.areaName) << c.name;
        if (m.failure) {
            // The message is shown to users, so not even the beginning of the key may appear in
            // it.
            EXPECT_EQ(m.failure->message.find("K3y"), std::string::npos);
        }
    }
    // A refusal names the status, never the address.
    Script s;
    s.answer = [](const std::string &) { return refused(401); };
    const AerialMap m =
        FetchAerialMap(s.get(), kConfig, 100, 100, 37, 400000, 6170000, 420000, 6190000);
    EXPECT_EQ(m.failure->message, "maps.test answered with HTTP status 401.");
}

TEST(FetchAerialMap, NothingIsSentWithoutAKeyAnHttpsBaseOrUtmCoordinates)
{
    Script s;
    s.answer = [](const std::string &) { return ok(""); };
    AerialMap m = FetchAerialMap(s.get(), {"https://maps.test", ""}, 100, 100, 37, 400000,
                                 6170000, 420000, 6190000);
    ASSERT_TRUE(m.failure);
    EXPECT_NE(m.failure->message.find("apikey"), std::string::npos);
    m = FetchAerialMap(s.get(), {"http://maps.test", "k"}, 100, 100, 37, 400000, 6170000, 420000,
                       6190000);
    EXPECT_TRUE(m.failure);
    // Coordinates that are not UTM count as nothing to ask for, not as a failure, so no reason is
    // given.
    m = FetchAerialMap(s.get(), kConfig, 100, 100, 37, 1e12, 6170000, 420000, 6190000);
    EXPECT_FALSE(m.failure);
    EXPECT_TRUE(s.urls.empty());
}

// --- elevations ------------------------------------------------------------------------------

std::string elevationAnswer(std::size_t count, double first)
{
    std::string a = "<Response><ResourceSets><Elevations>";
    // Values rise by one from first, so a test can tell which point of a batch received which
    // value.
    for (std::size_t i = 0; i < count; ++i)
        a += "<int>" + ValueToStr(first + static_cast<double>(i), 0) + "</int>";
    return a + "</Elevations></ResourceSets></Response>";
}

std::size_t pairsIn(const std::string &url)
{
    const std::size_t from = url.find("points=") + 7;
    const std::string list = url.substr(from, url.find('&', from) - from);
    // n pairs contain 2n - 1 commas: 50 points have 99, and (99 + 1) / 2 = 50.
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), ',') + 1) / 2;
}

arofcomplexM stations(std::size_t n)
{
    arofcomplexM p;
    // Points lie 10 m apart on one northing, all within one zone.
    for (std::size_t i = 0; i < n; ++i)
        p.push_back({400000.0 + 10.0 * static_cast<double>(i), 6170000.0});
    return p;
}

TEST(FetchElevations, BatchesOfFifty)
{
    struct Case {
        std::size_t points;
        std::vector<std::size_t> batches;
    };
    const Case cases[] = {{1, {1}}, {50, {50}}, {51, {50, 1}}, {120, {50, 50, 20}}};
    for (const Case &c : cases) {
        Script s;
        // Each batch is answered with exactly as many values as it asked for, starting again at
        // 100.
        s.answer = [](const std::string &url) { return ok(elevationAnswer(pairsIn(url), 100)); };
        const Elevations r = FetchElevations(s.get(), kConfig, stations(c.points), 37);
        ASSERT_EQ(s.urls.size(), c.batches.size()) << c.points;
        for (std::size_t b = 0; b < c.batches.size(); ++b) {
            EXPECT_EQ(pairsIn(s.urls[b]), c.batches[b]);
            EXPECT_TRUE(s.urls[b].starts_with("https://maps.test/REST/v1/Elevation/List?points="));
            // Integer division in pairsIn would hide a trailing comma, so the character before the
            // next parameter is checked separately.
            EXPECT_NE(s.urls[b].find(",&mapMetadata=1"), s.urls[b].find("&mapMetadata=1") - 1)
                << "no trailing comma";
            EXPECT_TRUE(s.urls[b].ends_with("&mapMetadata=1&o=xml&key=K3y_~abc"));
        }
        ASSERT_EQ(r.z.size(), c.points);
        EXPECT_EQ(r.z[0], 100);
        // Numbering restarts with each batch: of 120 points the last is number 19 of the third
        // batch and gets 100 + 119 % 50 = 119. With 51 points it is alone in its batch and gets
        // 100.
        EXPECT_EQ(r.z.back(), 100 + static_cast<double>((c.points - 1) % 50));
        EXPECT_FALSE(r.failure);
    }
    // One point: exactly one latitude,longitude pair.
    Script s;
    s.answer = [](const std::string &) { return ok(elevationAnswer(1, 5)); };
    FetchElevations(s.get(), kConfig, stations(1), 37);
    const GeoPoint g = UtmToGeo(37, 400000, 6170000);
    EXPECT_EQ(s.urls[0], "https://maps.test/REST/v1/Elevation/List?points="
                             + RequestNumber(g.latitude) + "," + RequestNumber(g.longitude)
                             + "&mapMetadata=1&o=xml&key=K3y_~abc");
}

TEST(FetchElevations, ADeadServerIsAskedTenTimesPerBatchAndGivesNothing)
{
    Script s;
    s.answer = [](const std::string &) { return WebReply{}; };
    std::vector<int> pauses;
    const Elevations r = FetchElevations(s.get(), kConfig, stations(51), 37, [&](int attempt) {
        pauses.push_back(attempt);
        return true;
    });
    // 51 points make two batches of ten attempts each, so giving up on the first does not prevent
    // the second. The pause comes only between attempts, nine times per batch, which makes 18.
    EXPECT_EQ(s.urls.size(), 20u);
    EXPECT_EQ(pauses.size(), 18u);
    EXPECT_TRUE(std::all_of(r.z.begin(), r.z.end(), isMissing));
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(r.failure->message, "maps.test cannot be reached or did not answer in time.");
}

TEST(FetchElevations, RetriesUntilAnAnswerHoldsElevationsAndStopsOnCancel)
{
    int calls = 0;
    Script s;
    s.answer = [&](const std::string &) {
        // Two replies arrive properly but contain no elevations. They must be retried like failed
        // ones until the third brings a value.
        return ++calls < 3 ? ok("<Busy/>") : ok(elevationAnswer(1, 7));
    };
    Elevations r = FetchElevations(s.get(), kConfig, stations(3), 37);
    EXPECT_EQ(s.urls.size(), 3u);
    // Fewer values than points: the first points get them.
    EXPECT_EQ(r.z, (arofdoubleM{7, kMissing, kMissing}));
    EXPECT_FALSE(r.failure);

    Script stop;
    stop.answer = [](const std::string &) { return WebReply{}; };
    // A pause function that returns false cancels everything: no second attempt, and the second
    // batch of the 60 points is not started.
    r = FetchElevations(stop.get(), kConfig, stations(60), 37, [](int) { return false; });
    EXPECT_EQ(stop.urls.size(), 1u);
    EXPECT_TRUE(r.cancelled);
}

TEST(FetchElevations, NonUtmCoordinatesAskNothing)
{
    Script s;
    s.answer = [](const std::string &) { return ok(""); };
    const Elevations r = FetchElevations(s.get(), kConfig, {{1e12, 0}}, 37);
    EXPECT_TRUE(s.urls.empty());
    EXPECT_FALSE(r.asked);
    // The result still has one entry per point, marked missing, so it can be used beside the
    // stations by index.
    EXPECT_EQ(r.z, (arofdoubleM{kMissing}));
}

TEST(ElevationsOfAnswer, ReadsIntElementsAfterTheTag)
{
    // Numbers alone are not enough. Without the Elevations tag there is no list, which differs
    // from a list that is empty.
    EXPECT_EQ(ElevationsOfAnswer("<a><int>9</int></a>", 1), std::nullopt);
    // The 9 stands before the tag and is not counted. An element that is not a number is skipped
    // without leaving a gap, so 4 follows -2.5 directly.
    EXPECT_EQ(*ElevationsOfAnswer("<int>9</int><Elevations><int>1</int>\n <int>-2.5</int>"
                                  "<int>x</int><int>4</int></Elevations>",
                                  5),
              (arofdoubleM{1, -2.5, 4}));
    // The second argument caps the number of values, and the closing tag is not needed.
    EXPECT_EQ(*ElevationsOfAnswer("<Elevations><int>1</int><int>2</int>", 1), (arofdoubleM{1}));
}

// --- the geomagnetic calculator ----------------------------------------------------------------

TEST(Geomag, DegreesOfText)
{
    struct Case {
        const char *text;
        double value;
    };
    // Minutes count 1/60 and seconds 1/3600, separated by colons or spaces: 10 0 36 is 10 + 36 /
    // 3600 = 10.01. The sign has to come from the text, since the number -0 equals 0 and would
    // turn -0 30 into +0.5.
    const Case cases[] = {
        {"55:45:00", 55.75}, {"-33 30", -33.5}, {"0 30", 0.5},  {"-0 30", -0.5},
        {" -0:30", -0.5},    {"12.5", 12.5},    {"abc", kMissing}, {"", kMissing},
        {"10 0 36", 10.01},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(DegreesOfText(c.text), c.value, 1e-12) << c.text;
}

TEST(Geomag, RequestAndAnswer)
{
    // The slash ending the base is not doubled, coordinates are padded to four decimals, and the
    // one year fills both ends of the range.
    EXPECT_EQ(GeomagRequestUrl({"https://geomag.test/", "ab12C"}, 55.75, -37.6251, 2026),
              "https://geomag.test/geomag-web/calculators/calculateIgrfwmm?lat1=55.7500"
              "&lon1=-37.6251&model=WMM&startYear=2026&endYear=2026&key=ab12C"
              "&resultFormat=xml");
    const std::string answer =
        "<maggridresult>\n<result>\n<Declination units=\"Degree\">-12.8</Declination>\n"
        "<Inclination units=\"Degree\">71.2</Inclination>\n"
        "<TotalIntensity units=\"nanoTesla (nT)\">52345.6</TotalIntensity>\n</result>";
    // The units attributes stand between the element name and the value, so reading must skip to
    // the end of the tag first.
    GeomagField f = GeomagFieldOfAnswer(answer);
    EXPECT_EQ(f.declination, -12.8);
    EXPECT_EQ(f.inclination, 71.2);
    EXPECT_EQ(f.intensity, 52345.6);
    // Element names match in lower case as well, and a missing element affects only its own field.
    f = GeomagFieldOfAnswer("<declination units=\"degree\">5</declination>");
    EXPECT_EQ(f.declination, 5);
    EXPECT_EQ(f.inclination, kMissing);
    EXPECT_EQ(f.intensity, kMissing);
    EXPECT_EQ(GeomagFieldOfAnswer("<html>error</html>").declination, kMissing);
}

}  // namespace KESTRANE_UNITY_ID
} // namespace kestrane
