// The Help menu's online services in the main window, against loopback servers on 127.0.0.1
// started by each test (HTTPS for the messaging relay, with a certificate made by the test and
// trusted by the window's transport): the news at start and their rules, the connection message,
// "Check for updates", "Send message to us" with its dialog, "Show news", the "Server" items, and
// the message boxes' plain text.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <ctime>
#include <map>
#include <optional>

#include "app/main_commands.h"
#include "app/mesh_constructor_dialog.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/message_dialog.h"
#include "app/online_services.h"
#include "app/sounding_wiring.h"
#include "app/startup.h"
#include "engine/res_forward_invers.h"
#include "app_test_util.h"
#include "dialog_watch.h"
#include "io/ui/line_layout_window.h"
#include "io/ui/http_transport.h"
#include "loopback_server.h"
#include "soundings/ui/sounding_plots.h"

using namespace kestrane;
using kestrane::test::DialogWatch;
using kestrane::test::LogCapture;
using kestrane::test::LoopbackRequest;
using kestrane::test::LoopbackResponse;
using kestrane::test::LoopbackServer;
using kestrane::test::ScriptedPrompter;
using kestrane::test::SettingsFileScope;
using Answer = Prompter::Answer;

namespace KESTRANE_UNITY_ID {

const std::string kToken = "123456789:AAbb_ccDDee-ffGGhhiiJJkkllMMnnooPPqqR";
const QDate kToday(2024, 3, 10);

std::string text(const QString &s)
{
    return s.toStdString();
}

LoopbackResponse answer(QByteArray body, int status = 200)
{
    LoopbackResponse r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// A news text as the server writes it, with its closing byte.
QByteArray newsText(int number, const char *software, const char *message)
{
    return "number>>" + QByteArray::number(number) + "<<software>>" + software + "<<text>>"
        + message + "<<\n";
}

int dayCount(const QDate &d)
{
    return NewsDayCount({d.year(), d.month(), d.day()});
}

struct WindowSetup {
    std::string settings;                 // the settings file before the window is made
    std::map<std::string, std::string> env; // the deployment's configuration
    std::shared_ptr<HttpTransport> http;
    bool newsAtStart = false;
    bool meshDialogAtFirstVisit = false;
};

// A main window on a settings file of its own, with scripted answers.
struct Window {
    SettingsFileScope settings;
    ScriptedPrompter prompter;
    std::unique_ptr<TMainForm> form;
    std::vector<QUrl> opened;

    explicit Window(WindowSetup setup = {}) { make(std::move(setup)); }

    void make(WindowSetup setup)
    {
        form.reset();
        if (!setup.settings.empty())
            settings.write(setup.settings);
        MainFormContext c;
        c.settingsFile = settings.file();
        c.prompter = &prompter;
        c.threads = 1;
        c.terminate = [] { };
        c.env = [env = setup.env](std::string_view name) -> std::optional<std::string> {
            const auto it = env.find(std::string(name));
            return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        c.http = setup.http;
        c.newsAtStart = setup.newsAtStart;
        c.meshDialogAtFirstVisit = setup.meshDialogAtFirstVisit;
        form = std::make_unique<TMainForm>(std::move(c));
        online().today = [] { return kToday; };
        online().openUrl = [this](const QUrl &url) {
            opened.push_back(url);
            return true;
        };
    }

    TMainForm *operator->() const { return form.get(); }
    OnlineServices &online() const { return *form->online(); }
    QAction *item(std::string_view name) const { return form->views().menus->action(name); }
    NewsSettings news() const { return ReadNewsSettings(IniFile(settings.file())); }
    void storeNews(const NewsSettings &n) const
    {
        IniFile ini(settings.file());
        WriteNewsSettings(ini, n);
        ASSERT_TRUE(ini.save());
    }
};

std::string serverSetting(const LoopbackServer &server)
{
    return "[common]\r\nserver=" + text(server.url()) + "\r\n";
}

// --- news ----------------------------------------------------------------------------------------

// Runs the event loop until `done` holds; a hang fails the test after `ms` (ten seconds unless
// told) instead of stopping the run.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    tick.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

TEST(OnlineNews, ShownAtStartOnceAndThenWaitThreeDays)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer(newsText(6, "all", "a|b")); });
    WindowSetup setup;
    setup.settings = serverSetting(server) + "[news]\r\nnumber=5\r\n";
    setup.newsAtStart = true;
    Window w(setup);
    // The request waits for the window to be shown.
    EXPECT_TRUE(server.requests().empty());
    w->show();
    ASSERT_TRUE(waitFor([&] { return !w.prompter.informed.isEmpty(); }));
    ASSERT_EQ(server.requests().size(), 1u);
    const LoopbackRequest seen = server.requests().front();
    EXPECT_EQ(seen.target, "/dfiles/raznoe/news.txt");
    EXPECT_EQ(seen.header("user-agent"), "kestrane");
    ASSERT_EQ(w.prompter.informed.size(), 1);
    EXPECT_EQ(text(w.prompter.informed.front()), "a\nb");
    EXPECT_EQ(w.news().number, 6);
    EXPECT_EQ(w.news().date1, dayCount(kToday));

    // The next start within three days asks nothing; a second showing of a window neither.
    w.make({.settings = {}, .env = {}, .http = nullptr, .newsAtStart = true});
    w->show();
    w->hide();
    w->show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.online().newsRequestRunning());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(w.prompter.informed.size(), 1);
}

// The window shown with the news due, its request taken by a server that accepts and does not
// answer until its connections are closed.
struct NewsOnTheWay {
    LoopbackServer server {[](const LoopbackRequest &) {
        LoopbackResponse r;
        r.silent = true;
        return r;
    }};
    Window w {[this] {
        WindowSetup setup;
        setup.settings = serverSetting(server);
        setup.newsAtStart = true;
        return setup;
    }()};
    bool requested = false;

    NewsOnTheWay()
    {
        w->show();
        requested = waitFor([&] { return server.requests().size() == 1; });
    }
};

TEST(OnlineNews, TheWindowWorksWhileTheServerIsSilentAndHearsOfItOnceAfterwards)
{
    NewsOnTheWay news;
    ASSERT_TRUE(news.requested);
    LoopbackServer &server = news.server;
    Window &w = news.w;
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w.online().newsRequestRunning());
    EXPECT_EQ(w.news().date1, dayCount(kToday)); // counted before the answer

    // A menu item queued meanwhile is handled while the request still waits.
    ASSERT_TRUE(w->data().NewsEnabled);
    QMetaObject::invokeMethod(w.item("Shownews1"), &QAction::trigger, Qt::QueuedConnection);
    ASSERT_TRUE(waitFor([&] { return !w->data().NewsEnabled; }));
    EXPECT_TRUE(w.online().newsRequestRunning());
    EXPECT_TRUE(w.prompter.errors.isEmpty());

    // The server closes the connection while a dialog is open: the message waits for its end.
    QDialog dialog(w.form.get());
    bool heldBack = false;
    QTimer::singleShot(0, &dialog, [&] {
        server.closeSilentConnections();
        heldBack = waitFor([&] { return w.online().newsWaitingToBeSaid(); })
            && w.prompter.errors.isEmpty();
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(heldBack);
    ASSERT_TRUE(waitFor([&] { return !w.prompter.errors.isEmpty(); }));
    EXPECT_EQ(w.prompter.errors, QStringList {"Problem with connection to server"});
    EXPECT_FALSE(w.online().newsWaitingToBeSaid());

    // Once per run: the next failed connection says nothing.
    w->common().baseurl = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    EXPECT_FALSE(w.online().DownloadToStream(QString::fromStdString(w->common().baseurl) + "/a.txt",
                                             true));
    EXPECT_EQ(w.prompter.errors.size(), 1);
}

TEST(OnlineNews, NewsArrivingDuringACalculationWaitsForItsEnd)
{
    NewsOnTheWay news;
    ASSERT_TRUE(news.requested);
    LoopbackServer &server = news.server;
    Window &w = news.w;
    w->engine().InCalc = true;
    server.closeSilentConnections();
    ASSERT_TRUE(waitFor([&] { return w.online().newsWaitingToBeSaid(); }));
    EXPECT_TRUE(w.prompter.errors.isEmpty());
    w->engine().InCalc = false;
    ASSERT_TRUE(waitFor([&] { return !w.prompter.errors.isEmpty(); }));
    EXPECT_EQ(w.prompter.errors, QStringList {"Problem with connection to server"});
}

// The news request ends (the server closes the connection) while a command computes and serves
// events: the first time it serves them the test lets the answer in and waits until it waits to be
// said. Each calculation that shows its progress holds the message back until it has ended: the
// forward problem (Space, in the layered mode with the SRT plot open, whose first arrivals serve
// events as they are computed), a transformation (the reduction to the pole, whose solver serves
// events between its steps), the opening of a file and an inversion.
TEST(OnlineNews, TheConnectionMessageWaitsForEveryCalculation)
{
    const QString example = QString::fromStdString(kestrane::test::kExampleData.string());
    struct Case {
        const char *what;
        std::function<void(Window &)> prepare;
        std::function<void(Window &)> run;
    };
    const Case cases[] = {
        {"the forward problem",
         [&](Window &w) {
             ASSERT_TRUE(w->commands().OpenData(example));
             w.item("SpeedButton21")->trigger(); // the layered mode
             SetSoundingFileChooser(*w.form, [](const QString &, bool) {
                 return QStringList {QStringLiteral(KESTRANE_TEST_DATA "/srt/two_shots.vs")};
             });
             w.prompter.inputs = {QStringLiteral("500")}; // the picks' shift onto the line
             w.item("LoadSRTdata1")->trigger();
             const SoundingPlotWindow *srt = soundingPlot(*w.form, SoundingPlot::Srt);
             ASSERT_TRUE(srt && srt->isVisible()) << text(w.prompter.errors.join('|'));
         },
         [](Window &w) { QTest::keyClick(w.form.get(), Qt::Key_Space); }},
        {"a transformation",
         [&](Window &w) {
             ASSERT_TRUE(w->commands().OpenData(example));
             w.prompter.inputs = {QStringLiteral("100")}; // the equivalent layer's depth
         },
         [](Window &w) { w.item("Reducetopole1")->trigger(); }},
        {"the opening of a file", [](Window &) { },
         [&](Window &w) { ASSERT_TRUE(w->commands().OpenData(example)); }},
        {"an inversion",
         [&](Window &w) {
             ASSERT_TRUE(w->commands().OpenData(example));
             w->state().inversion.IterNumb = 1;
             w.prompter.answers = {Answer::No};
         },
         [](Window &w) { w.item("abcToolbarButton1")->trigger(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NewsOnTheWay news;
        ASSERT_TRUE(news.requested);
        LoopbackServer &server = news.server;
        Window &w = news.w;
        c.prepare(w);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(w.prompter.errors.isEmpty()) << text(w.prompter.errors.join('|'));

        bool running = true, answeredInside = false;
        QStringList saidInside;
        QObject context;
        // Fires at the first events served after the command started: inside it, if it serves
        // any while it computes.
        QTimer::singleShot(0, &context, [&] {
            if (!running)
                return;
            server.closeSilentConnections();
            answeredInside = waitFor(
                [&] { return w.online().newsWaitingToBeSaid() || !w.prompter.errors.isEmpty(); });
            // The message's retries (every 100 ms) meet the running calculation.
            QTest::qWait(300);
            saidInside = w.prompter.errors;
        });
        c.run(w);
        running = false;
        EXPECT_TRUE(answeredInside) << "the command served no events while it computed";
        EXPECT_TRUE(saidInside.isEmpty()) << text(saidInside.join('|'));
        ASSERT_TRUE(waitFor([&] { return !w.prompter.errors.isEmpty(); }));
        EXPECT_EQ(w.prompter.errors, QStringList {"Problem with connection to server"});
    }
}

// The first start with fresh settings on the command line's data file, the server refusing the
// connection: its message waits while the file is due and while it opens, through Line settings
// and the mesh constructor (which would come up over it), and is said once they have closed.
TEST(OnlineNews, ConnectionMessageAtTheFirstStartWaitsForTheOpeningsDialogs)
{
    WindowSetup setup;
    setup.settings = "[common]\r\nserver=http://127.0.0.1:"
        + std::to_string(LoopbackServer::closedPort()) + "\r\n";
    setup.newsAtStart = true;
    setup.meshDialogAtFirstVisit = true;
    const QScopedValueRollback<bool> byHand(kestrane::test::AutoAcceptLineLayout, false);

    struct Seen {
        bool refused = false; // the connection had failed when the dialog came
        QStringList said; // what had been said when it closed
    };
    Seen layout, mesh;
    // The watches come before the window: each runs the application's loop once as it is made,
    // which on a busy machine could fire the window's command-line timer and start the open
    // inside that loop, whose ending then ended Line settings' own loop too.
    std::optional<Window> window;
    const auto hold = [&](Seen &seen) {
        Window &w = *window;
        seen.refused = waitFor([&] { return w.online().newsWaitingToBeSaid() || !w.prompter.errors.isEmpty(); });
        // The message's retries (every 100 ms) meet the open dialog.
        QTest::qWait(400);
        seen.said = w.prompter.errors;
    };
    DialogWatch<LineSettingsWindow> layoutWatch([&](LineSettingsWindow &d) {
        hold(layout);
        d.interpretationButton->click();
    });
    DialogWatch<MeshConstructorWindow> meshWatch([&](MeshConstructorWindow &d) {
        hold(mesh);
        d.accept();
    });
    Window &w = window.emplace(setup);
    const QString data = QString::fromStdString(kestrane::test::kExampleData.string());
    w->commands().arguments = [data] { return QStringList {data}; };
    w->show();
    // The whole opening runs within this wait: the file's second, the open, both dialogs with
    // their holds, the mesh and the forward problem.
    ASSERT_TRUE(waitFor([&] { return !w.prompter.errors.isEmpty(); }, 30000));
    EXPECT_EQ(layoutWatch.shown, 1);
    EXPECT_EQ(meshWatch.shown, 1);
    EXPECT_TRUE(layout.refused);
    EXPECT_TRUE(layout.said.isEmpty()) << text(layout.said.join('|'));
    EXPECT_TRUE(mesh.said.isEmpty()) << text(mesh.said.join('|'));
    EXPECT_EQ(w.prompter.errors, QStringList {"Problem with connection to server"});
    EXPECT_TRUE(w->state().dataloaded);
}

TEST(OnlineNews, NotFetchedAtStartWhenShowNewsIsOff)
{
    LoopbackServer server([](const LoopbackRequest &) { return answer(newsText(9, "all", "x")); });
    WindowSetup setup;
    setup.settings = serverSetting(server) + "[news]\r\nshow=0\r\n";
    setup.newsAtStart = true;
    Window w(setup);
    EXPECT_FALSE(w->data().NewsEnabled);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(w.news().date1, 0);
}

TEST(OnlineNews, Rules)
{
    struct Case {
        const char *what;
        QByteArray served;
        NewsSettings stored;
        bool requested;
        std::optional<QString> shown;
        int numberAfter;
    };
    const int today = dayCount(kToday);
    const Case cases[] = {
        {"same number", newsText(5, "all", "hello"), {true, 0, 5}, true, std::nullopt, 5},
        {"new number", newsText(6, "all", "hello"), {true, 0, 5}, true, QStringLiteral("hello"), 6},
        {"fetched two days ago", newsText(6, "all", "hello"), {true, today - 2, 5}, false,
         std::nullopt, 5},
        {"fetched three days ago", newsText(6, "all", "hello"), {true, today - 3, 5}, true,
         QStringLiteral("hello"), 6},
        {"another program", newsText(7, "darvother", "hello"), {true, 0, 5}, true, std::nullopt, 5},
        {"two lines", newsText(1, "all", "a|b"), {true, 0, 0}, true, QStringLiteral("a\nb"), 1},
        {"markup stays text", newsText(2, "all", "<b>bold</b>"), {true, 0, 0}, true,
         QStringLiteral("<b>bold</b>"), 2},
        {"not found", {}, {true, 0, 0}, true, std::nullopt, 0},
    };
    for (const Case &c : cases) {
        LoopbackServer server([&c](const LoopbackRequest &) {
            return c.served.isEmpty() ? answer("gone", 404) : answer(c.served);
        });
        Window w;
        w->common().baseurl = text(server.url());
        w.storeNews(c.stored);
        EXPECT_EQ(w.online().ShowNews(), c.shown.has_value()) << c.what;
        EXPECT_EQ(!server.requests().empty(), c.requested) << c.what;
        EXPECT_EQ(w.prompter.informed, c.shown ? QStringList {*c.shown} : QStringList {}) << c.what;
        EXPECT_TRUE(w.prompter.errors.isEmpty()) << c.what;
        EXPECT_EQ(w.news().number, c.numberAfter) << c.what;
        // The fetch was counted before it was made, whatever came of it.
        EXPECT_EQ(w.news().date1, c.requested ? today : c.stored.date1) << c.what;
    }
}

TEST(OnlineNews, ConnectionProblemIsToldOncePerRun)
{
    Window w;
    w->common().baseurl = "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    EXPECT_FALSE(w.online().ShowNews());
    w.storeNews({true, 0, 0});
    EXPECT_FALSE(w.online().ShowNews());
    EXPECT_FALSE(w.online().DownloadToStream(QString::fromStdString(w->common().baseurl) + "/a.txt",
                                             true));
    EXPECT_EQ(w.prompter.errors, QStringList {"Problem with connection to server"});
    EXPECT_FALSE(w.online().ConnectionMessageDue);
}

TEST(OnlineNews, LongAnswerIsReadToTheLimit)
{
    QByteArray body = newsText(3, "all", "long");
    body += QByteArray(20000 - body.size(), ' ');
    LoopbackServer server([body](const LoopbackRequest &) { return answer(body); });
    Window w;
    w->common().baseurl = text(server.url());
    const auto reply = w.online().DownloadToStream(server.url("/dfiles/raznoe/news.txt"), false);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->body.size(), 10001);
    EXPECT_TRUE(reply->truncated);
    EXPECT_TRUE(w.online().ShowNews());
    EXPECT_EQ(w.prompter.informed, QStringList {"long"});
}

// --- update check --------------------------------------------------------------------------------

// The release archive's server; its date is set before its thread starts.
struct UpdateServer {
    explicit UpdateServer(QDateTime m = {}) : modified(std::move(m)) { }

    const QDateTime modified;
    LoopbackServer server {[this](const LoopbackRequest &) {
        LoopbackResponse r = answer({});
        if (modified.isValid())
            r.headers.append(qMakePair(
                QByteArray("Last-Modified"),
                QLocale::c().toString(modified.toUTC(), "ddd, dd MMM yyyy hh:mm:ss 'GMT'").toLatin1()));
        return r;
    }};
};

// The time zone of the process for a scope (a POSIX zone text, which needs no zone files).
class TimeZoneScope
{
public:
    explicit TimeZoneScope(const char *zone)
        : m_had(qEnvironmentVariableIsSet("TZ")), m_before(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_before);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneScope(const TimeZoneScope &) = delete;
    TimeZoneScope &operator=(const TimeZoneScope &) = delete;

private:
    bool m_had;
    QByteArray m_before;
};

TEST(OnlineUpdate, NewerArchiveIsOfferedAndOpenedThroughTheBrowser)
{
    // The program's zone five and a half hours ahead of UTC, whatever the machine's: the archive
    // stored on the evening of 31 January in UTC is of 1 February there, the date compared.
    const TimeZoneScope zone("IST-5:30");
    const QDateTime modified(QDate(2024, 1, 31), QTime(20, 0), Qt::UTC);
    const QDate archive = modified.toLocalTime().date();
    ASSERT_EQ(archive, QDate(2024, 2, 1));
    struct Case {
        QDate program;
        std::vector<Answer> answers;
        bool asked;
        bool opened;
        QString told;
    };
    const Case cases[] = {
        {QDate(2024, 1, 31), {Answer::Yes}, true, true, {}}, // one day older, across a month
        {QDate(2024, 1, 31), {Answer::No}, true, false, {}},
        {QDate(2024, 2, 1), {}, false, false, QStringLiteral("Last version : 2024 2 1")},
        {QDate(2024, 2, 2), {}, false, false, QStringLiteral("Last version : 2024 2 1")},
    };
    for (const Case &c : cases) {
        UpdateServer update(modified);
        Window w;
        w->common().baseurl = text(update.server.url());
        w.online().programDate = [&c] { return c.program; };
        w.prompter.answers.assign(c.answers.begin(), c.answers.end());
        ASSERT_TRUE(w.item("Checkforupdates1")->isEnabled());
        w.item("Checkforupdates1")->trigger();

        ASSERT_EQ(update.server.requests().size(), 1u);
        const LoopbackRequest seen = update.server.requests().front();
        EXPECT_EQ(seen.target, "/dfiles/Kestrane.zip");
        EXPECT_EQ(seen.header("user-agent"), "LastModifiedRss");
        EXPECT_EQ(w.prompter.questions.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(w.prompter.questions.front(), "Would you like to download lastest version?");
        }
        EXPECT_EQ(w.opened.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(w.opened.front(), QUrl(update.server.url("/dfiles/Kestrane.zip")));
        }
        EXPECT_EQ(w.prompter.informed, c.told.isEmpty() ? QStringList {} : QStringList {c.told});
        EXPECT_TRUE(w.prompter.errors.isEmpty());
    }
}

TEST(OnlineUpdate, NothingIsSaidWithoutADateOrAWebAddress)
{
    UpdateServer undated; // no Last-Modified
    Window w;
    w.online().programDate = [] { return QDate(2000, 1, 1); };
    w.prompter.answers = {Answer::Yes};
    for (const std::string &base :
         {text(undated.server.url()),
          "ftp://127.0.0.1:" + std::to_string(undated.server.port()),
          "http://127.0.0.1:" + std::to_string(LoopbackServer::closedPort())}) {
        w->common().baseurl = base;
        w.item("Checkforupdates1")->trigger();
    }
    EXPECT_EQ(undated.server.requests().size(), 1u); // the ftp address was never requested
    EXPECT_TRUE(w.prompter.questions.isEmpty());
    EXPECT_TRUE(w.prompter.informed.isEmpty());
    EXPECT_TRUE(w.prompter.errors.isEmpty());
    EXPECT_TRUE(w.opened.empty());
}

// --- messages ------------------------------------------------------------------------------------

// The messaging relay: an HTTPS server of its own, trusted by the window.
struct Relay {
    test::TlsIdentity id = test::MakeSelfSignedIdentity();
    std::atomic<int> status = 200; // read by the server's thread
    LoopbackServer server {[this](const LoopbackRequest &) { return answer("{\"ok\":true}", status); },
                           id};

    WindowSetup setup() const
    {
        WindowSetup s;
        s.env = {{"KESTRANE_MESSAGE_RELAY", text(server.url())},
                 {"KESTRANE_MESSAGE_TOKEN", kToken},
                 {"KESTRANE_MESSAGE_CHAT", "-100123"}};
        HttpTransportSettings trusting;
        trusting.trustedCertificates = {id.certificate};
        trusting.timeoutMs = 5000;
        s.http = MakeHttpTransport(trusting);
        return s;
    }
};

struct Typed {
    QString name, company, email, memo;
    bool send = true;
};

// Key by key; a character without a key of its own (é) comes as the text of a key press, as a
// keyboard layout gives it.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(w, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Types into the dialog as a user would and presses "Send" (or closes it without).
std::function<int(QDialog &)> typeAndSend(Typed t, int *shown = nullptr)
{
    return [t, shown](QDialog &d) {
        auto &m = static_cast<MessageDialog &>(d);
        if (shown)
            ++*shown;
        for (const auto &[edit, value] : {std::pair {m.nameEdit, t.name}, std::pair {m.companyEdit, t.company},
                                          std::pair {m.emailEdit, t.email}}) {
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            typeText(edit, value);
        }
        m.messageText->clear();
        const QStringList lines = t.memo.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(m.messageText, Qt::Key_Return);
            typeText(m.messageText, lines[i]);
        }
        if (t.send)
            QTest::mouseClick(m.sendButton, Qt::LeftButton);
        else
            m.reject();
        return m.result();
    };
}

TEST(OnlineMessage, WithoutTheDeploymentsRelayTheItemStaysDisabled)
{
    WindowSetup setup;
    setup.env = {{"KESTRANE_MESSAGE_RELAY", "https://127.0.0.1:9"}, {"KESTRANE_MESSAGE_CHAT", "1"}};
    Window w(setup); // no token
    EXPECT_FALSE(w.online().messagingConfigured());
    QAction *send = w.item("Sendmessagetous1");
    EXPECT_FALSE(send->isEnabled());
    w->commands().ApplyMenuStates("Help1");
    EXPECT_FALSE(send->isEnabled());
    int shown = 0;
    w.online().runDialog = typeAndSend({"Ann", "", "a@b.c", "hi"}, &shown);
    send->trigger();
    EXPECT_EQ(shown, 0);
}

TEST(OnlineMessage, AddressWithoutADotIsRefusedAndTheFieldsAreKept)
{
    Relay relay;
    Window w(relay.setup());
    QAction *send = w.item("Sendmessagetous1");
    ASSERT_TRUE(send->isEnabled());
    w->commands().ApplyMenuStates("Help1");
    ASSERT_TRUE(send->isEnabled());
    w.online().runDialog = typeAndSend({"Ann", "Geo Co", "a@b", "hello"});
    send->trigger();
    EXPECT_EQ(w.prompter.errors, QStringList {"No email!"});
    EXPECT_TRUE(relay.server.requests().empty());
    EXPECT_EQ(ReadMessagingSettings(IniFile(w.settings.file())),
              (MessagingSettings {"Ann", "Geo Co", "a@b"}));

    // The next time the dialog shows what was stored.
    MessageDialog *dialog = w->dialogs().find<MessageDialog>();
    ASSERT_NE(dialog, nullptr);
    w.online().runDialog = [](QDialog &) { return int(QDialog::Rejected); };
    send->trigger();
    EXPECT_EQ(dialog->nameEdit->text(), "Ann");
    EXPECT_EQ(dialog->emailEdit->text(), "a@b");
}

TEST(OnlineMessage, EveryLineArrivesInOrderAndIntact)
{
    Relay relay;
    Window w(relay.setup());
    w.online().programFileName = QStringLiteral("kestrane");
    w.online().runDialog =
        typeAndSend({"Ann", "", "ann@example.org", QString::fromUtf8("a+b & c=d #é\n\nsecond")});
    w.item("Sendmessagetous1")->trigger();
    EXPECT_TRUE(w.prompter.errors.isEmpty()) << text(w.prompter.errors.join('|'));
    const std::vector<LoopbackRequest> seen = relay.server.requests();
    std::vector<QByteArray> lines;
    for (const LoopbackRequest &r : seen) {
        EXPECT_TRUE(r.target.startsWith(QByteArray::fromStdString("/bot" + kToken + "/sendMessage?")))
            << r.target.toStdString();
        EXPECT_EQ(r.queryValue("chat_id"), "-100123");
        lines.push_back(r.queryValue("text"));
    }
    // The program, the name (no company given), the address, the message's non-empty lines.
    EXPECT_EQ(lines, (std::vector<QByteArray> {"kestrane", "Ann", "ann@example.org",
                                               QString::fromUtf8("a+b & c=d #é").toUtf8(),
                                               "second"}));
}

TEST(OnlineMessage, ClosedWithoutSendSendsNothing)
{
    Relay relay;
    Window w(relay.setup());
    w.online().runDialog = typeAndSend({"Bo", "Co", "bo@example.org", "text", false});
    w.item("Sendmessagetous1")->trigger();
    EXPECT_TRUE(relay.server.requests().empty());
    EXPECT_TRUE(w.prompter.errors.isEmpty());
    EXPECT_EQ(ReadMessagingSettings(IniFile(w.settings.file())).email, "bo@example.org");
}

TEST(OnlineMessage, FailuresAreReportedAndTheTokenIsNeverLoggedShownOrStored)
{
    LogCapture log;
    Relay relay;
    relay.status = 500;
    Window w(relay.setup());
    w.online().runDialog = typeAndSend({"Ann", "Co", "ann@example.org", "one\ntwo"});
    w.item("Sendmessagetous1")->trigger();
    // The first refused line ends the message.
    EXPECT_EQ(relay.server.requests().size(), 1u);
    EXPECT_EQ(w.prompter.errors, QStringList {"The message could not be sent."});

    // A relay that cannot be reached, and one that accepts.
    relay.status = 200;
    w.online().runDialog = typeAndSend({"Ann", "Co", "ann@example.org", "one"});
    w.item("Sendmessagetous1")->trigger();
    EXPECT_EQ(w.prompter.errors.size(), 1);
    WindowSetup unreachable = relay.setup();
    unreachable.env["KESTRANE_MESSAGE_RELAY"] =
        "https://127.0.0.1:" + std::to_string(LoopbackServer::closedPort());
    Window down(unreachable);
    down.online().runDialog = typeAndSend({"Ann", "Co", "ann@example.org", "one"});
    down.item("Sendmessagetous1")->trigger();
    EXPECT_EQ(down.prompter.errors, QStringList {"The message could not be sent."});

    const QString token = QString::fromStdString(kToken);
    const QString secret = token.mid(token.indexOf(':') + 1);
    // The capture heard Qt (every category is on), and never the token.
    EXPECT_FALSE(log.text().isEmpty());
    EXPECT_FALSE(log.text().contains(secret));
    for (const Window *x : {&w, &down}) {
        for (const QStringList *said :
             {&x->prompter.errors, &x->prompter.informed, &x->prompter.questions})
            EXPECT_FALSE(said->join('\n').contains(secret));
        EXPECT_EQ(x->settings.read().find(kToken.substr(kToken.find(':') + 1)), std::string::npos);
    }
}

// --- menu items ----------------------------------------------------------------------------------

TEST(OnlineMenu, ShowNewsTogglesAndIsWrittenAtOnce)
{
    Window w;
    QAction *news = w.item("Shownews1");
    ASSERT_TRUE(news->isEnabled());
    ASSERT_TRUE(news->isCheckable());
    // Opening "Help" shows the setting.
    Q_EMIT w->views().menus->menu("Help1")->aboutToShow();
    EXPECT_TRUE(news->isChecked());
    news->trigger();
    EXPECT_FALSE(w->data().NewsEnabled);
    EXPECT_FALSE(news->isChecked());
    EXPECT_FALSE(ReadNewsFlag(IniFile(w.settings.file())));
    news->setChecked(true);
    Q_EMIT w->views().menus->menu("Help1")->aboutToShow();
    EXPECT_FALSE(news->isChecked());
    news->trigger();
    EXPECT_TRUE(w->data().NewsEnabled);
    EXPECT_TRUE(ReadNewsFlag(IniFile(w.settings.file())));
}

TEST(OnlineMenu, ServerItemsChooseTheServer)
{
    Window w;
    QAction *first = w.item("Serveraddress1");
    QAction *second = w.item("Serveraddress2");
    EXPECT_EQ(first->text(), QUrl(QString::fromStdString(DefaultServerAddress())).host());
    EXPECT_EQ(second->text(), QUrl(QString::fromStdString(SecondServerAddress())).host());
    EXPECT_TRUE(SecondServerAddress().rfind("https://", 0) == 0);
    second->trigger();
    EXPECT_EQ(w->common().baseurl, SecondServerAddress());
    first->trigger();
    EXPECT_EQ(w->common().baseurl, DefaultServerAddress());
    // The choice is written at close.
    second->trigger();
    w->close();
    EXPECT_EQ(IniFile(w.settings.file()).readString("common", "server", ""), SecondServerAddress());
}

// Notes every message box as it is shown and closes it once the event loop runs.
class MessageBoxWatch : public QObject
{
public:
    QStringList texts;
    QList<Qt::TextFormat> formats;

    MessageBoxWatch() { qApp->installEventFilter(this); }
    ~MessageBoxWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show) {
            texts << box->text();
            formats << box->textFormat();
            QTimer::singleShot(0, box, &QMessageBox::accept);
        }
        return false;
    }
};

TEST(OnlineMenu, MessageBoxesShowTextAsItStands)
{
    QWidget owner;
    MessageBoxPrompter prompter(&owner);
    const QString markup = QStringLiteral("<b>news</b>\nsecond line");
    MessageBoxWatch watch;
    prompter.inform(markup);
    prompter.error(markup);
    EXPECT_FALSE(prompter.askYesNo(markup));
    EXPECT_EQ(watch.texts, (QStringList {markup, markup, markup}));
    EXPECT_EQ(watch.formats, (QList<Qt::TextFormat> {Qt::PlainText, Qt::PlainText, Qt::PlainText}));
}

}  // namespace KESTRANE_UNITY_ID
