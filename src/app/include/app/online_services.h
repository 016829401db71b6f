#pragma once
// The Help menu's online services: the news at start, "Check for updates", "Send message to us",
// "Show news" and the two "Server" items. The rules are io's, the transfers io_ui's; this is
// their window side: questions and messages, the settings sections "news" and "messaging", and
// the browser for the release archive.
//
// The news at start does not hold the window: its request starts when the window is first shown
// and runs while the user works; what it has to say waits until no dialog is open, no
// calculation runs and no file is being opened (nor due from the command line). The other requests block the window until they end or time out. The message
// "Problem with connection to server" is shown once per run at most. The messaging relay's token comes from the deployment
// and is never written, logged or shown; a failed message is reported.

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/settings.h"
#include "app/core/settings_file.h"
#include "app/file_commands.h"
#include "io/online_services.h"

class QDialog;

namespace kestrane {

class DialogHub;
class HttpTransport;
class PendingHttpRequest;
struct HttpReply;
struct HttpRequest;
class Prompter;
class TMainForm;

struct OnlineServicesContext {
    std::filesystem::path settingsFile;
    Prompter *prompter = nullptr;
    DialogHub *dialogs = nullptr; // the message dialog lives there
    std::shared_ptr<HttpTransport> transport;
    std::optional<MessageRelay> relay; // nothing: messages cannot be sent
    std::function<std::string()> baseurl; // the authors' server chosen now
    std::function<bool()> busy; // a calculation runs or a file opens (the news waits)
};

class OnlineServices : public QObject
{
    Q_OBJECT

public:
    OnlineServices(QObject *parent, OnlineServicesContext context);
    ~OnlineServices() override;

    // GET of `url` (see DownloadAddress); nothing when it failed. A connection that fails (or
    // breaks) shows the connection message while it is due; an answer other than 200 fails
    // silently.
    std::optional<HttpReply> DownloadToStream(const QString &url, bool keepCache);
    // The news when due and new: true when a news text was shown. Waits for the answer.
    bool ShowNews();
    // The same, once per run, without waiting: the request runs on the event loop, and the news
    // or the connection message is shown when it ends, once no modal dialog or menu is open and
    // nothing is busy (a calculation, the opening of a file).
    void StartNews();
    // The news request is under way.
    bool newsRequestRunning() const { return m_newsRequest && !m_newsAnswered; }
    // The news request has ended and what it has to say waits to be said.
    bool newsWaitingToBeSaid() const { return !m_toTell.empty(); }
    // Compares the program's date with the archive's at `url`; offers the download of a newer
    // one, else tells the archive's date. Nothing is said when there is no date to compare.
    void CheckForUpdate(const QString &url);
    // One line to the authors' chat; true when the relay accepted it.
    bool SendMessageLine(const std::string &line);
    // "Send message to us".
    void Sendmessagetous1Click();

    bool messagingConfigured() const { return m_context.relay.has_value(); }

    // Cleared by the first failed connection of the run.
    bool ConnectionMessageDue = true;

    // Seams for tests: the local date, the program's date, the modal run of a dialog, the
    // system's browser and the program's file name (the first line of a message).
    std::function<QDate()> today;
    std::function<QDate()> programDate;
    std::function<int(QDialog &)> runDialog;
    UrlOpener openUrl;
    QString programFileName;

private:
    struct Told {
        bool error = false;
        QString text;
    };
    static HttpRequest downloadRequest(const QString &url, bool keepCache);
    // The reply when it served; a failed connection is told through `tell` while due.
    std::optional<HttpReply> downloaded(HttpReply reply,
                                        const std::function<void(const QString &)> &tell);
    QString newsAddress() const;
    // The stored news settings when a fetch is due; "date1" is written then.
    std::optional<NewsSettings> newsDue();
    // The news to show of an answer ("number" stored), nothing when there is none new.
    std::optional<QString> newsOfAnswer(const HttpReply &reply, int storedNumber);
    void tellWhenFree();

    OnlineServicesContext m_context;
    bool m_newsStarted = false;
    bool m_newsAnswered = false;
    std::unique_ptr<PendingHttpRequest> m_newsRequest;
    std::deque<Told> m_toTell;
    QTimer m_tellLater;
};

// What the main window hands the online services at its creation.
struct OnlineSetup {
    EnvLookup env; // the deployment's configuration (the messaging relay)
    std::shared_ptr<HttpTransport> transport; // empty: Qt Network with the defaults
    bool newsAtStart = false; // fetch the news now when "Show news" is on
};

// Makes the window's online services, wires the Help menu's items (the message item only when
// the deployment configures the relay) and, when the news are asked for, starts their request
// once the window is first shown.
OnlineServices *StartOnlineServices(TMainForm &w, OnlineSetup setup);

} // namespace kestrane
