/*
 * Joins a web transport to the online map code. One function wraps the transport and a cancel flag
 * into a callable that trades a URL and a size limit for a reply. The other turns a fetched map
 * into an image: it checks the PNG's size, decodes it, brings it to the size asked and cuts out
 * the crop box, and gives a null image when the data is empty, oversized or unreadable.
 */
#include "io/ui/map_transport.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

#include "io/online_services.h"

namespace kestrane {

WebGet MakeWebGet(std::shared_ptr<HttpTransport> transport, std::shared_ptr<HttpCancel> cancel)
{
    return [transport = std::move(transport), cancel = std::move(cancel)](
               const std::string &url, std::size_t maxBody) {
        HttpRequest request;
        request.url = QUrl(QString::fromStdString(url), QUrl::StrictMode);
        request.userAgent = QByteArray(kUserAgent.data(), static_cast<qsizetype>(kUserAgent.size()));
        request.revalidate = false;
        request.maxBody = static_cast<qint64>(maxBody);
        const HttpReply reply = transport->get(request);
        WebReply out;
        // Read after the transfer, so a cancel that came while it ran also makes the reply fail.
        out.cancelled = cancel && cancel->cancelled();
        out.status = reply.status;
        out.truncated = reply.truncated;
        out.ok = reply.ok() && !reply.truncated && !out.cancelled;
        out.body.assign(reply.body.constData(), static_cast<std::size_t>(reply.body.size()));
        return out;
    };
}

QImage AerialPicture(const AerialMap &map)
{
    if (map.png.empty())
        return {};
    QByteArray bytes(map.png.data(), static_cast<qsizetype>(map.png.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    // A picture much larger than the one asked is not the service's answer.
    const QSize size = reader.size();
    // Taken from the PNG header before the pixels are decoded: for a width of 500 asked, 2000
    // passes and 2001 is refused.
    if (!size.isValid() || size.width() > 4 * std::max(map.size.width, 1)
        || size.height() > 4 * std::max(map.size.height, 1))
        return {};
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    const CropRect &c = map.crop;
    // The crop's edges may come in either order: left 30 and right 10 give a box starting at 10
    // and 20 wide.
    const QRect box(QPoint(std::min(c.left, c.right), std::min(c.top, c.bottom)),
                    QSize(std::abs(c.right - c.left), std::abs(c.bottom - c.top)));
    // The map service's picture has the size asked; the box is stretched from it when not.
    if (picture.size() != QSize(map.size.width, map.size.height))
        picture = picture.scaled(map.size.width, map.size.height, Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    return picture.copy(box);
}

} // namespace kestrane
