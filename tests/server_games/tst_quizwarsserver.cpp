// Quiz Wars on the real server: a Persian and an English player with two bots, each asked in
// their own language, the power-up charged in the store, and a player whose pipeline drops
// mid-match while a bot answers on in their seat to the result; how hard each question was
// found is kept in the store across restarts.

#include "QuestionStats.h"
#include "QuizWarsEngine.h"
#include "ServerFixture.h"
#include "protocol/records/QW_Data.h"
#include "store/Store.h"

#include <QRegularExpression>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::QuestionStats;
using lumeno::server::QuizWarsEngine;

namespace {

using Heard = GameMessages<QW_Data>;

template <class Pred> Heard readUntil(Pipe &p, Pred stop, int timeoutMs = 5000)
{
    return readGameUntil<QW_Data>(p, stop, timeoutMs);
}

bool isGame(const QW_Data &g, int request)
{
    return g.gameRequest == request;
}

} // namespace

class TestQuizWarsServer : public QObject
{
    Q_OBJECT

private slots:
    void languagesPowerUpAndADroppedPlayer();
    void questionDifficultyOutlivesTheProcess();
};

void TestQuizWarsServer::languagesPowerUpAndADroppedPlayer()
{
    ServerFixture f;
    f.options.botWaitMs = 400;
    f.options.botMoveDelayMs = 5;
    QuizWarsEngine::registerWith(f.options,
        { .questions = 4,
            .revealMs = 60,
            .answerMs = 3000,
            .resultMs = 60,
            .removePrice = 10,
            .seed = 0,
            .bank = nullptr,
            .bots = { .slowestDelayMs = 80, .quickestDelayMs = 20 } });
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account fa = f.guest();
    const Account en = f.guest();
    Pipe pfa, pen;
    for (auto [pipe, account, language] :
        { std::tuple { &pfa, fa, QStringLiteral("FA") }, std::tuple { &pen, en, QStringLiteral("EN") } }) {
        DataClass handshake = session(account, Codes::REQUEST_PREPARE_QW_PLAYER);
        handshake.language = language;
        QVERIFY(pipe->open(f.port(), handshake));
        QCOMPARE(pipe->nextEnvelope()->response, 100);
        pipe->sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        const Heard lobby = readUntil(*pipe, [](const DataClass &d, const QW_Data &) {
            return d.request == Codes::REQUEST_SYNC_GAME_SETTINGS;
        });
        QVERIFY(!lobby.envelopes.isEmpty());
        const GameSettings &gs = *lobby.envelopes.last().gameSettings;
        QCOMPARE(gs.playerIDs->size(), 4);
        QCOMPARE(gs.powerUpPrice->value(QuizWarsEngine::kRemovePriceKey), 10);
    }
    for (Pipe *p : { &pfa, &pen }) {
        const Heard h = readUntil(
            *p, [](const DataClass &d, const QW_Data &) { return d.state == Codes::LOBBY_STATE_QW_PLAYING; });
        QVERIFY(!h.envelopes.isEmpty() && h.envelopes.last().state == Codes::LOBBY_STATE_QW_PLAYING);
        p->sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    }

    // The first question: the options, then the text, each in the player's language (told by
    // the text: some questions' options read alike in both, such as H2O).
    const QRegularExpression persian(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    for (Pipe *p : { &pfa, &pen }) {
        const Heard options = readUntil(*p, [](const DataClass &, const QW_Data &g) {
            return isGame(g, Codes::GAME_REQUEST_QW_SHOW_OPTIONS);
        });
        QVERIFY(!options.games.isEmpty() && options.games.last().question);
        const Heard text = readUntil(*p,
            [](const DataClass &, const QW_Data &g) { return isGame(g, Codes::GAME_REQUEST_QW_SET_QUESTION); });
        QVERIFY(!text.games.isEmpty());
        QCOMPARE(text.games.last().question->questionText.contains(persian), p == &pfa);
        QVERIFY(!text.games.last().question->providerName.isEmpty());
    }

    // The Persian player buys the power-up: charged once in the store, removed for them alone.
    QW_Data remove;
    remove.gameRequest = Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS;
    pfa.send(*JsonHelper::GetUtf8(remove));
    const Heard granted = readUntil(pfa, [](const DataClass &, const QW_Data &g) {
        return isGame(g, Codes::GAME_REQUEST_QW_POWERUP_REMOVE_OPTIONS);
    });
    QVERIFY(!granted.games.isEmpty());
    QCOMPARE(granted.games.last().response, Codes::RESPONSE_OK);
    QCOMPARE(granted.games.last().removeOptions->size(), 2);
    QTRY_COMPARE(f.state(fa).coins, 90);
    QCOMPARE(f.state(en).coins, 100);

    // The Persian player answers, and its choice reaches the English player.
    QW_Data choice;
    choice.gameRequest = Codes::GAME_REQUEST_QW_SET_CHOICE;
    choice.question.emplace().answer = 1;
    pfa.send(*JsonHelper::GetUtf8(choice));
    int faSeat = -1;
    readUntil(pen, [&](const DataClass &, const QW_Data &g) {
        if (!isGame(g, Codes::GAME_REQUEST_QW_SYNC_CHOICES) || !g.choices)
            return false;
        for (const QW_Choice &c : *g.choices) {
            if (c.option == 1)
                faSeat = c.player;
        }
        return faSeat >= 0;
    });
    QVERIFY(faSeat >= 0);

    // The Persian player is lost mid-match; a bot answers in their seat to the result. (The
    // English player leaves the first question open until its time is up.)
    pfa.close();
    bool faSeatAnsweredLater = false;
    int results = 0;
    const Heard end = readUntil(
        pen,
        [&](const DataClass &d, const QW_Data &g) {
            // The English player answers every later question at once.
            if (isGame(g, Codes::GAME_REQUEST_QW_SET_QUESTION))
                pen.send(*JsonHelper::GetUtf8(choice));
            if (isGame(g, Codes::GAME_REQUEST_QW_BROADCAST_RESULT))
                ++results;
            if (results >= 1 && isGame(g, Codes::GAME_REQUEST_QW_SYNC_CHOICES) && g.choices) {
                for (const QW_Choice &c : *g.choices)
                    faSeatAnsweredLater = faSeatAnsweredLater || c.player == faSeat;
            }
            return d.state == Codes::LOBBY_STATE_GB_FINISHED;
        },
        15000);
    QVERIFY(!end.envelopes.isEmpty());
    QCOMPARE(end.envelopes.last().state, Codes::LOBBY_STATE_GB_FINISHED);
    QCOMPARE(results, 4);
    QVERIFY(faSeatAnsweredLater);
    int winner = -3;
    for (const DataClass &d : end.envelopes) {
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER)
            winner = d.gameSettings->winner;
    }
    QVERIFY2(
        winner == Codes::WINNER_DRAW || (winner >= 0 && winner < 4), qPrintable(QString::number(winner)));
    QCOMPARE(f.state(fa).coins, 90);
}


void TestQuizWarsServer::questionDifficultyOutlivesTheProcess()
{
    ServerFixture f;
    QuestionStats stats;
    QuizWarsEngine::registerWith(f.options, { .stats = &stats });
    const QString capital = QStringLiteral("What is the capital of Iran?");
    const auto easiness = [](int right, int asked) {
        return (right + QuestionStats::kPriorEasiness * QuestionStats::kPriorWeight)
            / (asked + QuestionStats::kPriorWeight);
    };
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    for (bool right : { true, false, false })
        stats.record(capital, right);
    // Stopping writes what was answered; a new process knows nothing until the store tells it.
    f.server.stop();
    stats.load({});
    QCOMPARE(stats.easiness(capital), QuestionStats::kPriorEasiness);
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QCOMPARE(stats.easiness(capital), easiness(1, 3));
    // Answers given after the start are added once, whatever the restarts.
    stats.record(capital, true);
    f.restart();
    f.restart();
    QCOMPARE(stats.easiness(capital), easiness(2, 4));
    f.server.stop();
    server::Store store(f.dbPath(), QStringLiteral("test-question-reader"));
    const auto stored = store.questionCounts();
    QVERIFY(stored);
    QCOMPARE(stored->value(capital).asked, 4);
    QCOMPARE(stored->value(capital).right, 2);
}

QTEST_GUILESS_MAIN(TestQuizWarsServer)
#include "tst_quizwarsserver.moc"
