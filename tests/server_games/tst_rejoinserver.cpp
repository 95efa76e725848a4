// Every game of the catalogue on the real server: a person plays against bots, their pipeline
// drops mid-match and a new one of the same account comes back, at once or after the bot in
// their seat has played on for a while. The new pipeline hears fresh match settings in the
// playing state, then every message the seat was sent since the match began (the first part
// byte for byte what the lost pipeline had heard), then the match on to its result; the seat
// paid one entry fee and took its award once.

#include "BattleBrainsEngine.h"
#include "ConnectFourEngine.h"
#include "DotsAndBoxesEngine.h"
#include "MenschEngine.h"
#include "QuizWarsEngine.h"
#include "ServerContext.h"
#include "ServerFixture.h"
#include "TapFastEngine.h"
#include "protocol/GameCatalogue.h"
#include "store/Store.h"

using namespace lumeno;
using namespace lumeno::test;
using namespace lumeno::server;

namespace {

// Short turns and quick bots: a person who does nothing is played for when their turn runs
// out, so every match ends on its own within a few seconds.
void registerQuickGames(ServerOptions &o)
{
    ConnectFourEngine::registerWith(o, { .turnMs = 150, .botPauseMinMs = 40, .botPauseMaxMs = 80 });
    DotsAndBoxesEngine::registerWith(
        o, { .dimension = 4, .turnMs = 150, .bombPrice = 10, .bombsPerPlayer = 2 });
    MenschOptions mensch = MenschOptions {}.paced(0);
    mensch.turnMs = 150;
    mensch.moveStepMs = 2;
    mensch.pathMarginMs = 2;
    mensch.finishedGraceMs = 50;
    MenschEngine::registerWith(o, mensch);
    TapFastEngine::registerWith(o,
        { .count = 25,
            .hintPrice = 10,
            .seed = 0,
            .bots = { .weakestFindMs = 30,
                .strongestFindMs = 20,
                .weakestMistakePermille = 30,
                .strongestMistakePermille = 5,
                .firstLookMs = 20 } });
    BattleBrainsOptions brains;
    brains.bots.minThinkMs = 20;
    brains.bots.maxThinkMs = 30;
    brains.bots.harderMs = 2;
    brains.bots.firstLookMs = 50;
    BattleBrainsEngine::registerWith(o, brains);
    QuizWarsEngine::registerWith(o,
        { .questions = 4,
            .revealMs = 40,
            .answerMs = 250,
            .resultMs = 40,
            .removePrice = 10,
            .seed = 0,
            .bank = nullptr,
            .bots = { .slowestDelayMs = 40, .quickestDelayMs = 10 } });
}

bool isAck(const QByteArray &body)
{
    const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
    return d && d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE && d->request == 0;
}

// The next frame that is not an acknowledge request.
QByteArray nextBody(Pipe &p, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QByteArray body = p.next(timeoutMs - int(t.elapsed()));
        if (body.isNull())
            return body;
        if (!isAck(body))
            return body;
    }
    return QByteArray();
}

DataClass head(const QByteArray &body)
{
    return JsonHelper::GetObject<DataClass>(QString::fromUtf8(body)).value_or(DataClass());
}

} // namespace

class TestRejoinServer : public QObject
{
    Q_OBJECT

private slots:
    void droppedPersonComesBack_data();
    void droppedPersonComesBack();
};

void TestRejoinServer::droppedPersonComesBack_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<int>("awayMs");
    for (const GameInfo &g : GameCatalogue::kGames) {
        if (g.prepareCode == 0 || g.playingState == Codes::LOBBY_STATE_WE_PLAYING)
            continue;
        for (int away : { 0, 150 }) {
            QTest::newRow(qPrintable(QStringLiteral("%1, back after %2 ms").arg(g.keyString()).arg(away)))
                << g.keyString() << away;
        }
    }
}

void TestRejoinServer::droppedPersonComesBack()
{
    QFETCH(QString, game);
    QFETCH(int, awayMs);
    const GameInfo *info = GameCatalogue::byKey(game);
    QVERIFY(info);
    ServerFixture f;
    f.options.botWaitMs = 20;
    f.options.botMoveDelayMs = 30;
    f.options.pageLoadMs = 50;
    f.options.gameReadyTimeoutMs = 3000;
    registerQuickGames(f.options);
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account a = f.guest();
    const AccountData before = f.state(a);
    const int cups = before.tickets;
    const int fee = ServerContext::entryFee(f.options, game);

    // Into the match, and a little way into it.
    Pipe first;
    QVERIFY(first.open(f.port(), session(a, info->prepareCode)));
    first.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QList<QByteArray> heard; // from the playing state on
    int seat = -1;
    while (heard.size() < 3) {
        const QByteArray body = nextBody(first);
        QVERIFY2(!body.isNull(), "the match did not begin");
        const DataClass d = head(body);
        if (d.request == Codes::REQUEST_SYNC_GAME_SETTINGS)
            seat = d.gameSettings->yourPosition;
        // Game records carry no lobby state: everything from the playing state on counts.
        if (d.state == info->playingState && heard.isEmpty() && info->sendsGameReady)
            first.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
        if (d.state == info->playingState || !heard.isEmpty())
            heard.append(body);
    }
    QVERIFY(seat >= 0);
    QCOMPARE(f.state(a).tickets, cups - fee);
    first.close();
    if (awayMs > 0)
        QTest::qWait(awayMs);

    // Back: the settings first, in the playing state, with this seat; no fee this time.
    Pipe back;
    QVERIFY(back.open(f.port(), session(a, info->prepareCode)));
    const DataClass settings = head(nextBody(back));
    QCOMPARE(settings.request, Codes::REQUEST_SYNC_GAME_SETTINGS);
    QCOMPARE(settings.response, Codes::RESPONSE_OK);
    QCOMPARE(settings.state, info->playingState);
    QCOMPARE(settings.gameSettings->yourPosition, seat);
    if (info->sendsGameReady)
        back.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);

    // What the lost pipeline had heard comes again, in order, before anything new.
    QList<QByteArray> replay;
    int winner = Codes::NO_PLAYER;
    int settingsAgain = 0;
    for (;;) {
        const QByteArray body = nextBody(back, 8000);
        QVERIFY2(!body.isNull(), "the match stalled after the return");
        const DataClass d = head(body);
        if (d.state == Codes::LOBBY_STATE_GB_FINISHED)
            break;
        settingsAgain += d.request == Codes::REQUEST_SYNC_GAME_SETTINGS ? 1 : 0;
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER)
            winner = d.gameSettings->winner;
        replay.append(body);
    }
    QVERIFY(replay.size() > heard.size());
    for (int i = 0; i < heard.size(); ++i)
        QCOMPARE(replay.at(i), heard.at(i));
    QCOMPARE(settingsAgain, 0);
    QVERIFY(winner != Codes::NO_PLAYER);

    // One fee for the seat, settled with the match; the award once, to the returned person.
    QTRY_VERIFY(Store(f.dbPath(), QStringLiteral("look")).entryFees().isEmpty());
    QCOMPARE(f.state(a).tickets, cups - fee);
    QTRY_COMPARE(
        f.state(a).score, before.score + (winner == seat ? f.options.winnerScore : f.options.loserScore));
    QCOMPARE(f.state(a).coins, before.coins + (winner == seat ? f.options.winnerCoins : 0));
}

QTEST_GUILESS_MAIN(TestRejoinServer)
#include "tst_rejoinserver.moc"
