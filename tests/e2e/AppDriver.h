#pragma once
// Starts the real app offscreen with the reference server inside it, and drives it through
// the automation bridge: one JSON object per line each way, after a hello with the secret the
// app wrote for this run.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <functional>
#include <optional>

class AppDriver
{
public:
    AppDriver();
    ~AppDriver();

    // Starts lumeno with --local and --automation on a free port; extra arguments follow. After
    // quit() it starts again on the same data directory.
    bool start(const QStringList &extraArguments = {});
    // The bridge's port and the file holding this run's secret, once started.
    quint16 port() const { return m_port; }
    QString secretPath() const { return m_secretPath; }
    // The command that opens a connection to the bridge: a hello with this run's secret.
    QJsonObject hello() const;
    // Sends one command and waits for its reply ({"ok":false,"error":"timeout"} when none).
    QJsonObject send(const QJsonObject &command, int timeoutMs = 5000);

    QString page();
    bool waitForPage(const QString &page, int timeoutMs = 15000);
    // Waits until the named object exists and is visible.
    bool waitForVisible(const QString &name, int timeoutMs = 10000);
    bool click(const QString &name);
    // The find command's reply for one name, its text, and whether it is on screen now.
    QJsonObject find(const QString &name);
    QString text(const QString &name);
    bool visible(const QString &name);
    // Waits until `condition` holds, looking again every 100 ms.
    static bool eventually(const std::function<bool()> &condition, int timeoutMs = 10000);

    // A first start: accepts the rules, registers a guest and waits for the main menu.
    bool signInAsGuest();
    // Opens a game from the main menu as a player does: the play button (unless the game panel
    // is open already), the game's card (its objectName is the game's key), the rules, and the
    // lobby page. The rules show before a game's first match only: Rules::Expected fails
    // without them, Rules::IfShown accepts them when they come.
    enum class Rules { Expected, IfShown };
    bool enterLobby(const QString &gameKey, Rules rules = Rules::Expected);
    // enterLobby, then the game's page (`page`, as the router names it) with the object `shown`
    // visible on it (none when empty), and a moment for the page's fade to end.
    bool enterMatch(const QString &gameKey, const QString &page, const QString &shown,
        Rules rules = Rules::Expected);
    // Switches the interface to Persian through the settings page (from the main menu's
    // settings button, or opened by name from any other page) and waits for the main menu.
    bool switchToPersian();
    // The header's gamer tag once the account's own has replaced "..." (empty if it never does).
    QString ownGamerTag();
    // The result dialog read for `player`: the winner's tag (shortened with "...", empty for a
    // draw) gives the outcome, and the status text in the interface's language and that side's
    // awards from the local server (10 cups and 20 coins to the winner, 2 cups to the others;
    // the cups counted up within 5 s) must agree with it. `why` says what did not.
    struct Result
    {
        bool won = false;
        bool draw = false;
        QString why;
    };
    Result checkResult(const QString &player, bool persian);
    // Persian digits read as Latin ones.
    static QString latinDigits(QString text);
    QStringList texts();
    QStringList dialogs();
    // Saves a screenshot as <build dir>/e2e-screenshots/<name>.png and returns the path.
    QString screenshot(const QString &name);
    // Asks the app to quit (and kills it when it does not within 5 s), then checks how it
    // ended: a crash, a non-zero exit code, a kill, or a sanitizer's report in its output
    // fails the running test (through QTest), with the end of the app's output. Returns whether
    // the app ended cleanly. The destructor does the same for an app still running, so every
    // test that starts the app has its exit checked.
    bool quit();
    // What was wrong with the way the app's last run ended; empty when it ended cleanly.
    static QString exitProblem(QProcess::ExitStatus status, int exitCode, bool killed, const QString &output);

    // The port of the reference server inside the app, read from its start-up line (0 before).
    quint16 serverPort() const;
    // One request to that server on a connection of its own, as a second client would send it.
    std::optional<QJsonObject> request(const QJsonObject &envelope) const;

    // The server's frames: ten prefix bytes holding the body length's decimal digit values,
    // then the JSON body.
    struct Wire
    {
        static QByteArray frame(const QJsonObject &body);
        static std::optional<QJsonObject> readFrame(QTcpSocket &socket, int timeoutMs = 10000);
    };

    QString dataDirectory() const { return m_data.path(); }
    QString log() const { return m_log; }

private:
    QProcess m_app;
    QTcpSocket m_socket;
    QTemporaryDir m_data;
    QString m_log;
    quint16 m_port = 0;
    QString m_secretPath;
    qsizetype m_runStart = 0; // where the current run's output starts in m_log
    bool m_checked = true; // the current run's end was checked
};
