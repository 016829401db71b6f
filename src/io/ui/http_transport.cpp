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

// One request on the thread that makes it, driven by that thread's event loop: the answer's
// headers and body as they come, within the body limit. `onDone` runs once, from the event loop
// (never inside start() or abort()), when the request has ended.
class RequestRun final : public QObject
{
public:
    RequestRun(const HttpRequest &request, const HttpTransportSettings &settings)
        : m_request(request), m_limit(std::max<qint64>(request.maxBody, 0))
    {
        m_manager.setProxyFactory(new SystemProxyFactory);
        m_network = QNetworkRequest(request.url);
        m_network.setTransferTimeout(std::max(settings.timeoutMs, 1));
        m_network.setHeader(QNetworkRequest::UserAgentHeader, request.userAgent);
        m_network.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                               QNetworkRequest::NoLessSafeRedirectPolicy);
        m_network.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                               request.revalidate ? QNetworkRequest::AlwaysNetwork
                                                  : QNetworkRequest::PreferNetwork);
        if (request.revalidate)
            m_network.setRawHeader("Cache-Control", "no-cache");
        if (!settings.trustedCertificates.isEmpty()) {
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.addCaCertificates(settings.trustedCertificates);
            m_network.setSslConfiguration(ssl);
        }
    }

    ~RequestRun() override
    {
        // Abandoned: nothing of the reply reaches this object any more.
        if (m_reply)
            m_reply->disconnect(this);
    }

    std::function<void()> onDone;
    HttpReply out;
    bool ended() const { return m_ended; }

    void start()
    {
        m_reply.reset(m_manager.get(m_network));
        // Never more than one byte beyond the limit waits in memory.
        m_reply->setReadBufferSize(m_limit + 1);
        connect(m_reply.get(), &QNetworkReply::metaDataChanged, this, [this] {
            readHeaders();
            if (m_request.headersOnly && out.opened && !isRedirect(out.status)) {
                m_stopped = true;
                m_reply->abort();
            }
        });
        connect(m_reply.get(), &QNetworkReply::readyRead, this, [this] {
            if (!m_request.headersOnly)
                readBody();
        });
        connect(m_reply.get(), &QNetworkReply::finished, this, [this] { finish(); });
        if (m_reply->isFinished())
            finish();
    }

    // The user's cancel: the request fails as broken.
    void abort()
    {
        m_aborted = true;
        if (m_reply)
            m_reply->abort();
    }

private:
    void readHeaders()
    {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        out.opened = true;
        out.status = status.toInt();
        const QDateTime modified = m_reply->header(QNetworkRequest::LastModifiedHeader).toDateTime();
        out.lastModified = modified.isValid() ? modified.toUTC() : QDateTime();
    }

    void readBody()
    {
        while (!m_stopped && m_reply->bytesAvailable() > 0) {
            const qint64 room = m_limit + 1 - out.body.size();
            const QByteArray chunk = m_reply->read(std::min<qint64>(room, 64 * 1024));
            if (chunk.isEmpty())
                break;
            out.body += chunk;
            if (out.body.size() > m_limit) {
                out.body.truncate(m_limit);
                out.truncated = true;
                m_stopped = true;
                m_reply->abort();
            }
        }
    }

    void finish()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_aborted) {
            out.complete = false;
        } else if (m_stopped) {
            out.complete = true;
        } else {
            // After a redirect the answer's headers are those of the last one.
            readHeaders();
            if (!m_request.headersOnly)
                readBody();
            // The content (2xx) and server (4xx) error ranges are answers the server gave (403,
            // 404, 500 …), which arrive whole; the others are the connection's or the
            // protocol's (refused, broken, timed out, proxy, malformed).
            const int error = m_reply->error();
            out.complete = error == QNetworkReply::NoError || (error > 200 && error < 300)
                || (error > 400 && error < 500);
        }
        // The reply may be inside one of its own signals: the caller hears of the end later.
        QMetaObject::invokeMethod(
            this, [this] {
                // A copy: the caller may free this run from inside it.
                if (const std::function<void()> done = onDone)
                    done();
            },
            Qt::QueuedConnection);
    }

    HttpRequest m_request;
    qint64 m_limit;
    QNetworkRequest m_network;
    QNetworkAccessManager m_manager; // outlives its reply
    std::unique_ptr<QNetworkReply> m_reply;
    bool m_stopped = false;
    bool m_aborted = false;
    bool m_ended = false;
};

// One request on the calling thread, which must be free to run an event loop.
void runRequest(const HttpRequest &request, const HttpTransportSettings &settings, HttpReply &out,
                HttpCancel *cancel = nullptr)
{
    if (cancel && cancel->cancelled())
        return;
    RequestRun run(request, settings);
    QEventLoop loop;
    run.onDone = [&loop] { loop.quit(); };
    if (cancel)
        cancel->setAbort([&run] { run.abort(); });
    // The hook must not outlive this request.
    const std::unique_ptr<HttpCancel, void (*)(HttpCancel *)> unhook(
        cancel, [](HttpCancel *c) { c->setAbort({}); });
    run.start();
    loop.exec();
    out = std::move(run.out);
}

bool acceptedUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// A request under way on the caller's event loop; deleting it abandons the request.
class PendingRun final : public PendingHttpRequest
{
public:
    PendingRun(const HttpRequest &request, const HttpTransportSettings &settings,
               std::function<void(HttpReply)> done)
    {
        if (!acceptedUrl(request.url)) {
            // Refused outright, and told from the event loop as every other end.
            m_refused = std::make_unique<QObject>();
            QMetaObject::invokeMethod(
                m_refused.get(), [done = std::move(done)] { done(HttpReply {}); },
                Qt::QueuedConnection);
            return;
        }
        m_run = std::make_unique<RequestRun>(request, settings);
        m_run->onDone = [this, done = std::move(done)] { done(std::move(m_run->out)); };
        m_run->start();
    }

private:
    std::unique_ptr<RequestRun> m_run;
    std::unique_ptr<QObject> m_refused;
};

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

    std::unique_ptr<PendingHttpRequest> start(const HttpRequest &request,
                                              std::function<void(HttpReply)> done) override
    {
        return std::make_unique<PendingRun>(request, m_settings, std::move(done));
    }

private:
    HttpTransportSettings m_settings;
};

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

    std::unique_ptr<PendingHttpRequest> start(const HttpRequest &request,
                                              std::function<void(HttpReply)> done) override
    {
        return std::make_unique<PendingRun>(request, m_settings, std::move(done));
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
