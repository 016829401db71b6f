/*
 * Fetches the news text and the date of the program archive from a web server, sends user messages
 * to a relay, and connects these jobs to the main menu. News can take two routes: a blocking one
 * that shows its result at once, and an asynchronous one that queues its words until the user is
 * free. Both pass through the same steps for due date, download and decision, and the settings
 * file carries the last fetch day and news number from run to run. StartOnlineServices builds the
 * service as a child of the main form.
 */
#include "app/online_services.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "app/dialog_hub.h"
#include "app/main_commands.h"
#include "app/main_form.h"
#include "app/main_menu.h"
#include "app/message_dialog.h"
#include "app/prompter.h"
#include "charts/translated_error.h"
#include "io/ui/http_transport.h"

namespace kestrane {

namespace {

// An invalid QDate has no usable parts, so it becomes a default CivilDate; CheckForUpdate tests
// its dates with EmptySystemTime before it compares them.
CivilDate civil(const QDate &d)
{
    return d.isValid() ? CivilDate {d.year(), d.month(), d.day()} : CivilDate {};
}

QString qtext(const std::string &s)
{
    return QString::fromStdString(s);
}

// Runs `action` once, from the event loop, after `window` was first shown.
class AfterFirstShow final : public QObject
{
public:
    // The filter is a child of the context, not of the window, so it goes with the context if the
    // window is never shown. The window is held by reference and must still exist when its events
    // arrive.
    AfterFirstShow(QWidget &window, QObject *context, std::function<void()> action)
        : QObject(context), m_window(window), m_action(std::move(action))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show) {
            // Removed at once, because deleteLater acts only later and a second Show in between
            // would start the action twice.
            m_window.removeEventFilter(this);
            // The zero timer lets the window finish its Show handling first. The parent is the
            // timer's context, so the action is dropped if the parent is destroyed before it
            // fires, and the timer holds its own copy of the action.
            QTimer::singleShot(0, parent(), m_action);
            deleteLater();
        }
        // False passes the event on, so the window still handles its Show normally.
        return false;
    }

private:
    QWidget &m_window;
    std::function<void()> m_action;
};

void WhenFirstShown(QWidget &window, QObject *context, std::function<void()> action)
{
    // No pointer is kept: the object deletes itself after the first Show, or its parent deletes
    // it.
    new AfterFirstShow(window, context, std::move(action));
}

} // namespace

OnlineServices::OnlineServices(QObject *parent, OnlineServicesContext context)
    : QObject(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("OnlineServices"));
    // A transport handed in by the caller is kept. The other methods use the pointer without
    // testing it, so it has to be filled here.
    if (!m_context.transport)
        m_context.transport = MakeHttpTransport();
    // Clock, program date, dialog run and browser are held as callables, and the methods go
    // through these instead of calling Qt directly.
    today = [] { return QDate::currentDate(); };
    // The age of the program is the modification day of its executable in local time, not a
    // version number.
    programDate = [] {
        return QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    };
    runDialog = [](QDialog &d) { return d.exec(); };
    openUrl = SystemUrlOpener();
    programFileName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Each timeout runs tellWhenFree once, and that method starts the timer again only while it is
    // still blocked. The result is a check every 100 ms that ends as soon as the words are out.
    m_tellLater.setSingleShot(true);
    m_tellLater.setInterval(100);
    connect(&m_tellLater, &QTimer::timeout, this, &OnlineServices::tellWhenFree);
}

OnlineServices::~OnlineServices() = default;

HttpRequest OnlineServices::downloadRequest(const QString &url, bool keepCache)
{
    HttpRequest request;
    request.url = QUrl(qtext(DownloadAddress(url.toStdString())));
    request.userAgent = QByteArray(kUserAgent.data(), qsizetype(kUserAgent.size()));
    // The two flags are opposites: both news routes pass keepCache as false and so ask for
    // revalidation.
    request.revalidate = !keepCache;
    request.maxBody = qint64(kNewsBodyLimit);
    return request;
}

// Sorts a reply into usable or not. The caller supplies the way to tell the user, so the blocking
// route can show the message at once while the asynchronous one queues it.
std::optional<HttpReply> OnlineServices::downloaded(HttpReply reply,
                                                   const std::function<void(const QString &)> &tell)
{
    if (!reply.opened || !reply.complete) {
        // The flag is shared by both news routes and cleared by the first failure, so further
        // failures return silently unless something sets it again.
        if (ConnectionMessageDue)
            tell(tr("Problem with connection to server"));
        ConnectionMessageDue = false;
        return std::nullopt;
    }
    // A server that answers with, say, 404 was reached: the result is empty, but there is no
    // connection message and the flag stays as it was.
    if (reply.status != 200)
        return std::nullopt;
    return reply;
}

std::optional<HttpReply> OnlineServices::DownloadToStream(const QString &url, bool keepCache)
{
    return downloaded(m_context.transport->get(downloadRequest(url, keepCache)),
                      [this](const QString &text) { m_context.prompter->error(text); });
}

QString OnlineServices::newsAddress() const
{
    // The base address is asked for on each call, so a server picked in the menu counts from the
    // next request on.
    return qtext(m_context.baseurl()) + QLatin1String(kNewsPath.data(), qsizetype(kNewsPath.size()));
}

std::optional<NewsSettings> OnlineServices::newsDue()
{
    // The fetch is counted before it is made, so a failed one also waits its three days.
    const int now = NewsDayCount(civil(today()));
    IniFile ini(m_context.settingsFile);
    // Read before date1 is overwritten. The caller needs the stored news number to judge the
    // answer that comes later.
    const NewsSettings stored = ReadNewsSettings(ini);
    if (!NewsDue(now, stored.date1))
        return std::nullopt;
    ini.writeInteger(kNewsSection, "date1", now);
    (void)ini.save(); // unsaved, the news are only fetched again at the next start
    return stored;
}

// Turns a reply body into the text to show, or nothing when DecideNews finds none. The new number
// is saved only in the first case, so a rejected answer leaves the stored number untouched.
std::optional<QString> OnlineServices::newsOfAnswer(const HttpReply &reply, int storedNumber)
{
    const std::string text = NewsTextOfAnswer(
        std::string_view(reply.body.constData(), std::size_t(reply.body.size())), reply.truncated);
    const auto news = DecideNews(text, storedNumber, kProgramName);
    if (!news)
        return std::nullopt;
    // The settings are opened again here, since on the asynchronous route other commands may have
    // saved to the file after newsDue ran.
    IniFile ini(m_context.settingsFile);
    ini.writeInteger(kNewsSection, "number", news->number);
    (void)ini.save();
    // The server's text as it stands: shown as plain text, never interpreted.
    return qtext(news->text);
}

// Returns true only when a text was shown; not due, no usable reply and no news all give false.
// The call waits for the download.
bool OnlineServices::ShowNews()
{
    const std::optional<NewsSettings> stored = newsDue();
    if (!stored)
        return false;
    const auto reply = DownloadToStream(newsAddress(), false);
    if (!reply)
        return false;
    const std::optional<QString> news = newsOfAnswer(*reply, stored->number);
    if (!news)
        return false;
    m_context.prompter->inform(*news);
    return true;
}

void OnlineServices::StartNews()
{
    // Once per run, and only when due.
    if (m_newsStarted)
        return;
    // Set before the due test, so a start that finds no news due also uses up the one attempt of
    // this run.
    m_newsStarted = true;
    const std::optional<NewsSettings> stored = newsDue();
    if (!stored)
        return;
    // The number is copied into the callback because the local settings are gone when the reply
    // arrives. The returned request is kept in a member while the answer is outstanding.
    m_newsRequest = m_context.transport->start(
        downloadRequest(newsAddress(), false), [this, number = stored->number](HttpReply reply) {
            m_newsAnswered = true;
            const auto served = downloaded(std::move(reply), [this](const QString &text) {
                m_toTell.push_back({true, text});
            });
            if (served)
                if (std::optional<QString> news = newsOfAnswer(*served, number))
                    m_toTell.push_back({false, std::move(*news)});
            // Called for every outcome; with an empty queue it returns at once.
            tellWhenFree();
        });
}

void OnlineServices::tellWhenFree()
{
    if (m_toTell.empty())
        return;
    // A message box over a dialog the user works in, an open menu or a running calculation
    // would break into them: the words wait until they have ended.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()
        || (m_context.busy && m_context.busy())) {
        // Starting a timer that already runs only restarts it, so there is never more than one
        // wait pending.
        m_tellLater.start();
        return;
    }
    while (!m_toTell.empty()) {
        // The entry leaves the queue before its box opens. A box runs its own event loop, and a
        // nested call must not find the same words again.
        const Told told = std::move(m_toTell.front());
        m_toTell.pop_front();
        if (told.error)
            m_context.prompter->error(told.text);
        else
            m_context.prompter->inform(told.text);
    }
}

// Compares the day of the archive on the server with the day of the executable. A newer archive
// leads to a question and perhaps the browser; otherwise the archive's date is shown as the last
// version.
void OnlineServices::CheckForUpdate(const QString &url)
{
    const CivilDate program = civil(programDate());
    HttpRequest request;
    request.url = QUrl(url);
    request.userAgent = QByteArray(kUpdateUserAgent.data(), qsizetype(kUpdateUserAgent.size()));
    // Only the Last-Modified header is used, so the archive itself is not downloaded.
    request.headersOnly = true;
    const HttpReply reply = m_context.transport->get(request);
    // No connection, no archive or no date: nothing to say.
    if (!reply.ok() || !reply.lastModified.isValid())
        return;
    // Converted to local time before the day is taken, because the program's day is local too. At
    // UTC+2, a header of 23:30 UTC belongs to the next day.
    const CivilDate archive = civil(reply.lastModified.toLocalTime().date());
    if (EmptySystemTime(archive) || EmptySystemTime(program))
        return;
    if (ReleaseIsNewer(program, archive)) {
        if (!m_context.prompter->askYesNo(tr("Would you like to download lastest version?")))
            return;
        // Only a web address goes to the browser: the server setting is the user's file's.
        if (IsWebAddress(url.toStdString()))
            openUrl(QUrl(url));
        return;
    }
    m_context.prompter->inform(tr("Last version : ") + qtext(ReleaseDateText(archive)));
}

bool OnlineServices::SendMessageLine(const std::string &line)
{
    if (!m_context.relay)
        return false;
    HttpRequest request;
    // Already percent-encoded: taken as it stands.
    request.url = QUrl::fromEncoded(QByteArray::fromStdString(SendMessageAddress(*m_context.relay, line)),
                                    QUrl::StrictMode);
    request.userAgent = QByteArray(kUserAgent.data(), qsizetype(kUserAgent.size()));
    // At most 65536 bytes of the reply are asked for, as only its success is looked at.
    request.maxBody = 64 * 1024;
    return m_context.transport->get(request).ok();
}

void OnlineServices::Sendmessagetous1Click()
{
    if (!m_context.relay || !m_context.dialogs)
        return;
    MessageDialog &dialog = m_context.dialogs->get<MessageDialog>();
    MessagingSettings sender = ReadMessagingSettings(IniFile(m_context.settingsFile));
    dialog.nameEdit->setText(qtext(sender.name));
    dialog.companyEdit->setText(qtext(sender.company));
    dialog.emailEdit->setText(qtext(sender.email));
    const bool send = runDialog(dialog) == QDialog::Accepted;

    // However the dialog was closed, the sender's fields are kept.
    sender.name = dialog.nameEdit->text().toStdString();
    sender.company = dialog.companyEdit->text().toStdString();
    sender.email = dialog.emailEdit->text().toStdString();
    {
        IniFile ini(m_context.settingsFile);
        WriteMessagingSettings(ini, sender);
        // A failed save is reported but does not stop the sending.
        if (const auto saved = ini.save(); !saved)
            m_context.prompter->error(TranslatedError(saved.error()));
    }
    // Closed without "Send": nothing is sent.
    if (!send)
        return;
    // Tested after the save, so even an address refused here is back in the field next time.
    if (!HasEmailShape(sender.email)) {
        m_context.prompter->error(tr("No email!"));
        return;
    }
    for (const std::string &line :
         MessageLines(programFileName.toStdString(), sender.name, sender.company, sender.email,
                      dialog.messageText->toPlainText().toStdString())) {
        // One request per line, in order. The first failure ends the loop, and the lines before it
        // have already gone out.
        if (!SendMessageLine(line)) {
            m_context.prompter->error(tr("The message could not be sent."));
            return;
        }
    }
}

OnlineServices *StartOnlineServices(TMainForm &w, OnlineSetup setup)
{
    OnlineServicesContext c;
    c.settingsFile = w.settingsFile();
    c.prompter = &w.prompter();
    c.dialogs = &w.dialogs();
    c.transport = std::move(setup.transport);
    c.relay = MessageRelayFromConfig(setup.env);
    // Passed as a callable rather than a copied string, because the two server items below change
    // the address while the program runs.
    c.baseurl = [&w] { return w.common().baseurl; };
    // The start's connection message and news wait for the opening of the command line's file
    // too: its Line settings and mesh constructor would come up over them.
    c.busy = [&w] { return w.CalculationRunning() || w.commands().openingDue(); };
    auto *online = new OnlineServices(&w, std::move(c));

    MainMenus &menus = *w.views().menus;
    menus.wire("Shownews1", [&w, &menus] {
        w.data().NewsEnabled = !w.data().NewsEnabled;
        IniFile ini(w.settingsFile());
        WriteNewsFlag(ini, w.data().NewsEnabled);
        if (const auto saved = ini.save(); !saved)
            w.prompter().error(TranslatedError(saved.error()));
        // The mark is set from the flag itself, so the two agree even when saving failed.
        menus.action("Shownews1")->setChecked(w.data().NewsEnabled);
    });
    menus.wire("Serveraddress1", [&w] { w.common().baseurl = DefaultServerAddress(); });
    menus.wire("Serveraddress2", [&w] { w.common().baseurl = SecondServerAddress(); });
    menus.wire("Checkforupdates1", [&w, online] {
        online->CheckForUpdate(qtext(w.common().baseurl) + QLatin1String(kArchivePath.data(), qsizetype(kArchivePath.size())));
    });
    // Without messaging configured, the item gets no handler here.
    if (online->messagingConfigured())
        menus.wire("Sendmessagetous1", [online] { online->Sendmessagetous1Click(); });

    // The news request starts when the window is first shown and runs while the user works.
    if (setup.newsAtStart && w.data().NewsEnabled)
        WhenFirstShown(w, online, [online] { online->StartNews(); });
    return online;
}

} // namespace kestrane
