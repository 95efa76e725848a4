// The Tap Fast page driven on the stepped frame clock with a recording pipeline: the board of the
// match settings, unchecked taps, the server's reset, the gliding bars, the hint with its timing
// and guards, refusals, undecodable messages and the quit-game dialog.

#include "MatchTestSupport.h"
#include "games/tap_fast/TapFastPlayground.h"
#include "protocol/records/TF_Data.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/utilities/Utilities.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

namespace {

// A board that is not in order, so that tile k and number k differ.
QList<int> board()
{
    // The list is a permutation of 1 to 25. Tile 3 shows 9 and tile 7 shows 18, so a test that
    // mixes up an index and a number gets a wrong value instead of passing by luck.
    return { 14, 3, 22, 9, 1, 25, 7, 18, 5, 11, 2, 20, 16, 8, 24, 12, 4, 19, 6, 23, 10, 15, 21, 13, 17 };
}

TF_Data progress(int my, int mvp, int position)
{
    // Both values are percentages, which the page turns into fractions: 40 is expected to read
    // back as 0.4. The position is the leader's seat, an index into the gamer tags.
    TF_Data d;
    d.gameRequest = Codes::GAME_REQUEST_TF_UPDATE_PROGRESS;
    Progresses &p = d.progresses.emplace();
    p.myValue = my;
    p.mvpValue = mvp;
    p.mvpPosition = position;
    return d;
}

TF_Data code(int gameRequest, int response = 0, const QString &message = {})
{
    // A message without progresses. Response and message matter for the hint's answer; a reset
    // needs the request alone.
    TF_Data d;
    d.gameRequest = gameRequest;
    d.response = response;
    d.message = message;
    return d;
}

struct Game
{
    // The fixture is declared before the page, so it is built first and destroyed last. The page
    // therefore finds the recording services installed when it is created and still has them while
    // it is torn down.
    MatchFixture f;
    std::unique_ptr<TapFastPlayground> page;
    explicit Game(
        const QList<int> &numbers = board(), bool sharedQuitDialog = false, int coins = 100, int price = 10)
        : f(sharedQuitDialog)
    {
        // The match state has to be filled after the fixture, whose constructor resets the shared
        // data and puts the player in seat 0, and before the page is created, since the page is
        // expected to show this board and these names from the start.
        MatchState::instance().setPlayerIDs(QList<int> { 100, 101, 102, 103 });
        MatchState::instance().setGamerTags(QList<QString> { "zero", "one", "two", "three" });
        MatchState::instance().setPosition(1);
        MatchState::instance().setNumbers(numbers);
        MatchState::instance().setPowerUpPrice(QMap<QString, int> { { QStringLiteral("TF_HINT"), price } });
        SharedData::UserData::Coins = coins;
        DialogKit::hideAllForTests();
        page = std::make_unique<TapFastPlayground>();
    }
    ~Game() { DialogKit::hideAllForTests(); }
    // Calls the listener directly with encoded bytes, so a message takes the same decoding path as
    // a real one and its effects can be checked on the next line. It needs a page that has
    // registered itself as listener.
    void feed(const TF_Data &d) { f.listener->OnMessageReceived(*JsonHelper::GetUtf8(d)); }
    QList<TF_Data> sent() const
    {
        QList<TF_Data> out;
        for (const QByteArray &b : f.written)
            out.append(*JsonHelper::GetObject<TF_Data>(b));
        return out;
    }
    const TFTiles::Tile &tileShowing(int number) const
    {
        // Looks a tile up by the number it shows, not by its index: with the default board, 25 is
        // on tile 5. The number must be on the board.
        return page->board().at(page->board().tileOf(number));
    }
    void tapNumber(int number) { page->tapTile(page->board().tileOf(number)); }
    QList<int> numbersShowing(const QString &picture) const
    {
        // Sorting removes the board's shuffle from the result. With 1 to 5 pressed, the tiles are
        // met in the order 3, 1, 5, 2, 4, and the sorted list can be compared with range(1, 5).
        QList<int> out;
        for (int k = 0; k < page->board().count(); ++k) {
            if (page->board().at(k).picture == picture)
                out.append(page->board().at(k).number);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    bool allInTheirColours() const
    {
        // Checks the pressed flag as well as the picture, so a tile that looks restored but still
        // counts as pressed fails. An empty board passes.
        for (int k = 0; k < page->board().count(); ++k) {
            const TFTiles::Tile &t = page->board().at(k);
            if (t.pressed || t.picture != t.colour)
                return false;
        }
        return true;
    }
    // Buys the hint: the question, yes.
    void buyHint()
    {
        // Ends with the question confirmed but the server not yet heard, so the caller must feed
        // the answer itself. A failing QVERIFY in here leaves only this helper, not the test that
        // called it.
        page->hintPowerUp();
        QVERIFY(SharedResources::yesOrNoDialog->IsShowing());
        SharedResources::yesOrNoDialog->pressConfirm();
    }
};

QList<int> range(int from, int to)
{
    // Both ends are included, and a start beyond the end gives an empty list. The hint test relies
    // on that: with nothing tapped, range(1, 0) means that no tile may look pressed.
    QList<int> out;
    for (int n = from; n <= to; ++n)
        out.append(n);
    return out;
}

} // namespace

// Qt Test runs the function ending in _data first and then the test of the same name once per row.
// The tests build a new Game for themselves, which matters because a page offers its hint only
// once.
class TestTapFastPlayground : public QObject
{
    Q_OBJECT

private slots:
    void buildsTheBoard_data();
    void buildsTheBoard();
    void tapsAreSentUnchecked();
    void resetAfterFiveTaps();
    void hintLightsTheNextNumbers_data();
    void hintLightsTheNextNumbers();
    void hintGuards_data();
    void hintGuards();
    void barsGlideAndNameTheLeader_data();
    void barsGlideAndNameTheLeader();
    void undecodableMessagesAreDropped_data();
    void undecodableMessagesAreDropped();
    void quitGameDialog_data();
    void quitGameDialog();
};

void TestTapFastPlayground::buildsTheBoard_data()
{
    // The empty row covers a match whose settings carry no numbers: the page must still come up,
    // with no tiles but with its names, price and hint in place.
    QTest::addColumn<QList<int>>("numbers");
    QTest::newRow("25 shuffled numbers") << board();
    QTest::newRow("no numbers in the settings") << QList<int> {};
}

void TestTapFastPlayground::buildsTheBoard()
{
    QFETCH(QList<int>, numbers);
    Game g(numbers);
    const TFTiles &tiles = g.page->board();
    QCOMPARE(tiles.count(), numbers.size());
    QSet<QString> drawn;
    // Reads the tiles both through the model roles and through at(), so the two views of the board
    // have to agree. The name is the tile's index as text, not its number.
    for (int k = 0; k < tiles.count(); ++k) {
        const QModelIndex i = tiles.index(k);
        QCOMPARE(i.data(TFTiles::NameRole).toString(), QString::number(k));
        QCOMPARE(i.data(TFTiles::NumberRole).toInt(), numbers[k]);
        QVERIFY(TFTiles::colours().contains(tiles.at(k).colour));
        QCOMPARE(tiles.at(k).picture, tiles.at(k).colour);
        drawn.insert(tiles.at(k).colour);
    }
    if (!numbers.isEmpty()) {
        QCOMPARE(tiles.at(7).number, 18); // tile 7 shows numbers[7]
        QVERIFY(drawn.size() > 1); // drawn at random, not one colour for all
    }
    // Creating the page is enough to register it as listener and to send one game-ready message;
    // the test has called nothing else on it.
    QCOMPARE(g.f.listener, g.page.get());
    QCOMPARE(g.f.gameReadies, 1);
    QCOMPARE(g.page->myName(), QStringLiteral("one"));
    // No progress message has arrived yet, so there is no leader to name and the placeholder
    // stands.
    QCOMPARE(g.page->mvpName(), QStringLiteral("..."));
    QCOMPARE(g.page->pricePowerUpHint(), 10);
    QCOMPARE(g.page->hintText(), LocalizationManager::GetLocalizedValue(QStringLiteral("HintTapFast")));
    QVERIFY(g.page->hintAvailable());
    QCOMPARE(g.page->lastPressedNumber(), 0);
}

void TestTapFastPlayground::tapsAreSentUnchecked()
{
    Game g;
    g.page->tapTile(3); // 9: out of order
    g.page->tapTile(3); // the same tile again
    g.page->tapTile(7); // 18
    // Valid indexes run from 0 to 24, so this tap must leave no trace: four calls give three
    // writes and three click sounds.
    g.page->tapTile(25); // no such tile
    QCOMPARE(g.f.written.size(), 3);
    // The exact bytes pin the wire format: fields left at their defaults, such as response and
    // message, are not written.
    QCOMPARE(g.f.written[0], QByteArray("{\"gameRequest\":1,\"fillWith\":9}"));
    QCOMPARE(g.sent()[2].fillWith, 18);
    QCOMPARE(g.page->lastPressedNumber(), 18);
    QCOMPARE(g.f.plays(A::ClickSound), 3);
    // Tile 3 must still look pressed after the later taps; a new tap does not release the earlier
    // ones.
    const TFTiles::Tile &tapped = g.page->board().at(3);
    QVERIFY(tapped.pressed);
    QCOMPARE(tapped.picture, TFTiles::kPressed);
    QVERIFY(!g.page->board().at(4).pressed);
}

void TestTapFastPlayground::resetAfterFiveTaps()
{
    Game g;
    for (int n = 1; n <= 5; ++n)
        g.tapNumber(n);
    QCOMPARE(g.numbersShowing(TFTiles::kPressed), range(1, 5));
    g.feed(code(Codes::GAME_REQUEST_TF_RESET_PROGRESS));
    QVERIFY(g.allInTheirColours());
    QCOMPARE(g.page->lastPressedNumber(), 0);
    QCOMPARE(g.f.plays(A::InCorrectOptionSound), 1);
    // Every tile takes taps again.
    g.f.written.clear();
    // Goes by tile index, so the numbers are sent in board order, 14 first and 17 last. A tile
    // left pressed by the reset would show up as a missing write if it refused its tap.
    for (int k = 0; k < 25; ++k)
        g.page->tapTile(k);
    QCOMPARE(g.f.written.size(), 25);
    // A reset back at 0: a later hint lights 1 to 5.
    g.feed(code(Codes::GAME_REQUEST_TF_RESET_PROGRESS));
    g.buyHint();
    g.feed(code(Codes::GAME_REQUEST_TF_HINT_POWERUP, Codes::RESPONSE_OK));
    // 250 frames of 0.01 s make 2.5 s, just past the 2.4 s that a hint of five numbers needs
    // before the board is restored.
    MatchFixture::frames(250, 0.01);
    QCOMPARE(g.f.plays(A::DBSound), 5);
    QVERIFY(g.allInTheirColours());
}

void TestTapFastPlayground::hintLightsTheNextNumbers_data()
{
    // A hint lights at most five numbers and stops at 25. The board comes back one 0.4 s step
    // after the last slot, at 0.4 × (lit + 1): three numbers give 1.6 s, five give 2.4 s and none
    // gives 0.4 s.
    QTest::addColumn<int>("tapped"); // numbers tapped in order before the hint
    QTest::addColumn<QList<int>>("lit");
    QTest::addColumn<double>("restoreAt");
    QTest::newRow("after 22: 23, 24, 25, then the board") << 22 << QList<int> { 23, 24, 25 } << 1.6;
    QTest::newRow("after 20: five numbers") << 20 << range(21, 25) << 2.4;
    QTest::newRow("at the start: 1 to 5") << 0 << range(1, 5) << 2.4;
    QTest::newRow("after 25: nothing to light") << 25 << QList<int> {} << 0.4;
}

void TestTapFastPlayground::hintLightsTheNextNumbers()
{
    QFETCH(int, tapped);
    QFETCH(QList<int>, lit);
    QFETCH(double, restoreAt);
    Game g;
    for (int n = 1; n <= tapped; ++n)
        g.tapNumber(n);
    // Drops the writes made by the taps, so that the hint request can be compared as the only
    // message sent.
    g.f.written.clear();
    g.buyHint();
    QVERIFY(!g.page->hintAvailable());
    // This is the state between the confirmation and the server's answer: the whole board wears
    // the pressed picture, including numbers not yet found.
    QCOMPARE(g.numbersShowing(TFTiles::kPressed), range(1, 25)); // pictures only; numbers stay
    QCOMPARE(g.tileShowing(25).number, 25);
    QCOMPARE(g.f.written, QList<QByteArray> { QByteArray("{\"gameRequest\":4}") });
    g.feed(code(Codes::GAME_REQUEST_TF_HINT_POWERUP, Codes::RESPONSE_OK));

    // One more number lights up every 0.4 s.
    const double step = 0.01;
    // Counts the seconds since the grant. Adding 0.01 repeatedly gathers rounding error, and the
    // 1e-9 in the loop keeps that from causing one frame too many.
    double t = 0.0;
    auto runTo = [&](double at) {
        while (t + 1e-9 < at) {
            FrameClock::instance().step(step);
            t += step;
        }
    };
    for (int i = 0; i < lit.size(); ++i) {
        // Samples in the middle of a 0.4 s step, where being a frame early or late cannot change
        // the result. After 22 taps, the check at 0.2 s expects 23, the one at 0.6 s adds 24 and
        // the one at 1.0 s adds 25.
        runTo(0.4 * i + 0.2);
        QCOMPARE(g.numbersShowing(TFTiles::kGreen), lit.mid(0, i + 1));
        QCOMPARE(g.f.plays(A::DBSound), i + 1);
    }
    // The two checks enclose the restore in a window of 0.1 s. For three lit numbers, the sound
    // must not have played at 1.55 s and must have played once at 1.65 s.
    runTo(restoreAt - 0.05);
    QCOMPARE(g.f.plays(A::FillSquareDbSound), 0);
    QCOMPARE(g.numbersShowing(TFTiles::kGreen), lit);
    runTo(restoreAt + 0.05);
    QCOMPARE(g.f.plays(A::FillSquareDbSound), 1);
    // Numbers found keep the pressed picture; the rest have their colours back.
    QCOMPARE(g.numbersShowing(TFTiles::kPressed), range(1, tapped));
    for (int n = tapped + 1; n <= 25; ++n)
        QCOMPARE(g.tileShowing(n).picture, g.tileShowing(n).colour);
    QVERIFY(g.numbersShowing(TFTiles::kGreen).isEmpty());
    // Once per match.
    g.f.written.clear();
    // A second press must stop before the question, so neither a dialog nor a request may follow.
    g.page->hintPowerUp();
    QVERIFY(!SharedResources::yesOrNoDialog->IsShowing());
    QVERIFY(g.f.written.isEmpty());
}

void TestTapFastPlayground::hintGuards_data()
{
    // The player needs more coins than the price, not just as many: with a price of 10, 10 coins
    // are turned away and 11 get the question. Response and refusal are used only in rows that
    // confirm.
    QTest::addColumn<int>("coins");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("response");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("coins equal to the price") << 10 << false << false << 0 << QString();
    QTest::newRow("fewer coins than the price") << 3 << false << false << 0 << QString();
    QTest::newRow("one coin more, answered no") << 11 << true << false << 0 << QString();
    QTest::newRow("refused by the server") << 50 << true << true << Codes::RESPONSE_NOK << "No hint for you.";
    QTest::newRow("refused without a message") << 50 << true << true << Codes::RESPONSE_NOK << QString();
}

void TestTapFastPlayground::hintGuards()
{
    QFETCH(int, coins);
    QFETCH(bool, asks);
    QFETCH(bool, confirm);
    QFETCH(int, response);
    QFETCH(QString, refusal);
    Game g(board(), false, coins, 10);
    // Two found numbers let the later check tell tiles that are really pressed from those that
    // only wore the hint's picture.
    g.tapNumber(1);
    g.tapNumber(2);
    g.f.written.clear();
    g.page->hintPowerUp();
    QCOMPARE(g.f.plays(A::TabButtonSound), 1);
    QCOMPARE(SharedResources::yesOrNoDialog->IsShowing(), asks);
    // Too few coins end in a toast of one second, with nothing sent and the hint still on offer.
    if (!asks) {
        QCOMPARE(g.f.toasts.size(), 1);
        QCOMPARE(g.f.toasts[0].first, LocalizationManager::GetLocalizedValue(QStringLiteral("LowCoins")));
        QCOMPARE(g.f.toasts[0].second, 1.0);
        QVERIFY(g.f.written.isEmpty());
        QVERIFY(g.page->hintAvailable());
        return;
    }
    // The title is the localized text with the price filled in, so the player sees the cost before
    // agreeing.
    QCOMPARE(SharedResources::yesOrNoDialog->title(),
        Utilities::Fulfill(LocalizationManager::GetLocalizedValue(QStringLiteral("PowerUp")),
            LocalizationManager::GetLocalizedNumber(10)));
    if (!confirm) {
        SharedResources::yesOrNoDialog->pressCancel();
        QVERIFY(g.f.written.isEmpty());
        QVERIFY(g.page->hintAvailable());
        // Number 5 was not tapped, so its own colour shows that answering no never put the board
        // into the hint's look.
        QCOMPARE(g.tileShowing(5).picture, g.tileShowing(5).colour);
        return;
    }
    SharedResources::yesOrNoDialog->pressConfirm();
    g.feed(code(Codes::GAME_REQUEST_TF_HINT_POWERUP, response, refusal));
    // A refusal is shown for two seconds in the server's own words; without any words there is no
    // toast at all.
    if (refusal.isEmpty()) {
        QVERIFY(g.f.toasts.isEmpty());
    } else {
        QCOMPARE(g.f.toasts.size(), 1);
        QCOMPARE(g.f.toasts[0], qMakePair(refusal, 2.0));
    }
    // The button stays used up, and the board leaves the hint's pressed look at once.
    QVERIFY(!g.page->hintAvailable());
    QCOMPARE(g.numbersShowing(TFTiles::kPressed), range(1, 2));
    // Three seconds is longer than the 2.4 s of a full hint, so a light-up sequence started in
    // spite of the refusal would be heard here.
    MatchFixture::frames(300, 0.01);
    QCOMPARE(g.f.plays(A::DBSound), 0);
}

void TestTapFastPlayground::barsGlideAndNameTheLeader_data()
{
    // Seats run from 0 to 3, so position 7 names nobody. The bars must still take their new values
    // while the leader's name stays at the placeholder.
    QTest::addColumn<int>("my");
    QTest::addColumn<int>("mvp");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("leader");
    QTest::newRow("40 and 60, seat 2 leads") << 40 << 60 << 2 << "two";
    QTest::newRow("the local player leads") << 100 << 100 << 1 << "one";
    QTest::newRow("no such seat keeps the name") << 8 << 12 << 7 << "...";
}

void TestTapFastPlayground::barsGlideAndNameTheLeader()
{
    QFETCH(int, my);
    QFETCH(int, mvp);
    QFETCH(int, position);
    QFETCH(QString, leader);
    Game g;
    g.feed(progress(my, mvp, position));
    // There are two numbers per bar: the value jumps to the target as soon as the message arrives,
    // while the drawn progress waits for frames and is still 0 here.
    QCOMPARE(g.page->myProgressValue(), my / 100.0);
    QCOMPARE(g.page->mvpProgressValue(), mvp / 100.0);
    QCOMPARE(g.page->mvpName(), leader);
    QCOMPARE(g.page->myName(), QStringLiteral("one"));
    QCOMPARE(g.page->myProgress(), 0.0);
    // Each frame closes 4 × dt of the distance.
    FrameClock::instance().step(0.05);
    // With a frame of 0.05 s the share is 4 × 0.05 = 0.2, so a target of 0.4 is drawn at 0.08 and
    // one of 0.6 at 0.12.
    QVERIFY(qAbs(g.page->myProgress() - 0.2 * my / 100.0) < 1e-9);
    QVERIFY(qAbs(g.page->mvpProgress() - 0.2 * mvp / 100.0) < 1e-9);
    // Each of these frames leaves 1 − 4/60 of the distance. After 120 of them about 0.00025 of it
    // remains, which is within the tolerance even for a full bar.
    MatchFixture::frames(120, 1.0 / 60.0);
    QVERIFY(qAbs(g.page->myProgress() - my / 100.0) < 0.001);
    QVERIFY(qAbs(g.page->mvpProgress() - mvp / 100.0) < 0.001);
    // A long frame does not overshoot.
    g.feed(progress(0, mvp, position));
    // Here 4 × dt is 4, and applied unlimited it would carry a bar falling from 0.4 to about −1.2.
    // The share has to stop at the whole distance, which lands exactly on 0.
    FrameClock::instance().step(1.0);
    QCOMPARE(g.page->myProgress(), 0.0);
}

void TestTapFastPlayground::undecodableMessagesAreDropped_data()
{
    // The rows fail at different depths: broken syntax, a wrong top-level type, a wrong field
    // type, a wrong nested shape, and finally a well-formed progress message that lacks the values
    // it needs.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << QByteArray("{\"gameRequest\":3");
    QTest::newRow("an array") << QByteArray("[3]");
    QTest::newRow("wrong type") << QByteArray("{\"gameRequest\":\"3\"}");
    QTest::newRow("progress of the wrong shape") << QByteArray("{\"gameRequest\":2,\"progresses\":[40]}");
    QTest::newRow("progress without values") << QByteArray("{\"gameRequest\":2}");
}

void TestTapFastPlayground::undecodableMessagesAreDropped()
{
    QFETCH(QByteArray, body);
    Game g;
    // Gives the page a pressed tile and a bar at 0.04 first; on an untouched page, a message that
    // wrongly reset something would go unnoticed.
    g.tapNumber(1);
    g.feed(progress(4, 4, 1));
    // The raw body goes straight to the listener, because feed() can only produce well-formed
    // messages.
    g.f.listener->OnMessageReceived(body);
    QCOMPARE(g.page->lastPressedNumber(), 1);
    QVERIFY(g.tileShowing(1).pressed);
    QCOMPARE(g.page->myProgressValue(), 0.04);
    // Later messages still work.
    g.feed(code(Codes::GAME_REQUEST_TF_RESET_PROGRESS));
    QVERIFY(g.allInTheirColours());
}

void TestTapFastPlayground::quitGameDialog_data()
{
    QTest::addColumn<bool>("shared");
    QTest::newRow("the page's own dialog") << false;
    QTest::newRow("the shared quit-game dialog") << true;
}

void TestTapFastPlayground::quitGameDialog()
{
    QFETCH(bool, shared);
    Game g(board(), shared);
    g.page->back();
    QCOMPARE(g.f.plays(A::TabButtonSound), 1);
    // When the shell has a quit dialog, the page hands the question over and keeps its own closed.
    // What happens after that is outside the page, so the row ends here.
    if (shared) {
        QCOMPARE(g.f.quitDialogs, 1);
        QVERIFY(!g.page->quitDialogVisible());
        return;
    }
    QVERIFY(g.page->quitDialogVisible());
    // Cancelling must keep the connection and leave the page able to ask again, which the second
    // back() relies on.
    g.page->cancelQuit();
    QCOMPARE(g.f.disconnects, 0);
    g.page->back();
    g.page->confirmQuit();
    QCOMPARE(g.f.disconnects, 1);
    QVERIFY(!g.page->quitDialogVisible());
}

QTEST_MAIN(TestTapFastPlayground)
#include "tst_tapfastplayground.moc"
