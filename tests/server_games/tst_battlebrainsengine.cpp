// The Battle Brains engine on a recording match context: the questions in both languages,
// answers judged per player (right, wrong, the second wrong and its reset), what each player
// hears, the rescue tube with its charge and its one save, the winner, garbage from a client,
// and bots racing each other and a seat a bot takes over, over many seeded matches.

#include "BattleBrainsEngine.h"
#include "FakeMatchContext.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/records/BB_Data.h"

#include <QRegularExpression>
#include <QTest>

#include <map>
#include <random>

using namespace lumeno;
using namespace lumeno::server;
using Problem = BattleBrainsQuestions::Problem;

namespace {

// The defaults give a race where 20 s of tube and a price of 10 apply unless a test overrides
// them. The seed has no default, so a test names its own and gets a repeatable question list.
BattleBrainsOptions options(quint32 seed, int questionCount = 120, int tubePrice = 10, int tubeMs = 20000)
{
    BattleBrainsOptions o;
    o.seed = seed;
    o.questionCount = questionCount;
    o.tubePrice = tubePrice;
    o.tubeMs = tubeMs;
    return o;
}

// A tap names the number the player chose, not the side of the button. The question is an optional
// member, so it has to be emplaced before its answer can be set.
QByteArray tapBody(int number)
{
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_TAP_NUMBER;
    d.question.emplace().answer = number;
    return *JsonHelper::GetUtf8(d);
}

QByteArray tubeBody()
{
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_POWERUP_TUBE;
    return *JsonHelper::GetUtf8(d);
}

// Four human seats with a purse each; the store answers a charge when the test says so.
struct Context : FakeMatchContext
{
    // A seat missing from this map counts as having 0 coins, because the payment looks it up with
    // value().
    QMap<int, int> coins { { 0, 100 }, { 1, 100 }, { 2, 100 }, { 3, 100 } };
    // Counts requests to the store, refused ones included, so an unchanged count shows that the
    // engine did not even ask.
    int charges = 0;
    bool storeAnswersAtOnce = true;
    QList<std::function<void()>> pendingCharges;
    QMap<int, QString> languages;
    Context() { bots = { false, false, false, false }; }
    QString language(int seat) const override { return languages.value(seat); }
    // The balance is checked when the payment runs, not when it is requested, so a delayed answer
    // sees the purse as it is by then. A bot's payment fails whatever its purse holds.
    void spendCoins(int seat, int amount, std::function<void(bool)> done) override
    {
        ++charges;
        // Seat, amount and callback are captured by value because the payment may run long after
        // this call has returned. The context itself is captured by pointer and must outlive the
        // queue.
        auto pay = [this, seat, amount, done] {
            const bool paid = !isBot(seat) && coins.value(seat) >= amount;
            if (paid)
                coins[seat] -= amount;
            // The coins are already gone when the callback hears true, so a refund made inside the
            // callback adds to the reduced balance.
            done(paid);
        };
        if (storeAnswersAtOnce)
            pay();
        else
            pendingCharges.append(pay);
    }
    void refundCoins(int seat, int amount) override { coins[seat] += amount; }
    // Decodes the private messages of one seat in the order they were sent, so last() is the
    // newest. A human seat starts with its opening question, and a size of 1 therefore means it
    // has heard nothing since.
    QList<BB_Data> to(int seat) const
    {
        QList<BB_Data> out;
        for (const auto &[s, body] : direct) {
            if (s == seat)
                out.append(*JsonHelper::GetObject<BB_Data>(body));
        }
        return out;
    }
    // Broadcasts are kept apart from the private messages, so a reply sent to one seat does not
    // show up here.
    QList<BB_Data> everyone() const
    {
        QList<BB_Data> out;
        for (const QByteArray &b : sent)
            out.append(*JsonHelper::GetObject<BB_Data>(b));
        return out;
    }
    QList<BB_Data> everyone(int gameRequest) const
    {
        QList<BB_Data> out;
        for (const BB_Data &d : everyone())
            if (d.gameRequest == gameRequest)
                out.append(d);
        return out;
    }
};

// The context is declared before the engine, so it is built first and destroyed last. The
// constructor already starts the match: the opening questions are in the context before a test
// makes its first move.
struct Match
{
    Context ctx;
    BattleBrainsEngine engine;
    explicit Match(BattleBrainsOptions o = options(11))
        : engine(o)
    {
        engine.start(ctx);
    }
    // A person answers after having read the question for a moment.
    void tap(int seat, int number)
    {
        // The clock has to move between taps, since an answer that comes too soon after the
        // previous one is ignored; 40 ms is too soon, 800 ms is well clear of that.
        ctx.now += 800;
        engine.onPlayerMessage(ctx, seat, tapBody(number));
    }
    // The current question is looked up again for each tap, because every judged answer moves the
    // seat on to another one. Each right answer is worth 5, so right(seat, 4) from the start
    // leaves the lane at 20.
    void right(int seat, int n = 1)
    {
        for (int i = 0; i < n; ++i)
            tap(seat, engine.current(seat).right);
    }
    // Taps the wrong number that the question really offers, so the engine judges a plausible
    // mistake and not a number it never showed.
    void wrong(int seat) { tap(seat, engine.current(seat).wrong); }
    // Leaves the clock alone, unlike tap(), so buying a tube does not use up any question time.
    void buyTube(int seat) { engine.onPlayerMessage(ctx, seat, tubeBody()); }
};

// Draws a list without an engine. The generator lives only for this call, so the same count and
// seed give the same problems; a bound of 0 is answered with 0 to keep the modulo from dividing by
// zero.
QList<Problem> seeded(int count, quint32 seed)
{
    std::mt19937 g(seed);
    return BattleBrainsQuestions::draw(
        count, [&g](quint32 bound) { return bound ? quint32(g() % bound) : 0u; });
}

// Works the answer out independently of the stored one. A division by zero or with a remainder
// gives -1, as 7 / 2 would, and since right answers must be 0 or more, such a problem cannot pass.
int evaluate(const Problem &p)
{
    switch (p.operation) {
    case BattleBrainsQuestions::Operation::Add:
        return p.a + p.b;
    case BattleBrainsQuestions::Operation::Subtract:
        return p.a - p.b;
    case BattleBrainsQuestions::Operation::Multiply:
        return p.a * p.b;
    case BattleBrainsQuestions::Operation::Divide:
        return p.b != 0 && p.a % p.b == 0 ? p.a / p.b : -1;
    }
    return -1;
}

// Reads the number back from a question's text in either set of digits.
QList<int> numbersIn(const QString &text)
{
    // Persian digits are turned into Latin ones first, because \d in a QRegularExpression matches
    // ASCII digits only by default. U+06F7 lies 7 above U+06F0 and becomes '7'.
    QString latin = text;
    for (QChar &c : latin)
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar('0' + (c.unicode() - 0x06F0));
    // Runs of digits come out in reading order, so a text with 12 and then 7 gives { 12, 7 },
    // ready to compare with the operands a and b.
    QList<int> out;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    for (auto it = number.globalMatch(latin); it.hasNext();)
        out.append(it.next().captured().toInt());
    return out;
}

// A match on simulated time: bots move when the engine asked; scripted people answer at a
// steady interval, always right.
class RaceContext : public MatchContext
{
public:
    // Not fixed for the whole match: run() sets a seat to true when its person drops.
    QList<bool> bots;
    QMap<int, int> humanIntervalMs;
    QMap<int, qint64> dropAtMs; // seat -> when its pipeline is lost
    QMap<int, double> strengths; // seat -> its bot's dial (the middle when unset)
    // Moves only when run() takes the next event, so a race of several minutes costs no real
    // waiting.
    qint64 now = 0;
    // Stays -1 until the engine calls finish(), which is also what ends the loop in run().
    int winner = -1;
    int answers = 0;
    // Serves the engine's random draws during the match, apart from the seed in the options. Both
    // have to be the same to replay a race.
    std::mt19937 rng;

    RaceContext(QList<bool> botSeats, quint32 seed)
        : bots(std::move(botSeats))
        , rng(seed)
    {
    }
    int seatCount() const override { return int(bots.size()); }
    bool isBot(int seat) const override { return bots.value(seat); }
    double botStrength(int seat) const override { return strengths.value(seat, 0.5); }
    int playerId(int seat) const override { return 900 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("s%1").arg(seat); }
    void sendTo(int, const QByteArray &) override { }
    void broadcast(const QByteArray &) override { ++answers; }
    // Timers are dropped, so no timeout reaches the engine in these races; time passes through bot
    // moves, answers and drops alone.
    void startTimer(int, int) override { }
    void cancelTimer(int) override { }
    // The delay is stored as an absolute time. A negative one counts as 0, so no event lands
    // before the present and the clock cannot run backwards.
    void scheduleBotMove(int seat, int ms) override { m_events.insert({ now + qMax(0, ms), seat }); }
    void finish(int seat) override { winner = seat; }
    quint32 random(quint32 bound) override { return bound ? rng() % bound : 0; }
    qint64 nowMs() const override { return now; }

    // Plays events in order of time until somebody finishes, and returns the winner, or -1 if the
    // queue runs dry or the next event lies past the limit. One number tells the event kinds
    // apart: seat 2 is 2 as a bot, -3 as a person and -102 as a drop. The ranges stay separate
    // while seats are below 99.
    int run(BattleBrainsEngine &engine, qint64 limitMs = 900000)
    {
        // The engine starts first, at time 0, so its opening bot moves are queued before the
        // people's events. Events with equal times keep the order in which they were inserted.
        engine.start(*this);
        for (auto it = humanIntervalMs.cbegin(); it != humanIntervalMs.cend(); ++it)
            m_events.insert({ it.value(), -1 - it.key() });
        for (auto it = dropAtMs.cbegin(); it != dropAtMs.cend(); ++it)
            m_events.insert({ it.value(), -100 - it.key() });
        while (winner < 0 && !m_events.empty() && m_events.begin()->first <= limitMs) {
            // The event is copied out before it is erased, since the handlers below add new events
            // to the same map.
            const auto [at, who] = *m_events.begin();
            m_events.erase(m_events.begin());
            now = at;
            if (who >= 0) {
                // A bot goes on only if the engine schedules its next move from here; nothing in
                // this loop requeues a bot.
                engine.botMove(*this, who);
            } else if (who <= -100) {
                // Undoes the encoding: -102 gives seat 2. The seat is marked as a bot before the
                // engine is told, so an isBot() call during the takeover already gets the new
                // answer.
                const int seat = -100 - who;
                bots[seat] = true;
                engine.onSeatTakenByBot(*this, seat);
            } else if (!isBot(-1 - who)) {
                // Reached only while the seat is still a person's. An answer queued before a drop
                // is discarded by the check above and not queued again, which ends the script of
                // that person.
                const int seat = -1 - who;
                engine.onPlayerMessage(*this, seat, tapBody(engine.current(seat).right));
                // Counted from the current event, so the pace stays even: an interval of 1300
                // gives answers at 1300, 2600, 3900 and so on.
                m_events.insert({ now + humanIntervalMs.value(seat), who });
            }
        }
        return winner;
    }

private:
    // A multimap, because several seats may act in the same millisecond and none of those events
    // may be lost.
    std::multimap<qint64, int> m_events; // bot seat; -1 - seat of a person; -100 - seat dropping
};

} // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// _data, so the two names of a pair must be changed together.
class TestBattleBrainsEngine : public QObject
{
    Q_OBJECT

private slots:
    void questionsAreSoundArithmetic();
    void settingsPerLanguage_data();
    void settingsPerLanguage();
    void firstQuestionToEveryPerson();
    void answersJudgedPerPlayer_data();
    void answersJudgedPerPlayer();
    void everyAnswerHeard();
    void answerBeforeTheQuestionShowsIsNotJudged();
    void streamStartsAgainAfterTheList();
    void tube_data();
    void tube();
    void tubeSavesOnce();
    void tubeTimesOut();
    void tubeRefusalInThePlayersLanguage();
    void tubeBeingPaidForIsNotSoldTwice();
    void tubePaidAfterTheRaceEndedIsGivenBack();
    void firstToTheFinishWins();
    void garbageChangesNothing_data();
    void garbageChangesNothing();
    void botsRaceEachOther();
    void dialEnds();
    void botTakesOverALostSeat();
};

void TestBattleBrainsEngine::questionsAreSoundArithmetic()
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        const QList<Problem> problems = seeded(200, seed);
        QCOMPARE(problems.size(), 200);
        int rightOnRight = 0;
        for (const Problem &p : problems) {
            QCOMPARE(evaluate(p), p.right);
            QVERIFY(p.wrong != p.right);
            QVERIFY(p.wrong >= 0 && p.right >= 0);
            QVERIFY(qAbs(p.wrong - p.right) <= 10);
            QVERIFY(p.rightOption() != p.leftOption());
            // On two booleans, != is true when exactly one holds. It fails both when neither
            // button shows the right answer and when both do.
            QVERIFY((p.rightOption() == p.right) != (p.leftOption() == p.right)); // exactly one
            // An even split of 200 problems would put 100 on the right button; the check after the
            // loop allows 40 either way for chance.
            rightOnRight += p.rightOnRightButton ? 1 : 0;
        }
        // The right answer is not always on the same side.
        QVERIFY2(rightOnRight > 60 && rightOnRight < 140, qPrintable(QString::number(rightOnRight)));
    }
}

void TestBattleBrainsEngine::settingsPerLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("persianDigits");
    QTest::addColumn<QString>("questionMark");
    QTest::newRow("English") << QStringLiteral("EN") << false << QStringLiteral("?");
    QTest::newRow("Persian") << QStringLiteral("FA") << true << QStringLiteral("؟");
    QTest::newRow("unknown: English") << QString() << false << QStringLiteral("?");
}

void TestBattleBrainsEngine::settingsPerLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, persianDigits);
    QFETCH(QString, questionMark);
    // The price is 15 and not the default 10, so the settings must have taken it from the options
    // to pass.
    BattleBrainsEngine engine(options(5, 120, 15));
    QCOMPARE(engine.seatCount(), 4);
    QCOMPARE(engine.playingState(), Codes::LOBBY_STATE_HR_PLAYING);
    GameSettings gs;
    engine.fillSeatSettings(gs, 1, language);
    QCOMPARE(gs.powerUpPrice->value(BattleBrainsEngine::kTubePriceKey), 15);
    QCOMPARE(gs.questions->size(), 120);
    static const QRegularExpression latinDigit(QStringLiteral("[0-9]"));
    static const QRegularExpression persianDigit(QStringLiteral("[\\x{06F0}-\\x{06F9}]"));
    for (int i = 0; i < gs.questions->size(); ++i) {
        const Question &q = gs.questions->at(i);
        const Problem &p = engine.problems()[i];
        QCOMPARE(q.index, i);
        QCOMPARE(q.answer, 0); // which option is right stays on the server
        // Compares operands in order, so a text with a and b swapped fails even where the result
        // would be the same.
        QCOMPARE(numbersIn(q.questionText), (QList<int> { p.a, p.b }));
        QVERIFY(q.questionText.endsWith(questionMark));
        // Together with the next check this demands one set of digits per text: a Persian question
        // with a single Latin digit left in it fails.
        QCOMPARE(q.questionText.contains(latinDigit), !persianDigits);
        QCOMPARE(q.questionText.contains(persianDigit), persianDigits);
        QCOMPARE(
            QList<int>({ q.rightOption, q.leftOption }), QList<int>({ p.rightOption(), p.leftOption() }));
    }
    // The encoded settings carry no answer either.
    DataClass msg;
    // The search is for the quoted key, so even a harmless answer of 0 would fail if it were
    // written out.
    msg.gameSettings = gs;
    QVERIFY(!JsonHelper::GetUtf8(msg)->contains("\"answer\""));
    // Every language reads the same problems.
    GameSettings other;
    // Another seat and a fixed language, compared by operands alone since the digits may differ.
    engine.fillSeatSettings(other, 0, QStringLiteral("FA"));
    for (int i = 0; i < other.questions->size(); ++i)
        QCOMPARE(numbersIn(other.questions->at(i).questionText), numbersIn(gs.questions->at(i).questionText));
}

void TestBattleBrainsEngine::firstQuestionToEveryPerson()
{
    Context ctx;
    ctx.bots = { false, true, false, true };
    BattleBrainsEngine engine(options(3));
    engine.start(ctx);
    for (int seat : { 0, 2 }) {
        QCOMPARE(ctx.to(seat).size(), 1);
        const BB_Data first = ctx.to(seat).first();
        QCOMPARE(first.gameRequest, Codes::GAME_REQUEST_BB_SET_QUESTION);
        // No verdict yet: 0 is apart from the 1, 2 and 3 that judged answers bring.
        QCOMPARE(first.response, 0);
        QVERIFY(first.question);
        QCOMPARE(first.question->index, 0);
    }
    // Bot seats get a scheduled move in place of a question, in seat order.
    QCOMPARE(ctx.botMoves, (QList<int> { 1, 3 }));
    QVERIFY(ctx.sent.isEmpty());
}

void TestBattleBrainsEngine::answersJudgedPerPlayer_data()
{
    QTest::addColumn<QString>("answers"); // r = right, w = wrong
    QTest::addColumn<QList<int>>("verdicts");
    QTest::addColumn<int>("progress");
    QTest::addColumn<int>("mistakes");
    // A right answer adds 5, so three of them make 15.
    QTest::newRow("right answers move on") << "rrr" << QList<int> { 1, 1, 1 } << 15 << 0;
    QTest::newRow("the first wrong is allowed") << "rrw" << QList<int> { 1, 1, 2 } << 10 << 1;
    QTest::newRow("right answers do not give the mistake back")
        << "wrrr" << QList<int> { 2, 1, 1, 1 } << 15 << 1;
    // The lane goes 5, 10, stays at 10 on the first wrong, rises to 15, and the second wrong sends
    // it to 0. The reset clears the mistake as well, hence 0 in the last column.
    QTest::newRow("the second wrong resets") << "rrwrw" << QList<int> { 1, 1, 2, 1, 3 } << 0 << 0;
    // 5, then a mistake, then a reset to 0; after that 5, 10 and one fresh mistake, which leaves
    // 10 and 1.
    QTest::newRow("after a reset one mistake is allowed again")
        << "rwwrrw" << QList<int> { 1, 2, 3, 1, 1, 2 } << 10 << 1;
    QTest::newRow("and the next second wrong resets again")
        << "wwrwrw" << QList<int> { 2, 3, 1, 2, 1, 3 } << 0 << 0;
}

void TestBattleBrainsEngine::answersJudgedPerPlayer()
{
    QFETCH(QString, answers);
    QFETCH(QList<int>, verdicts);
    QFETCH(int, progress);
    QFETCH(int, mistakes);
    Match m;
    m.right(3, 2); // another player's race is their own
    for (const QChar c : answers) {
        if (c == QLatin1Char('r'))
            m.right(1);
        else
            m.wrong(1);
    }
    QList<int> heard;
    const QList<BB_Data> toOne = m.ctx.to(1);
    for (int i = 1; i < toOne.size(); ++i) { // the first is the opening question
        QCOMPARE(toOne[i].gameRequest, Codes::GAME_REQUEST_BB_SET_QUESTION);
        // The question after the i-th answer has index i whatever the verdict was: a reset takes
        // the progress away but does not rewind the questions.
        QCOMPARE(toOne[i].question->index, i);
        heard.append(toOne[i].response);
    }
    QCOMPARE(heard, verdicts);
    QCOMPARE(m.engine.rules().progress(1), progress);
    QCOMPARE(m.engine.rules().mistakes(1), mistakes);
    // Seat 3 made its 10 before seat 1 began, so this shows that mistakes and resets in one lane
    // leave another alone.
    QCOMPARE(m.engine.rules().progress(3), 10);
    QCOMPARE(m.ctx.to(0).size(), 1);
    QCOMPARE(m.ctx.to(2).size(), 1);
}

void TestBattleBrainsEngine::everyAnswerHeard()
{
    Match m;
    m.right(2, 3);
    m.wrong(2);
    m.wrong(2);
    m.right(0);
    const QList<BB_Data> progress = m.ctx.everyone(Codes::GAME_REQUEST_BB_UPDATE_PROGRESS);
    // One broadcast per answer. The first wrong is announced too, with the progress unchanged,
    // which is why 15 appears twice below.
    QCOMPARE(progress.size(), 6);
    QList<QPair<int, int>> seen;
    for (const BB_Data &d : progress)
        seen.append({ d.progresses->index, d.progresses->value });
    QCOMPARE(
        seen, (QList<QPair<int, int>> { { 2, 5 }, { 2, 10 }, { 2, 15 }, { 2, 15 }, { 2, 0 }, { 0, 5 } }));
    // The same six again without the filter, so nothing else was broadcast.
    QCOMPARE(m.ctx.everyone().size(), 6);
}

void TestBattleBrainsEngine::answerBeforeTheQuestionShowsIsNotJudged()
{
    Match m;
    m.right(0);
    // A second tap on the question just answered arrives before the next one can show.
    m.ctx.now += 40;
    // The wrong number is sent on purpose: if the tap were judged, it would show up as a mistake.
    m.engine.onPlayerMessage(m.ctx, 0, tapBody(m.engine.current(0).wrong));
    QCOMPARE(m.engine.rules().answered(0), 1);
    QCOMPARE(m.engine.rules().mistakes(0), 0);
    // The opening question and the one after the right answer; the ignored tap gets no reply at
    // all.
    QCOMPARE(m.ctx.to(0).size(), 2);
    // Once it shows, answers count again.
    m.ctx.now += 80;
    // Now 120 ms after the judged answer, so the ignored tap did not start the wait anew.
    m.engine.onPlayerMessage(m.ctx, 0, tapBody(m.engine.current(0).right));
    QCOMPARE(m.engine.rules().progress(0), 10);
}

void TestBattleBrainsEngine::streamStartsAgainAfterTheList()
{
    Match m(options(4, 3));
    const QList<Problem> problems = m.engine.problems();
    QList<int> indices;
    for (int i = 0; i < 7; ++i) {
        // With three questions, the fourth answer (i = 3) is for problem 0 again.
        QCOMPARE(m.engine.current(1).right, problems[i % 3].right);
        m.right(1);
        indices.append(m.ctx.to(1).last().question->index);
    }
    // Each index belongs to the question sent after an answer, so the row begins at 1 and wraps to
    // 0 after the third answer.
    QCOMPARE(indices, (QList<int> { 1, 2, 0, 1, 2, 0, 1 }));
    QCOMPARE(m.engine.rules().progress(1), 35);
}

void TestBattleBrainsEngine::tube_data()
{
    QTest::addColumn<int>("price");
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("response");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("coinsAfter");
    QTest::newRow("granted and charged") << 10 << 100 << Codes::RESPONSE_OK << QString() << 90;
    QTest::newRow("exactly the price is enough") << 10 << 10 << Codes::RESPONSE_OK << QString() << 0;
    QTest::newRow("refused when the player cannot pay")
        << 10 << 9 << Codes::RESPONSE_NOK << BattleBrainsEngine::kTubeUnpaidText << 9;
    QTest::newRow("a free tube") << 0 << 0 << Codes::RESPONSE_OK << QString() << 0;
}

void TestBattleBrainsEngine::tube()
{
    QFETCH(int, price);
    QFETCH(int, coins);
    QFETCH(int, response);
    QFETCH(QString, message);
    QFETCH(int, coinsAfter);
    // 9000 ms differs from the default 20000, so the timer check below shows that the option is
    // used.
    Match m(options(2, 120, price, 9000));
    m.ctx.coins[2] = coins;
    m.buyTube(2);
    QCOMPARE(m.ctx.coins[2], coinsAfter);
    QCOMPARE(m.engine.rules().tube(2), response == Codes::RESPONSE_OK);
    if (response == Codes::RESPONSE_OK) {
        // Every player sees the tube on lane 2, which keeps it for the tube's time.
        const QList<BB_Data> granted = m.ctx.everyone(Codes::GAME_REQUEST_BB_POWERUP_TUBE);
        QCOMPARE(granted.size(), 1);
        QCOMPARE(granted[0].response, Codes::RESPONSE_OK);
        QCOMPARE(granted[0].position, 2);
        // Each lane has its own timer id, kTubeTimer plus the seat, so tubes on different lanes
        // can run out independently.
        QCOMPARE(m.ctx.timers.value(BattleBrainsEngine::kTubeTimer + 2), 9000);
        // One at a time: a second is refused without a charge.
        const int charges = m.ctx.charges;
        m.buyTube(2);
        QCOMPARE(m.ctx.charges, charges);
        QCOMPARE(m.ctx.to(2).last().response, Codes::RESPONSE_NOK);
        QCOMPARE(m.ctx.to(2).last().message, BattleBrainsEngine::kTubeShowingText);
    } else {
        // A refusal is private: no other player learns of the attempt, and no timer is started.
        QVERIFY(m.ctx.sent.isEmpty());
        const BB_Data refused = m.ctx.to(2).last();
        QCOMPARE(refused.gameRequest, Codes::GAME_REQUEST_BB_POWERUP_TUBE);
        QCOMPARE(refused.response, response);
        QCOMPARE(refused.message, message);
        QVERIFY(m.ctx.timers.isEmpty());
    }
    for (int s : { 0, 1, 3 })
        QCOMPARE(m.ctx.to(s).size(), 1); // only their opening question
}

void TestBattleBrainsEngine::tubeSavesOnce()
{
    Match m;
    // Four right answers make 20 and the wrong one uses up the allowed mistake; the tube and one
    // more right answer bring the lane to 25 before the wrong that matters.
    m.right(0, 4);
    m.wrong(0);
    m.buyTube(0);
    m.right(0);
    // Cleared so that the removal and progress messages checked below can only come from the save.
    m.ctx.sent.clear();
    m.wrong(0); // would reset: the tube takes it
    QCOMPARE(m.engine.rules().progress(0), 25);
    QCOMPARE(m.engine.rules().mistakes(0), 0);
    // The player hears an ordinary wrong and not a reset, in line with the progress that was kept.
    QCOMPARE(m.ctx.to(0).last().response, int(BattleBrainsRules::Verdict::Wrong));
    QCOMPARE(m.engine.rules().tube(0), false);
    const QList<BB_Data> removed = m.ctx.everyone(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0].position, 0);
    // The save has to cancel the timer; left running, it could later cut short a tube bought
    // afterwards on the same lane.
    QVERIFY(!m.ctx.timers.contains(BattleBrainsEngine::kTubeTimer));
    QCOMPARE(m.ctx.everyone(Codes::GAME_REQUEST_BB_UPDATE_PROGRESS).last().progresses->value, 25);
    // The mistake is allowed again, and the next two wrongs reset as usual.
    m.wrong(0);
    QCOMPARE(m.engine.rules().progress(0), 25);
    m.wrong(0);
    QCOMPARE(m.engine.rules().progress(0), 0);
    QCOMPARE(m.ctx.to(0).last().response, int(BattleBrainsRules::Verdict::Reset));
    // One charge of 10 in all; neither the save nor the later reset touches the purse.
    QCOMPARE(m.ctx.coins[0], 90);
}

void TestBattleBrainsEngine::tubeTimesOut()
{
    Match m;
    m.buyTube(3);
    QVERIFY(m.engine.rules().tube(3));
    // The timeout is delivered by hand, using the lane's own timer id.
    m.engine.onTimer(m.ctx, BattleBrainsEngine::kTubeTimer + 3);
    QVERIFY(!m.engine.rules().tube(3));
    QCOMPARE(m.ctx.everyone(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE).size(), 1);
    QCOMPARE(m.ctx.everyone(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE)[0].position, 3);
    // A late timer, or one of a lane without a tube, removes nothing.
    m.engine.onTimer(m.ctx, BattleBrainsEngine::kTubeTimer + 3);
    m.engine.onTimer(m.ctx, BattleBrainsEngine::kTubeTimer + 1);
    m.engine.onTimer(m.ctx, 99);
    QCOMPARE(m.ctx.everyone(Codes::GAME_REQUEST_BB_POWERUP_REMOVE_TUBE).size(), 1);
    // With the tube gone, two wrongs reset the lane again.
    m.right(3, 2);
    m.wrong(3);
    m.wrong(3);
    QCOMPARE(m.engine.rules().progress(3), 0);
    // And the lane may buy another one, paid for again.
    const int charges = m.ctx.charges;
    m.buyTube(3);
    QVERIFY(m.engine.rules().tube(3));
    QCOMPARE(m.ctx.charges, charges + 1);
    QCOMPARE(m.ctx.everyone(Codes::GAME_REQUEST_BB_POWERUP_TUBE).size(), 2);
    QVERIFY(m.ctx.timers.contains(BattleBrainsEngine::kTubeTimer + 3));
}

void TestBattleBrainsEngine::tubeRefusalInThePlayersLanguage()
{
    Match m(options(6, 120, 10));
    m.ctx.languages = { { 0, QStringLiteral("FA") }, { 1, QStringLiteral("EN") } };
    m.ctx.coins[0] = 2;
    m.ctx.coins[1] = 2;
    m.buyTube(0);
    m.buyTube(1);
    QCOMPARE(m.ctx.to(0).last().message, BattleBrainsEngine::kTubeUnpaidTextFa);
    QCOMPARE(m.ctx.to(1).last().message, BattleBrainsEngine::kTubeUnpaidText);
}

void TestBattleBrainsEngine::tubeBeingPaidForIsNotSoldTwice()
{
    Match m;
    m.ctx.storeAnswersAtOnce = false;
    m.buyTube(1);
    m.buyTube(1);
    // The second request is refused while the first is still waiting for the store, although no
    // tube is on the lane yet.
    QCOMPARE(m.ctx.charges, 1);
    QCOMPARE(m.ctx.to(1).last().message, BattleBrainsEngine::kTubeShowingText);
    QVERIFY(!m.engine.rules().tube(1));
    // Takes the waiting payment off the queue and runs it, as the store would when it answers
    // late.
    m.ctx.pendingCharges.takeFirst()();
    QVERIFY(m.engine.rules().tube(1));
    QCOMPARE(m.ctx.coins[1], 90);
}

// The store takes the coins after another lane has won: the tube buys nothing and the coins
// come back.
void TestBattleBrainsEngine::tubePaidAfterTheRaceEndedIsGivenBack()
{
    Match m;
    m.ctx.storeAnswersAtOnce = false;
    m.buyTube(2);
    // Twenty right answers at 5 each reach 100 and end the race while the payment is still open.
    m.right(1, 20);
    QCOMPARE(m.ctx.finishedWith, 1);
    // The payment succeeds and takes the purse to 90; the engine must then refund the 10 for the
    // check below to find 100.
    m.ctx.pendingCharges.takeFirst()();
    QVERIFY(!m.engine.rules().tube(2));
    QCOMPARE(m.ctx.coins[2], 100);
}

void TestBattleBrainsEngine::firstToTheFinishWins()
{
    Match m;
    // Nineteen right answers make 95, one short of the finish, and twelve make 60 for the other
    // lane. The -2 below is how the context says that nobody has finished.
    m.right(1, 19);
    m.right(2, 12);
    QCOMPARE(m.ctx.finishedWith, -2);
    const int questionsToOne = m.ctx.to(1).size();
    m.right(1);
    QCOMPARE(m.ctx.finishedWith, 1);
    const BB_Data last = m.ctx.everyone().last();
    QCOMPARE(last.gameRequest, Codes::GAME_REQUEST_BB_UPDATE_PROGRESS);
    QCOMPARE(last.progresses->index, 1);
    QCOMPARE(last.progresses->value, 100);
    QCOMPARE(m.ctx.to(1).size(), questionsToOne); // no question after the finish
    // The race is over: answers and tubes change nothing.
    m.ctx.direct.clear();
    m.ctx.sent.clear();
    m.right(2, 3);
    m.buyTube(2);
    QVERIFY(m.ctx.direct.isEmpty() && m.ctx.sent.isEmpty());
    QCOMPARE(m.engine.rules().progress(2), 60);
    // The late request was turned away before the store was asked, so there is nothing to refund.
    QCOMPARE(m.ctx.charges, 0);
}

void TestBattleBrainsEngine::garbageChangesNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("seat");
    QTest::newRow("not JSON") << QByteArray("{\"gameRequest\":1,") << 0;
    QTest::newRow("an array") << QByteArray("[1,2,3]") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("wrong type") << QByteArray("{\"gameRequest\":1,\"question\":{\"answer\":\"nine\"}}") << 0;
    QTest::newRow("a tap without its question") << QByteArray("{\"gameRequest\":1}") << 0;
    QTest::newRow("question is no object") << QByteArray("{\"gameRequest\":1,\"question\":7}") << 0;
    QTest::newRow("unknown request") << QByteArray("{\"gameRequest\":77}") << 0;
    QTest::newRow("a server message")
        << QByteArray("{\"gameRequest\":2,\"progresses\":{\"index\":0,\"value\":100}}") << 0;
    // The body is a valid tap here; only the seat is out of range, above and then below the four
    // lanes.
    QTest::newRow("no such seat") << tapBody(3) << 9;
    QTest::newRow("negative seat") << tapBody(3) << -1;
}

void TestBattleBrainsEngine::garbageChangesNothing()
{
    QFETCH(QByteArray, body);
    QFETCH(int, seat);
    Match m;
    // Gives the lane progress of 10 and two answers, so that a wrongly judged message has
    // something to change.
    m.right(0, 2);
    m.ctx.direct.clear();
    m.ctx.sent.clear();
    // Moves past the short wait after an answer, so a message cannot pass merely by arriving too
    // early to be judged.
    m.ctx.now += 1000;
    m.engine.onPlayerMessage(m.ctx, seat, body);
    QCOMPARE(m.engine.rules().progress(0), 10);
    QCOMPARE(m.engine.rules().answered(0), 2);
    QVERIFY(m.ctx.direct.isEmpty() && m.ctx.sent.isEmpty());
    QCOMPARE(m.ctx.charges, 0);
    QCOMPARE(m.ctx.finishedWith, -2);
}

void TestBattleBrainsEngine::botsRaceEachOther()
{
    const int matches = 300;
    QList<int> wins(4, 0);
    // Starting from the largest value lets the first race set the minimum.
    qint64 shortest = std::numeric_limits<qint64>::max(), longest = 0, total = 0;
    int carefulWins = 0;
    QSet<int> rates;
    for (int i = 0; i < matches; ++i) {
        RaceContext ctx({ true, true, true, true }, quint32(2000 + i));
        BattleBrainsEngine engine(options(quint32(i + 1)));
        const int winner = ctx.run(engine);
        QVERIFY2(winner >= 0, qPrintable(QStringLiteral("match %1 did not end").arg(i)));
        QCOMPARE(engine.rules().progress(winner), 100);
        // With four like bots a fair share is 75 of 300; the check after the loop asks for more
        // than 30 each, which leaves room for luck.
        ++wins[winner];
        shortest = qMin(shortest, ctx.now);
        longest = qMax(longest, ctx.now);
        total += ctx.now;
        int careful = 0;
        for (int s = 0; s < 4; ++s) {
            const BattleBrainsBot::Pace &p = engine.pace(s);
            // The middle of the dial, a tenth of the range either way.
            QVERIFY(p.thinkMs >= 3100 && p.thinkMs <= 3900);
            // No strength is set in these races, so each bot gets 0.5. The band has 39 whole
            // values, and the check on rates wants more than 20 of them to turn up.
            QVERIFY(p.mistakePermille >= 86 && p.mistakePermille <= 124);
            rates.insert(p.mistakePermille);
            // Finds the seat with the lowest mistake rate; on a tie the lower seat keeps the
            // title. The resulting count is only printed, not checked.
            if (p.mistakePermille < engine.pace(careful).mistakePermille)
                careful = s;
        }
        carefulWins += winner == careful ? 1 : 0;
    }
    // Every seat wins now and then; bots differ from one another.
    for (int s = 0; s < 4; ++s)
        QVERIFY2(wins[s] > matches / 10, qPrintable(QString::number(wins[s])));
    QVERIFY(rates.size() > 20);
    // A steady bot needs about a minute; resets stretch some races.
    const qint64 mean = total / matches;
    QVERIFY2(mean > 45000 && mean < 120000, qPrintable(QString::number(mean)));
    QVERIFY2(shortest > 40000, qPrintable(QString::number(shortest)));
    QVERIFY2(longest < 600000, qPrintable(QString::number(longest)));
    qInfo("bot races: shortest %lld ms, mean %lld ms, longest %lld ms; wins %d %d %d %d; careful bot won %d",
        shortest, mean, longest, wins[0], wins[1], wins[2], wins[3], carefulWins);
}

void TestBattleBrainsEngine::dialEnds()
{
    // The strongest bot races three of the weakest and wins nearly every race.
    int strongWins = 0;
    const int races = 60;
    for (int i = 0; i < races; ++i) {
        RaceContext ctx({ true, true, true, true }, quint32(5000 + i));
        // The strong bot changes seats, 15 races in each, so an advantage of one seat cannot
        // decide the result.
        const int strong = i % 4;
        for (int s = 0; s < 4; ++s)
            ctx.strengths[s] = s == strong ? 1.0 : 0.0;
        BattleBrainsEngine engine(options(quint32(i + 1)));
        strongWins += ctx.run(engine) == strong ? 1 : 0;
    }
    // Nine tenths of 60 is 54 wins.
    QVERIFY2(strongWins >= races * 9 / 10, qPrintable(QString::number(strongWins)));
}

void TestBattleBrainsEngine::botTakesOverALostSeat()
{
    // Seat 0 is a quick, faultless person who would win; they drop after 20 s, at about 15
    // right answers, and the bot that takes the seat answers on from their lane.
    int takenOverWins = 0;
    for (int i = 0; i < 50; ++i) {
        RaceContext ctx({ false, true, true, true }, quint32(77 + i));
        // Answers fall at 1300, 2600 and so on up to 19500, the fifteenth. The sixteenth would
        // come at 20800, after the drop, and is discarded. Fifteen times 5 is the 75 % named
        // below.
        ctx.humanIntervalMs[0] = 1300;
        ctx.dropAtMs[0] = 20000;
        BattleBrainsEngine engine(options(quint32(300 + i)));
        const int winner = ctx.run(engine);
        QVERIFY(winner >= 0);
        // Shows that the drop really happened before the race ended; without it the remaining
        // checks would say nothing about a takeover.
        QVERIFY(ctx.isBot(0));
        QCOMPARE(engine.rules().progress(winner), 100);
        QVERIFY(engine.rules().answered(0) > 15); // the bot went on answering in the seat
        takenOverWins += winner == 0 ? 1 : 0;
    }
    // From 75 % the taken-over lane is far ahead and mostly keeps the lead.
    QVERIFY2(takenOverWins > 25, qPrintable(QString::number(takenOverWins)));
}

// The guiless main runs the tests without a display. The moc file is included because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestBattleBrainsEngine)
#include "tst_battlebrainsengine.moc"
