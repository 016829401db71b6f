/*
 * Runs a small HTTP or HTTPS server for tests on a thread of its own, and captures log output. The
 * constructor starts the thread and waits for the port. From then on the sockets live on that
 * thread, where each request is parsed, recorded, given to the handler and answered. The counters
 * and the request list are shared with the test's thread under one mutex, while silent sockets are
 * touched only on the server's thread. The log capture is separate and keeps its state in globals.
 */
#include "loopback_server.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace kestrane::test {

// The lookup is exact, so a name with capitals finds nothing. A missing header and an empty one
// both give an empty array.
QByteArray LoopbackRequest::header(const QByteArray &lowerName) const
{
    const auto it = headers.find(lowerName);
    return it == headers.end() ? QByteArray() : it->second;
}

// The first match wins. With the target "/a?x=1%202&y", "x" gives "1 2", while "y" gives an empty
// array, just as an absent key does.
QByteArray LoopbackRequest::queryValue(const QByteArray &key) const
{
    const qsizetype q = target.indexOf('?');
    if (q < 0)
        return {};
    for (const QByteArray &pair : target.mid(q + 1).split('&')) {
        const qsizetype eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        if (QByteArray::fromPercentEncoding(name) == key)
            return eq < 0 ? QByteArray() : QByteArray::fromPercentEncoding(pair.mid(eq + 1));
    }
    return {};
}

class LoopbackServer::Impl
{
public:
    Impl(Handler h, std::optional<TlsIdentity> t) : handler(std::move(h)), tls(std::move(t)) { }

    // Body of the server's thread. The server is created here so that its socket events reach this
    // thread's loop. On return the server deletes the sockets it still owns, and their destroyed
    // handlers use this Impl, which must therefore outlive the thread.
    void run(std::promise<quint16> &listening)
    {
        std::unique_ptr<QTcpServer> server;
        if (tls) {
            auto ssl = std::make_unique<QSslServer>();
            QSslConfiguration c = QSslConfiguration::defaultConfiguration();
            c.setLocalCertificate(tls->certificate);
            c.setPrivateKey(tls->key);
            // The server asks the client for no certificate.
            c.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(c);
            server = std::move(ssl);
        } else {
            server = std::make_unique<QTcpServer>();
        }
        // A TLS connection becomes pending only after its handshake.
        QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(), [&] {
            while (QTcpSocket *s = server->nextPendingConnection())
                serve(s);
        });
        if (!server->listen(QHostAddress::LocalHost, 0)) {
            // Port 0 tells the waiting constructor that listening failed.
            listening.set_value(0);
            return;
        }
        QObject here; // the server thread's object, for calls from the test's thread
        // Set before the port is published: once the constructor returns, the test may call
        // closeSilentConnections(), which needs this object.
        context = &here;
        listening.set_value(server->serverPort());
        QEventLoop loop;
        loop.exec();
        context = nullptr;
    }

    void closeSilent()
    {
        // The flag stays set, so silent answers chosen after this call are closed at once instead
        // of being stored.
        closingSilent = true;
        // A pointer is null here when its client left earlier and the socket was deleted.
        for (const QPointer<QTcpSocket> &s : silentSockets)
            if (s)
                s->disconnectFromHost();
        silentSockets.clear();
    }

    void serve(QTcpSocket *socket)
    {
        {
            std::lock_guard lock(mutex);
            ++open;
        }
        // What became of a held body: the client leaving first abandons it.
        struct Connection {
            // Collects the request head, which may arrive over several readyRead signals.
            QByteArray buffer;
            bool held = false;
            bool sent = false;
        };
        auto c = std::make_shared<Connection>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A connection counts as open until its socket is destroyed, not just disconnected, so the
        // abandoned count is already final when waitUntilIdle() sees zero.
        QObject::connect(socket, &QObject::destroyed, [this, c] {
            std::lock_guard lock(mutex);
            if (c->held && !c->sent)
                ++abandoned;
            --open;
            idle.notify_all();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, c] {
            QByteArray *buffer = &c->buffer;
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            LoopbackRequest r = parse(buffer->left(end));
            buffer->clear();
            {
                std::lock_guard lock(mutex);
                // Recorded before the handler runs, so a client that has its answer can rely on
                // requests() containing the request.
                seen.push_back(r);
            }
            // The handler runs on the server's thread with the mutex released, so it may call
            // requests(), but state it shares with the test needs its own protection.
            const LoopbackResponse a = handler ? handler(r) : LoopbackResponse {};
            if (a.silent) {
                if (closingSilent)
                    socket->disconnectFromHost();
                else
                    silentSockets.push_back(socket);
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status)
                + (a.status == 200 ? " OK" : " Status") + "\r\n";
            // Gives the full body size even for a held body, so the client knows after the headers
            // that more is to come.
            out += "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n";
            out += "Connection: close\r\n";
            for (const auto &h : a.headers)
                out += h.first + ": " + h.second + "\r\n";
            out += "\r\n";
            if (a.holdMs <= 0) {
                socket->write(out + a.body);
                // Closes only after the pending bytes are written.
                socket->disconnectFromHost();
                return;
            }
            socket->write(out);
            socket->flush();
            c->held = true;
            // The timer dies with the socket.
            QTimer::singleShot(a.holdMs, socket, [this, socket, c, body = a.body] {
                {
                    std::lock_guard lock(mutex);
                    // Counted before the write, so a test that has received the body also sees it
                    // in heldBodiesSent().
                    c->sent = true;
                    ++delivered;
                }
                socket->write(body);
                socket->disconnectFromHost();
            });
        });
    }

    static LoopbackRequest parse(const QByteArray &head)
    {
        LoopbackRequest r;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        return r;
    }

    Handler handler;
    std::optional<TlsIdentity> tls;
    QObject *context = nullptr; // lives on the server's thread while it runs
    std::vector<QPointer<QTcpSocket>> silentSockets; // the server thread's own
    bool closingSilent = false;
    std::unique_ptr<QThread> thread;
    quint16 port = 0;
    mutable std::mutex mutex;
    mutable std::condition_variable idle;
    std::vector<LoopbackRequest> seen;
    int open = 0;
    int delivered = 0;
    int abandoned = 0;
};

LoopbackServer::LoopbackServer(Handler handler, std::optional<TlsIdentity> tls)
    : m_impl(std::make_unique<Impl>(std::move(handler), std::move(tls)))
{
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    m_impl->thread.reset(QThread::create([this, &listening] { m_impl->run(listening); }));
    m_impl->thread->start();
    // Blocks until run() reports its port.
    m_impl->port = port.get();
}

LoopbackServer::~LoopbackServer()
{
    // Ends the event loop in run(); the wait then keeps Impl alive until the thread has finished
    // with it.
    m_impl->thread->quit();
    m_impl->thread->wait();
}

void LoopbackServer::closeSilentConnections()
{
    // Runs on the server's thread and blocks until done. Calling it from the handler would
    // deadlock, as that thread would wait for itself.
    QMetaObject::invokeMethod(
        m_impl->context, [impl = m_impl.get()] { impl->closeSilent(); },
        Qt::BlockingQueuedConnection);
}

quint16 LoopbackServer::port() const
{
    return m_impl->port;
}

QString LoopbackServer::url(const QString &path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_impl->tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_impl->port)
        .arg(path);
}

std::vector<LoopbackRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->seen;
}

bool LoopbackServer::waitUntilIdle() const
{
    std::unique_lock lock(m_impl->mutex);
    // False means the ten seconds ran out. With no connection accepted yet the count is already
    // zero, so it returns true at once.
    return m_impl->idle.wait_for(lock, std::chrono::seconds(10), [this] { return m_impl->open == 0; });
}

int LoopbackServer::heldBodiesSent() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->delivered;
}

int LoopbackServer::heldBodiesAbandoned() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->abandoned;
}

quint16 LoopbackServer::closedPort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port, which is released again before returning. If that
    // fails, the result is port 1.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 1;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// --- log capture -------------------------------------------------------------------------------

namespace {

QMutex g_logMutex;
QString g_log;
QtMessageHandler g_previousHandler = nullptr;

// Adds one line per message, such as "default hello". It may be called from several threads, hence
// the lock, and it does not pass messages on to the previous handler.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log += QString::fromUtf8(context.category ? context.category : "") + QLatin1Char(' ')
        + message + QLatin1Char('\n');
}

} // namespace

// Captures must not overlap, since a second one would clear the shared text and replace the saved
// handler.
LogCapture::LogCapture()
{
    {
        QMutexLocker lock(&g_logMutex);
        g_log.clear();
    }
    // Every category, debug messages included: whatever Qt would say, the capture sees it.
    QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    g_previousHandler = qInstallMessageHandler(captureMessage);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(g_previousHandler);
    QLoggingCategory::setFilterRules(QString());
}

QString LogCapture::text() const
{
    QMutexLocker lock(&g_logMutex);
    return g_log;
}

} // namespace kestrane::test
