// The Tap Fast engine on a recording match context: taps judged per player, what each player
// hears, the hint and its charge, the winner, garbage from a client, a flood of taps, bots
// racing each other and people over many seeded matches, and a seat a bot takes over.

#include "FakeMatchContext.h"
#include "ServerTexts.h"
#include "TapFastEngine.h"
#include "protocol/Codes.h"
#include "protocol/records/TF_Data.h"

#include <QTest>

#include <map>
#include <random>

using namespace lumeno;
using namespace lumeno::server;

namespace {

QByteArray tapBody(int number)
{
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
    d.fillWith = number;
    return *JsonHelper::GetUtf8(d);
}

QByteArray hintBody()
{
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_HINT_POWERUP;
    return *JsonHelper::GetUtf8(d);
}

// Four human seats with a purse each; records what every seat was sent.
struct Context : FakeMatchContext
{
    QMap<int, int> coins { { 0, 100 }, { 1, 100 }, { 2, 100 }, { 3, 100 } };
    int charges = 0;
    QMap<int, QString> languages;
    Context() { bots = { false, false, false, false }; }
    QString language(int seat) const override { return languages.value(seat); }
    // Payments answer at once unless held back, as the store's queue may.
    bool holdPayments = false;
    QList<std::function<void()>> heldPayments;
    void spendCoins(int seat, int amount, std::function<void(bool)> done) override
    {
        ++charges;
        auto pay = [this, seat, amount, done] {
            const bool paid = !isBot(seat) && coins.value(seat) >= amount;
            if (paid)
                coins[seat] -= amount;
            done(paid);
        };
        if (holdPayments)
            heldPayments.append(pay);
        else
            pay();
    }
    QList<TF_Data> to(int seat) const
    {
        QList<TF_Data> out;
        for (const auto &[s, body] : direct) {
            if (s == seat)
                out.append(*JsonHelper::GetObject<TF_Data>(body));
        }
        return out;
    }
    int count(int seat, int gameRequest) const
    {
        int n = 0;
        for (const TF_Data &d : to(seat))
            n += d.gameRequest == gameRequest ? 1 : 0;
        return n;
    }
};

struct Match
{
    Context ctx;
    TapFastEngine engine;
    explicit Match(TapFastEngine::Options o = { .count = 25, .hintPrice = 10, .seed = 7, .bots = {} })
        : engine(o)
    {
        engine.start(ctx);
    }
    void tap(int seat, int number) { engine.onPlayerMessage(ctx, seat, tapBody(number)); }
    // Taps `seat`'s next numbers `n` times.
    void advance(int seat, int n)
    {
        for (int i = 0; i < n; ++i)
            tap(seat, engine.rules().next(seat));
    }
    QList<int> progress() const
    {
        QList<int> out;
        for (int s = 0; s < 4; ++s)
            out.append(engine.rules().progress(s));
        return out;
    }
};

// A match run on simulated time: bots move when the engine asked, scripted people tap their
// next number at a steady interval without mistakes.
class RaceContext : public MatchContext
{
public:
    QList<bool> bots;
    QMap<int, int> humanIntervalMs; // seat -> interval of a scripted person
    double strength = 0.5; // every bot's dial
    qint64 now = 0;
    int winner = -1;
    std::mt19937 rng;

    RaceContext(QList<bool> botSeats, quint32 seed)
        : bots(std::move(botSeats))
        , rng(seed)
    {
    }
    int seatCount() const override { return int(bots.size()); }
    bool isBot(int seat) const override { return bots.value(seat); }
    int playerId(int seat) const override { return 900 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("s%1").arg(seat); }
    void sendTo(int, const QByteArray &) override { }
    void broadcast(const QByteArray &) override { }
    void startTimer(int, int) override { }
    void cancelTimer(int) override { }
    void scheduleBotMove(int seat, int ms) override { m_events.insert({ now + qMax(0, ms), seat }); }
    void finish(int seat) override { winner = seat; }
    quint32 random(quint32 bound) override { return bound ? rng() % bound : 0; }
    qint64 nowMs() const override { return now; }
    double botStrength(int) const override { return strength; }

    // Runs until someone wins or `limitMs` passes; returns the winner's seat or -1.
    int run(TapFastEngine &engine, qint64 limitMs = 600000)
    {
        engine.start(*this);
        for (auto it = humanIntervalMs.cbegin(); it != humanIntervalMs.cend(); ++it)
            m_events.insert({ it.value(), -1 - it.key() });
        while (winner < 0 && !m_events.empty() && m_events.begin()->first <= limitMs) {
            const auto [at, who] = *m_events.begin();
            m_events.erase(m_events.begin());
            now = at;
            if (who >= 0) {
                if (isBot(who))
                    engine.botMove(*this, who);
                continue;
            }
            const int seat = -1 - who;
            if (isBot(seat))
                continue; // a bot has taken this seat over
            engine.onPlayerMessage(*this, seat, tapBody(engine.rules().next(seat)));
            m_events.insert({ now + humanIntervalMs.value(seat), who });
        }
        return winner;
    }

private:
    std::multimap<qint64, int> m_events; // time -> bot seat, or -1 - seat of a person
};

} // namespace

class TestTapFastEngine : public QObject
{
    Q_OBJECT

private slots:
    void settingsCarryTheShuffledBoardAndPrice();
    void tapsJudgedPerPlayer_data();
    void tapsJudgedPerPlayer();
    void progressValuesAndLeader();
    void hint_data();
    void hint();
    void hintWhilePaymentIsPending();
    void firstToTheEndWins();
    void garbageChangesNothing_data();
    void garbageChangesNothing();
    void floodOfTapsTouchesOnlyItsPlayer();
    void botsRaceEachOther();
    void dialEnds_data();
    void dialEnds();
    void peopleAgainstBots_data();
    void peopleAgainstBots();
    void botTakesOverALostSeat();
};

void TestTapFastEngine::settingsCarryTheShuffledBoardAndPrice()
{
    TapFastEngine engine({ .count = 25, .hintPrice = 15, .seed = 0, .bots = {} });
    QCOMPARE(engine.seatCount(), 4);
    QCOMPARE(engine.playingState(), Codes::LOBBY_STATE_TF_PLAYING);
    GameSettings first, second;
    engine.fillSettings(first);
    engine.fillSettings(second);
    QList<int> sorted = *first.numbers;
    std::sort(sorted.begin(), sorted.end());
    QList<int> expected;
    for (int n = 1; n <= 25; ++n)
        expected.append(n);
    QCOMPARE(sorted, expected);
    QVERIFY(*first.numbers != expected); // shuffled (a sorted draw is one in 25!)
    QCOMPARE(*second.numbers, *first.numbers); // every seat races on the same board
    QCOMPARE(first.powerUpPrice->value(TapFastEngine::kHintPriceKey), 15);
    // Another match, another board.
    TapFastEngine other({ .count = 25, .hintPrice = 15, .seed = 0, .bots = {} });
    QVERIFY(other.numbers() != engine.numbers());
}

void TestTapFastEngine::tapsJudgedPerPlayer_data()
{
    QTest::addColumn<QList<QPoint>>("taps"); // (seat, number)
    QTest::addColumn<QList<int>>("progress");
    QTest::addColumn<QList<int>>("resets"); // resets sent to each seat
    QTest::newRow("right taps move each player on") << QList<QPoint> { { 0, 1 }, { 1, 1 }, { 0, 2 }, { 0, 3 },
        { 2, 1 } } << QList<int> { 3, 1, 1, 0 } << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("a wrong tap resets only its player")
        << QList<QPoint> { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 1, 1 }, { 1, 2 }, { 1, 4 } }
        << QList<int> { 3, 0, 0, 0 } << QList<int> { 0, 1, 0, 0 };
    QTest::newRow("a repeated number is wrong") << QList<QPoint> { { 2, 1 }, { 2, 2 }, { 2, 2 } }
                                                << QList<int> { 0, 0, 0, 0 } << QList<int> { 0, 0, 1, 0 };
    QTest::newRow("after a reset the race starts again at 1") << QList<QPoint> { { 3, 1 }, { 3, 9 }, { 3, 2 },
        { 3, 1 }, { 3, 2 } } << QList<int> { 0, 0, 0, 2 } << QList<int> { 0, 0, 0, 2 };
    QTest::newRow("numbers off the board are wrong") << QList<QPoint> { { 1, 1 }, { 1, 0 }, { 0, 26 },
        { 0, -3 } } << QList<int> { 0, 0, 0, 0 } << QList<int> { 2, 1, 0, 0 };
}

void TestTapFastEngine::tapsJudgedPerPlayer()
{
    QFETCH(QList<QPoint>, taps);
    QFETCH(QList<int>, progress);
    QFETCH(QList<int>, resets);
    Match m;
    for (const QPoint &t : taps)
        m.tap(t.x(), t.y());
    QCOMPARE(m.progress(), progress);
    for (int s = 0; s < 4; ++s)
        QCOMPARE(m.ctx.count(s, Codes::GAME_REQUEST_TF_RESET_PROGRESS), resets[s]);
    QVERIFY(m.ctx.sent.isEmpty()); // everything is addressed to a seat
    QCOMPARE(m.ctx.finishedWith, -2);
}

void TestTapFastEngine::progressValuesAndLeader()
{
    Match m;
    m.advance(0, 2); // 8 %
    m.advance(1, 3); // 12 %: the leader
    const TF_Data toZero = m.ctx.to(0).last();
    QCOMPARE(toZero.gameRequest, Codes::GAME_REQUEST_TF_UPDATE_PROGRESS);
    QCOMPARE(toZero.progresses->myValue, 8);
    QCOMPARE(toZero.progresses->mvpValue, 12);
    QCOMPARE(toZero.progresses->mvpPosition, 1);
    QCOMPARE(m.ctx.to(1).last().progresses->myValue, 12);
    QCOMPARE(m.ctx.to(3).last().progresses->myValue, 0);
    // Every correct tap reaches every seat once.
    for (int s = 0; s < 4; ++s)
        QCOMPARE(m.ctx.count(s, Codes::GAME_REQUEST_TF_UPDATE_PROGRESS), 5);

    // Seat 0 draws level: the one who got there first still leads.
    m.advance(0, 1);
    QCOMPARE(m.ctx.to(2).last().progresses->mvpPosition, 1);
    QCOMPARE(m.ctx.to(2).last().progresses->mvpValue, 12);

    // The leader falls back: every seat hears the new leader, the fallen one its own 0.
    m.ctx.direct.clear();
    m.tap(1, 20);
    QCOMPARE(m.ctx.to(1).first().gameRequest, Codes::GAME_REQUEST_TF_RESET_PROGRESS);
    QCOMPARE(m.ctx.to(1).last().progresses->myValue, 0);
    for (int s = 0; s < 4; ++s) {
        QCOMPARE(m.ctx.to(s).last().progresses->mvpPosition, 0);
        QCOMPARE(m.ctx.to(s).last().progresses->mvpValue, 12);
    }
    // Someone behind falls back: only they hear of it.
    m.advance(2, 1);
    m.ctx.direct.clear();
    m.tap(2, 7);
    QCOMPARE(m.ctx.to(2).size(), 2);
    QCOMPARE(m.ctx.to(2).last().progresses->myValue, 0);
    QVERIFY(m.ctx.to(0).isEmpty() && m.ctx.to(1).isEmpty() && m.ctx.to(3).isEmpty());
}

void TestTapFastEngine::hint_data()
{
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QList<int>>("responses");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("coinsAfter");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("charges"); // a used hint is refused before any charge
    QTest::newRow("granted once and charged once")
        << 10 << 100 << QList<int> { Codes::RESPONSE_OK, Codes::RESPONSE_NOK }
        << QStringList { QString(), ServerTexts::text(Text::HintAlreadyUsed, u"EN") } << 90 << "EN" << 1;
    QTest::newRow("refused when the player cannot pay")
        << 10 << 9 << QList<int> { Codes::RESPONSE_NOK }
        << QStringList { ServerTexts::text(Text::NotEnoughCoinsForHint, u"EN") } << 9 << QString() << 1;
    QTest::newRow("exactly the price is enough")
        << 10 << 10 << QList<int> { Codes::RESPONSE_OK } << QStringList { QString() } << 0 << "EN" << 1;
    QTest::newRow("a free hint still once")
        << 0 << 0 << QList<int> { Codes::RESPONSE_OK, Codes::RESPONSE_NOK }
        << QStringList { QString(), ServerTexts::text(Text::HintAlreadyUsed, u"EN") } << 0 << "EN" << 0;
    QTest::newRow("a Persian player reads Persian refusals")
        << 10 << 9 << QList<int> { Codes::RESPONSE_NOK, Codes::RESPONSE_NOK }
        << QStringList { QStringLiteral("سکه ت برای راهنما کافی نیست."),
               QStringLiteral("سکه ت برای راهنما کافی نیست.") }
        << 9 << "FA" << 2; // an unpaid hint may be tried again
}

void TestTapFastEngine::hint()
{
    QFETCH(int, price);
    QFETCH(int, coins);
    QFETCH(QList<int>, responses);
    QFETCH(QStringList, messages);
    QFETCH(int, coinsAfter);
    QFETCH(QString, language);
    QFETCH(int, charges);
    Match m({ .count = 25, .hintPrice = price, .seed = 3, .bots = {} });
    m.ctx.coins[2] = coins;
    m.ctx.languages[2] = language;
    for (int i = 0; i < responses.size(); ++i)
        m.engine.onPlayerMessage(m.ctx, 2, hintBody());
    const QList<TF_Data> answers = m.ctx.to(2);
    QCOMPARE(answers.size(), responses.size());
    for (int i = 0; i < answers.size(); ++i) {
        QCOMPARE(answers[i].gameRequest, Codes::GAME_REQUEST_TF_HINT_POWERUP);
        QCOMPARE(answers[i].response, responses[i]);
        QCOMPARE(answers[i].message, messages[i]);
    }
    QCOMPARE(m.ctx.coins[2], coinsAfter);
    QCOMPARE(m.ctx.charges, charges);
    // The hint belongs to its player: the others may still buy theirs.
    m.engine.onPlayerMessage(m.ctx, 1, hintBody());
    QCOMPARE(m.ctx.to(1).last().response, price <= 100 ? Codes::RESPONSE_OK : Codes::RESPONSE_NOK);
    QCOMPARE(m.ctx.to(0).size() + m.ctx.to(3).size(), 0);
    // Nothing about the race changed.
    QCOMPARE(m.progress(), (QList<int> { 0, 0, 0, 0 }));
}

void TestTapFastEngine::hintWhilePaymentIsPending()
{
    Match m;
    m.ctx.holdPayments = true;
    m.engine.onPlayerMessage(m.ctx, 0, hintBody());
    m.engine.onPlayerMessage(m.ctx, 0, hintBody()); // asked again before the store answered
    QCOMPARE(m.ctx.charges, 1);
    QCOMPARE(m.ctx.to(0).size(), 1);
    QCOMPARE(m.ctx.to(0)[0].message, ServerTexts::text(Text::HintAlreadyUsed, u"EN"));
    m.advance(0, 2); // the race goes on meanwhile
    m.ctx.heldPayments.takeFirst()();
    const TF_Data granted = m.ctx.to(0).last();
    QCOMPARE(granted.gameRequest, Codes::GAME_REQUEST_TF_HINT_POWERUP);
    QCOMPARE(granted.response, Codes::RESPONSE_OK);
    QCOMPARE(m.ctx.coins[0], 90);
    // A payment that failed leaves the hint to buy later.
    m.ctx.coins[3] = 0;
    m.engine.onPlayerMessage(m.ctx, 3, hintBody());
    m.ctx.heldPayments.takeFirst()();
    QCOMPARE(m.ctx.to(3).last().message, ServerTexts::text(Text::NotEnoughCoinsForHint, u"EN"));
    m.ctx.coins[3] = 50;
    m.engine.onPlayerMessage(m.ctx, 3, hintBody());
    m.ctx.heldPayments.takeFirst()();
    QCOMPARE(m.ctx.to(3).last().response, Codes::RESPONSE_OK);
    QCOMPARE(m.ctx.coins[3], 40);
}

void TestTapFastEngine::firstToTheEndWins()
{
    Match m;
    m.advance(1, 24);
    m.advance(2, 20);
    QCOMPARE(m.ctx.finishedWith, -2);
    m.advance(1, 1);
    QCOMPARE(m.ctx.finishedWith, 1);
    const TF_Data last = m.ctx.to(2).last();
    QCOMPARE(last.progresses->myValue, 80);
    QCOMPARE(last.progresses->mvpValue, 100);
    QCOMPARE(last.progresses->mvpPosition, 1);
    // The race is over: taps and hints change nothing.
    m.ctx.direct.clear();
    m.advance(2, 5);
    m.engine.onPlayerMessage(m.ctx, 2, hintBody());
    QVERIFY(m.ctx.direct.isEmpty());
    QCOMPARE(m.engine.rules().progress(2), 20);
}

void TestTapFastEngine::garbageChangesNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("seat");
    QTest::newRow("not JSON") << QByteArray("{\"gameRequest\":1,") << 0;
    QTest::newRow("an array") << QByteArray("[1,2,3]") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("wrong type") << QByteArray("{\"gameRequest\":1,\"fillWith\":\"three\"}") << 0;
    QTest::newRow("unknown request") << QByteArray("{\"gameRequest\":77,\"fillWith\":4}") << 0;
    QTest::newRow("a server message") << QByteArray("{\"gameRequest\":3}") << 0;
    QTest::newRow("no such seat") << tapBody(1) << 9;
    QTest::newRow("negative seat") << tapBody(1) << -1;
}

void TestTapFastEngine::garbageChangesNothing()
{
    QFETCH(QByteArray, body);
    QFETCH(int, seat);
    Match m;
    m.advance(0, 3);
    m.ctx.direct.clear();
    m.engine.onPlayerMessage(m.ctx, seat, body);
    QCOMPARE(m.progress(), (QList<int> { 3, 0, 0, 0 }));
    QVERIFY(m.ctx.direct.isEmpty());
    QCOMPARE(m.ctx.charges, 0);
}

void TestTapFastEngine::floodOfTapsTouchesOnlyItsPlayer()
{
    Match m;
    m.advance(1, 4);
    m.advance(0, 2);
    m.ctx.direct.clear();
    for (int i = 0; i < 2000; ++i)
        m.tap(0, 25);
    // Within the second's budget every tap is judged and answered to the flooding player only;
    // the rest are dropped unanswered. Their bar went back once.
    const int budget = TapFastOptions {}.maxTapsPerSecond - 2;
    QCOMPARE(m.ctx.count(0, Codes::GAME_REQUEST_TF_RESET_PROGRESS), budget);
    QCOMPARE(m.ctx.count(0, Codes::GAME_REQUEST_TF_UPDATE_PROGRESS), 1);
    for (int s = 1; s < 4; ++s)
        QVERIFY(m.ctx.to(s).isEmpty());
    QCOMPARE(m.progress(), (QList<int> { 0, 4, 0, 0 }));
    // The others race on as before.
    m.advance(1, 1);
    QCOMPARE(m.ctx.to(1).last().progresses->myValue, 20);
    QCOMPARE(m.ctx.to(3).last().progresses->mvpPosition, 1);
    // A second later the flooding player's taps count again.
    m.ctx.now += 1000;
    m.tap(0, 1);
    QCOMPARE(m.engine.rules().progress(0), 1);
}

void TestTapFastEngine::botsRaceEachOther()
{
    const int matches = 200;
    QList<int> wins(4, 0);
    for (int i = 0; i < matches; ++i) {
        RaceContext ctx({ true, true, true, true }, quint32(1000 + i));
        TapFastEngine engine({ .count = 25, .hintPrice = 10, .seed = quint32(i + 1), .bots = {} });
        const int winner = ctx.run(engine);
        QVERIFY2(winner >= 0, qPrintable(QStringLiteral("match %1 did not end").arg(i)));
        QCOMPARE(engine.rules().progress(winner), 25);
        ++wins[winner];
    }
    // Bots of one strength: no seat is favoured.
    for (int s = 0; s < 4; ++s)
        QVERIFY2(wins[s] > matches / 8, qPrintable(QStringLiteral("seat %1 won %2").arg(s).arg(wins[s])));
}

void TestTapFastEngine::dialEnds_data()
{
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("minMeanMs");
    QTest::addColumn<int>("maxMeanMs");
    // The strongest bot is no quicker on average than a very quick person; the weakest is
    // slower than most adults.
    QTest::newRow("strongest") << 1.0 << TapFastBotStyle::kQuickestPersonBoardMs << 22000;
    QTest::newRow("weakest") << 0.0 << 50000 << 120000;
}

void TestTapFastEngine::dialEnds()
{
    QFETCH(double, strength);
    QFETCH(int, minMeanMs);
    QFETCH(int, maxMeanMs);
    // One bot races alone beside a person who never taps.
    qint64 total = 0, quickest = std::numeric_limits<qint64>::max();
    const int boards = 100;
    for (int i = 0; i < boards; ++i) {
        RaceContext ctx({ false, true, false, false }, quint32(300 + i));
        ctx.strength = strength;
        TapFastEngine engine({ .count = 25, .hintPrice = 10, .seed = quint32(i + 1), .bots = {} });
        QCOMPARE(ctx.run(engine), 1);
        total += ctx.now;
        quickest = qMin(quickest, ctx.now);
    }
    const qint64 mean = total / boards;
    QVERIFY2(mean >= minMeanMs && mean <= maxMeanMs, qPrintable(QStringLiteral("%1 ms on average").arg(mean)));
    QVERIFY2(quickest >= minMeanMs * 3 / 4, qPrintable(QStringLiteral("quickest board %1 ms").arg(quickest)));
}

void TestTapFastEngine::peopleAgainstBots_data()
{
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("minWins");
    QTest::addColumn<int>("maxWins");
    // A person who finds a number a second (a 25 s board) against three bots of one dial.
    QTest::newRow("beginner bots") << 0.0 << 90 << 100;
    QTest::newRow("strong bots") << 1.0 << 0 << 10;
}

void TestTapFastEngine::peopleAgainstBots()
{
    QFETCH(double, strength);
    QFETCH(int, minWins);
    QFETCH(int, maxWins);
    int wins = 0;
    for (int i = 0; i < 100; ++i) {
        RaceContext ctx({ false, true, true, true }, quint32(77 + i));
        ctx.humanIntervalMs[0] = 1000;
        ctx.strength = strength;
        TapFastEngine engine({ .count = 25, .hintPrice = 10, .seed = quint32(i + 1), .bots = {} });
        wins += ctx.run(engine) == 0 ? 1 : 0;
    }
    QVERIFY2(wins >= minWins && wins <= maxWins, qPrintable(QStringLiteral("%1 wins of 100").arg(wins)));
}

void TestTapFastEngine::botTakesOverALostSeat()
{
    Match m;
    m.advance(0, 5);
    QVERIFY(m.ctx.botMoves.isEmpty()); // four people: no bot moves
    m.ctx.bots[0] = true; // the pipeline of seat 0 was lost
    m.engine.onSeatTakenByBot(m.ctx, 0);
    QCOMPARE(m.ctx.botMoves, QList<int> { 0 });
    // The bot races on from where the player was, and bot seats are sent nothing.
    m.ctx.direct.clear();
    int moves = 0;
    while (m.ctx.finishedWith == -2 && moves < 1000) {
        m.engine.botMove(m.ctx, 0);
        ++moves;
    }
    QCOMPARE(m.ctx.finishedWith, 0);
    QVERIFY(moves >= 20);
    QVERIFY(m.ctx.to(0).isEmpty());
    QVERIFY(m.ctx.count(1, Codes::GAME_REQUEST_TF_UPDATE_PROGRESS) >= 20);
    // A bot move for a seat that is still a person's does nothing.
    Match people;
    people.engine.botMove(people.ctx, 1);
    QCOMPARE(people.progress(), (QList<int> { 0, 0, 0, 0 }));
}

QTEST_GUILESS_MAIN(TestTapFastEngine)
#include "tst_tapfastengine.moc"
