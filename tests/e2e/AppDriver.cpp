/*
 * Launches the app under test as a child process and plays it through its automation port, one
 * JSON line out and one back per command. The app must be started first: that reads the port and
 * the secret's path from the app's output and says hello, and later commands use the same socket.
 * Page, item and dialog helpers are built on that one exchange, and the longer walks (signing in,
 * entering a match, changing the language) on those helpers. The output gathered in m_log serves
 * three ends: finding the ports, judging how a run ended, and explaining a bad end. Requests can
 * also go straight to the local game server, over a separate socket with length-prefixed frames.
 */
#include "AppDriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRectF>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>

AppDriver::AppDriver() = default;

AppDriver::~AppDriver()
{
    // The members still live here, so the app is asked to quit and its end is judged before
    // QProcess's destructor would kill it.
    quit();
}

// True only when the app has announced its port, the socket is connected and the hello was
// answered with ok. A false after the launch leaves the run unchecked, so the next quit still
// reports how it ended.
bool AppDriver::start(const QStringList &extraArguments)
{
    quit(); // an earlier run that ended by itself has its end checked first
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform and the software renderer let the app run without a display or a
    // graphics card.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // The lobby's bots arrive one by one, quicker than a player sees them, so the matches stay short.
    if (!env.contains(QStringLiteral("LUMENO_LOBBY_PACE")))
        env.insert(QStringLiteral("LUMENO_LOBBY_PACE"), QStringLiteral("20"));
    m_app.setProcessEnvironment(env);
    // Standard error joins standard output, so m_log holds both in one stream and exitProblem can
    // find a sanitizer's report there.
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    m_app.start(QStringLiteral(LUMENO_APP_PATH),
        QStringList { "--local", "--automation", "0", "--data-dir", m_data.path() } + extraArguments);
    if (!m_app.waitForStarted(10000))
        return false;

    const QRegularExpression announce(
        QStringLiteral("automation on 127\\.0\\.0\\.1:(\\d+), secret in ([^\\n]+)\\n"));
    // A second start on the same data directory reads the new run's announcement only.
    m_socket.abort();
    const qsizetype runStart = m_log.size();
    m_runStart = runStart;
    // quit has left this flag set, so a launch that failed above is not judged as a run; from here
    // on there is one to check.
    m_checked = false;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        // The short wait lets an app that has already ended be noticed within 200 ms instead of
        // after the whole 20 s.
        if (!m_app.waitForReadyRead(200) && m_app.state() != QProcess::Running)
            return false;
        m_log += QString::fromUtf8(m_app.readAll());
        // The log is searched from the start of this run, not chunk by chunk, so an announcement
        // split over two reads is still found. The pattern ends in a line break, which keeps a
        // half-received path from matching.
        const auto match = announce.match(m_log, runStart);
        if (match.hasMatch()) {
            m_port = match.captured(1).toUShort();
            m_secretPath = match.captured(2).trimmed();
            m_socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
            return m_socket.waitForConnected(5000) && send(hello()).value("ok").toBool();
        }
    }
    return false;
}

// A secret file that cannot be opened gives an empty secret; the hello is sent all the same and
// its reply decides.
QJsonObject AppDriver::hello() const
{
    QFile file(m_secretPath);
    const QByteArray secret = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    return QJsonObject { { "cmd", "hello" }, { "secret", QString::fromLatin1(secret) } };
}

// Blocks until a whole line has come back. A timeout gives an object with ok false, and a line
// that is not a JSON object gives an empty one, so reading a missing field yields false or an
// empty text in the callers.
QJsonObject AppDriver::send(const QJsonObject &command, int timeoutMs)
{
    m_socket.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    m_socket.flush();
    QDeadlineTimer deadline(timeoutMs);
    while (!m_socket.canReadLine()) {
        // The wait is at least 1 ms, as a negative one would never time out. A failed wait counts
        // as a timeout only if no whole line is buffered by then.
        if (deadline.hasExpired()
            || !m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            if (!m_socket.canReadLine())
                return QJsonObject { { "ok", false }, { "error", "timeout" } };
    }
    m_log += QString::fromUtf8(m_app.readAll());
    return QJsonDocument::fromJson(m_socket.readLine()).object();
}

QString AppDriver::page()
{
    return send({ { "cmd", "page" } }).value("page").toString();
}

// Looks before each sleep, but not again after the deadline; a timeout of 0 gives false without
// asking at all.
bool AppDriver::waitForPage(const QString &wanted, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (page() == wanted)
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool AppDriver::waitForVisible(const QString &name, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (send({ { "cmd", "find" }, { "name", name } }).value("visible").toBool())
            return true;
        QThread::msleep(50);
    }
    return false;
}

bool AppDriver::click(const QString &name)
{
    // An item that still moves (a page sliding in, a panel opening) would take the tap at a spot
    // it has already left, and the tap would land on whatever moved in: wait until it stands
    // still over two looks.
    const auto place = [this, &name] {
        // An item that is not found gives a null rectangle, which ends the waiting below.
        const QJsonObject found = send({ { "cmd", "find" }, { "name", name } });
        return found.value("found").toBool() ? QRectF(found.value("x").toDouble(),
                   found.value("y").toDouble(), found.value("w").toDouble(), found.value("h").toDouble())
                                             : QRectF();
    };
    QRectF before = place();
    // At most 40 looks, 40 ms apart, so about 1.6 s plus the exchanges. An item that never rests,
    // or that vanishes, still gets the click command, and the app's reply decides the result.
    for (int i = 0; i < 40 && !before.isNull(); ++i) {
        QThread::msleep(40);
        const QRectF now = place();
        if (now == before)
            break;
        before = now;
    }
    return send({ { "cmd", "click" }, { "name", name } }).value("ok").toBool();
}

QJsonObject AppDriver::find(const QString &name)
{
    return send({ { "cmd", "find" }, { "name", name } });
}

QString AppDriver::text(const QString &name)
{
    return find(name).value("text").toString();
}

bool AppDriver::visible(const QString &name)
{
    return find(name).value("visible").toBool();
}

// Lets the test's own event loop run for a while, as a player's pause would.
static void pause(int ms)
{
    // While this loop runs, Qt goes on delivering this thread's socket, process and timer events,
    // which QThread::msleep would hold back.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool AppDriver::eventually(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        pause(100);
    }
    // One last look, so a condition that came true during the final pause counts; even a timeout
    // of 0 tests it once.
    return condition();
}

// Waits for the label to hold something other than its "..." placeholder; an empty text means that
// it never did.
QString AppDriver::ownGamerTag()
{
    QString tag;
    eventually([&] {
        tag = text(QStringLiteral("gamerTag"));
        return !tag.isEmpty() && tag != QLatin1String("...");
    });
    return tag == QLatin1String("...") ? QString() : tag;
}

// Turns the digits U+06F0 to U+06F9 into 0 to 9 and leaves every other character alone: U+06F1
// U+06F0 has offsets 1 and 0 and becomes "10".
QString AppDriver::latinDigits(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar('0' + (c.unicode() - 0x06F0));
    }
    return text;
}

// Compares the result dialog with what the named winner implies for player. The field why stays
// empty when all fits and otherwise tells the first mismatch only.
AppDriver::Result AppDriver::checkResult(const QString &player, bool persian)
{
    Result r;
    QString winner = text(QStringLiteral("dialogWinnerGamertag"));
    // A shortened name ends in three dots, so only its beginning can be compared: "Guest12..."
    // becomes "Guest12", which the player "Guest1234" starts with, and that counts as won.
    if (winner.endsWith(QLatin1String("...")))
        winner.chop(3);
    r.draw = winner.isEmpty();
    // The draw has to be ruled out first, because every text starts with an empty one.
    r.won = !r.draw && player.startsWith(winner);
    const QString status = r.draw ? (persian ? QStringLiteral("مساوی شد!") : QStringLiteral("It's a draw!"))
        : r.won                   ? (persian ? QStringLiteral("تو بردی!") : QStringLiteral("You Won!"))
                : (persian ? QStringLiteral("تو باختی !") : QStringLiteral("Try harder next time."));
    // A draw is expected to show the same cups and coins as a loss: +2 and 0.
    const QString cups = r.won ? QStringLiteral("+10") : QStringLiteral("+2");
    const QString coins = r.won ? QStringLiteral("+20") : QStringLiteral("0");
    const QString shown = text(QStringLiteral("dialogWinnerStatus"));
    const QString about = QStringLiteral(" (winner %1, player %2)").arg(winner, player);
    // The status is read once, the cups are given up to 5 s to reach their value, and the coins
    // are read once after the cups have matched.
    if (shown != status)
        r.why = QStringLiteral("status \"%1\", expected \"%2\"").arg(shown, status) + about;
    else if (!eventually([&] { return latinDigits(text(QStringLiteral("dialogWinnerCup"))) == cups; }, 5000))
        r.why = QStringLiteral("cups %1, expected %2").arg(text(QStringLiteral("dialogWinnerCup")), cups)
            + about;
    else if (const QString c = latinDigits(text(QStringLiteral("dialogWinnerCoin"))); c != coins)
        r.why = QStringLiteral("coins %1, expected %2").arg(c, coins) + about;
    return r;
}

// Each step waits for its button before clicking, and the chain stops at the first step that
// fails.
bool AppDriver::signInAsGuest()
{
    return waitForVisible(QStringLiteral("YesOrNoDialog/Confirm"))
        && click(QStringLiteral("YesOrNoDialog/Confirm"))
        && waitForVisible(QStringLiteral("DialogAuthentication/Button Start"))
        && click(QStringLiteral("DialogAuthentication/Button Start"))
        && waitForPage(QStringLiteral("main_menu")) && waitForVisible(QStringLiteral("PlayButton"));
}

bool AppDriver::enterLobby(const QString &gameKey, Rules rules)
{
    // The game's button may already be on show; the play button is pressed only when it is not.
    if (!visible(gameKey)) {
        if (!waitForVisible(QStringLiteral("PlayButton")) || !click(QStringLiteral("PlayButton")))
            return false;
    }
    if (!waitForVisible(gameKey))
        return false;
    pause(300); // the game panel's slide ends
    if (!click(gameKey))
        return false;
    const QString confirm = QStringLiteral("MessageDialog/Button Confirm");
    if (rules == Rules::Expected) {
        if (!waitForVisible(confirm) || !click(confirm))
            return false;
    } else {
        // The rules dialog may or may not come, so either sign ends the wait. The result is not
        // needed: the next line clicks unless the lobby is already there, and that click fails if
        // the dialog is missing too.
        eventually([&] { return page() == QLatin1String("matchmaking") || visible(confirm); });
        if (page() != QLatin1String("matchmaking") && !click(confirm))
            return false;
    }
    return waitForPage(QStringLiteral("matchmaking"));
}

// The 30 s cover the time in the lobby until the match opens. An empty shown skips the wait for an
// item on the game's page.
bool AppDriver::enterMatch(const QString &gameKey, const QString &gamePage, const QString &shown, Rules rules)
{
    if (!enterLobby(gameKey, rules) || !waitForPage(gamePage, 30000))
        return false;
    if (!shown.isEmpty() && !waitForVisible(shown))
        return false;
    pause(400); // the page's fade ends
    return true;
}

bool AppDriver::switchToPersian()
{
    if (page() == QLatin1String("main_menu")) {
        if (!waitForVisible(QStringLiteral("settingsButton")))
            return false;
        pause(400); // the menu's fade-in ends
        if (!click(QStringLiteral("settingsButton")))
            return false;
    } else {
        // The reply is not looked at; a page that did not open is caught by the wait for settings
        // below.
        send({ { "cmd", "open" }, { "page", "settings" } });
    }
    if (!waitForPage(QStringLiteral("settings")) || !waitForVisible(QStringLiteral("buttonFa")))
        return false;
    pause(400); // the page's fade-in ends
    if (!click(QStringLiteral("buttonFa")))
        return false;
    pause(200);
    if (!click(QStringLiteral("save")))
        return false;
    pause(500);
    return waitForPage(QStringLiteral("main_menu")) && waitForVisible(QStringLiteral("PlayButton"));
}

// An entry that is not a string becomes an empty text, so the list keeps the array's length.
static QStringList strings(const QJsonArray &array)
{
    QStringList out;
    for (const auto &v : array)
        out << v.toString();
    return out;
}

// A command without an answer gives an empty list, just as a screen without texts does.
QStringList AppDriver::texts()
{
    return strings(send({ { "cmd", "texts" } }).value("texts").toArray());
}

QStringList AppDriver::dialogs()
{
    return strings(send({ { "cmd", "dialogs" } }).value("showing").toArray());
}

QString AppDriver::screenshot(const QString &name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/e2e-screenshots");
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    // The path is returned whatever the reply says, so having it does not prove that the picture
    // was written.
    send({ { "cmd", "screenshot" }, { "path", path } });
    return path;
}

// Ends the run and judges it once: a bad end is reported and gives false on the first call, and
// later calls give true until another start. The app is asked first and has 5 s to finish before
// it is killed.
bool AppDriver::quit()
{
    if (m_checked)
        return true;
    m_checked = true;
    bool killed = false;
    if (m_app.state() != QProcess::NotRunning) {
        if (m_socket.state() == QAbstractSocket::ConnectedState)
            send({ { "cmd", "quit" } }, 2000);
        if (!m_app.waitForFinished(5000)) {
            killed = true;
            m_app.kill();
            m_app.waitForFinished(2000);
        }
    }
    // Read after the process has ended, because LeakSanitizer writes its report at exit.
    m_log += QString::fromUtf8(m_app.readAll());
    // Only this run's output is judged, so a report from an earlier run is not counted again.
    const QString output = m_log.mid(m_runStart);
    const QString problem = exitProblem(m_app.exitStatus(), m_app.exitCode(), killed, output);
    if (problem.isEmpty())
        return true;
    const QString why = QStringLiteral("the app ended badly: %1\n--- the end of its output ---\n%2")
                            .arg(problem, output.right(4000));
    // qFail marks the running test as failed but does not leave the test function; the caller goes
    // on with the false returned below.
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
    else // a benchmark drives the app outside any test
        qWarning("%s", qPrintable(why));
    return false;
}

// An empty text means a good end. The order matters: a sanitizer's report usually comes with a
// crash or a nonzero exit code, and a killed app can look crashed, so the more telling cause is
// tested first.
QString AppDriver::exitProblem(QProcess::ExitStatus status, int exitCode, bool killed, const QString &output)
{
    // The sanitizers' own headlines; UndefinedBehaviorSanitizer writes "runtime error:".
    static const QRegularExpression report(
        QStringLiteral("ERROR: (AddressSanitizer|LeakSanitizer)|WARNING: ThreadSanitizer|SUMMARY: "
                       "UndefinedBehaviorSanitizer|"
                       "\\bruntime error: "));
    const auto match = report.match(output);
    if (match.hasMatch())
        return QStringLiteral("a sanitizer's report (%1)").arg(match.captured(0).trimmed());
    if (killed)
        return QStringLiteral("it did not quit within 5 s and was killed");
    if (status == QProcess::CrashExit)
        return QStringLiteral("it crashed");
    if (exitCode != 0)
        return QStringLiteral("exit code %1").arg(exitCode);
    return QString();
}

// Searches only what start, send and quit have already moved into m_log, and gives 0 if no server
// was announced there.
quint16 AppDriver::serverPort() const
{
    static const QRegularExpression announce(QStringLiteral("local server on 127\\.0\\.0\\.1:(\\d+)"));
    quint16 port = 0; // the latest run's
    for (const QRegularExpressionMatch &match : announce.globalMatch(m_log))
        port = match.captured(1).toUShort();
    return port;
}

// Opens a fresh connection for each request. No value means that the connection failed or no whole
// frame came back within 5 s.
std::optional<QJsonObject> AppDriver::request(const QJsonObject &envelope) const
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), serverPort());
    if (!socket.waitForConnected(5000))
        return std::nullopt;
    socket.write(Wire::frame(envelope));
    return Wire::readFrame(socket, 5000);
}

QByteArray AppDriver::Wire::frame(const QJsonObject &body)
{
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // The length counts UTF-8 bytes and is sent as ten bytes holding the digits' values, not their
    // characters: 123 gives seven zero bytes, then 1, 2 and 3.
    QByteArray prefix = QByteArray::number(json.size()).rightJustified(10, '0');
    for (char &c : prefix)
        c = char(c - '0');
    return prefix + json;
}

// The deadline is a fixed point in time, so passing a copy still makes prefix and body share one
// limit. On false, out may hold a part of the bytes.
static bool readExactly(QTcpSocket &socket, qint64 n, QByteArray &out, QDeadlineTimer deadline)
{
    out.clear();
    while (out.size() < n) {
        if (socket.bytesAvailable() == 0
            && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        // Asks for no more than is missing, so bytes of a following frame stay in the socket.
        out += socket.read(n - out.size());
    }
    return true;
}

std::optional<QJsonObject> AppDriver::Wire::readFrame(QTcpSocket &socket, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QByteArray prefix, body;
    if (!readExactly(socket, 10, prefix, deadline))
        return std::nullopt;
    qint64 length = 0;
    // Undoes the prefix digit by digit: 1, 2, 3 after the zeros gives 1, then 12, then 123.
    for (char c : prefix)
        length = length * 10 + c;
    if (!readExactly(socket, length, body, deadline))
        return std::nullopt;
    // A body that is empty or not a JSON object gives an empty object, so no value at all means
    // only that the bytes did not arrive.
    return QJsonDocument::fromJson(body).object();
}
