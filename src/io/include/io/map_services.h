#pragma once
// Plan coordinates to latitude and longitude, and the online map, elevation and geomagnetic
// services without a network: the addresses asked, the order of the requests and what is read
// from the answers. A request goes through a WebGet the caller supplies (io_ui's transport in the
// program, a script in the tests), so nothing here knows how bytes travel.
//
// Keys travel in the query of https requests only. No address built here is ever logged or shown:
// messages name the service's host at most.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "numerics/arrays.h"
#include "numerics/expected.h"

namespace kestrane {

struct GeoPoint {
    double latitude = 0.0;  // degrees, north positive
    double longitude = 0.0; // degrees, east positive
};

// UTM metres on WGS84 with a signed zone (negative: southern hemisphere, false northing 10^7 m)
// to degrees; inverse transverse Mercator in its series form.
GeoPoint UtmToGeo(int zone, double easting, double northing);

// Plan coordinates that do not convert to plausible degrees are not UTM: nothing is asked.
bool PlausibleDegrees(const GeoPoint &p);

// Bodies are read up to these sizes; more fails the request.
inline constexpr std::size_t kXmlBodyLimit = 1024 * 1024;
inline constexpr std::size_t kPictureBodyLimit = 32 * 1024 * 1024;

// One answer as the services see it.
struct WebReply {
    bool ok = false;        // a whole answer with a 2xx status
    int status = 0;         // the HTTP status; 0 when no server answered
    bool truncated = false; // the body was larger than the limit asked
    bool cancelled = false; // the user stopped the request
    std::string body;
};
using WebGet = std::function<WebReply(const std::string &url, std::size_t maxBody)>;

// Why a reply is not an answer, naming `host` (never the address: it may carry a key).
Error ReplyFailure(const WebReply &reply, std::string_view host);

// A service base address as the settings give it: "https://host[:port][/path]" without user,
// query or fragment; "http" only for this machine's own addresses (127.x.x.x, ::1, localhost),
// which the tests' servers use. A trailing "/" is dropped.
Expected<std::string> CheckServiceBase(std::string_view base);
// The host part of a checked base.
std::string ServiceHost(std::string_view base);

// The map service: its base address and the user's key.
struct MapServiceConfig {
    std::string base;
    std::string key;
};

// Values cut from the services' XML answers by tag name.
std::string XmlTextAfterTag(std::string_view text, std::string_view tag);
double XmlNumberAfterTag(std::string_view text, std::string_view tag);
double XmlDigitsAfterTag(std::string_view text, std::string_view tag);

// Numbers in requests: 6 decimals with the relative flag; whole numbers go without decimals.
std::string RequestNumber(double v);

// The size of the picture asked for a plot of width × height pixels; nothing for an empty plot.
struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize &) const = default;
};
std::optional<PictureSize> AerialPictureSize(int plotWidth, int plotHeight);

// The corners of the map the service delivered (its metadata).
struct MapBounds {
    double south = kMissing, west = kMissing, north = kMissing, east = kMissing;
};
// The rectangle of the delivered picture (size `size`) that covers the box asked; nothing when
// the bounds are degenerate.
struct CropRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CropRect &) const = default;
};
std::optional<CropRect> AerialCrop(const MapBounds &bounds, double latmin, double latmax,
                                   double lonmin, double lonmax, PictureSize size);

// The aerial picture of a UTM box: the PNG bytes as delivered and the rectangle to cut from it.
struct AerialMap {
    std::string png;        // empty: no picture
    PictureSize size;       // the picture asked
    CropRect crop;
    // The project information texts: the geocoded area name (only from a geocoding answer that
    // gave one) and the area centre "latitude,longitude".
    std::optional<std::string> areaName;
    std::string areaCentre;
    std::optional<Error> failure; // the first request that failed
    bool cancelled = false;
};

// The requests of one aerial picture: geocoding, map metadata, zoom probes while the metadata at
// a level has no imagery date, the metadata again at the level found, the picture. A failed
// request ends the sequence without a picture.
AerialMap FetchAerialMap(const WebGet &get, const MapServiceConfig &config, int plotWidth,
                         int plotHeight, int zone, double x1, double y1, double x2, double y2);

// Elevations of plan points (easting, northing) in batches of kElevationBatch, each asked up to
// kElevationTries times until its answer holds "Elevations"; `pause(attempt)` waits between
// tries and returns false when the user stopped. kMissing where the service gave no number.
inline constexpr std::size_t kElevationBatch = 50;
inline constexpr int kElevationTries = 10;
struct Elevations {
    arofdoubleM z;
    std::optional<Error> failure; // a batch that got no answer, the last such
    bool cancelled = false;
    bool asked = false; // false when the points are not UTM in the zone
};
Elevations FetchElevations(const WebGet &get, const MapServiceConfig &config,
                           const arofcomplexM &points, int zone,
                           const std::function<bool(int attempt)> &pause = {});
// The values of an elevation answer after its "Elevations" tag, at most `count`; nothing when
// the tag is absent.
std::optional<arofdoubleM> ElevationsOfAnswer(std::string_view answer, std::size_t count);

// The geomagnetic calculator.
struct GeomagConfig {
    std::string base;
    std::string key;
};
// Degrees as "d", "d m" or "d m s", separated by blanks or ':'; the sign of the text's leading
// "-" applies to the whole angle (so "-0 30" is -0.5). kMissing when the text holds no number.
double DegreesOfText(std::string_view text);
std::string GeomagRequestUrl(const GeomagConfig &config, double latitude, double longitude,
                             int year);
// The field at the point: kMissing where the answer lacks the value.
struct GeomagField {
    double declination = kMissing;
    double inclination = kMissing;
    double intensity = kMissing;
};
GeomagField GeomagFieldOfAnswer(std::string_view answer);

} // namespace kestrane
