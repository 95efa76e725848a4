// The lobby framework with a test engine, from the handshake to state 5: message order, bot
// fill, seat changes, seat replacement on a lost pipeline, awards, refused handshakes, the
// keep-alive and the chat room.

#include "RaceEngine.h"
#include "ServerFixture.h"

#include "protocol/Clock.h"
#include "protocol/Timings.h"
#include "settings/SettingsFile.h"
#include "startup/Config.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>

#include <array>
#include <memory>

using namespace lumeno;
using namespace lumeno::test;

namespace {

struct Seen
{
    QList<DataClass> envelopes;
    QList<QByteArray> raw;
};

// Reads until `stop` holds for a message or the time runs out.
template <class Pred> Seen readUntil(Pipe &p, Pred stop, int timeoutMs = 3000)
{
    Seen seen;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QByteArray body = p.next(timeoutMs - int(t.elapsed()));
        if (body.isNull())
            break;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        if (!d || d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
            continue;
        seen.envelopes.append(*d);
        seen.raw.append(body);
        if (stop(*d))
            break;
    }
    return seen;
}

// What the engine saw of its bots' dials: at the start of the match, and for a seat a bot took
// over. The engine runs on the hub's thread.
struct DialLog
{
    QMutex mutex;
    QList<double> atStart;
    QList<double> takenOver;
};

class DialEngine : public RaceEngine
{
public:
    explicit DialEngine(std::shared_ptr<DialLog> log)
        : RaceEngine(2, 40)
        , m_log(std::move(log))
    {
    }
    void start(server::MatchContext &ctx) override
    {
        {
            QMutexLocker lock(&m_log->mutex);
            for (int s = 0; s < seatCount(); ++s) {
                if (ctx.isBot(s))
                    m_log->atStart.append(ctx.botStrength(s));
            }
        }
        RaceEngine::start(ctx);
    }
    void onSeatTakenByBot(server::MatchContext &ctx, int seat) override
    {
        {
            QMutexLocker lock(&m_log->mutex);
            m_log->takenOver.append(ctx.botStrength(seat));
        }
        RaceEngine::onSeatTakenByBot(ctx, seat);
    }

private:
    std::shared_ptr<DialLog> m_log;
};

bool isState(const DataClass &d, int state)
{
    return d.state == state && d.request == 0 && d.gameRequest == 0 && d.response == 0;
}

} // namespace

class TestServerLobby : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        f = std::make_unique<ServerFixture>();
        dials = std::make_shared<DialLog>();
        f->options.engines.insert(
            Config::GAME_NAME_DOTS_AND_BOXES, [log = dials] { return std::make_unique<DialEngine>(log); });
    }
    void cleanup() { f.reset(); }

    void soloMatchWithBot();
    void botsArriveOneByOne();
    void resultWaitsForTheDecidingMove_data();
    void resultWaitsForTheDecidingMove();
    void twoPlayersAndALostPipeline();
    void leavingBeforeTheMatchRefundsTheCup();
    void matchmakingByRating();
    void botStrengthFromTheSettingsFile();
    void waitingLobbiesComeTogether();
    void refusedHandshakes_data();
    void refusedHandshakes();
    void keepAliveCarriesTheLobbyState();
    void defaultKeepAliveComesBeforeTheClientGivesUp();
    void chatRoom();

private:
    void startServer() { QVERIFY2(f->start(), qPrintable(f->server.errorString())); }
    // A player's rating in the game, as stored.
    server::RatingRow rating(const Account &a) const
    {
        server::Store store(f->dbPath(), QStringLiteral("test-rating-reader"));
        server::RatingRow row;
        store.readRating(a.id, Config::GAME_NAME_DOTS_AND_BOXES, row);
        return row;
    }
    // Stores a rating for `a` in the game before a match.
    void setRating(const Account &a, double rating)
    {
        server::Store store(f->dbPath(), QStringLiteral("test-rating-writer"));
        server::RatingRow row;
        row.accountId = a.id;
        row.gameKey = Config::GAME_NAME_DOTS_AND_BOXES;
        row.rating = rating;
        row.deviation = 80;
        row.matches = 30;
        QVERIFY(store.putRating(row));
    }
    QList<double> dialsAtStart()
    {
        QMutexLocker lock(&dials->mutex);
        return dials->atStart;
    }
    QList<double> dialsTakenOver()
    {
        QMutexLocker lock(&dials->mutex);
        return dials->takenOver;
    }
    std::unique_ptr<ServerFixture> f;
    std::shared_ptr<DialLog> dials;
};

void TestServerLobby::soloMatchWithBot()
{
    f->options.botWaitMs = 30;
    startServer();
    const Account a = f->guest();
    setRating(a, 1620);
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));

    auto hello = p.nextEnvelope();
    QVERIFY(hello);
    QCOMPARE(hello->response, 100);
    QCOMPARE(hello->state, Codes::LOBBY_STATE_GB_MATCH_MAKING);
    QCOMPARE(hello->loadingPercent, 50);
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);

    const Seen lobby = readUntil(p, [](const DataClass &d) { return d.state == 3; });
    QVERIFY(lobby.envelopes.size() >= 4);
    const DataClass &settings = lobby.envelopes[0];
    QCOMPARE(settings.request, Codes::REQUEST_SYNC_GAME_SETTINGS);
    QCOMPARE(*settings.gameSettings->playerIDs, (QList<int> { a.id, -1 }));
    QCOMPARE(settings.gameSettings->yourPosition, 0);
    QCOMPARE(settings.gameSettings->gameDimension, 5);
    QCOMPARE(settings.gameSettings->gamerTags->first(), a.gamerTag);
    const DataClass &added = lobby.envelopes[1];
    QCOMPARE(added.gameRequest, Codes::GAME_REQUEST_GB_ADD_PLAYER);
    QCOMPARE(added.account->position, 1);
    QVERIFY(added.account->id > 0 && added.account->id != a.id);
    QVERIFY(!added.account->gamerTag.isEmpty());
    QCOMPARE(added.loadingPercent, 100);
    QVERIFY(isState(lobby.envelopes[2], Codes::LOBBY_STATE_GB_LOADING));
    QVERIFY(isState(lobby.envelopes.last(), Codes::LOBBY_STATE_DB_PLAYING));
    for (const QByteArray &raw : lobby.raw)
        QVERIFY2(raw.contains("\"loadingPercent\":"), raw.constData());

    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    // The bot plays at the player's level: the dial of a 1620 rating.
    QTRY_COMPARE(dialsAtStart().size(), 1);
    QVERIFY(qAbs(dialsAtStart().first() - 0.6) < 0.001);
    for (int i = 0; i < 3; ++i)
        p.sendGameRequest(RaceEngine::kPoint);
    const Seen end = readUntil(p, [](const DataClass &d) { return d.state == 5; });
    int result = -1, showWinner = -1, finished = -1;
    for (int i = 0; i < end.envelopes.size(); ++i) {
        const DataClass &d = end.envelopes[i];
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER)
            result = i;
        else if (d.state == 4 && showWinner < 0 && d.request == 0)
            showWinner = i;
        else if (d.state == 5)
            finished = i;
    }
    QVERIFY(result >= 0 && result < showWinner && showWinner < finished);
    const GameSettings &gs = *end.envelopes[result].gameSettings;
    QCOMPARE(gs.winner, 0);
    QCOMPARE(gs.givenScore, 10);
    QCOMPARE(gs.givenCoins, 20);
    QVERIFY(p.waitClosed(3000));

    const AccountData s = f->state(a);
    QCOMPARE(s.coins, 120);
    QCOMPARE(s.tickets, 4);
    QCOMPARE(s.score, 10);
    QCOMPARE(s.lastCoinChargeAmount, 20);
    // Stored with the awards: the win against the bot raised the rating.
    const server::RatingRow r = rating(a);
    QCOMPARE(r.matches, 31);
    QVERIFY(r.rating > 1620);
    QVERIFY(r.deviation < 90);
    const auto lotteries = f->call(a, Codes::REQUEST_GET_MY_LOTTERIES);
    QCOMPARE(lotteries->lotteries->size(), 1);
    QCOMPARE(lotteries->lotteries->first().purchasedTickets, 1);
}

void TestServerLobby::botsArriveOneByOne()
{
    f->options.engines.insert(
        Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(4, 60000); });
    f->options.botWaitMs = 100;
    f->options.botArrivalMs = 120;
    f->options.botArrivalSpreadMs = 60;
    f->options.fullLobbyMs = 250;
    startServer();
    const Account a = f->guest();
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QVERIFY(p.nextEnvelope()); // seated
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> added;
    QList<int> percents;
    qint64 playing = -1;
    readUntil(
        p,
        [&](const DataClass &d) {
            if (d.gameRequest == Codes::GAME_REQUEST_GB_ADD_PLAYER) {
                added.append(clock.elapsed());
                percents.append(d.loadingPercent);
            }
            if (d.state == 3)
                playing = clock.elapsed();
            return playing >= 0;
        },
        5000);
    QCOMPARE(added.size(), 3);
    QCOMPARE(percents, (QList<int> { 50, 75, 100 })); // one seat at a time
    for (int i = 1; i < 3; ++i)
        QVERIFY2(added[i] - added[i - 1] >= 120 - 20, qPrintable(QString::number(added[i] - added[i - 1])));
    // The full lobby stays a moment before the match.
    QVERIFY2(playing - added.last() >= 250 - 20, qPrintable(QString::number(playing - added.last())));
}

void TestServerLobby::resultWaitsForTheDecidingMove_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("pauseMs"); // at least this long between the deciding move and the result
    QTest::newRow("the game's pause") << 100 << 400;
    QTest::newRow("shortened to a quarter") << 25 << 100;
}

void TestServerLobby::resultWaitsForTheDecidingMove()
{
    QFETCH(int, percent);
    QFETCH(int, pauseMs);
    f->options.engines.insert(
        Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(2, 60000); });
    f->options.botWaitMs = 30;
    f->options.decidingMovePauseMs.insert(Config::GAME_NAME_DOTS_AND_BOXES, 400); // the game's, from the settings
    f->options.lastMovePausePercent = percent;
    startServer();
    const Account a = f->guest();
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    readUntil(p, [](const DataClass &d) { return d.state == 3; });
    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    for (int i = 0; i < 3; ++i)
        p.sendGameRequest(RaceEngine::kPoint);
    QElapsedTimer sinceMove;
    int points = 0; // the bot never scores: every point is ours
    readUntil(p, [&](const DataClass &d) {
        if (d.gameRequest == RaceEngine::kProgress && ++points == RaceEngine::kTarget)
            sinceMove.start();
        return d.request == Codes::REQUEST_SYNC_GAME_WINNER;
    });
    QVERIFY(sinceMove.isValid());
    // The board stays: the result comes no sooner than the pause, and still comes.
    QVERIFY2(sinceMove.elapsed() >= pauseMs - 20, qPrintable(QString::number(sinceMove.elapsed())));
    QVERIFY2(sinceMove.elapsed() < 400 + 2000, qPrintable(QString::number(sinceMove.elapsed())));
}

void TestServerLobby::twoPlayersAndALostPipeline()
{
    startServer();
    const Account a = f->guest();
    const Account b = f->guest();
    setRating(a, 1180); // close enough to b's rating for one table
    setRating(b, 1140);
    Pipe pa, pb;
    QVERIFY(pa.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(pa.nextEnvelope()->response, 100);
    pa.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QCOMPARE(pa.nextEnvelope()->request, Codes::REQUEST_SYNC_GAME_SETTINGS);

    QVERIFY(pb.open(f->port(), session(b, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(pb.nextEnvelope()->response, 100);
    const auto joined = pa.nextEnvelope();
    QCOMPARE(joined->gameRequest, Codes::GAME_REQUEST_GB_ADD_PLAYER);
    QCOMPARE(joined->account->id, b.id);
    QCOMPARE(joined->account->position, 1);
    pb.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    const auto settingsB = pb.nextEnvelope();
    QCOMPARE(*settingsB->gameSettings->playerIDs, (QList<int> { a.id, b.id }));
    QCOMPARE(settingsB->gameSettings->yourPosition, 1);

    for (Pipe *p : { &pa, &pb })
        readUntil(*p, [](const DataClass &d) { return d.state == 3; });
    pa.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    pb.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    QVERIFY(!pb.next().isNull()); // the engine's first message: the match runs
    pb.close(); // b is lost; a bot takes the seat and plays on

    const Seen end = readUntil(
        pa, [](const DataClass &d) { return d.state == 5; }, 5000);
    QVERIFY(!end.envelopes.isEmpty());
    QCOMPARE(end.envelopes.last().state, 5);
    // The bot in b's seat played at b's level, the dial of a 1140 rating.
    QCOMPARE(dialsTakenOver().size(), 1);
    QVERIFY(qAbs(dialsTakenOver().first() - 0.2) < 0.001);
    bool sawResult = false;
    for (const DataClass &d : end.envelopes) {
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER) {
            sawResult = true;
            QCOMPARE(d.gameSettings->winner, 1); // the bot in b's seat won
            QCOMPARE(d.gameSettings->givenCoins, 0);
            QCOMPARE(d.gameSettings->givenScore, 2);
        }
    }
    QVERIFY(sawResult);
    QTRY_COMPARE(f->state(a).score, 2);
    const AccountData lost = f->state(b);
    QCOMPARE(lost.coins, 100);
    QCOMPARE(lost.score, 0);
    QCOMPARE(lost.tickets, 4); // the cup was spent on entering
    // For the rating the player who left lost the match to everyone: a beat b, whatever the
    // bot in b's seat did.
    QVERIFY(rating(b).rating < 1140);
    QCOMPARE(rating(b).matches, 31);
    QVERIFY(rating(a).rating > 1180);
}

void TestServerLobby::matchmakingByRating()
{
    // Lobbies of two seats; the window takes 100 rating points at once and widens to 800 over
    // the bot wait. The windows widen on the test's clock; the bots come on the real one.
    ManualClock clock;
    clock.setEpochMs(Clock::instance().epochMs());
    Clock::setInstance(&clock);
    const auto restore = qScopeGuard([this] {
        f.reset();
        Clock::setInstance(nullptr);
    });
    f->options.botWaitMs = 2000;
    f->options.ratingWindow = 100;
    f->options.ratingWindowWidest = 800;
    startServer();
    struct Player
    {
        Account account;
        Pipe pipe;
        QList<int> seats; // the ids of the lobby's seats in its settings
    };
    std::array<Player, 5> players;
    const double ratings[] = { 1200, 1800, 1230, 1400, 1900 };
    for (int i = 0; i < 5; ++i) {
        players[i].account = f->guest();
        setRating(players[i].account, ratings[i]);
    }
    auto join = [&](Player &p) {
        QVERIFY(p.pipe.open(f->port(), session(p.account, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        QCOMPARE(p.pipe.nextEnvelope()->response, 100);
        p.pipe.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        const auto settings = p.pipe.nextEnvelope();
        QCOMPARE(settings->request, Codes::REQUEST_SYNC_GAME_SETTINGS);
        p.seats = *settings->gameSettings->playerIDs;
    };
    auto seesJoin = [](Player &p, int timeoutMs) {
        const Seen seen = readUntil(
            p.pipe, [](const DataClass &d) { return d.gameRequest == Codes::GAME_REQUEST_GB_ADD_PLAYER; },
            timeoutMs);
        return seen.envelopes.isEmpty() || seen.envelopes.last().gameRequest != Codes::GAME_REQUEST_GB_ADD_PLAYER
            ? 0
            : seen.envelopes.last().account->id;
    };
    Player &a = players[0], &b = players[1], &c = players[2], &d = players[3], &e = players[4];
    join(a);
    join(b);
    // 1800 is too far from 1200 for a fresh lobby: b waits in a lobby of its own.
    QCOMPARE(b.seats, (QList<int> { b.account.id, -1 }));
    join(c);
    // 1230 sits with 1200.
    QCOMPARE(c.seats, (QList<int> { a.account.id, c.account.id }));
    QCOMPARE(seesJoin(a, 1000), c.account.id);
    // Later b's window is wide enough for 1400.
    clock.advance(1300);
    join(d);
    QCOMPARE(d.seats, (QList<int> { b.account.id, d.account.id }));
    QCOMPARE(seesJoin(b, 1000), d.account.id);
    // 1900 finds no open lobby and is not kept waiting past the bot wait: a bot sits down.
    QElapsedTimer waited;
    waited.start();
    join(e);
    QCOMPARE(e.seats, (QList<int> { e.account.id, -1 }));
    const int bot = seesJoin(e, 4000);
    QVERIFY(bot > 0);
    QVERIFY2(waited.elapsed() < 2000 + 1500, qPrintable(QString::number(waited.elapsed())));
}

void TestServerLobby::botStrengthFromTheSettingsFile()
{
    const QString path = QFileInfo(f->dbPath()).dir().filePath(QStringLiteral("settings.toml"));
    const auto writeSettings = [&path](const QByteArray &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    };
    QVERIFY(writeSettings("[matches]\nbot_wait_ms = 30\nbot_strength = 0.25\n"));
    f->options.settingsFile = path;
    startServer();
    // Plays up to the match's start, where the engine reads its bot's dial.
    const auto playUntilTheStart = [&](const Account &a) {
        Pipe p;
        QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        QCOMPARE(p.nextEnvelope()->response, 100);
        p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        readUntil(p, [](const DataClass &d) { return d.state == Codes::LOBBY_STATE_DB_PLAYING; });
        p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    };
    const Account a = f->guest();
    setRating(a, 1620);
    // Every bot at the file's strength, whatever the player's rating.
    playUntilTheStart(a);
    QTRY_COMPARE(dialsAtStart().size(), 1);
    QCOMPARE(dialsAtStart().first(), 0.25);
    // After a reload to "rating", the next lobby's bot meets the player's level again.
    QVERIFY(writeSettings("[matches]\nbot_wait_ms = 30\nbot_strength = \"rating\"\n"));
    const server::ReloadOutcome reloaded = f->server.reloadSettings();
    QVERIFY2(reloaded.applied, qPrintable(reloaded.summary()));
    const Account b = f->guest();
    setRating(b, 1620);
    playUntilTheStart(b);
    QTRY_COMPARE(dialsAtStart().size(), 2);
    QVERIFY(qAbs(dialsAtStart().last() - 0.6) < 0.001);
}

void TestServerLobby::waitingLobbiesComeTogether()
{
    // The windows widen on the test's clock (100 points at once, 800 at the bot wait), while
    // bots would come only after a minute of real time.
    ManualClock clock;
    clock.setEpochMs(Clock::instance().epochMs());
    Clock::setInstance(&clock);
    const auto restore = qScopeGuard([this] {
        f.reset();
        Clock::setInstance(nullptr);
    });
    f->options.botWaitMs = 60000;
    f->options.ratingWindow = 100;
    f->options.ratingWindowWidest = 800;
    startServer();
    const Account a = f->guest(), b = f->guest();
    setRating(a, 1200);
    setRating(b, 1800);
    const int cups = f->state(a).tickets;
    Pipe pa, pb;
    const auto join = [&](Pipe &p, const Account &who) {
        QVERIFY(p.open(f->port(), session(who, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        QCOMPARE(p.nextEnvelope()->response, 100);
        p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        const auto settings = p.nextEnvelope();
        QCOMPARE(settings->request, Codes::REQUEST_SYNC_GAME_SETTINGS);
        QCOMPARE(*settings->gameSettings->playerIDs, (QList<int> { who.id, Codes::NO_PLAYER }));
    };
    const auto added = [](const DataClass &d) { return d.gameRequest == Codes::GAME_REQUEST_GB_ADD_PLAYER; };
    join(pa, a);
    clock.advance(1000);
    join(pb, b);
    // Half the bot wait: a window of 450 points does not reach 600 apart.
    clock.advance(29000);
    QVERIFY(readUntil(pa, added, 600).envelopes.isEmpty());
    // Now a's window (about 650 points) takes b as it would take b arriving now: b moves to
    // a's lobby, gets its settings with both seats and a sees b sit down.
    clock.advance(18000);
    const Seen moved = readUntil(pb, [](const DataClass &d) { return d.request == Codes::REQUEST_SYNC_GAME_SETTINGS; });
    QVERIFY(!moved.envelopes.isEmpty());
    const GameSettings &gs = *moved.envelopes.last().gameSettings;
    QCOMPARE(*gs.playerIDs, (QList<int> { a.id, b.id }));
    QCOMPARE(gs.yourPosition, 1);
    const Seen joined = readUntil(pa, added);
    QVERIFY(!joined.envelopes.isEmpty());
    QCOMPARE(joined.envelopes.last().account->id, b.id);
    QCOMPARE(joined.envelopes.last().account->position, 1);
    // The full table plays with no bot; b's entry fee went along and is kept by the match.
    for (Pipe *p : { &pa, &pb }) {
        const Seen start = readUntil(*p, [](const DataClass &d) { return d.state == Codes::LOBBY_STATE_DB_PLAYING; });
        QVERIFY(!start.envelopes.isEmpty() && start.envelopes.last().state == Codes::LOBBY_STATE_DB_PLAYING);
        p->sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    }
    for (int i = 0; i < RaceEngine::kTarget; ++i)
        pa.sendGameRequest(RaceEngine::kPoint);
    const Seen result = readUntil(pb, [](const DataClass &d) { return d.request == Codes::REQUEST_SYNC_GAME_WINNER; });
    QVERIFY(!result.envelopes.isEmpty());
    QCOMPARE(result.envelopes.last().gameSettings->winner, 0);
    QVERIFY(dialsAtStart().isEmpty());
    QCOMPARE(f->state(b).tickets, cups - 1);
    QCOMPARE(f->state(a).tickets, cups - 1);
}

void TestServerLobby::leavingBeforeTheMatchRefundsTheCup()
{
    startServer();
    const Account a = f->guest();
    const Account b = f->guest();
    Pipe pa, pb;
    QVERIFY(pa.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(pa.nextEnvelope()->response, 100);
    pa.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QCOMPARE(pa.nextEnvelope()->request, Codes::REQUEST_SYNC_GAME_SETTINGS);
    QTRY_COMPARE(f->state(a).tickets, 4);
    // b's pipeline opens and is lost before b's settings went out; a sees the seat fill and empty.
    QVERIFY(pb.open(f->port(), session(b, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(pb.nextEnvelope()->response, 100);
    QCOMPARE(pa.nextEnvelope()->gameRequest, Codes::GAME_REQUEST_GB_ADD_PLAYER);
    pb.close();
    const auto removed = pa.nextEnvelope();
    QCOMPARE(removed->gameRequest, Codes::GAME_REQUEST_GB_REMOVE_PLAYER);
    QCOMPARE(removed->account->position, 1);
    QCOMPARE(removed->loadingPercent, 50);
    QTRY_COMPARE(f->state(b).tickets, 5);
    pa.close();
    QTRY_COMPARE(f->state(a).tickets, 5);
}

void TestServerLobby::refusedHandshakes_data()
{
    QTest::addColumn<int>("prepare");
    QTest::addColumn<int>("cups");
    // "own", "made up", or "another's" (a valid credential of another account)
    QTest::addColumn<QString>("credential");
    QTest::addColumn<int>("response");
    const QString own = QStringLiteral("own"), madeUp = QStringLiteral("made up"),
                  others = QStringLiteral("another's");
    QTest::newRow("no cups") << Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER << 0 << own
                             << Codes::RESPONSE_LOW_POINTS;
    QTest::newRow("bad credential") << Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER << 5 << madeUp
                                    << Codes::RESPONSE_CREDENTIAL_EXPIRED;
    QTest::newRow("another account's credential")
        << Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER << 5 << others << Codes::RESPONSE_CREDENTIAL_EXPIRED;
    QTest::newRow("game without engine") << Codes::REQUEST_PREPARE_QW_PLAYER << 5 << own << -100;
    QTest::newRow("league") << Codes::REQUEST_PLAY_IN_LEAGUE << 5 << own << -100;
    QTest::newRow("chat room, bad credential")
        << Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER << 5 << madeUp << Codes::RESPONSE_CREDENTIAL_EXPIRED;
    QTest::newRow("chat room, another account's credential")
        << Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER << 5 << others << Codes::RESPONSE_CREDENTIAL_EXPIRED;
}

void TestServerLobby::refusedHandshakes()
{
    QFETCH(int, prepare);
    QFETCH(int, cups);
    QFETCH(QString, credential);
    QFETCH(int, response);
    f->options.startCups = cups;
    startServer();
    Account a = f->guest();
    if (credential == QLatin1String("made up"))
        a.credential = QStringLiteral("not-a-credential");
    else if (credential == QLatin1String("another's"))
        a.credential = f->guest().credential;
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, prepare)));
    const auto r = p.nextEnvelope();
    QVERIFY(r);
    QCOMPARE(r->response, response);
    QVERIFY(p.waitClosed(3000));
    a = f->guest(); // the server still answers
    QVERIFY(a.id > 0);
}

void TestServerLobby::keepAliveCarriesTheLobbyState()
{
    f->options.keepAliveMs = 40;
    startServer();
    const Account a = f->guest();
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    int acks = 0;
    QElapsedTimer t;
    t.start();
    while (acks < 3 && t.elapsed() < 3000) {
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(p.next(1000)));
        if (d && d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE) {
            ++acks;
            QCOMPARE(d->state, Codes::LOBBY_STATE_GB_MATCH_MAKING);
            QCOMPARE(d->loadingPercent, 50);
            p.sendGameRequest(Codes::GAME_REQUEST_GB_ACKNOWLEDGE);
        }
    }
    QCOMPARE(acks, 3);
}

// The client drops a pipeline that stays silent for its silence bound; the server's keep-alive
// must reach it first. The sweep that sends it runs at least once a second, so a keep-alive may go
// out up to a second after it is due. The fixtures set their own value; this is the shipped one.
void TestServerLobby::defaultKeepAliveComesBeforeTheClientGivesUp()
{
    const int keepAlive = server::ServerOptions {}.keepAliveMs;
    const int silence = Timings {}.pipelineSilenceMs;
    QVERIFY(keepAlive > 0);
    QVERIFY2(keepAlive + 1000 < silence,
        qPrintable(QStringLiteral("%1 ms against %2 ms").arg(keepAlive).arg(silence)));
}

void TestServerLobby::chatRoom()
{
    startServer();
    const Account a = f->guest();
    const Account b = f->guest();
    Pipe pa;
    QVERIFY(pa.open(f->port(), session(a, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QCOMPARE(pa.nextEnvelope()->response, 100);
    auto recent = JsonHelper::GetObject<ChatRoomClass>(QString::fromUtf8(pa.next()));
    QCOMPARE(recent->gameRequest, Codes::GAME_REQUEST_CR_SET_LAST_MESSAGES);
    QVERIFY(recent->lastMessages && recent->lastMessages->isEmpty());
    pa.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);

    ChatRoomClass line;
    line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    line.message = QStringLiteral("سلام");
    line.newMessage.emplace().message = line.message;
    pa.send(*JsonHelper::GetUtf8(line));
    const auto relayed = JsonHelper::GetObject<ChatRoomClass>(QString::fromUtf8(pa.next()));
    QCOMPARE(relayed->gameRequest, Codes::GAME_REQUEST_GB_SEND_MESSAGE);
    QCOMPARE(relayed->newMessage->ownerID, a.id);
    QCOMPARE(relayed->newMessage->ownerName, a.gamerTag);
    QCOMPARE(relayed->newMessage->message, QStringLiteral("سلام"));
    QVERIFY(relayed->newMessage->time > 0);
    QVERIFY(!relayed->newMessage->ownerNameColor.isEmpty());

    Pipe pb;
    QVERIFY(pb.open(f->port(), session(b, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QCOMPARE(pb.nextEnvelope()->response, 100);
    recent = JsonHelper::GetObject<ChatRoomClass>(QString::fromUtf8(pb.next()));
    QCOMPARE(recent->lastMessages->size(), 1);
    QCOMPARE(recent->lastMessages->first().ownerID, a.id);
    const auto online = exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_PLAYERS));
    QCOMPARE(online->onlinePlayers->value(QStringLiteral("Total")), 2);
}

QTEST_GUILESS_MAIN(TestServerLobby)
#include "tst_server_lobby.moc"
