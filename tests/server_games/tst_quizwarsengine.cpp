// The Quiz Wars engine on a recording match context: the order of a question's messages, each
// seat asked in its own language, points by the order of right answers, spots by the order of
// choices, a changed mind, a player who never answers, the power-up for one player and its
// charge, the winner and its tie rule, garbage from a client, bots over many seeded matches, and
// a seat a bot takes over mid-question.

#include "FakeMatchContext.h"
#include "QuestionStats.h"
#include "QuizWarsEngine.h"
#include "protocol/Codes.h"
#include "protocol/records/QW_Data.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace lumeno;
using namespace lumeno::server;

namespace {

using Phase = QuizWarsEngine::Phase;

// Twelve questions per language whose right option is always "right <n>".
QuestionBank smallBank()
{
    // Each language is one JSON document that is opened here, filled by the loop and closed when
    // it is loaded.
    QString en = QStringLiteral(R"({"language":"EN","topics":[{"topic":"t","designer":"Nora","questions":[)");
    QString fa = QStringLiteral(R"({"language":"FA","topics":[{"topic":"t","designer":"سارا","questions":[)");
    for (int i = 0; i < 12; ++i) {
        const QString sep = i ? QStringLiteral(",") : QString();
        // A single arg(i) fills every %1 in the string, so i = 3 gives "question 3", "right 3",
        // "wrong a3" and so on. The number keeps each question's text different.
        en += sep
            + QStringLiteral(R"(["question %1","right %1","wrong a%1","wrong b%1","wrong c%1"])").arg(i);
        fa += sep
            + QStringLiteral(R"(["پرسش %1","درست %1","نادرست الف%1","نادرست ب%1","نادرست ج%1"])").arg(i);
    }
    QuestionBank bank;
    // Both documents go into the same bank, which keeps the languages apart.
    bank.load((en + QStringLiteral("]}]}")).toUtf8());
    bank.load((fa + QStringLiteral("]}]}")).toUtf8());
    return bank;
}

const QuestionBank &bank()
{
    // Built on the first call and kept until the process ends, so the pointer that each engine is
    // given stays valid for every match.
    static const QuestionBank b = smallBank();
    return b;
}

QByteArray choiceBody(int option)
{
    // The option counts from 1. It is not checked here, so the garbage rows can use the same
    // helper for 0, 5 and -1.
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_SET_CHOICE;
    // question is optional and must be created before its answer can be set.
    d.question.emplace().answer = option;
    return *JsonHelper::GetUtf8(d);
}

QByteArray removeBody()
{
    QW_Data d;
    d.gameRequest = Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS;
    return *JsonHelper::GetUtf8(d);
}

struct Context : FakeMatchContext
{
    QMap<int, int> coins { { 0, 100 }, { 1, 100 }, { 2, 100 }, { 3, 100 } };
    int charges = 0;
    QStringList languages;
    static constexpr int kNotFinished = -99;
    Context()
    {
        bots = { false, false, false, false };
        finishedWith = kNotFinished;
    }
    QString language(int seat) const override { return isBot(seat) ? QString() : languages.value(seat); }
    // When set, a payment is answered only when the test calls pay().
    bool holdPayments = false;
    std::function<void()> pay;
    void spendCoins(int seat, int amount, std::function<void(bool)> done) override
    {
        if (holdPayments) {
            pay = [this, seat, amount, done] {
                holdPayments = false;
                spendCoins(seat, amount, done);
            };
            return;
        }
        ++charges;
        const bool paid = !isBot(seat) && coins.value(seat) >= amount;
        if (paid)
            coins[seat] -= amount;
        done(paid);
    }
    void refundCoins(int seat, int amount) override { coins[seat] += amount; }
    QList<QW_Data> to(int seat) const
    {
        QList<QW_Data> out;
        for (const auto &[s, body] : direct) {
            if (s == seat)
                out.append(*JsonHelper::GetObject<QW_Data>(body));
        }
        return out;
    }
    QList<QW_Data> broadcasts() const
    {
        QList<QW_Data> out;
        for (const QByteArray &b : sent)
            out.append(*JsonHelper::GetObject<QW_Data>(b));
        return out;
    }
    QList<int> requests(int seat) const
    {
        QList<int> out;
        for (const QW_Data &d : to(seat))
            out.append(d.gameRequest);
        return out;
    }
};

// A match driven by hand: no real time passes, and the clock moves only in fire() and choose().
// The constructor starts the engine, so a new Match is already revealing its first question.
struct Match
{
    Context ctx;
    QuizWarsEngine engine;
    explicit Match(QList<bool> bots = { false, false, false, false }, int questions = 3,
        QStringList languages = { "EN", "EN", "EN", "EN" }, int price = 10)
        : engine({ .questions = questions,
            .revealMs = 3000,
            .answerMs = 8000,
            .resultMs = 2500,
            .removePrice = price,
            .seed = 11,
            .bank = &bank(),
            .bots = {} })
    {
        // Bots and languages must be in place before start(), because the first options go out
        // during that call.
        ctx.bots = bots;
        ctx.languages = languages;
        engine.start(ctx);
    }
    // Lets a timer run out. The clock moves on by the timer's full length, whatever choose() has
    // added since it was set. A timer that is not pending fails the test.
    void fire(int timer)
    {
        QVERIFY(ctx.timers.contains(timer));
        // Taken out before the engine is called, so a timer that the engine sets under the same
        // number is kept.
        const int ms = ctx.timers.take(timer);
        ctx.now += ms;
        engine.onTimer(ctx, timer);
    }
    // afterMs counts from the last move of the clock, not from the start of the question: two
    // choices with 100 each fall at 100 and 200 ms.
    void choose(int seat, int option, int afterMs = 0)
    {
        ctx.now += afterMs;
        engine.onPlayerMessage(ctx, seat, choiceBody(option));
    }
    int right(int seat) const { return engine.asked(seat).right; }
    // Finds the k-th wrong option, counting k from 0 and skipping the right one. With option 2
    // right, k = 0, 1, 2 give 1, 3, 4. A larger k gives 0, which is no option.
    int wrong(int seat, int k = 0) const
    {
        int n = 0;
        for (int o = 1; o <= 4; ++o) {
            if (o != right(seat) && n++ == k)
                return o;
        }
        return 0;
    }
    // Needs at least one broadcast; last() must not be called on an empty list.
    QW_Data lastSync() const { return ctx.broadcasts().last(); }
};

} // namespace

class TestQuizWarsEngine : public QObject
{
    Q_OBJECT

private slots:
    void questionMessagesInOrder();
    void eachSeatInItsLanguage();
    void pointsByOrder_data();
    void pointsByOrder();
    void spotsByOrderAndAChangedMind();
    void playerWhoNeverAnswers();
    void powerUpForOnePlayer_data();
    void powerUpForOnePlayer();
    void removalPaidAfterItsQuestionClosed();
    void winnerAndTieRule_data();
    void winnerAndTieRule();
    void wholeMatchWinner();
    void garbageChangesNothing_data();
    void garbageChangesNothing();
    void botsOverManySeededMatches();
    void dialAndDifficulty_data();
    void dialAndDifficulty();
    void seatTakenByABot();
};

// Follows one question through its phases and checks at each step what a player has been told and
// which timer is running.
void TestQuizWarsEngine::questionMessagesInOrder()
{
    Match m;
    QCOMPARE(m.engine.phase(), Phase::Revealing);
    QCOMPARE(m.ctx.requests(0), QList<int> { Codes::GAME_REQUEST_QW_SHOW_OPTIONS });
    const QW_Data options = m.ctx.to(0).first();
    QVERIFY(options.question);
    QVERIFY(options.question->questionText.isNull()); // the text comes after the options
    QCOMPARE(options.question->answer, 0); // never the right option before the close
    const QStringList shown = { options.question->option1, options.question->option2,
        options.question->option3, options.question->option4 };
    // right() counts from 1 and the list from 0, hence the - 1. Six characters cover "right "
    // without the question's number.
    QCOMPARE(shown.at(m.right(0) - 1).left(6), QStringLiteral("right "));
    QVERIFY(m.ctx.timers.contains(QuizWarsEngine::kRevealTimer));
    QCOMPARE(m.ctx.timers.value(QuizWarsEngine::kRevealTimer), 3000);

    m.fire(QuizWarsEngine::kRevealTimer);
    QCOMPARE(m.engine.phase(), Phase::Answering);
    const QW_Data text = m.ctx.to(0).last();
    QCOMPARE(text.gameRequest, Codes::GAME_REQUEST_QW_SET_QUESTION);
    QVERIFY(text.question->questionText.startsWith(QStringLiteral("question ")));
    QCOMPARE(text.question->providerName, QStringLiteral("Nora"));
    QVERIFY(text.question->option1.isNull());
    QCOMPARE(m.ctx.timers.value(QuizWarsEngine::kAnswerTimer), 8000);

    // The fourth choice closes the question at once; the answer timer is not fired here.
    for (int s = 0; s < 4; ++s)
        m.choose(s, 1);
    QCOMPARE(m.engine.phase(), Phase::Showing);
    const QW_Data result = m.ctx.to(0).last();
    QCOMPARE(result.gameRequest, Codes::GAME_REQUEST_QW_BROADCAST_RESULT);
    QCOMPARE(result.question->answer, m.right(0));
    QCOMPARE(result.scores->size(), 4);
    // If the answer timer outlived the early close, it could go off during a later question.
    QVERIFY(!m.ctx.timers.contains(QuizWarsEngine::kAnswerTimer));

    // The next question, then the match's end after the last result.
    const int first = m.engine.questionIndex();
    m.fire(QuizWarsEngine::kNextTimer);
    QCOMPARE(m.engine.questionIndex(), first + 1);
    QCOMPARE(m.ctx.to(0).last().gameRequest, Codes::GAME_REQUEST_QW_SHOW_OPTIONS);
    QCOMPARE(m.ctx.finishedWith, Context::kNotFinished);
}

void TestQuizWarsEngine::eachSeatInItsLanguage()
{
    // English, Persian and an unknown language (read in English) beside a bot: every seat is
    // asked the same question with its options in the same order, and a bot's choice lands on
    // the option every board shows as right.
    Match m({ false, false, true, false }, 12, { "EN", "fa", "FA", "DE" });
    m.ctx.botMoves.clear();
    // The number a bank text ends with is the question it belongs to; the words before it say
    // which option it is, in either language.
    const auto kind = [](const QString &option) {
        static const QHash<QString, QString> fa = { { QStringLiteral("درست"), QStringLiteral("right") },
            { QStringLiteral("نادرست الف"), QStringLiteral("wrong a") },
            { QStringLiteral("نادرست ب"), QStringLiteral("wrong b") },
            { QStringLiteral("نادرست ج"), QStringLiteral("wrong c") } };
        QString t = option;
        while (!t.isEmpty() && t.back().isDigit())
            t.chop(1);
        t = t.trimmed();
        return fa.value(t, t);
    };
    const auto number = [](const QString &text) { return text.section(QLatin1Char(' '), -1); };
    QSet<QString> asked;
    QList<int> before = { 0, 0, 0, 0 };
    for (int q = 0; q < 12; ++q) {
        QList<QStringList> boards;
        for (int s : { 0, 1, 3 }) {
            const Question options = *m.ctx.to(s).last().question;
            boards.append({ kind(options.option1), kind(options.option2), kind(options.option3),
                kind(options.option4) });
        }
        QCOMPARE(boards[1], boards[0]);
        QCOMPARE(boards[2], boards[0]);
        m.fire(QuizWarsEngine::kRevealTimer);
        const QString en = m.ctx.to(0).last().question->questionText;
        const QString fa = m.ctx.to(1).last().question->questionText;
        QVERIFY2(en.startsWith(QStringLiteral("question")), qPrintable(en));
        QVERIFY2(fa.startsWith(QStringLiteral("پرسش")), qPrintable(fa));
        QCOMPARE(number(fa), number(en));
        QCOMPARE(m.ctx.to(3).last().question->questionText, en);
        asked.insert(en);
        for (int s : { 1, 2, 3 })
            QCOMPARE(m.right(s), m.right(0));
        QCOMPARE(boards[0].value(m.right(0) - 1), QStringLiteral("right"));
        // The bot answers; the English and the Persian player pick the right option on their
        // own boards.
        QVERIFY(!m.ctx.botMoves.isEmpty());
        m.engine.botMove(m.ctx, m.ctx.botMoves.takeLast());
        m.ctx.botMoves.clear();
        m.choose(0, m.right(0), 10);
        m.choose(1, m.right(1), 10);
        m.choose(3, m.wrong(3), 10);
        const QW_Data result = m.ctx.to(1).last();
        QCOMPARE(result.gameRequest, Codes::GAME_REQUEST_QW_BROADCAST_RESULT);
        for (int s : { 0, 3 }) {
            QCOMPARE(m.ctx.to(s).last().question->answer, result.question->answer);
            QCOMPARE(*m.ctx.to(s).last().scores, *result.scores);
        }
        // Whoever chose the option every board marks right scored; the wrong one did not.
        int botOption = 0;
        for (const QW_Data &d : m.ctx.broadcasts()) {
            for (const QW_Choice &c : d.choices.value_or(QList<QW_Choice>()))
                botOption = c.player == 2 ? c.option : botOption;
        }
        QVERIFY(botOption >= 1 && botOption <= 4);
        QCOMPARE(result.scores->at(2) > before[2], botOption == m.right(0));
        QVERIFY(result.scores->at(0) > before[0] && result.scores->at(1) > before[1]);
        QCOMPARE(result.scores->at(3), 0);
        before = *result.scores;
        m.ctx.sent.clear();
        m.fire(QuizWarsEngine::kNextTimer);
    }
    QCOMPARE(m.engine.language(1), QStringLiteral("FA"));
    QCOMPARE(m.engine.language(3), QStringLiteral("EN")); // a language without questions
    QVERIFY(m.ctx.to(2).isEmpty()); // bots hear nothing
    QCOMPARE(asked.size(), 12); // no question twice in a match
    QCOMPARE(m.engine.phase(), Phase::Over);
}

void TestQuizWarsEngine::pointsByOrder_data()
{
    QTest::addColumn<QList<int>>("order"); // seats in the order they choose
    QTest::addColumn<QList<bool>>("rightAnswer"); // by seat
    QTest::addColumn<QList<int>>("points"); // by seat
    // Right answers earn 4, 3, 2 and 1 in the order they come: seat 2 gets 4, seat 0 gets 3, seat
    // 3 gets 2 and seat 1 gets 1. Listed by seat that is 3, 1, 4, 2.
    QTest::newRow("all right, 2 0 3 1")
        << QList<int> { 2, 0, 3, 1 } << QList<bool> { true, true, true, true } << QList<int> { 3, 1, 4, 2 };
    // Seat 1 chooses second but is the first to be right, so it gets 4. Seat 3 chooses last and
    // still gets 3.
    QTest::newRow("wrong answers take no place")
        << QList<int> { 0, 1, 2, 3 } << QList<bool> { false, true, false, true } << QList<int> { 0, 4, 0, 3 };
    QTest::newRow("nobody right") << QList<int> { 3, 2, 1, 0 } << QList<bool> { false, false, false, false }
                                  << QList<int> { 0, 0, 0, 0 };
    QTest::newRow("one right, last to choose")
        << QList<int> { 0, 1, 2, 3 } << QList<bool> { false, false, false, true }
        << QList<int> { 0, 0, 0, 4 };
}

void TestQuizWarsEngine::pointsByOrder()
{
    QFETCH(QList<int>, order);
    QFETCH(QList<bool>, rightAnswer);
    QFETCH(QList<int>, points);
    Match m;
    m.fire(QuizWarsEngine::kRevealTimer);
    // seat % 3 spreads the wrong answers over different options, so the points cannot hang on
    // which wrong one was picked.
    for (int seat : order)
        m.choose(seat, rightAnswer[seat] ? m.right(seat) : m.wrong(seat, seat % 3), 100);
    QCOMPARE(m.engine.phase(), Phase::Showing);
    // Every seat is sent the same full list, indexed by seat.
    for (int s = 0; s < 4; ++s)
        QCOMPARE(*m.ctx.to(s).last().scores, points);
}

void TestQuizWarsEngine::spotsByOrderAndAChangedMind()
{
    Match m;
    // A choice while the options are still appearing counts.
    m.choose(2, 3);
    QList<QW_Choice> c = *m.lastSync().choices;
    QCOMPARE(c.size(), 1);
    QCOMPARE(c[0].player, 2);
    QCOMPARE(c[0].option, 3);
    // Spots count from 0 within one option, so the first player on any option stands on spot 0.
    QCOMPARE(c[0].spot, 0);
    m.fire(QuizWarsEngine::kRevealTimer);
    m.choose(0, 3, 200);
    c = *m.lastSync().choices;
    QCOMPARE(c.size(), 2);
    QCOMPARE(c[1].player, 0);
    QCOMPARE(c[1].spot, 1);
    // Seat 2 changes its mind: it moves to option 1, and its old spot is free again.
    m.choose(2, 1, 200);
    c = *m.lastSync().choices;
    QCOMPARE(c.size(), 2);
    // Choices are listed by when each was last made, so seat 2's change puts it behind seat 0.
    QCOMPARE(c[0].player, 0);
    QCOMPARE(c[1].player, 2);
    QCOMPARE(c[1].option, 1);
    // Nobody else is on option 1, so seat 2 stands on its first spot.
    QCOMPARE(c[1].spot, 0);
    m.choose(1, 3, 200);
    c = *m.lastSync().choices;
    QCOMPARE(c.last().player, 1);
    // Seat 0 keeps spot 1 on option 3, and seat 1 fills spot 0, which seat 2 left. A newcomer
    // takes the free spot, not the next higher number.
    QCOMPARE(c.last().spot, 0);
    // The same option again changes nothing and is not relayed.
    const int relayed = int(m.ctx.sent.size());
    m.choose(1, 3);
    QCOMPARE(int(m.ctx.sent.size()), relayed);
    // Seats 0, 1 and 2 have chosen and seat 3 has not. Counting messages instead of seats would
    // have closed the question by now.
    QCOMPARE(m.engine.phase(), Phase::Answering);
}

void TestQuizWarsEngine::playerWhoNeverAnswers()
{
    Match m;
    m.fire(QuizWarsEngine::kRevealTimer);
    m.choose(0, m.right(0), 500);
    m.choose(1, m.right(1), 500);
    m.choose(3, m.right(3), 500);
    QCOMPARE(m.engine.phase(), Phase::Answering); // seat 2 holds the question open
    m.fire(QuizWarsEngine::kAnswerTimer);
    QCOMPARE(m.engine.phase(), Phase::Showing);
    // Seats 0, 1 and 3 are right in that order and get 4, 3 and 2; silent seat 2 gets nothing.
    QCOMPARE(*m.ctx.to(2).last().scores, (QList<int> { 4, 3, 0, 2 }));
    // A choice after the close is too late.
    m.choose(2, m.right(2));
    QCOMPARE(m.engine.rules().score(2), 0);
}

void TestQuizWarsEngine::powerUpForOnePlayer_data()
{
    QTest::addColumn<int>("coins");
    QTest::addColumn<int>("price");
    QTest::addColumn<bool>("granted");
    QTest::newRow("paid") << 100 << 10 << true;
    QTest::newRow("exactly the price") << 10 << 10 << true;
    QTest::newRow("too few coins") << 9 << 10 << false;
    // An empty purse is enough when the price is 0.
    QTest::newRow("free") << 0 << 0 << true;
}

void TestQuizWarsEngine::powerUpForOnePlayer()
{
    QFETCH(int, coins);
    QFETCH(int, price);
    QFETCH(bool, granted);
    Match m({ false, false, false, false }, 3, { "EN", "EN", "EN", "EN" }, price);
    // The purse is read only when spendCoins runs, so it can be set after the match has started.
    m.ctx.coins[1] = coins;
    // Sent while the options are still being revealed: the power-up can be bought before the
    // question text is shown.
    m.engine.onPlayerMessage(m.ctx, 1, removeBody());
    const QW_Data answer = m.ctx.to(1).last();
    QCOMPARE(answer.gameRequest, Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS);
    // A price of 0 must not reach spendCoins at all, while a refused payment still counts as one
    // call.
    QCOMPARE(m.ctx.charges, price > 0 ? 1 : 0);
    for (int s : { 0, 2, 3 })
        QCOMPARE(m.ctx.to(s).size(), 1); // only the options: nobody else hears of it
    if (!granted) {
        // A refusal carries a message for the player and no options, and the purse stays as it
        // was.
        QCOMPARE(answer.response, Codes::RESPONSE_NOK);
        QVERIFY(!answer.message.isEmpty());
        QVERIFY(!answer.removeOptions);
        QCOMPARE(m.ctx.coins[1], coins);
        return;
    }
    QCOMPARE(answer.response, Codes::RESPONSE_OK);
    QCOMPARE(m.ctx.coins[1], coins - price);
    const QList<int> removed = *answer.removeOptions;
    QCOMPARE(removed.size(), 2);
    QVERIFY(removed[0] != removed[1]);
    for (int k : removed) {
        QVERIFY(k >= 0 && k < 4);
        // Removed options count from 0 but right() from 1. If option 2 is right, index 1 must not
        // be in the list.
        QVERIFY(k + 1 != m.right(1)); // never the right option
    }
    QVERIFY(m.engine.removed(0).isEmpty());
    // Once per question: a second purchase is refused without a charge.
    m.engine.onPlayerMessage(m.ctx, 1, removeBody());
    // The first purchase was granted, so this refusal comes from the rule and not from the purse;
    // the unchanged count below shows that no coins were asked for.
    QCOMPARE(m.ctx.to(1).last().response, Codes::RESPONSE_NOK);
    QCOMPARE(m.ctx.charges, price > 0 ? 1 : 0);
    // A removed option stays choosable.
    m.fire(QuizWarsEngine::kRevealTimer);
    m.choose(1, removed[0] + 1);
    QCOMPARE(m.engine.rules().choice(1).option, removed[0] + 1);
}

// The store answers after the question the removal was bought for has closed and the next one
// opened: nothing is removed from the new question, and the coins come back.
void TestQuizWarsEngine::removalPaidAfterItsQuestionClosed()
{
    Match m;
    m.ctx.holdPayments = true;
    m.engine.onPlayerMessage(m.ctx, 1, removeBody());
    QVERIFY(m.ctx.pay);
    m.fire(QuizWarsEngine::kRevealTimer);
    m.fire(QuizWarsEngine::kAnswerTimer);
    m.fire(QuizWarsEngine::kNextTimer);
    m.ctx.pay();
    const QW_Data answer = m.ctx.to(1).last();
    QCOMPARE(answer.gameRequest, Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS);
    QCOMPARE(answer.response, Codes::RESPONSE_NOK);
    QVERIFY(!answer.removeOptions);
    QVERIFY(m.engine.removed(1).isEmpty());
    QCOMPARE(m.ctx.coins[1], 100);
    // The new question can still be bought for.
    m.engine.onPlayerMessage(m.ctx, 1, removeBody());
    QCOMPARE(m.ctx.to(1).last().response, Codes::RESPONSE_OK);
    QCOMPARE(m.engine.removed(1).size(), 2);
}

void TestQuizWarsEngine::winnerAndTieRule_data()
{
    // Per question: the seats that answer right, in order, each as "seat@ms after the one before".
    QTest::addColumn<QList<QStringList>>("rounds");
    QTest::addColumn<int>("winner");
    // Seat 1 is first twice and has 4 + 4 = 8 points; seats 0 and 2 have 3 each.
    QTest::newRow("most points") << QList<QStringList> { { "1@900", "0@900" }, { "1@900", "2@900" } } << 1;
    // 0 and 1 both have 7 points from two answers; 0 took 500 + 1500 ms, 1 took 1000 + 1500.
    QTest::newRow("points and answers tie: the quicker")
        << QList<QStringList> { { "0@500", "1@500" }, { "1@1500", "0@0" } } << 0;
    // 3: 4 points in one answer; 2: 3 + 1 = 4 in two answers.
    QTest::newRow("points tie: more right answers")
        << QList<QStringList> { { "3@100", "2@100" }, { "1@100", "0@100", "2@100" } } << 2;
    // Each seat is first once, for 4 + 3 = 7 points, two right answers and 700 + 700 ms. With
    // nothing left to part them, nobody wins.
    QTest::newRow("the same points, answers and time: a draw")
        << QList<QStringList> { { "0@700", "1@0" }, { "1@700", "0@0" } } << Codes::WINNER_DRAW;
    QTest::newRow("nobody scores: a draw") << QList<QStringList> { {}, {} } << Codes::WINNER_DRAW;
}

void TestQuizWarsEngine::winnerAndTieRule()
{
    QFETCH(QList<QStringList>, rounds);
    QFETCH(int, winner);
    Match m({ false, false, false, false }, int(rounds.size()));
    for (const QStringList &right : rounds) {
        m.fire(QuizWarsEngine::kRevealTimer);
        for (const QString &c : right) {
            // "1@900" is split at the @ into seat 1 and a wait of 900 ms.
            const int seat = c.section(u'@', 0, 0).toInt();
            m.choose(seat, m.right(seat), c.section(u'@', 1).toInt());
        }
        // Only the seats that answer right choose here, so with fewer than four the question is
        // still open and has to time out.
        if (m.engine.phase() == Phase::Answering)
            m.fire(QuizWarsEngine::kAnswerTimer);
        m.fire(QuizWarsEngine::kNextTimer);
    }
    QCOMPARE(m.engine.phase(), Phase::Over);
    QCOMPARE(m.ctx.finishedWith, winner);
}

void TestQuizWarsEngine::wholeMatchWinner()
{
    // The match ends after the last question's result has been on screen, not before.
    Match m({ false, false, false, false }, 2);
    for (int q = 0; q < 2; ++q) {
        m.fire(QuizWarsEngine::kRevealTimer);
        // Seat 3 is right and the others wrong in both questions, so it ends with 4 + 4 = 8
        // points.
        m.choose(3, m.right(3));
        for (int s : { 0, 1, 2 })
            m.choose(s, m.wrong(s));
        // All four have chosen and the result is showing, yet even after the last question the
        // winner must wait for the next timer.
        QCOMPARE(m.ctx.finishedWith, Context::kNotFinished);
        m.fire(QuizWarsEngine::kNextTimer);
    }
    QCOMPARE(m.ctx.finishedWith, 3);
    QCOMPARE(m.engine.rules().score(3), 8);
}

void TestQuizWarsEngine::garbageChangesNothing_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << QByteArray("{\"gameRequest\":4,");
    QTest::newRow("no question") << QByteArray(R"({"gameRequest":4})");
    // This row and the next two are well-formed messages whose option lies outside 1 to 4, so the
    // engine has to check the range itself.
    QTest::newRow("option 0") << choiceBody(0);
    QTest::newRow("option 5") << choiceBody(5);
    QTest::newRow("option -1") << choiceBody(-1);
    QTest::newRow("a server message") << QByteArray(R"({"gameRequest":3,"scores":[9,9,9,9]})");
    QTest::newRow("wrong types") << QByteArray(R"({"gameRequest":"4","question":[1]})");
    QTest::newRow("empty") << QByteArray();
}

void TestQuizWarsEngine::garbageChangesNothing()
{
    QFETCH(QByteArray, body);
    Match m;
    m.fire(QuizWarsEngine::kRevealTimer);
    // Relayed and direct messages are added up, so a reply of either kind to the garbage would
    // show.
    const qsizetype sent = m.ctx.sent.size() + m.ctx.direct.size();
    m.engine.onPlayerMessage(m.ctx, 0, body);
    // The body is a valid choice, so the seat number is the only reason to ignore it.
    m.engine.onPlayerMessage(m.ctx, 7, choiceBody(1)); // no such seat
    QCOMPARE(m.ctx.sent.size() + m.ctx.direct.size(), sent);
    QVERIFY(!m.engine.rules().hasChosen(0));
    QCOMPARE(m.engine.phase(), Phase::Answering);
}

void TestQuizWarsEngine::botsOverManySeededMatches()
{
    // Four bots, 40 matches of 10 questions: every bot answers every question in time and the
    // match always ends; bots of the middle dial know most answers to average questions.
    int right = 0, asked = 0;
    QuestionStats unplayed; // no person has answered any question yet
    for (quint32 seed = 1; seed <= 40; ++seed) {
        Context ctx;
        ctx.bots = { true, true, true, true };
        ctx.seed = seed;
        QuizWarsEngine engine(
            { .questions = 10, .seed = seed, .bank = &bank(), .bots = {}, .stats = &unplayed });
        engine.start(ctx);
        for (int q = 0; q < 10; ++q) {
            ctx.now += ctx.timers.take(QuizWarsEngine::kRevealTimer);
            ctx.botMoves.clear();
            engine.onTimer(ctx, QuizWarsEngine::kRevealTimer);
            QCOMPARE(ctx.botMoves.size(), 4);
            for (int s = 0; s < 4; ++s) {
                const int delay = QuizWarsBot::delayMs(
                    engine.persona(s), 0.6, [&ctx](quint32 b) { return ctx.random(b); });
                QVERIFY(delay >= 1500 && delay < 8000);
            }
            for (int s = 0; s < 4; ++s)
                engine.botMove(ctx, s);
            QCOMPARE(engine.phase(), Phase::Showing); // everyone chose before the time ran out
            for (int s = 0; s < 4; ++s) {
                right += engine.rules().choice(s).option == engine.asked(s).right ? 1 : 0;
                asked += 1;
            }
            ctx.now += ctx.timers.take(QuizWarsEngine::kNextTimer);
            engine.onTimer(ctx, QuizWarsEngine::kNextTimer);
        }
        QCOMPARE(engine.phase(), Phase::Over);
        QVERIFY(ctx.finishedWith == Codes::WINNER_DRAW || (ctx.finishedWith >= 0 && ctx.finishedWith < 4));
    }
    const double share = double(right) / asked;
    QVERIFY2(share > 0.6 && share < 0.8, qPrintable(QString::number(share)));
}

void TestQuizWarsEngine::dialAndDifficulty_data()
{
    QTest::addColumn<double>("strength");
    QTest::addColumn<double>("easiness");
    QTest::addColumn<double>("minRight");
    QTest::addColumn<double>("maxRight");
    QTest::addColumn<int>("minDelayMs");
    QTest::addColumn<int>("maxDelayMs");
    // A beginner knows little beyond the easiest questions and guesses the rest; the strongest
    // knows nearly every question most people know, and still misses many hard ones.
    QTest::newRow("beginner, average question") << 0.0 << 0.6 << 0.3 << 0.45 << 3500 << 7500;
    QTest::newRow("beginner, easy question") << 0.0 << 0.95 << 0.7 << 0.85 << 2500 << 5500;
    QTest::newRow("strongest, average question") << 1.0 << 0.6 << 0.9 << 0.97 << 1000 << 2200;
    QTest::newRow("strongest, hard question") << 1.0 << 0.15 << 0.55 << 0.75 << 1300 << 3000;
}

void TestQuizWarsEngine::dialAndDifficulty()
{
    QFETCH(double, strength);
    QFETCH(double, easiness);
    QFETCH(double, minRight);
    QFETCH(double, maxRight);
    QFETCH(int, minDelayMs);
    QFETCH(int, maxDelayMs);
    quint32 seed = 7;
    const QuizWarsBot::Random random = [&seed](quint32 b) {
        seed = seed * 1103515245u + 12345u;
        return b ? (seed >> 8) % b : 0;
    };
    int right = 0;
    qint64 delays = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const QuizWarsBot::Persona p = QuizWarsBot::personaFor({}, strength, random);
        right += QuizWarsBot::choose(p, 3, easiness, random) == 3 ? 1 : 0;
        delays += QuizWarsBot::delayMs(p, easiness, random);
    }
    const double share = double(right) / n;
    QVERIFY2(share >= minRight && share <= maxRight, qPrintable(QString::number(share)));
    QVERIFY2(delays / n >= minDelayMs && delays / n <= maxDelayMs, qPrintable(QString::number(delays / n)));
}

void TestQuizWarsEngine::seatTakenByABot()
{
    Match m;
    m.fire(QuizWarsEngine::kRevealTimer);
    m.choose(1, m.right(1));
    m.choose(2, m.right(2));
    m.choose(3, m.right(3));
    // Seat 0's pipeline drops before it answered: a bot answers in its place.
    m.ctx.bots[0] = true;
    m.ctx.botMoves.clear();
    m.engine.onSeatTakenByBot(m.ctx, 0);
    // Taking over the seat asks for one bot move at once; without it the question would wait for
    // its timer.
    QCOMPARE(m.ctx.botMoves, QList<int> { 0 });
    m.engine.botMove(m.ctx, 0);
    // The bot's choice is the fourth, so it closes the question just as a person's would.
    QCOMPARE(m.engine.phase(), Phase::Showing);
    QVERIFY(m.engine.rules().hasChosen(0));
    // The next question goes to the three people left; the bot is asked to answer it.
    m.fire(QuizWarsEngine::kNextTimer);
    // Messages from when seat 0 was a person stay recorded, so the test compares the count instead
    // of expecting an empty list.
    const qsizetype heard = m.ctx.to(0).size();
    m.ctx.botMoves.clear();
    m.fire(QuizWarsEngine::kRevealTimer);
    QCOMPARE(m.ctx.to(0).size(), heard);
    QCOMPARE(m.ctx.botMoves, QList<int> { 0 });
    // A move left over from before (two asked for, one made) does not answer twice.
    m.engine.onSeatTakenByBot(m.ctx, 0);
    // Two moves are now pending for seat 0. The first is used up without a choice, and only the
    // last one answers.
    m.engine.botMove(m.ctx, 0);
    QVERIFY(!m.engine.rules().hasChosen(0));
    m.engine.botMove(m.ctx, 0);
    QVERIFY(m.engine.rules().hasChosen(0));
}

// Runs the tests without a GUI application. The class is declared in this source file with
// Q_OBJECT, so its moc output has to be included here.
QTEST_GUILESS_MAIN(TestQuizWarsEngine)
#include "tst_quizwarsengine.moc"
