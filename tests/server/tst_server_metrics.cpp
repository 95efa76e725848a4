// The operator listener's /metrics page after some traffic: Prometheus's own checker accepts it,
// and the figures follow what happened (a match won, a failed sign-in, requests, store writes).

#include "RaceEngine.h"
#include "ServerFixture.h"

#include "startup/Config.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

using namespace lumeno;
using namespace lumeno::test;

namespace {

// Sends one GET and returns the raw reply, status line and headers included. Reading ends when the
// peer closes or stays silent for 3 seconds; a failed connection gives an empty array.
QByteArray get(quint16 port, const QByteArray &path)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return {};
    s.write("GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QByteArray all;
    while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(3000))
        all += s.readAll();
    // Bytes that arrived together with the close are still buffered once the state has left
    // ConnectedState, so the loop alone could drop the tail.
    all += s.readAll();
    return all;
}

// Looks a sample up by its exact text, so labels must be spelled and ordered as on the page. The
// added space stops a longer name or a label set from matching: "lumeno_pipelines_open" finds
// "lumeno_pipelines_open 0" and gives 0. A missing series gives -1, which keeps it distinct from a
// real zero.
double value(const QByteArray &page, const QByteArray &series)
{
    for (const QByteArray &line : page.split('\n')) {
        if (line.startsWith(series + ' '))
            return line.mid(series.size() + 1).toDouble();
    }
    return -1;
}

// Plays a race match alone against a bot and wins it.
void winAMatch(ServerFixture &f, const Account &a)
{
    Pipe p;
    QVERIFY(p.open(f.port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    for (int i = 0; i < 40; ++i) {
        const auto d = p.nextEnvelope();
        QVERIFY(d);
        if (d->state == Codes::LOBBY_STATE_DB_PLAYING)
            break;
    }
    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    // Sends as many points as the engine's target, which the player must reach alone because the
    // bots are set up not to score in time.
    for (int i = 0; i < RaceEngine::kTarget; ++i)
        p.sendGameRequest(RaceEngine::kPoint);
    // Waiting for the close matters to the caller, which expects no running match and no open
    // pipeline on the page it fetches next.
    QVERIFY(p.waitClosed(5000));
}

} // namespace

class TestServerMetrics : public QObject
{
    Q_OBJECT

private slots:
    void pageAfterTraffic();
};

void TestServerMetrics::pageAfterTraffic()
{
    ServerFixture f;
    // Bots that never score, so only the player's own points end the match.
    f.options.engines.insert(
        Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(2, 60000); });
    f.options.botWaitMs = 30;
    f.options.signInDelayMs = 0;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QVERIFY(f.server.operatorPort() != 0);

    const Account a = f.member(QStringLiteral("Metric_1"));
    winAMatch(f, a);
    DataClass wrong = envelope(Codes::REQUEST_AUTHENTICATE_USER);
    wrong.account->gamerTag = QStringLiteral("Metric_1");
    wrong.account->password = QStringLiteral("not-the-password");
    QCOMPARE(exchange(f.port(), wrong)->response, -100);

    const QByteArray answer = get(f.server.operatorPort(), "/metrics");
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.left(200).constData());
    QVERIFY(answer.contains("Content-Type: text/plain; version=0.0.4"));
    // Skips the four bytes of the blank line, leaving only the body for the lookups and the
    // checker.
    const QByteArray page = answer.mid(answer.indexOf("\r\n\r\n") + 4);

    QCOMPARE(value(page, "lumeno_matches_finished_total{game=\"DotsAndBoxes\",outcome=\"won\"}"), 1.0);
    QCOMPARE(value(page, "lumeno_matches_running{game=\"DotsAndBoxes\"}"), 0.0);
    QCOMPARE(value(page, "lumeno_sign_ins_total{result=\"failed\"}"), 1.0);
    QCOMPARE(value(page, "lumeno_request_duration_seconds_count{code=\"1063\"}"), 1.0); // the guest
    QCOMPARE(value(page, "lumeno_request_duration_seconds_count{code=\"1064\"}"), 1.0); // completed
    QVERIFY(value(page, "lumeno_store_write_duration_seconds_count") >= 1);
    QCOMPARE(value(page, "lumeno_pipelines_open"), 0.0);

    // The page as written, for a person to read, then Prometheus's own checker.
    const QString saved = QDir(QStringLiteral(LUMENO_BUILD_DIR)).filePath(QStringLiteral("metrics-page.txt"));
    QFile out(saved);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(page);
    out.close();
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    // The figures are already checked and the page saved by now, so a skip leaves out only the
    // format check.
    if (promtool.isEmpty())
        QSKIP("promtool is not installed (Debian's prometheus package)");
    QProcess check;
    check.start(promtool, { QStringLiteral("check"), QStringLiteral("metrics") });
    QVERIFY(check.waitForStarted(5000));
    check.write(page);
    // The checker reads the page from standard input until end of file; without this close it
    // would keep waiting.
    check.closeWriteChannel();
    QVERIFY(check.waitForFinished(20000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0, said.constData());
    // Any output fails the test, even when the exit code is 0.
    QVERIFY2(said.trimmed().isEmpty(), said.constData());
}

// Runs the test under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestServerMetrics)
#include "tst_server_metrics.moc"
