#pragma once
// GET requests of the online services over Qt Network. A request made with get() is synchronous
// for its caller: it runs on a thread of its own with its own QNetworkAccessManager while the
// caller waits, so the window neither repaints nor takes input meanwhile and no command can run
// inside another. One made with start() runs on the caller's event loop while the window goes on.
//
// Every request has a transfer time-out, goes through the system's proxy (never for loopback
// addresses), checks the server's certificate (a failed check fails the request), reads at most
// a given number of body bytes, and is refused outright for any scheme but http and https.
// Nothing here logs a request's address: some carry secrets.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <functional>
#include <memory>

namespace kestrane {

struct HttpRequest {
    QUrl url;
    QByteArray userAgent = "kestrane";
    // Asks caches on the way to revalidate (the news); false takes what they hold.
    bool revalidate = true;
    // Stops the transfer as soon as the answer's headers are in: the body is never read.
    bool headersOnly = false;
    // The body is read up to this many bytes; more makes the reply `truncated`.
    qint64 maxBody = 16 * 1024 * 1024;
};

struct HttpReply {
    bool opened = false;      // a server answered with an HTTP status
    int status = 0;           // the HTTP status, 0 when none arrived
    // The answer arrived whole (or was cut on purpose: headersOnly, maxBody); false after a
    // time-out or a broken connection, when the body may lack its end.
    bool complete = false;
    QByteArray body;          // at most maxBody bytes
    bool truncated = false;   // the body had more than maxBody bytes
    QDateTime lastModified;   // "Last-Modified", in UTC; invalid when absent or unreadable

    bool ok() const { return opened && complete && status >= 200 && status < 300; }
};

// A request started by HttpTransport::start. Deleting it abandons the request: its answer is
// then never delivered.
class PendingHttpRequest
{
public:
    virtual ~PendingHttpRequest() = default;
};

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    virtual HttpReply get(const HttpRequest &request) = 0;
    // The same request without waiting: it runs on the calling thread's event loop, which goes
    // on serving the window, and `done` gets the reply from that loop when it has ended (never
    // inside this call). The caller keeps the returned request while it waits.
    virtual std::unique_ptr<PendingHttpRequest> start(const HttpRequest &request,
                                                      std::function<void(HttpReply)> done) = 0;
};

struct HttpTransportSettings {
    int timeoutMs = 15000; // without any transfer for this long, a request fails
    // Certificates trusted besides the system's (a test server's own, for instance).
    QList<QSslCertificate> trustedCertificates;
};

// The transport over QNetworkAccessManager.
std::shared_ptr<HttpTransport> MakeHttpTransport(HttpTransportSettings settings = {});

// The user's "Cancel" of the requests of one command: it aborts the request under way and every
// later one fails at once, until reset().
class HttpCancel
{
public:
    void cancel();
    bool cancelled() const { return m_cancelled; }
    void reset() { m_cancelled = false; }

    // The transport's hook while a request runs.
    void setAbort(std::function<void()> abort) { m_abort = std::move(abort); }

private:
    bool m_cancelled = false;
    std::function<void()> m_abort;
};

// A transport whose requests run on the calling (GUI) thread in a local event loop: the window
// keeps repainting and its Cancel button works meanwhile. The caller keeps other commands from
// running (a modal progress dialog) and owns `cancel`, which may be null.
std::shared_ptr<HttpTransport> MakeEventLoopHttpTransport(HttpTransportSettings settings,
                                                          std::shared_ptr<HttpCancel> cancel);

} // namespace kestrane
