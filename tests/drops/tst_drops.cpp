// A person's pipeline lost mid-match, in every game of the catalogue, on the real server: the
// seat goes to a bot that plays it on, the other person plays to the result and hears it, and
// the store holds the entry fee taken from both, the award given once to the one who stayed and
// nothing for the one who left.
//
// The rows come from the game catalogue, so a new game has its row as soon as it is listed. A
// game the server has no engine for is skipped; a game with an engine needs its scripted play
// below (short timings and what a person sends), or its row fails saying so.

#include "BattleBrainsEngine.h"
#include "BuiltInGames.h"
#include "ConnectFourEngine.h"
#include "DotsAndBoxesEngine.h"
#include "MenschEngine.h"
#include "QuizWarsEngine.h"
#include "ServerFixture.h"
#include "TapFastEngine.h"
#include "protocol/GameCatalogue.h"
#include "protocol/records/BB_Data.h"
#include "protocol/records/C4_data.h"
#include "protocol/records/DB_Data.h"
#include "protocol/records/MenschClass.h"
#include "protocol/records/QW_Data.h"
#include "protocol/records/TF_Data.h"

#include <QSet>

#include <memory>

using namespace lumeno;
using namespace lumeno::test;
using namespace lumeno::server;

namespace {

template <class T> std::optional<T> decode(const QByteArray &body)
{
    try {
        return JsonHelper::GetObject<T>(body);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// How a person plays one game, and which seats' own moves a message shows. Turns a person
// must take stay long, so a match can end in time only when the bot in the lost seat plays.
class Play
{
public:
    virtual ~Play() = default;
    virtual void registerEngine(ServerOptions &options) = 0;
    // Answers a game message heard by the person at `seat`.
    virtual void answer(Pipe &, int seat, const QByteArray &body)
    {
        Q_UNUSED(seat)
        Q_UNUSED(body)
    }
    // The seats that made a move of their own in this message.
    virtual QList<int> movers(const QByteArray &body) = 0;
    // Whether seats take turns, and the seat whose turn this message opens (-1 for none).
    virtual bool turns() const { return false; }
    virtual int turnOf(const QByteArray &body)
    {
        Q_UNUSED(body)
        return -1;
    }
    // What the person about to be lost does with what they hear before that.
    virtual void early(Pipe &, const QByteArray &) { }
};

class DotsAndBoxesPlay : public Play
{
    static constexpr int kDimension = 5;
    QSet<int> m_filled;

public:
    bool turns() const override { return true; }
    int turnOf(const QByteArray &body) override
    {
        const auto d = decode<DB_Data>(body);
        return d && d->gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN ? d->currentTurn : -1;
    }
    void registerEngine(ServerOptions &o) override
    {
        DotsAndBoxesOptions fast;
        fast.dimension = kDimension;
        fast.turnMs = 60000;
        DotsAndBoxesEngine::registerWith(o, fast);
    }
    void answer(Pipe &p, int seat, const QByteArray &body) override
    {
        movers(body); // both people's messages keep the board known
        const auto d = decode<DB_Data>(body);
        if (!d || d->gameRequest != Codes::GAME_REQUEST_GB_CHANGE_TURN || d->currentTurn != seat)
            return;
        for (int row = 0; row < kDimension; ++row) {
            for (int column = 0; column < kDimension; ++column) {
                if (row % 2 == column % 2 || m_filled.contains(row * kDimension + column))
                    continue;
                DB_Data line;
                line.gameRequest = Codes::GAME_REQUEST_DB_FILL_LINE;
                line.fillRow = row;
                line.fillColumn = column;
                p.send(*JsonHelper::GetUtf8(line));
                return;
            }
        }
    }
    QList<int> movers(const QByteArray &body) override
    {
        const auto d = decode<DB_Data>(body);
        if (!d || d->gameRequest != Codes::GAME_REQUEST_DB_FILL_LINE)
            return {};
        m_filled.insert(d->fillRow * kDimension + d->fillColumn);
        return { d->fillWith };
    }
};

class ConnectFourPlay : public Play
{
    int m_heights[6] = {};

public:
    bool turns() const override { return true; }
    int turnOf(const QByteArray &body) override
    {
        const auto d = decode<C4_data>(body);
        return d && d->gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN ? d->currentTurn : -1;
    }
    void registerEngine(ServerOptions &o) override
    {
        ConnectFourEngine::registerWith(o, { .turnMs = 60000, .botPauseMinMs = 5, .botPauseMaxMs = 20 });
    }
    void answer(Pipe &p, int seat, const QByteArray &body) override
    {
        movers(body); // both people's messages keep the columns known
        const auto d = decode<C4_data>(body);
        if (!d || d->gameRequest != Codes::GAME_REQUEST_GB_HIGHLIGHT_PLAYER || d->currentTurn != seat)
            return;
        int column = 0;
        while (column < 5 && m_heights[column] >= 6)
            ++column;
        C4_data drop;
        drop.gameRequest = Codes::GAME_REQUEST_C4_FILL_COLUMN;
        drop.fillColumn = column;
        p.send(*JsonHelper::GetUtf8(drop));
    }
    QList<int> movers(const QByteArray &body) override
    {
        const auto d = decode<C4_data>(body);
        if (!d || d->gameRequest != Codes::GAME_REQUEST_C4_FILL_COLUMN)
            return {};
        if (d->fillColumn >= 0 && d->fillColumn < 6)
            m_heights[d->fillColumn] = qMax(m_heights[d->fillColumn], 6 - d->fillRow);
        return { d->fillWith };
    }
};

class MenschPlay : public Play
{
    int m_turn = -1;

public:
    bool turns() const override { return true; }
    int turnOf(const QByteArray &body) override
    {
        const auto d = decode<MenschClass>(body);
        return d && d->gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN ? d->currentTurn : -1;
    }
    void registerEngine(ServerOptions &o) override
    {
        MenschOptions fast = MenschOptions {}.paced(0);
        fast.turnMs = 60000;
        fast.moveStepMs = 1;
        fast.pathMarginMs = 1;
        fast.passPauseMs = 1;
        fast.finishedGraceMs = 60000;
        MenschEngine::registerWith(o, fast);
    }
    void answer(Pipe &p, int seat, const QByteArray &body) override
    {
        const auto g = decode<MenschClass>(body);
        if (!g)
            return;
        switch (g->gameRequest) {
        case Codes::GAME_REQUEST_GB_CHANGE_TURN:
            m_turn = g->currentTurn;
            if (m_turn == seat)
                p.sendGameRequest(Codes::GAME_REQUEST_MCH_ROLL_DICE);
            return;
        case Codes::GAME_REQUEST_MCH_ROLL_DICE:
            if (m_turn == seat && g->movablePawns && !g->movablePawns->isEmpty()) {
                MenschClass pick;
                pick.gameRequest = Codes::GAME_REQUEST_MCH_MOVE_PAWN;
                pick.pawn = g->movablePawns->first();
                p.send(*JsonHelper::GetUtf8(pick));
            }
            return;
        case Codes::GAME_REQUEST_MCH_MOVE_PAWN:
            if (m_turn == seat)
                p.sendGameRequest(Codes::GAME_REQUEST_MCH_MOVE_PAWN_FINISHED);
            return;
        default:
            return;
        }
    }
    QList<int> movers(const QByteArray &body) override
    {
        const auto g = decode<MenschClass>(body);
        if (!g || g->gameRequest != Codes::GAME_REQUEST_MCH_MOVE_PAWN || !g->pawnsMoves
            || g->pawnsMoves->isEmpty())
            return {};
        return { g->pawnsMoves->first().player };
    }
};

// The people never tap: the bots race. The one about to be lost takes the lead first, so that
// the leader's progress others hear shows the bot in that seat going on.
class TapFastPlay : public Play
{
    QHash<int, int> m_best;
    bool m_tapped = false;

public:
    void registerEngine(ServerOptions &o) override
    {
        TapFastEngine::registerWith(o,
            { .count = 25,
                .hintPrice = 10,
                .seed = 0,
                .bots = { .weakestFindMs = 80,
                    .strongestFindMs = 60,
                    .weakestMistakePermille = 0,
                    .strongestMistakePermille = 0,
                    .firstLookMs = 400 } });
    }
    void early(Pipe &p, const QByteArray &body) override
    {
        // The race is on once the bots' first taps are heard.
        const auto g = decode<TF_Data>(body);
        if (m_tapped || !g || g->gameRequest != Codes::GAME_REQUEST_TF_UPDATE_PROGRESS)
            return;
        m_tapped = true;
        for (int n = 1; n <= 12; ++n) {
            TF_Data tap;
            tap.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
            tap.fillWith = n;
            p.send(*JsonHelper::GetUtf8(tap));
        }
    }
    QList<int> movers(const QByteArray &body) override
    {
        const auto g = decode<TF_Data>(body);
        if (!g || g->gameRequest != Codes::GAME_REQUEST_TF_UPDATE_PROGRESS || !g->progresses)
            return {};
        int &best = m_best[g->progresses->mvpPosition];
        if (g->progresses->mvpValue <= best)
            return {};
        best = g->progresses->mvpValue;
        return { g->progresses->mvpPosition };
    }
};

// The people never answer: the bots race.
class BattleBrainsPlay : public Play
{
public:
    void registerEngine(ServerOptions &o) override
    {
        BattleBrainsOptions fast;
        fast.bots.minThinkMs = 40;
        fast.bots.maxThinkMs = 60;
        fast.bots.harderMs = 5;
        fast.bots.firstLookMs = 300;
        BattleBrainsEngine::registerWith(o, fast);
    }
    QList<int> movers(const QByteArray &body) override
    {
        const auto g = decode<BB_Data>(body);
        if (!g || g->gameRequest != Codes::GAME_REQUEST_BB_UPDATE_PROGRESS || !g->progresses)
            return {};
        return { g->progresses->index };
    }
};

// Every person answers each question at once; a question waits for every seat's answer.
class QuizWarsPlay : public Play
{
    QSet<int> m_answered; // the seats already heard on the open question

public:
    void registerEngine(ServerOptions &o) override
    {
        QuizWarsEngine::registerWith(o,
            { .questions = 4,
                .revealMs = 20,
                .answerMs = 60000,
                .resultMs = 20,
                .removePrice = 10,
                .seed = 0,
                .bank = nullptr,
                .bots = { .slowestDelayMs = 60, .quickestDelayMs = 20 } });
    }
    void answer(Pipe &p, int, const QByteArray &body) override
    {
        const auto g = decode<QW_Data>(body);
        if (!g || g->gameRequest != Codes::GAME_REQUEST_QW_SET_QUESTION)
            return;
        QW_Data choice;
        choice.gameRequest = Codes::GAME_REQUEST_QW_SET_CHOICE;
        choice.question.emplace().answer = 1;
        p.send(*JsonHelper::GetUtf8(choice));
    }
    QList<int> movers(const QByteArray &body) override
    {
        const auto g = decode<QW_Data>(body);
        if (!g)
            return {};
        if (g->gameRequest == Codes::GAME_REQUEST_QW_SHOW_OPTIONS)
            m_answered.clear();
        if (g->gameRequest != Codes::GAME_REQUEST_QW_SYNC_CHOICES || !g->choices)
            return {};
        QList<int> fresh;
        for (const QW_Choice &c : *g->choices) {
            if (!m_answered.contains(c.player)) {
                m_answered.insert(c.player);
                fresh.append(c.player);
            }
        }
        return fresh;
    }
};

std::unique_ptr<Play> playFor(std::string_view key)
{
    if (key == WireNames::GAME_NAME_DOTS_AND_BOXES)
        return std::make_unique<DotsAndBoxesPlay>();
    if (key == WireNames::GAME_NAME_CONNECT_4)
        return std::make_unique<ConnectFourPlay>();
    if (key == WireNames::GAME_NAME_MENSCH)
        return std::make_unique<MenschPlay>();
    if (key == WireNames::GAME_NAME_TAP_FAST)
        return std::make_unique<TapFastPlay>();
    if (key == WireNames::GAME_NAME_BATTLE_BRAINS)
        return std::make_unique<BattleBrainsPlay>();
    if (key == WireNames::GAME_NAME_QUIZWARS)
        return std::make_unique<QuizWarsPlay>();
    return nullptr;
}

struct Person
{
    Account account;
    Pipe pipe;
    int seat = -1;
    int lastState = 0;
    bool closed = false;
    bool silent = false; // hears but no longer answers
    std::optional<GameSettings> result;
};

} // namespace

class TestDrops : public QObject
{
    Q_OBJECT

    // Reads what `person` hears within `ms`, lets the game's play answer it and hands each
    // message to `heard`. False once the pipeline is closed.
    static bool pump(Person &person, Play &play, int ms,
        const std::function<void(const DataClass &, const QByteArray &)> &heard = {})
    {
        if (person.closed)
            return false;
        const QByteArray body = person.pipe.next(ms);
        if (body.isNull()) {
            person.closed = person.pipe.socket().state() != QAbstractSocket::ConnectedState
                && person.pipe.socket().bytesAvailable() == 0;
            return !person.closed;
        }
        const auto d = decode<DataClass>(body);
        if (!d || d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
            return true;
        if (d->state != 0)
            person.lastState = d->state;
        if (d->request == Codes::REQUEST_SYNC_GAME_SETTINGS && d->gameSettings)
            person.seat = d->gameSettings->yourPosition;
        if (d->request == Codes::REQUEST_SYNC_GAME_WINNER && d->gameSettings)
            person.result = *d->gameSettings;
        if (heard)
            heard(*d, body);
        if (person.seat >= 0 && !person.silent)
            play.answer(person.pipe, person.seat, body);
        return true;
    }

private slots:
    void lostSeatPlaysOnToTheResult_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < GameCatalogue::count(); ++i)
            QTest::newRow(GameCatalogue::kGames[i].nameEnglish) << i;
    }

    void lostSeatPlaysOnToTheResult()
    {
        QFETCH(int, row);
        const GameInfo &game = GameCatalogue::kGames[row];
        {
            ServerOptions offered;
            registerBuiltInGames(offered);
            if (!offered.engines.contains(game.keyString()))
                QSKIP("the server has no engine for this game");
        }
        const std::unique_ptr<Play> play = playFor(game.key);
        QVERIFY2(play, "this game has an engine but no scripted play in this test: add one");

        ServerFixture f;
        f.options.botWaitMs = 300;
        f.options.botMoveDelayMs = 5;
        f.options.pageLoadMs = 50;
        f.options.gameReadyTimeoutMs = 60000;
        play->registerEngine(f.options);
        QVERIFY2(f.start(), qPrintable(f.server.errorString()));

        Person lost, stays;
        lost.account = f.guest();
        stays.account = f.guest();
        QVERIFY(lost.account.id > 0 && stays.account.id > 0);
        const AccountData lostBefore = f.state(lost.account);
        const AccountData staysBefore = f.state(stays.account);
        for (Person *p : { &lost, &stays }) {
            QVERIFY(p->pipe.open(f.port(), session(p->account, game.prepareCode)));
            p->pipe.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        }

        // Both reach the game's page; a page that says so tells the server it is ready.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000
            && (lost.lastState != game.playingState || stays.lastState != game.playingState)) {
            pump(lost, *play, 5);
            pump(stays, *play, 5);
        }
        QCOMPARE(lost.lastState, game.playingState);
        QCOMPARE(stays.lastState, game.playingState);
        QVERIFY(lost.seat >= 0 && stays.seat >= 0 && lost.seat != stays.seat);
        if (game.sendsGameReady) {
            for (Person *p : { &lost, &stays })
                p->pipe.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
        }

        // Both play until the other person has heard a few moves; then one pipeline is lost, in a
        // game of turns just as that seat's turn opens, before its person could act on it.
        int movesHeard = 0;
        bool drop = false;
        const auto countMoves = [&](const DataClass &, const QByteArray &body) {
            movesHeard += int(play->movers(body).size());
            drop = drop || (!play->turns() && movesHeard >= 3);
        };
        const auto early = [&](const DataClass &, const QByteArray &body) {
            play->early(lost.pipe, body);
            if (play->turns() && movesHeard >= 2 && play->turnOf(body) == lost.seat)
                drop = lost.silent = true;
        };
        while (clock.elapsed() < 15000 && !drop && stays.lastState == game.playingState) {
            pump(lost, *play, 5, early);
            pump(stays, *play, 5, countMoves);
        }
        QVERIFY2(drop, "the match did not get going");
        QVERIFY2(!stays.result, "the match ended before the drop");
        lost.pipe.close();

        // The other person plays to the result; the lost seat keeps moving meanwhile.
        int lostSeatMoves = 0;
        const auto watch = [&](const DataClass &, const QByteArray &body) {
            lostSeatMoves += int(play->movers(body).count(lost.seat));
        };
        while (clock.elapsed() < 30000 && stays.lastState != Codes::LOBBY_STATE_GB_FINISHED
            && pump(stays, *play, 20, watch)) { }
        QVERIFY2(stays.result, "the result never came");
        QCOMPARE(stays.lastState, Codes::LOBBY_STATE_GB_FINISHED);
        QVERIFY2(lostSeatMoves > 0, "nobody played the lost seat");
        const int winner = stays.result->winner;
        QVERIFY2(winner == Codes::WINNER_DRAW || (winner >= 0 && winner < game.seats),
            qPrintable(QString::number(winner)));

        // The result says what the store gave, and the store gave it once.
        const bool won = winner == stays.seat;
        QCOMPARE(stays.result->givenCoins, won ? f.options.winnerCoins : 0);
        QCOMPARE(stays.result->givenScore, won ? f.options.winnerScore : f.options.loserScore);
        QTRY_VERIFY(f.server.connectionCount() == 0);
        const AccountData staysAfter = f.state(stays.account);
        QCOMPARE(staysAfter.tickets, staysBefore.tickets - game.entryFee);
        QCOMPARE(staysAfter.coins, staysBefore.coins + stays.result->givenCoins);
        QCOMPARE(staysAfter.score, staysBefore.score + stays.result->givenScore);
        // The one who left paid to enter and gets nothing back, whatever the bot made of the seat.
        const AccountData lostAfter = f.state(lost.account);
        QCOMPARE(lostAfter.tickets, lostBefore.tickets - game.entryFee);
        QCOMPARE(lostAfter.coins, lostBefore.coins);
        QCOMPARE(lostAfter.score, lostBefore.score);
    }
};

QTEST_GUILESS_MAIN(TestDrops)
#include "tst_drops.moc"
