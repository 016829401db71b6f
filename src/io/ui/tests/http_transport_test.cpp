// The transport against a loopback server started by each test on 127.0.0.1: user agents, the
// body limit, the headers-only transfer, refused and timed-out connections, HTTPS with a
// certificate the client trusts (and one it does not), and schemes it refuses.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

#include <optional>

#include "io/ui/http_transport.h"
#include "loopback_server.h"

using namespace kestrane;
using kestrane::test::LoopbackRequest;
using kestrane::test::LoopbackResponse;
using kestrane::test::LoopbackServer;

namespace KESTRANE_UNITY_ID {

// The body is taken by value and moved, so a handler can hand over a large array without another
// copy.
LoopbackResponse answer(QByteArray body, int status = 200)
{
    LoopbackResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Sets the address and leaves the other fields at their defaults, so the tests also pin those
// defaults, such as revalidation being on.
HttpRequest requestOf(const QString &url)
{
    HttpRequest r;
    r.url = QUrl(url);
    return r;
}

TEST(HttpTransport, SendsTheUserAgentAndAsksCachesToRevalidate)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer("hello"); });
    const auto transport = MakeHttpTransport();
    // One transport serves both agents, so the header has to come from each request and not from
    // the transport.
    for (const char *agent : {"kestrane", "LastModifiedRss"}) {
        HttpRequest r = requestOf(server.url("/a.txt"));
        r.userAgent = agent;
        const HttpReply reply = transport->get(r);
        EXPECT_TRUE(reply.ok());
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, "hello");
        EXPECT_FALSE(reply.truncated);
        const LoopbackRequest seen = server.requests().back();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.target, "/a.txt");
        EXPECT_EQ(seen.header("user-agent"), agent);
        EXPECT_EQ(seen.header("cache-control"), "no-cache");
    }
    // With revalidation switched off the header is missing altogether, which the server's record
    // gives as an empty string.
    HttpRequest cached = requestOf(server.url("/b"));
    cached.revalidate = false;
    ASSERT_TRUE(transport->get(cached).ok());
    EXPECT_EQ(server.requests().back().header("cache-control"), "");
}

// The limit is 10001 bytes. A body of exactly that size is whole, and one byte more is cut and
// marked. A cut answer still counts as ok, so callers that need the whole body must look at
// `truncated` as well.
TEST(HttpTransport, ReadsAtMostTheLimit)
{
    struct Case {
        int size;
        bool truncated;
    };
    const Case cases[] = {{20000, true}, {10002, true}, {10001, false}, {5000, false}, {0, false}};
    for (const Case &c : cases) {
        QByteArray body(c.size, 'n');
        // A changing pattern instead of one letter, so that the comparison covers the content and
        // not just the length.
        for (int i = 0; i < c.size; ++i)
            body[i] = char('a' + i % 26);
        // The handler keeps its own copy of the body.
        LoopbackServer server([body](const LoopbackRequest &) { return answer(body); });
        HttpRequest r = requestOf(server.url("/news.txt"));
        r.maxBody = 10001;
        const HttpReply reply = MakeHttpTransport()->get(r);
        EXPECT_TRUE(reply.ok()) << c.size;
        EXPECT_EQ(reply.truncated, c.truncated) << c.size;
        // For a body shorter than the limit left() returns all of it, so one check fits every
        // case.
        EXPECT_EQ(reply.body, body.left(10001)) << c.size;
    }
}

TEST(HttpTransport, HeadersOnlyLeavesBeforeTheBody)
{
    // The server sends the headers and holds a large body for two seconds: a client that waited
    // for it would get it; this one must have gone.
    LoopbackServer server([](const LoopbackRequest &) {
        LoopbackResponse r = answer(QByteArray(4 * 1024 * 1024, 'z'));
        r.headers.append(qMakePair(QByteArray("Last-Modified"),
                                     QByteArray("Thu, 01 Feb 2024 12:30:00 GMT")));
        // The delay separates the two behaviours: a client that reads on would receive the body
        // after two seconds and be counted under heldBodiesSent.
        r.holdMs = 2000;
        return r;
    });
    HttpRequest r = requestOf(server.url("/dfiles/Kestrane.zip"));
    r.headersOnly = true;
    const HttpReply reply = MakeHttpTransport()->get(r);
    EXPECT_TRUE(reply.ok());
    EXPECT_TRUE(reply.body.isEmpty());
    // The header's date is in GMT, so it is compared as UTC, whatever the machine's time zone.
    EXPECT_EQ(reply.lastModified, QDateTime(QDate(2024, 2, 1), QTime(12, 30), Qt::UTC));
    // The server notices the closed connection a little after get() returns; its counters are read
    // once it has finished.
    ASSERT_TRUE(server.waitUntilIdle());
    EXPECT_EQ(server.heldBodiesAbandoned(), 1);
    EXPECT_EQ(server.heldBodiesSent(), 0);
}

// An error status is still a finished exchange: opened and complete are true, the status is kept,
// and just ok() is false. Callers can thus tell a missing page from a network failure.
TEST(HttpTransport, ServerErrorsAreAnswersThatFail)
{
    LoopbackServer server([](const LoopbackRequest &r) {
        return answer("no", r.target == "/missing" ? 404 : 500);
    });
    const auto transport = MakeHttpTransport();
    for (const auto &[path, status] : {std::pair {"/missing", 404}, std::pair {"/broken", 500}}) {
        const HttpReply reply = transport->get(requestOf(server.url(QString::fromLatin1(path))));
        EXPECT_TRUE(reply.opened) << path;
        EXPECT_TRUE(reply.complete) << path;
        EXPECT_EQ(reply.status, status) << path;
        EXPECT_FALSE(reply.ok()) << path;
    }
}

TEST(HttpTransport, RefusedAndTimedOutConnectionsFail)
{
    const QString refused =
        QStringLiteral("http://127.0.0.1:%1/news.txt").arg(LoopbackServer::closedPort());
    // No connection means no status line either, so the status stays 0.
    const HttpReply none = MakeHttpTransport()->get(requestOf(refused));
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(none.status, 0);
    EXPECT_FALSE(none.ok());

    // Headers at once, the body not within the client's time-out: the answer is incomplete.
    LoopbackServer slow([](const LoopbackRequest &) {
        LoopbackResponse r = answer("late");
        r.holdMs = 10000;
        return r;
    });
    HttpTransportSettings quick;
    // 300 ms against a body held for 10 s: the client gives up long before the server would send,
    // so the result does not hang on timing.
    quick.timeoutMs = 300;
    const HttpReply late = MakeHttpTransport(quick)->get(requestOf(slow.url("/news.txt")));
    EXPECT_FALSE(late.complete);
    EXPECT_FALSE(late.ok());
    ASSERT_TRUE(slow.waitUntilIdle());
    EXPECT_EQ(slow.heldBodiesAbandoned(), 1);
}

// The server uses a certificate it signed itself, which no system store knows. The first client is
// told to trust it; the second has the default settings and must fail.
TEST(HttpTransport, HttpsWithATrustedCertificateOnly)
{
    ASSERT_TRUE(QSslSocket::supportsSsl()) << "Qt has no TLS backend here";
    const test::TlsIdentity id = test::MakeSelfSignedIdentity();
    LoopbackServer server([](const LoopbackRequest &) { return answer("secure"); }, id);
    // Makes sure the server really speaks TLS, or the first request would prove nothing about
    // certificates.
    ASSERT_TRUE(server.url().startsWith("https://127.0.0.1:"));

    HttpTransportSettings trusting;
    trusting.trustedCertificates = {id.certificate};
    const HttpReply reply = MakeHttpTransport(trusting)->get(requestOf(server.url("/x")));
    EXPECT_TRUE(reply.ok());
    EXPECT_EQ(reply.body, "secure");
    EXPECT_EQ(server.requests().size(), 1u);

    // The same server unknown to the client: the handshake fails, no request is made.
    const HttpReply refused = MakeHttpTransport()->get(requestOf(server.url("/x")));
    EXPECT_FALSE(refused.opened);
    EXPECT_FALSE(refused.ok());
    // Still the one request of the trusting client: the second broke off before sending its own.
    EXPECT_EQ(server.requests().size(), 1u);
}

// The addresses are an FTP one, a local file, one without a scheme and an empty one. Those with a
// port point at the running server, so a request sent in spite of the scheme would appear in its
// list.
TEST(HttpTransport, OnlyHttpAndHttpsAreRequested)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer("x"); });
    const QString port = QString::number(server.port());
    const auto transport = MakeHttpTransport();
    for (const QString &url : {QStringLiteral("ftp://127.0.0.1:%1/a").arg(port),
                               QStringLiteral("file:///etc/hostname"),
                               QStringLiteral("127.0.0.1:%1/a").arg(port), QString()}) {
        const HttpReply reply = transport->get(requestOf(url));
        EXPECT_FALSE(reply.opened) << url.toStdString();
        EXPECT_TRUE(reply.body.isEmpty()) << url.toStdString();
    }
    EXPECT_TRUE(server.requests().empty());
}

// Runs the calling thread's events until `done` or until the server has seen `requests`.
template<typename F> bool serveUntil(F done)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        // The condition is polled every 5 ms, so it may be changed by anything the loop delivers;
        // it is first tested after one tick, not at once.
        if (done())
            loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a hang fails, never blocks the run
    loop.exec();
    // Evaluated again, so that a loop ended by the ten-second limit returns false unless the
    // condition holds by then.
    return done();
}

// Both transports must keep the same contract: start() returns at once, the answer comes through
// the caller's event loop, and the returned handle stands for the request. The handles are kept in
// variables because dropping one abandons its request.
TEST(HttpTransport, AStartedRequestLetsTheCallerGoOnAndEndsInItsLoop)
{
    for (const auto &transport :
         {MakeHttpTransport(), MakeEventLoopHttpTransport({}, std::make_shared<HttpCancel>())}) {
        LoopbackServer server([](const LoopbackRequest &r) {
            LoopbackResponse a = answer("late news");
            // A silent request is received and recorded but gets no answer until the test closes
            // its connection.
            a.silent = r.target == "/silent";
            return a;
        });
        // An answer: delivered by the loop, never inside start().
        std::optional<HttpReply> got;
        auto pending = transport->start(requestOf(server.url("/a")), [&](HttpReply r) { got = r; });
        EXPECT_FALSE(got);
        ASSERT_TRUE(serveUntil([&] { return got.has_value(); }));
        EXPECT_TRUE(got->ok());
        EXPECT_EQ(got->body, "late news");

        // A server that never answers: the caller's loop goes on meanwhile; the connection
        // closed without an answer is a failed request.
        const std::size_t before = server.requests().size();
        std::optional<HttpReply> silent;
        auto waiting =
            transport->start(requestOf(server.url("/silent")), [&](HttpReply r) { silent = r; });
        ASSERT_TRUE(serveUntil([&] { return server.requests().size() > before; }));
        int served = 0;
        // A timer of the caller's own fires while the request is pending, which shows that its
        // loop is not blocked.
        QTimer::singleShot(0, [&] { ++served; });
        ASSERT_TRUE(serveUntil([&] { return served == 1; }));
        EXPECT_FALSE(silent);
        server.closeSilentConnections();
        ASSERT_TRUE(serveUntil([&] { return silent.has_value(); }));
        EXPECT_FALSE(silent->opened);
        EXPECT_FALSE(silent->complete);

        // Abandoned: its answer never arrives. A refused scheme ends from the loop too.
        bool called = false;
        // The handle is dropped at the end of this statement, before the loop has run again.
        transport->start(requestOf(server.url("/a")), [&](HttpReply) { called = true; }).reset();
        std::optional<HttpReply> refused;
        auto ftp = transport->start(requestOf(QStringLiteral("ftp://127.0.0.1/a")),
                                    [&](HttpReply r) { refused = r; });
        // Even a request refused for its scheme is not reported from inside start(), so callers
        // need no special case for an immediate callback.
        EXPECT_FALSE(refused);
        ASSERT_TRUE(serveUntil([&] { return refused.has_value(); }));
        EXPECT_FALSE(refused->opened);
        // Checked last, after the loop has run for the refused request and could have delivered a
        // stray answer.
        EXPECT_FALSE(called);
    }
}

}  // namespace KESTRANE_UNITY_ID
