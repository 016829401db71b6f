#pragma once
// What a widget test process would take from the machine it runs on is set by the tests
// themselves, so that they pass on any Debian host whatever its user, desktop and language:
//   - the locale: C (UTF-8), as the program's start sets its numbers ("0.25", never "0,25"), and
//     system messages in English; the time zone UTC (a test of local dates sets its own);
//   - the user's files: a fresh home and XDG folders of the process's own (no fontconfig, desktop
//     or toolkit settings of the user's, no Python modules of the user's);
//   - the desktop: none (Qt's generic theme and its Fusion style, no scaling or font resolution
//     of the user's, no input method);
//   - the widgets' font: DejaVu Sans 9 pt (which the build's machine has, see scripts/setup.sh),
//     not the default the installed fonts and their configuration would give.
// Variables the tests themselves set (QT_QPA_PLATFORM, KESTRANE_*), the display and the
// sanitizers' options are kept. Make one before the application object and apply its font after.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFont>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <ctime>

namespace kestrane::test {

class OwnEnvironment
{
public:
    OwnEnvironment()
    {
        const QString home = QDir::homePath();
        // The display's key stays reachable when it lay in the user's home.
        if (qEnvironmentVariableIsEmpty("XAUTHORITY") && QDir(home).exists(".Xauthority"))
            qputenv("XAUTHORITY", QDir(home).filePath(".Xauthority").toLocal8Bit());
        static const char *const kPrefixes[] = {"LC_",     "LANG",      "QT_",    "XDG_",
                                                "KDE_",    "GNOME_",    "GTK",    "PYTHON",
                                                "FONTCONFIG_", "DESKTOP_SESSION", "XMODIFIERS"};
        static const char *const kKept[] = {"QT_QPA_PLATFORM", "QT_LOGGING_RULES",
                                            "QT_MESSAGE_PATTERN", "XDG_RUNTIME_DIR"};
        for (const QString &name : QProcessEnvironment::systemEnvironment().keys()) {
            const QByteArray n = name.toLatin1();
            bool kept = false;
            for (const char *k : kKept)
                kept = kept || n == k;
            bool listed = false;
            for (const char *p : kPrefixes)
                listed = listed || n.startsWith(p);
            if (listed && !kept)
                qunsetenv(n.constData());
        }
        qputenv("LC_ALL", "C.UTF-8");
        qputenv("TZ", "UTC");
        tzset();
        if (m_home.isValid()) {
            const QDir h(m_home.path());
            for (const char *dir : {"config", "data", "cache", "state"})
                h.mkpath(QString::fromLatin1(dir));
            qputenv("HOME", m_home.path().toLocal8Bit());
            qputenv("XDG_CONFIG_HOME", h.filePath("config").toLocal8Bit());
            qputenv("XDG_DATA_HOME", h.filePath("data").toLocal8Bit());
            qputenv("XDG_CACHE_HOME", h.filePath("cache").toLocal8Bit());
            qputenv("XDG_STATE_HOME", h.filePath("state").toLocal8Bit());
        }
    }

    // The widgets' font, once the application exists.
    static void applyFont()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSize(9);
        QApplication::setFont(font);
    }

private:
    QTemporaryDir m_home;
};

} // namespace kestrane::test
