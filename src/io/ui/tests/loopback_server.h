#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the online clients' tests: it runs on a thread of its
// own (the clients block the thread that calls them), answers each GET through a handler the test
// gives, and remembers the requests it saw. With a TLS identity it speaks HTTPS; the identity is
// a self-signed certificate for 127.0.0.1 made fresh by the test, which the client then trusts.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kestrane::test {

struct TlsIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// A new key and a self-signed certificate for 127.0.0.1 (and "localhost"), valid from a day ago
// for a day.
TlsIdentity MakeSelfSignedIdentity();

struct LoopbackRequest {
    QByteArray method;
    QByteArray target; // path and query as sent, still percent-encoded
    std::map<QByteArray, QByteArray> headers; // names lower-cased

    QByteArray header(const QByteArray &lowerName) const;
    // The query value of `key`, percent-decoded.
    QByteArray queryValue(const QByteArray &key) const;
};

struct LoopbackResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Above 0: the headers go at once, the body only after this many milliseconds, and only
    // when the client is still there (the server counts which happened).
    int holdMs = 0;
    // The server accepts the request and never answers: the connection stays open without a
    // byte until closeSilentConnections().
    bool silent = false;
};

class LoopbackServer
{
public:
    using Handler = std::function<LoopbackResponse(const LoopbackRequest &)>;

    explicit LoopbackServer(Handler handler, std::optional<TlsIdentity> tls = std::nullopt);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    quint16 port() const;
    // "http://127.0.0.1:<port>" (or https) followed by `path`.
    QString url(const QString &path = QString()) const;
    // The requests seen so far, in order.
    std::vector<LoopbackRequest> requests() const;
    // Waits (up to ten seconds) until every connection of this server has ended.
    bool waitUntilIdle() const;
    // Closes the connections of silent answers without a byte, now and for every later one.
    void closeSilentConnections();
    // Held bodies sent after their wait, and those whose client left before.
    int heldBodiesSent() const;
    int heldBodiesAbandoned() const;

    // A port of 127.0.0.1 on which nothing listens: connections to it are refused.
    static quint16 closedPort();

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// Every message of the program's and Qt's log while it exists, in order.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QString text() const;
};

} // namespace kestrane::test
