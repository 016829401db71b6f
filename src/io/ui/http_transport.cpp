#include "io/ui/http_transport.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>

namespace kestrane {

namespace {

// The system's proxy configuration, except for this machine's own addresses: a proxy could not
// reach them, and a request meant for this machine must not leave it.
class SystemProxyFactory final : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || (!address.isNull() && address.isLoopback()))
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

bool isRedirect(int status)
{
    return status >= 300 && status < 400;
}

// One request on the calling thread, which must be free to run an event loop.
void runRequest(const HttpRequest &request, const HttpTransportSettings &settings, HttpReply &out,
                HttpCancel *cancel = nullptr)
{
    if (cancel && cancel->cancelled())
        return;
    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxyFactory);

    QNetworkRequest r(request.url);
    r.setTransferTimeout(std::max(settings.timeoutMs, 1));
    r.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                   QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                   request.revalidate ? QNetworkRequest::AlwaysNetwork
                                      : QNetworkRequest::PreferNetwork);
    if (request.revalidate)
        r.setRawHeader("Cache-Control", "no-cache");
    if (!settings.trustedCertificates.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(settings.trustedCertificates);
        r.setSslConfiguration(ssl);
    }

    const qint64 limit = std::max<qint64>(request.maxBody, 0);
    std::unique_ptr<QNetworkReply> reply(manager.get(r));
    // Never more than one byte beyond the limit waits in memory.
    reply->setReadBufferSize(limit + 1);
    bool stopped = false;

    const auto readHeaders = [&] {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        out.opened = true;
        out.status = status.toInt();
        const QDateTime modified = reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
        out.lastModified = modified.isValid() ? modified.toUTC() : QDateTime();
    };
    const auto readBody = [&] {
        while (!stopped && reply->bytesAvailable() > 0) {
            const qint64 room = limit + 1 - out.body.size();
            const QByteArray chunk = reply->read(std::min<qint64>(room, 64 * 1024));
            if (chunk.isEmpty())
                break;
            out.body += chunk;
            if (out.body.size() > limit) {
                out.body.truncate(limit);
                out.truncated = true;
                stopped = true;
                reply->abort();
            }
        }
    };

    bool aborted = false;
    if (cancel)
        cancel->setAbort([&] {
            aborted = true;
            reply->abort();
        });
    // The hook must not outlive this request.
    const std::unique_ptr<HttpCancel, void (*)(HttpCancel *)> unhook(
        cancel, [](HttpCancel *c) { c->setAbort({}); });

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        readHeaders();
        if (request.headersOnly && out.opened && !isRedirect(out.status)) {
            stopped = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        if (!request.headersOnly)
            readBody();
    });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (aborted) {
        out.complete = false;
        return;
    }
    if (stopped) {
        out.complete = true;
        return;
    }
    // After a redirect the answer's headers are those of the last one.
    readHeaders();
    if (!request.headersOnly)
        readBody();
    // The content (2xx) and server (4xx) error ranges are answers the server gave (403, 404,
    // 500 …), which arrive whole; the others are the connection's or the protocol's (refused,
    // broken, timed out, proxy, malformed).
    const int error = reply->error();
    out.complete = error == QNetworkReply::NoError || (error > 200 && error < 300)
        || (error > 400 && error < 500);
}

class QtHttpTransport final : public HttpTransport
{
public:
    explicit QtHttpTransport(HttpTransportSettings settings) : m_settings(std::move(settings)) { }

    HttpReply get(const HttpRequest &request) override
    {
        HttpReply out;
        const QString scheme = request.url.scheme().toLower();
        if (!request.url.isValid() || request.url.host().isEmpty()
            || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
            return out;
        // The caller waits for the request's own thread: nothing of the caller's runs meanwhile.
        std::unique_ptr<QThread> worker(
            QThread::create([&] { runRequest(request, m_settings, out); }));
        worker->start();
        worker->wait();
        return out;
    }

private:
    HttpTransportSettings m_settings;
};

bool acceptedUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

class EventLoopHttpTransport final : public HttpTransport
{
public:
    EventLoopHttpTransport(HttpTransportSettings settings, std::shared_ptr<HttpCancel> cancel)
        : m_settings(std::move(settings)), m_cancel(std::move(cancel))
    {
    }

    HttpReply get(const HttpRequest &request) override
    {
        HttpReply out;
        if (acceptedUrl(request.url))
            runRequest(request, m_settings, out, m_cancel.get());
        return out;
    }

private:
    HttpTransportSettings m_settings;
    std::shared_ptr<HttpCancel> m_cancel;
};

} // namespace

void HttpCancel::cancel()
{
    m_cancelled = true;
    if (m_abort)
        m_abort();
}

std::shared_ptr<HttpTransport> MakeHttpTransport(HttpTransportSettings settings)
{
    return std::make_shared<QtHttpTransport>(std::move(settings));
}

std::shared_ptr<HttpTransport> MakeEventLoopHttpTransport(HttpTransportSettings settings,
                                                          std::shared_ptr<HttpCancel> cancel)
{
    return std::make_shared<EventLoopHttpTransport>(std::move(settings), std::move(cancel));
}

} // namespace kestrane
