// Battle Brains on the real server: two people whose clients speak English and Persian and two
// bots; each person's settings carry the same questions in their own digits; the tube is
// charged in the store and shown to both; then one person's pipeline drops mid-match and a bot
// answers on in that seat until the result.

#include "BattleBrainsEngine.h"
#include "ServerFixture.h"
#include "protocol/records/BB_Data.h"

#include <QRegularExpression>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::BattleBrainsEngine;
using lumeno::server::BattleBrainsOptions;

namespace {

using Heard = GameMessages<BB_Data>;

template <class Pred> Heard readUntil(Pipe &p, Pred stop, int timeoutMs = 5000)
{
    return readGameUntil<BB_Data>(p, stop, timeoutMs);
}

int solve(const QString &text)
{
    QString latin = text;
    for (QChar &c : latin)
        if (c.unicode() >= 0x06F0 && c.unicode() <= 0x06F9)
            c = QChar('0' + (c.unicode() - 0x06F0));
    static const QRegularExpression form(QStringLiteral("(\\d+) (.) (\\d+)"));
    const auto m = form.match(latin);
    const int a = m.captured(1).toInt(), b = m.captured(3).toInt();
    const QString op = m.captured(2);
    return op == "+" ? a + b : op == "-" ? a - b : op == QStringLiteral("×") ? a * b : a / b;
}

void answer(Pipe &p, int number)
{
    BB_Data d;
    d.gameRequest = Codes::GAME_REQUEST_BB_TAP_NUMBER;
    d.question.emplace().answer = number;
    p.send(*JsonHelper::GetUtf8(d));
}

} // namespace

class TestBattleBrainsServer : public QObject
{
    Q_OBJECT

private slots:
    void languagesTubeAndADroppedPlayer();
};

void TestBattleBrainsServer::languagesTubeAndADroppedPlayer()
{
    ServerFixture f;
    f.options.botWaitMs = 400;
    // Quick bots, so that the race ends in a moment once nobody holds it up.
    BattleBrainsOptions o;
    o.tubePrice = 10;
    o.bots.minThinkMs = 40;
    o.bots.maxThinkMs = 60;
    o.bots.harderMs = 5;
    o.bots.firstLookMs = 600;
    BattleBrainsEngine::registerWith(f.options, o);
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account a = f.guest();
    const Account b = f.guest();
    Pipe pa, pb;
    QList<Question> questions[2];
    int seatA = -1;
    int k = 0;
    for (auto [pipe, account, language] :
        { std::tuple { &pa, a, QStringLiteral("EN") }, std::tuple { &pb, b, QStringLiteral("FA") } }) {
        DataClass hello = session(account, Codes::REQUEST_PREPARE_BB_PLAYER);
        hello.language = language;
        QVERIFY(pipe->open(f.port(), hello));
        QCOMPARE(pipe->nextEnvelope()->response, 100);
        pipe->sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        const Heard lobby = readUntil(*pipe, [](const DataClass &d, const BB_Data &) {
            return d.request == Codes::REQUEST_SYNC_GAME_SETTINGS;
        });
        QVERIFY(!lobby.envelopes.isEmpty());
        const GameSettings &gs = *lobby.envelopes.last().gameSettings;
        QCOMPARE(gs.playerIDs->size(), 4);
        QCOMPARE(gs.powerUpPrice->value(BattleBrainsEngine::kTubePriceKey), 10);
        questions[k] = *gs.questions;
        if (k == 0)
            seatA = gs.yourPosition;
        ++k;
    }
    // One list for the match, in each player's digits.
    QCOMPARE(questions[0].size(), questions[1].size());
    for (int i = 0; i < questions[0].size(); ++i) {
        QCOMPARE(solve(questions[0][i].questionText), solve(questions[1][i].questionText));
        QVERIFY(questions[1][i].questionText.endsWith(QStringLiteral("؟")));
        QVERIFY(!questions[0][i].questionText.contains(
            QRegularExpression(QStringLiteral("[\\x{06F0}-\\x{06F9}]"))));
    }
    for (Pipe *p : { &pa, &pb }) {
        const Heard h = readUntil(
            *p, [](const DataClass &d, const BB_Data &) { return d.state == Codes::LOBBY_STATE_HR_PLAYING; });
        QVERIFY(!h.envelopes.isEmpty() && h.envelopes.last().state == Codes::LOBBY_STATE_HR_PLAYING);
        p->sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    }

    // a answers three questions right, as the first question message and each verdict come.
    const Heard first = readUntil(pa, [](const DataClass &, const BB_Data &g) {
        return g.gameRequest == Codes::GAME_REQUEST_BB_SET_QUESTION;
    });
    QVERIFY(!first.games.isEmpty());
    int index = first.games.last().question->index;
    QCOMPARE(index, 0);
    for (int n = 0; n < 3; ++n) {
        QTest::qWait(150); // the question shows
        answer(pa, solve(questions[0][index].questionText));
        const Heard next = readUntil(pa, [](const DataClass &, const BB_Data &g) {
            return g.gameRequest == Codes::GAME_REQUEST_BB_SET_QUESTION;
        });
        QVERIFY(!next.games.isEmpty());
        QCOMPARE(next.games.last().response, 1); // right
        index = next.games.last().question->index;
    }
    // b hears a's lane at 15 %.
    const Heard progress = readUntil(pb, [seatA](const DataClass &, const BB_Data &g) {
        return g.gameRequest == Codes::GAME_REQUEST_BB_UPDATE_PROGRESS && g.progresses->index == seatA
            && g.progresses->value == 15;
    });
    QVERIFY(!progress.games.isEmpty() && progress.games.last().progresses->value == 15);

    // a buys the tube: charged once in the store, and b sees it on a's lane.
    BB_Data tube;
    tube.gameRequest = Codes::GAME_REQUEST_BB_POWERUP_TUBE;
    pa.send(*JsonHelper::GetUtf8(tube));
    const Heard shown = readUntil(pb, [](const DataClass &, const BB_Data &g) {
        return g.gameRequest == Codes::GAME_REQUEST_BB_POWERUP_TUBE;
    });
    QVERIFY(!shown.games.isEmpty());
    QCOMPARE(shown.games.last().response, Codes::RESPONSE_OK);
    QCOMPARE(shown.games.last().position, seatA);
    QTRY_COMPARE(f.state(a).coins, 90);

    pa.close(); // a is lost mid-match; a bot takes the seat and answers on
    const Heard end = readUntil(
        pb, [](const DataClass &d, const BB_Data &) { return d.state == Codes::LOBBY_STATE_GB_FINISHED; },
        15000);
    QVERIFY(!end.envelopes.isEmpty());
    QCOMPARE(end.envelopes.last().state, Codes::LOBBY_STATE_GB_FINISHED);
    int winner = -3;
    int movesOfA = 0; // a's lane moving after the drop: the bot in a's seat answers on, right or wrong
    for (int i = 0; i < end.envelopes.size(); ++i) {
        if (end.envelopes[i].request == Codes::REQUEST_SYNC_GAME_WINNER)
            winner = end.envelopes[i].gameSettings->winner;
        const BB_Data &g = end.games[i];
        if (g.gameRequest == Codes::GAME_REQUEST_BB_UPDATE_PROGRESS && g.progresses->index == seatA)
            ++movesOfA;
    }
    QVERIFY2(winner >= 0 && winner < 4, qPrintable(QString::number(winner)));
    QVERIFY(movesOfA > 0);
    // b never answered, so a bot won: b is awarded the loser's score; a, gone, nothing more.
    QTRY_COMPARE(f.state(b).score, 2);
    QCOMPARE(f.state(a).coins, 90);
}

QTEST_GUILESS_MAIN(TestBattleBrainsServer)
#include "tst_battlebrainsserver.moc"
