// Tap Fast on the real server: two people and two bots on one board, the hint charged in the
// store, progress heard by the other player, and a player whose pipeline drops mid-match while
// a bot races on in their seat to the result. The hint's price comes from the settings file: a
// reload changes it for matches that begin after it, not for the one running.

#include "ServerFixture.h"
#include "ServerTexts.h"
#include "TapFastEngine.h"
#include "protocol/records/TF_Data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace lumeno;
using namespace lumeno::test;
using lumeno::server::ServerTexts;
using lumeno::server::TapFastEngine;
using lumeno::server::Text;

namespace {

using Heard = GameMessages<TF_Data>;

template <class Pred> Heard readUntil(Pipe &p, Pred stop, int timeoutMs = 5000)
{
    return readGameUntil<TF_Data>(p, stop, timeoutMs);
}

void tap(Pipe &p, int number)
{
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_TAP_NUMBER;
    d.fillWith = number;
    p.send(*JsonHelper::GetUtf8(d));
}

// Opens a Tap Fast lobby for `account`, waits for the match to begin and says the page is ready;
// returns the hint's price the match settings advertised (-1: no settings came).
int enterMatch(ServerFixture &f, Pipe &p, const Account &account)
{
    if (!p.open(f.port(), session(account, Codes::REQUEST_PREPARE_TAP_FAST_PLAYER)))
        return -1;
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    int price = -1;
    readUntil(p, [&](const DataClass &d, const TF_Data &) {
        if (d.request == Codes::REQUEST_SYNC_GAME_SETTINGS && d.gameSettings && d.gameSettings->powerUpPrice)
            price = d.gameSettings->powerUpPrice->value(TapFastEngine::kHintPriceKey, -1);
        return d.state == Codes::LOBBY_STATE_TF_PLAYING;
    });
    p.sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    return price;
}

// Asks for the hint and returns whether it was granted.
bool buyHint(Pipe &p)
{
    TF_Data hint;
    hint.gameRequest = Codes::GAME_REQUEST_TF_HINT_POWERUP;
    p.send(*JsonHelper::GetUtf8(hint));
    int response = 0;
    readUntil(p, [&](const DataClass &, const TF_Data &g) {
        if (g.gameRequest == Codes::GAME_REQUEST_TF_HINT_POWERUP)
            response = g.response;
        return response != 0;
    });
    return response == Codes::RESPONSE_OK;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

class TestTapFastServer : public QObject
{
    Q_OBJECT

private slots:
    void hintChargedAndADroppedPlayersSeatRacesOn();
    void reloadedHintPriceForNewMatchesOnly();
};

void TestTapFastServer::hintChargedAndADroppedPlayersSeatRacesOn()
{
    ServerFixture f;
    f.options.botWaitMs = 400;
    f.options.botMoveDelayMs = 5;
    // Quick bots, so that the race ends in a moment once nobody holds it up.
    TapFastEngine::registerWith(f.options,
        { .count = 25,
            .hintPrice = 10,
            .seed = 0,
            .bots = { .weakestFindMs = 60,
                .strongestFindMs = 40,
                .weakestMistakePermille = 30,
                .strongestMistakePermille = 5,
                .firstLookMs = 20 } });
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const Account a = f.guest();
    const Account b = f.guest();
    Pipe pa, pb;
    QList<int> board;
    int seatA = -1;
    for (auto [pipe, account] : { std::pair { &pa, a }, std::pair { &pb, b } }) {
        QVERIFY(pipe->open(f.port(), session(account, Codes::REQUEST_PREPARE_TAP_FAST_PLAYER)));
        QCOMPARE(pipe->nextEnvelope()->response, 100);
        pipe->sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
        const Heard lobby = readUntil(*pipe, [](const DataClass &d, const TF_Data &) {
            return d.request == Codes::REQUEST_SYNC_GAME_SETTINGS;
        });
        QVERIFY(!lobby.envelopes.isEmpty());
        const GameSettings &gs = *lobby.envelopes.last().gameSettings;
        QCOMPARE(gs.playerIDs->size(), 4);
        QCOMPARE(gs.powerUpPrice->value(TapFastEngine::kHintPriceKey), 10);
        QCOMPARE(gs.numbers->size(), 25);
        if (board.isEmpty()) {
            board = *gs.numbers;
            seatA = gs.yourPosition;
        }
        QCOMPARE(*gs.numbers, board); // one board for everyone
    }
    for (Pipe *p : { &pa, &pb }) {
        const Heard h = readUntil(
            *p, [](const DataClass &d, const TF_Data &) { return d.state == Codes::LOBBY_STATE_TF_PLAYING; });
        QVERIFY(!h.envelopes.isEmpty() && h.envelopes.last().state == Codes::LOBBY_STATE_TF_PLAYING);
    }

    for (Pipe *p : { &pa, &pb })
        p->sendGameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE);
    // The race is on once the bots' first taps are heard.
    const Heard started = readUntil(pa, [](const DataClass &, const TF_Data &g) {
        return g.gameRequest == Codes::GAME_REQUEST_TF_UPDATE_PROGRESS;
    });
    QVERIFY(!started.games.isEmpty());

    TF_Data hint;
    hint.gameRequest = Codes::GAME_REQUEST_TF_HINT_POWERUP;
    pa.send(*JsonHelper::GetUtf8(hint));
    pa.send(*JsonHelper::GetUtf8(hint));
    QList<TF_Data> hints;
    readUntil(pa, [&](const DataClass &, const TF_Data &g) {
        if (g.gameRequest == Codes::GAME_REQUEST_TF_HINT_POWERUP)
            hints.append(g);
        return hints.size() == 2;
    });
    // One is granted once the store has taken the coins; the other is refused as used, before
    // or after that, whichever way the store's answer and the second request cross.
    QCOMPARE(hints.size(), 2);
    const int granted = hints[0].response == Codes::RESPONSE_OK ? 0 : 1;
    QCOMPARE(hints[granted].response, Codes::RESPONSE_OK);
    QCOMPARE(hints[1 - granted].response, Codes::RESPONSE_NOK);
    QCOMPARE(hints[1 - granted].message, ServerTexts::text(Text::HintAlreadyUsed, u"EN"));
    QTRY_COMPARE(f.state(a).coins, 90);

    // a finds 1, 2 and 3; a's own bar says 12 %.
    for (int n = 1; n <= 3; ++n)
        tap(pa, n);
    const Heard mine = readUntil(pa, [](const DataClass &, const TF_Data &g) {
        return g.gameRequest == Codes::GAME_REQUEST_TF_UPDATE_PROGRESS && g.progresses->myValue == 12;
    });
    QVERIFY(!mine.games.isEmpty() && mine.games.last().progresses->myValue == 12);

    pa.close(); // a is lost mid-match; a bot takes the seat and races on
    const Heard end = readUntil(
        pb, [](const DataClass &d, const TF_Data &) { return d.state == Codes::LOBBY_STATE_GB_FINISHED; },
        10000);
    QVERIFY(!end.envelopes.isEmpty());
    QCOMPARE(end.envelopes.last().state, Codes::LOBBY_STATE_GB_FINISHED);
    int winner = -3;
    for (const DataClass &d : end.envelopes) {
        if (d.request == Codes::REQUEST_SYNC_GAME_WINNER)
            winner = d.gameSettings->winner;
    }
    QVERIFY2(winner >= 0 && winner < 4, qPrintable(QString::number(winner)));
    // b never tapped, so a bot won: b is awarded the loser's score; a, gone, nothing more.
    QTRY_COMPARE(f.state(b).score, 2);
    QCOMPARE(f.state(a).coins, 90);
    QCOMPARE(f.state(a).score, 0);
}

QTEST_GUILESS_MAIN(TestTapFastServer)
#include "tst_tapfastserver.moc"

void TestTapFastServer::reloadedHintPriceForNewMatchesOnly()
{
    ServerFixture f;
    f.options.botWaitMs = 30;
    TapFastEngine::registerWith(f.options);
    const QString path = QFileInfo(f.dbPath()).dir().filePath(QStringLiteral("settings.toml"));
    QVERIFY(writeFile(path, "[games.TapFast]\nhint_price = 15\n"));
    f.options.settingsFile = path;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));

    const Account a = f.guest();
    Pipe pa;
    QCOMPARE(enterMatch(f, pa, a), 15);

    QVERIFY(writeFile(path, "[games.TapFast]\nhint_price = 40\n"));
    const auto reloaded = f.server.reloadSettings();
    QVERIFY2(reloaded.applied, qPrintable(reloaded.summary()));

    // The running match charges the price it advertised; one that begins now the new one.
    QVERIFY(buyHint(pa));
    QTRY_COMPARE(f.state(a).coins, 85);
    const Account b = f.guest();
    Pipe pb;
    QCOMPARE(enterMatch(f, pb, b), 40);
    QVERIFY(buyHint(pb));
    QTRY_COMPARE(f.state(b).coins, 60);
}
