// Coming back to a running match, in the lobby framework: two people race, one of them loses
// the pipeline (or opens a second one) and comes back. The returning pipeline hears fresh
// settings, then exactly what the other person heard of the match (every message of the race
// goes to both), and scores on its own once the bot has handed the seat back; one fee per seat,
// the award once. A player who comes back after the match ended gets a new lobby and a toast
// saying so, in their language; one who left of their own will, or was removed by an
// administrator, finds a new match.

#include "RaceEngine.h"
#include "ServerContext.h"
#include "ServerFixture.h"
#include "ServerTexts.h"
#include "store/Store.h"

#include "startup/Config.h"

using namespace lumeno;
using namespace lumeno::test;
using namespace lumeno::server;

namespace {

enum class Way { DroppedQuickly, DroppedWhileTheBotScored, SecondPipeline };

constexpr int kTarget = 12;
constexpr int kBotDelayMs = 100; // the bot in a left seat would need more than a second to win

QByteArray nextBody(Pipe &p, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QByteArray body = p.next(timeoutMs - int(t.elapsed()));
        if (body.isNull())
            return body;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        if (d && d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE && d->request == 0)
            continue;
        return body;
    }
    return QByteArray();
}

DataClass head(const QByteArray &body)
{
    return JsonHelper::GetObject<DataClass>(QString::fromUtf8(body)).value_or(DataClass());
}

GameData game(const QByteArray &body)
{
    return JsonHelper::GetObject<GameData>(QString::fromUtf8(body)).value_or(GameData());
}

// Opens a pipeline, says the lobby page is open; returns the seat the settings give.
int join(ServerFixture &f, Pipe &p, const Account &a, const QString &language = QStringLiteral("EN"))
{
    DataClass hello = session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER);
    hello.language = language;
    if (!p.open(f.port(), hello))
        return -1;
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    for (;;) {
        const QByteArray body = nextBody(p);
        if (body.isNull())
            return -1;
        const DataClass d = head(body);
        if (d.request == Codes::REQUEST_SYNC_GAME_SETTINGS)
            return d.gameSettings->yourPosition;
    }
}

// Reads until the playing state; then says the page is open.
bool untilPlaying(Pipe &p, QList<QByteArray> &heard)
{
    for (;;) {
        const QByteArray body = nextBody(p);
        if (body.isNull())
            return false;
        if (head(body).state == Codes::LOBBY_STATE_DB_PLAYING) {
            heard.append(body);
            p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
            return true;
        }
    }
}

// The rest of the match as `p` hears it, the result aside; `winner` from the result.
QList<QByteArray> untilClosed(Pipe &p, int *winner)
{
    QList<QByteArray> out;
    for (;;) {
        const QByteArray body = nextBody(p, 8000);
        if (body.isNull())
            return out;
        const DataClass d = head(body);
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER) {
            *winner = d.gameSettings->winner;
            continue;
        }
        if (d.gameRequest == Codes::GAME_REQUEST_GB_CAUGHT_UP) {
            out.append(QByteArray("caught up"));
            continue;
        }
        out.append(body);
        if (d.state == Codes::LOBBY_STATE_GB_FINISHED)
            return out;
    }
}

void score(Pipe &p, int points)
{
    GameData d;
    d.gameRequest = RaceEngine::kPoint;
    for (int i = 0; i < points; ++i)
        p.send(*JsonHelper::GetUtf8(d));
}

} // namespace

class TestServerRejoin : public QObject
{
    Q_OBJECT

    void start(ServerFixture &f)
    {
        f.options.botWaitMs = 60000; // two people, no bot seats
        f.options.engines.insert(Config::GAME_NAME_DOTS_AND_BOXES,
            [] { return std::make_unique<RaceEngine>(2, kBotDelayMs, 0, kTarget); });
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    }

private slots:
    void seatComesBackCaughtUp_data();
    void seatComesBackCaughtUp();
    void matchOverMeanwhile_data();
    void matchOverMeanwhile();
    void playerWhoLeftForGoodFindsANewMatch_data();
    void playerWhoLeftForGoodFindsANewMatch();
};

void TestServerRejoin::seatComesBackCaughtUp_data()
{
    QTest::addColumn<Way>("way");
    QTest::newRow("dropped, back at once") << Way::DroppedQuickly;
    QTest::newRow("dropped, back after the bot scored") << Way::DroppedWhileTheBotScored;
    QTest::newRow("a second pipeline while the first is open") << Way::SecondPipeline;
}

void TestServerRejoin::seatComesBackCaughtUp()
{
    QFETCH(Way, way);
    ServerFixture f;
    start(f);
    const Account a = f.guest();
    const Account b = f.guest();
    const int cups = f.state(a).tickets;
    const int fee = ServerContext::entryFee(f.options, Config::GAME_NAME_DOTS_AND_BOXES);
    Pipe pa, pb;
    const int seatA = join(f, pa, a);
    QVERIFY(join(f, pb, b) >= 0);
    QList<QByteArray> heardA, heardB;
    QVERIFY(untilPlaying(pa, heardA));
    QVERIFY(untilPlaying(pb, heardB));
    // The race runs: b scores once, and both hear it.
    score(pb, 1);
    for (;;) {
        const QByteArray body = nextBody(pb);
        QVERIFY(!body.isNull());
        heardB.append(body);
        if (game(body).gameRequest == RaceEngine::kProgress)
            break;
    }

    if (way != Way::SecondPipeline)
        pa.close();
    if (way == Way::DroppedWhileTheBotScored) {
        // b sees the bot score twice in a's seat.
        int botPoints = 0;
        while (botPoints < 2) {
            const QByteArray body = nextBody(pb);
            QVERIFY(!body.isNull());
            heardB.append(body);
            const GameData g = game(body);
            botPoints += g.gameRequest == RaceEngine::kProgress && g.position == seatA ? 1 : 0;
        }
    }

    Pipe back;
    DataClass hello = session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER);
    QVERIFY(back.open(f.port(), hello));
    const DataClass settings = head(nextBody(back));
    QCOMPARE(settings.request, Codes::REQUEST_SYNC_GAME_SETTINGS);
    QCOMPARE(settings.state, Codes::LOBBY_STATE_DB_PLAYING);
    QCOMPARE(settings.gameSettings->yourPosition, seatA);
    if (way == Way::SecondPipeline)
        QVERIFY(pa.waitClosed(3000)); // the newer pipeline wins
    back.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    // Once caught up the seat is a's own again: a's points win the race.
    score(back, kTarget);

    int winnerA = Codes::NO_PLAYER, winnerB = Codes::NO_PLAYER;
    const QList<QByteArray> restA = untilClosed(back, &winnerA);
    const QList<QByteArray> restB = untilClosed(pb, &winnerB);
    QCOMPARE(winnerA, seatA);
    QCOMPARE(winnerB, seatA);
    // a heard the whole match, as b did: what b heard before a came back, and after; the end
    // of what was sent again is marked once, after everything b had heard by the return.
    const qsizetype mark = restA.indexOf(QByteArray("caught up"));
    QVERIFY(mark >= heardB.size());
    QCOMPARE(restA.count(QByteArray("caught up")), 1);
    QList<QByteArray> heardByA = restA;
    heardByA.removeAt(mark);
    QCOMPARE(heardByA, heardB + restB);
    // The bot in a's seat scored what b saw, and a's own points counted from there.
    int pointsA = 0;
    for (const QByteArray &body : restA) {
        const GameData g = game(body);
        if (g.gameRequest == RaceEngine::kProgress && g.position == seatA)
            QCOMPARE(g.currentTurn, ++pointsA);
    }
    QCOMPARE(pointsA, kTarget);

    QTRY_VERIFY(Store(f.dbPath(), QStringLiteral("look")).entryFees().isEmpty());
    QCOMPARE(f.state(a).tickets, cups - fee);
    QTRY_COMPARE(f.state(a).score, f.options.winnerScore);
    QCOMPARE(f.state(a).coins - f.options.winnerCoins, f.state(b).coins);
    QCOMPARE(f.state(b).score, f.options.loserScore);
}

void TestServerRejoin::matchOverMeanwhile_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << QStringLiteral("EN");
    QTest::newRow("Persian") << QStringLiteral("FA");
}

void TestServerRejoin::matchOverMeanwhile()
{
    QFETCH(QString, language);
    ServerFixture f;
    start(f);
    const Account a = f.guest();
    const Account b = f.guest();
    const int cups = f.state(a).tickets;
    const int fee = ServerContext::entryFee(f.options, Config::GAME_NAME_DOTS_AND_BOXES);
    Pipe pa, pb;
    QVERIFY(join(f, pa, a, language) >= 0);
    QVERIFY(join(f, pb, b) >= 0);
    QList<QByteArray> heard;
    QVERIFY(untilPlaying(pa, heard));
    QVERIFY(untilPlaying(pb, heard));
    pa.close();
    // Meanwhile the account's refresh names the game whose match holds the seat.
    QCOMPARE(f.call(a, 0)->gameName, Config::GAME_NAME_DOTS_AND_BOXES);
    score(pb, kTarget);
    int winner = Codes::NO_PLAYER;
    untilClosed(pb, &winner);
    QVERIFY(winner >= 0);
    QCOMPARE(f.call(a, 0)->gameName, QString());

    // Back after the end: an ordinary lobby, paid for, and the toast.
    Pipe back;
    DataClass hello = session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER);
    hello.language = language;
    QVERIFY(back.open(f.port(), hello));
    const DataClass first = head(nextBody(back));
    QCOMPARE(first.response, Codes::RESPONSE_OK);
    QCOMPARE(first.state, Codes::LOBBY_STATE_GB_MATCH_MAKING);
    std::optional<QString> toast;
    for (int i = 0; i < 5 && !toast; ++i) {
        const DataClass d = head(nextBody(back));
        if (d.toast)
            toast = d.toast->message;
    }
    QCOMPARE(toast.value_or(QString()), ServerTexts::text(Text::MatchOver, language));
    QCOMPARE(f.state(a).tickets, cups - 2 * fee);
    // Only the next pipeline hears it.
    back.close();
    Pipe again;
    QVERIFY(again.open(f.port(), hello));
    QCOMPARE(head(nextBody(again)).state, Codes::LOBBY_STATE_GB_MATCH_MAKING);
    again.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    for (QByteArray body = nextBody(again, 300); !body.isNull(); body = nextBody(again, 300))
        QVERIFY(!head(body).toast);
}

void TestServerRejoin::playerWhoLeftForGoodFindsANewMatch_data()
{
    QTest::addColumn<bool>("removed");
    QTest::newRow("left through the quit dialog") << false;
    QTest::newRow("removed by an administrator") << true;
}

void TestServerRejoin::playerWhoLeftForGoodFindsANewMatch()
{
    QFETCH(bool, removed);
    ServerFixture f;
    f.options.admins = { QStringLiteral("Boss") };
    start(f);
    const Account boss = f.member(QStringLiteral("Boss"));
    QVERIFY(f.bindRights());
    const Account a = f.guest();
    const Account b = f.guest();
    const int cups = f.state(a).tickets;
    const int fee = ServerContext::entryFee(f.options, Config::GAME_NAME_DOTS_AND_BOXES);
    Pipe pa, pb;
    QVERIFY(join(f, pa, a) >= 0);
    QVERIFY(join(f, pb, b) >= 0);
    QList<QByteArray> heard;
    QVERIFY(untilPlaying(pa, heard));
    QVERIFY(untilPlaying(pb, heard));
    if (removed) {
        DataClass kick = session(boss, Codes::REQUEST_REMOVE_PLAYER);
        kick.report.emplace().userID = a.id;
        QCOMPARE(exchange(f.port(), kick)->response, Codes::RESPONSE_OK);
        QVERIFY(pa.waitClosed(3000));
    } else {
        // The quit dialog: the leave message, then the pipeline closes.
        pa.sendGameRequest(Codes::GAME_REQUEST_GB_REMOVE_PLAYER);
        pa.close();
    }

    Pipe again;
    QVERIFY(again.open(f.port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    const DataClass first = head(nextBody(again));
    QCOMPARE(first.state, Codes::LOBBY_STATE_GB_MATCH_MAKING);
    QCOMPARE(f.state(a).tickets, cups - 2 * fee);
    // The match a left plays on without them, the bot in their seat.
    score(pb, kTarget);
    int winner = Codes::NO_PLAYER;
    untilClosed(pb, &winner);
    QVERIFY(winner >= 0);
}

QTEST_GUILESS_MAIN(TestServerRejoin)
#include "tst_server_rejoin.moc"
