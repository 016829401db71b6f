// The map services over the event-loop transport against a loopback server started by each test
// (it records the requests; nothing reaches another address): the request lines byte for byte,
// the picture cut from the PNG, a silent server, an oversized answer, Cancel, and the key kept
// out of the log.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include "io/map_services.h"
#include "io/ui/map_transport.h"
#include "loopback_server.h"

using namespace kestrane;
using kestrane::test::LogCapture;
using kestrane::test::LoopbackRequest;
using kestrane::test::LoopbackResponse;
using kestrane::test::LoopbackServer;

namespace KESTRANE_UNITY_ID {

// The tests look for this text unchanged in request targets and in the log. It holds only letters,
// digits, "_" and "~", which a URL carries without percent-encoding.
constexpr const char *kKey = "Secret_Key~42xyz";

LoopbackResponse answer(QByteArray body, int status = 200)
{
    LoopbackResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// The buffer writes straight into the local array. PNG is lossless, so the colours painted by a
// test can later be compared exactly.
QByteArray pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A map service: 900 × 600 picture whose four quarters have their own colours; the metadata put
// the box asked in the middle half of the picture.
struct FakeMapService {
    // The one zoom level whose metadata has a filled VintageStart. Level 17 gets an empty element,
    // which makes the caller try 16 next.
    QByteArray vintageAtLevel = "16";
    QByteArray png;

    // Plays every endpoint from the request target alone. The zoom in the map metadata is 17 even
    // when the request asks for zl=16, so a caller that trusts the answer ends up at 17.
    LoopbackResponse operator()(const LoopbackRequest &r) const
    {
        const QByteArray t = r.target;
        if (t.startsWith("/REST/v1/Locations/"))
            return answer("<Response><Name>Test area</Name></Response>");
        // The path has a capital "V1" here, unlike the other requests, and the comparison is
        // case-sensitive. The closing "&" makes the level match as a whole number.
        if (t.startsWith("/REST/V1/Imagery/Metadata/Aerial/"))
            return answer(t.contains("?zl=" + vintageAtLevel + "&")
                              ? "<VintageStart>2011-06-01</VintageStart>"
                              : "<VintageStart/>");
        // The picture and its metadata share one path and differ only in the query, so this test
        // must come before the metadata answer below, which takes whatever is left.
        if (t.contains("fmt=png"))
            return answer(png);
        return answer("<SouthLatitude>" + south + "</SouthLatitude><WestLongitude>" + west
                      + "</WestLongitude><NorthLatitude>" + north + "</NorthLatitude>"
                      + "<EastLongitude>" + east + "</EastLongitude><Zoom>17</Zoom>");
    }
    // The corners of the picture in degrees, already as text. The test fills them in before the
    // first request.
    QByteArray south, west, north, east;
};

// Left half red over green, right half blue over yellow, so a crop that is shifted, mirrored or
// turned shows a wrong colour in some corner.
QImage quarters(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           x < w / 2 ? (y < h / 2 ? 0xff0000 : 0x00ff00)
                                     : (y < h / 2 ? 0x0000ff : 0xffff00));
    return image;
}

// Fixed notation with nine decimals: never an exponent, and a rounding error far below one pixel
// of the picture.
QByteArray number(double v)
{
    return QByteArray::number(v, 'f', 9);
}

TEST(MapTransport, FetchAerialMapAsksTheServiceInOrderAndCutsThePicture)
{
    // The UTM box and its corners in degrees.
    const int zone = -23;
    const double x1 = 680000, y1 = 7390000, x2 = 700000, y2 = 7400000;
    const GeoPoint a = UtmToGeo(zone, x1, y1);
    const GeoPoint b = UtmToGeo(zone, x2, y2);
    // The corners are sorted after the conversion, so the box is right whichever of the two has
    // the larger latitude or longitude.
    const double latmin = std::min(a.latitude, b.latitude), latmax = std::max(a.latitude, b.latitude);
    const double lonmin = std::min(a.longitude, b.longitude),
                 lonmax = std::max(a.longitude, b.longitude);
    const double dlat = latmax - latmin, dlon = lonmax - lonmin;

    FakeMapService service;
    service.png = pngOf(quarters(900, 600));
    // Half a box is added on each side, so the picture spans twice the box each way. The box is
    // then the middle 450 by 300 of the 900 by 600 pixels.
    service.south = number(latmin - dlat / 2);
    service.north = number(latmax + dlat / 2);
    service.west = number(lonmin - dlon / 2);
    service.east = number(lonmax + dlon / 2);
    // The handler keeps a reference to the service, which is declared earlier and therefore
    // outlives the server.
    LoopbackServer server([&](const LoopbackRequest &r) { return service(r); });
    // Capturing starts before the first request, so the check at the end covers the whole fetch.
    LogCapture log;

    // The transport and the WebGet share one cancel object, so a single call reaches both the
    // request under way and those still to come.
    auto cancel = std::make_shared<HttpCancel>();
    const WebGet get = MakeWebGet(MakeEventLoopHttpTransport({}, cancel), cancel);
    const MapServiceConfig config{server.url().toStdString(), kKey};
    const AerialMap map = FetchAerialMap(get, config, 600, 400, zone, x1, y1, x2, y2);

    const std::vector<LoopbackRequest> seen = server.requests();
    // The loop below indexes six entries, so a different count has to end the test here.
    ASSERT_EQ(seen.size(), 6u);
    const QByteArray centre = QByteArray::fromStdString(
        RequestNumber((a.latitude + b.latitude) / 2) + ","
        + RequestNumber((a.longitude + b.longitude) / 2));
    const QByteArray area = QByteArray::fromStdString(
        "mapArea=" + RequestNumber(latmin) + "," + RequestNumber(lonmin) + ","
        + RequestNumber(latmax) + "," + RequestNumber(lonmax));
    const QByteArray key = QByteArray("key=") + kKey;
    // The order is place name, map metadata, imagery date at 17 and then at 16, map metadata again
    // at 16, and the picture. The 600 by 400 plot is asked for as 900 by 600.
    const QList<QByteArray> expected = {
        "/REST/v1/Locations/" + centre + "?o=xml&" + key,
        "/REST/v1/Imagery/Map/Aerial?" + area + "&mapSize=900,600&mapMetadata=1&o=xml&" + key,
        "/REST/V1/Imagery/Metadata/Aerial/" + centre + "?zl=17&o=xml&" + key,
        "/REST/V1/Imagery/Metadata/Aerial/" + centre + "?zl=16&o=xml&" + key,
        "/REST/v1/Imagery/Map/Aerial?" + area
            + "&mapSize=900,600&zl=16&mapMetadata=1&o=xml&" + key,
        "/REST/v1/Imagery/Map/Aerial?" + area + "&mapSize=900,600&zoomlevel=17&fmt=png&dpi=Large&"
            + key,
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(seen[i].target, expected[i]) << i;
    for (const LoopbackRequest &r : seen) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.header("user-agent"), "kestrane");
        EXPECT_EQ(r.queryValue("key"), kKey);
        // Exactly one occurrence: the key is the query value and is not repeated elsewhere in the
        // target.
        EXPECT_EQ(r.target.count(kKey), 1);
    }
    // The second metadata answer still says 17: the picture is asked at the level it gives.
    EXPECT_EQ(map.areaName, "Test area");
    ASSERT_FALSE(map.failure) << map.failure->message;
    ASSERT_FALSE(map.png.empty());
    const QImage picture = AerialPicture(map);
    ASSERT_EQ(picture.size(), QSize(450, 300));
    // The middle half of the quarters picture: a quarter colour in each corner.
    EXPECT_EQ(picture.pixel(10, 10) & 0xffffff, 0xff0000u);
    // The samples lie about ten pixels inside the edges, so a crop rounded by a pixel still
    // passes.
    EXPECT_EQ(picture.pixel(440, 10) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(picture.pixel(10, 290) & 0xffffff, 0x00ff00u);
    EXPECT_EQ(picture.pixel(440, 290) & 0xffffff, 0xffff00u);
    EXPECT_FALSE(log.text().contains(kKey));
}

TEST(MapTransport, AWidePlotAsksAPictureOf1024By512)
{
    // The place name is answered but the metadata is empty, so the fetch ends after its second
    // request, the one that carries the picture size.
    LoopbackServer server([](const LoopbackRequest &r) {
        return r.target.startsWith("/REST/v1/Locations/") ? answer("<Name>x</Name>")
                                                          : answer("<Nothing/>");
    });
    auto cancel = std::make_shared<HttpCancel>();
    const WebGet get = MakeWebGet(MakeEventLoopHttpTransport({}, cancel), cancel);
    const AerialMap map = FetchAerialMap(get, {server.url().toStdString(), kKey}, 1200, 600, 37,
                                         400000, 6170000, 420000, 6190000);
    // Stops the test before the second request is indexed.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_TRUE(server.requests()[1].target.contains("&mapSize=1024,512&"));
    EXPECT_TRUE(map.png.empty());
}

TEST(MapTransport, ASilentServerEndsWithinTheTimeOutWithoutAPicture)
{
    LoopbackServer server([](const LoopbackRequest &) {
        LoopbackResponse r = answer("<Name>late</Name>");
        // The answer is held for 10 s while the transport gives up after 1 s. The 9 s limit below
        // lies between the two, so only the time-out can meet it.
        r.holdMs = 10000;
        return r;
    });
    HttpTransportSettings quick;
    quick.timeoutMs = 1000;
    auto cancel = std::make_shared<HttpCancel>();
    const WebGet get = MakeWebGet(MakeEventLoopHttpTransport(quick, cancel), cancel);
    QElapsedTimer clock;
    clock.start();
    const AerialMap map = FetchAerialMap(get, {server.url().toStdString(), kKey}, 100, 100, 37,
                                         400000, 6170000, 420000, 6190000);
    EXPECT_LT(clock.elapsed(), 9000);
    // The first failure ends the fetch; the later requests are not tried.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(map.png.empty());
    EXPECT_FALSE(map.areaName);
    ASSERT_TRUE(map.failure);
    // A time-out is reported as a failure and kept apart from the user's Cancel.
    EXPECT_FALSE(map.cancelled);
}

TEST(MapTransport, AnOversizedAnswerTripsTheCap)
{
    LoopbackServer server([](const LoopbackRequest &) {
        // Ten bytes over the limit, so the cap itself is what trips. The bare request shows the
        // flag, and the fetch after it shows the message made from it.
        return answer(QByteArray(static_cast<qsizetype>(kXmlBodyLimit) + 10, 'x'));
    });
    auto cancel = std::make_shared<HttpCancel>();
    const WebGet get = MakeWebGet(MakeEventLoopHttpTransport({}, cancel), cancel);
    const WebReply reply = get(server.url("/big").toStdString(), kXmlBodyLimit);
    EXPECT_FALSE(reply.ok);
    EXPECT_TRUE(reply.truncated);
    const AerialMap map = FetchAerialMap(get, {server.url().toStdString(), kKey}, 100, 100, 37,
                                         400000, 6170000, 420000, 6190000);
    ASSERT_TRUE(map.failure);
    EXPECT_NE(map.failure->message.find("larger than expected"), std::string::npos);
}

TEST(MapTransport, CancelStopsTheRequestUnderWayAndEveryLaterOne)
{
    LoopbackServer server([](const LoopbackRequest &) {
        LoopbackResponse r = answer("<Elevations><int>5</int></Elevations>");
        r.holdMs = 10000;
        return r;
    });
    auto cancel = std::make_shared<HttpCancel>();
    const WebGet get = MakeWebGet(MakeEventLoopHttpTransport({}, cancel), cancel);
    // The user presses Cancel once the server holds the first request; the loop keeps timers
    // running meanwhile.
    QTimer press;
    // The timer polls because the server has no signal here for a request's arrival. It can fire
    // only while the transport runs the event loop during its wait.
    press.setInterval(20);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!server.requests().empty() && !cancel->cancelled())
            cancel->cancel();
    });
    press.start();
    QElapsedTimer clock;
    clock.start();
    const Elevations r = FetchElevations(get, {server.url().toStdString(), kKey},
                                         {{400000, 6170000}, {400100, 6170000}}, 37,
                                         [&](int) { return !cancel->cancelled(); });
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_TRUE(r.cancelled);
    // Each of the two points keeps a place in the result, marked missing, so the heights still
    // match the points by index.
    EXPECT_EQ(r.z, (arofdoubleM{kMissing, kMissing}));
    EXPECT_EQ(server.requests().size(), 1u);
    // Nothing more goes out until the next command resets the cancel.
    EXPECT_TRUE(get(server.url("/again").toStdString(), kXmlBodyLimit).cancelled);
    // The count has not moved: the later request was turned away before it reached the server.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(MapTransport, APictureThatIsNotAPngGivesNone)
{
    AerialMap map;
    map.png = "not a png";
    // The size and crop are valid and agree, so the bytes alone can cause the refusal. The 400 by
    // 400 picture below is then forty times too large each way.
    map.size = {10, 10};
    map.crop = {0, 0, 10, 10};
    EXPECT_TRUE(AerialPicture(map).isNull());
    // A PNG far larger than the picture asked is refused before it is decoded.
    map.png = pngOf(quarters(400, 400)).toStdString();
    EXPECT_TRUE(AerialPicture(map).isNull());
}

}  // namespace KESTRANE_UNITY_ID
