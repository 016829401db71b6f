#pragma once
// The map, elevation and geomagnetic services' requests over an HttpTransport, and the aerial
// picture decoded and cut from what the map service delivered.

#include <QImage>

#include <memory>

#include "io/map_services.h"
#include "io/ui/http_transport.h"

namespace kestrane {

// A WebGet over `transport` with the program's user agent; a request the user cancelled through
// `cancel` (may be null) is reported as cancelled.
WebGet MakeWebGet(std::shared_ptr<HttpTransport> transport, std::shared_ptr<HttpCancel> cancel);

// Decoding never allocates more than this many megabytes for one picture.
inline constexpr int kPictureAllocationLimitMb = 256;

// The delivered PNG, cut to the box asked; a null image when there is no picture or its bytes are
// not a PNG of the size asked.
QImage AerialPicture(const AerialMap &map);

} // namespace kestrane
