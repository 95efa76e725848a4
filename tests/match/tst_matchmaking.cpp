/*
 * Runs the lobby page against a recording fixture: server messages go in, and the seats, progress
 * bar, result dialog, sounds and requests are checked. A settings message creates the seat cells,
 * after which add and remove messages change single seats and the shared id and tag lists. Results
 * take another path: a test sets them in MatchState and the page picks them up on a later frame.
 * Picture requests wait in the fixture until the test calls their callbacks, so answers can come
 * late, come empty or come twice. Time passes by stepping frames.
 */
#include "MatchTestSupport.h"
#include "match/lobby/MatchMaking.h"
#include "protocol/Service.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "startup/MatchState.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

namespace {

// Encodes a small image in memory, so the avatar tests have real picture bytes without a file on
// disk.
QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Seat k gets id 100 + k, and the seat given as empty gets -1, the id of a seat without a player:
// ids(3, 1) gives 100, -1, 102. The default matches no index, so it leaves no seat empty.
QList<int> ids(int n, int empty = -1)
{
    QList<int> out;
    for (int k = 0; k < n; ++k)
        out.append(k == empty ? -1 : 100 + k);
    return out;
}

// The tags stay short enough to be shown uncut: even "player24", the last of 25 seats, has 8
// characters, and cutting starts above 10.
QList<QString> tags(int n)
{
    QList<QString> out;
    for (int k = 0; k < n; ++k)
        out.append(QStringLiteral("player%1").arg(k));
    return out;
}

} // namespace

// The tests build the fixture before the page. Locals are destroyed in reverse order, so the page
// still has the fixture's services while it is torn down.
class TestMatchMaking : public QObject
{
    Q_OBJECT

private slots:
    void opening();
    void columns_data();
    void columns();
    void settingsSeats();
    void secondSettingsKeepsCells();
    void addThenRemove();
    void removeEmptiesOnlyItsSeat_data();
    void removeEmptiesOnlyItsSeat();
    void addBeforeCellsIsDropped();
    void removeBeforeSettingsRetries();
    void latePictureForChangedSeat();
    void loadingBar_data();
    void loadingBar();
    void statusLineShowsServerText();
    void backClosesPipeline();
    void resultDialog_data();
    void resultDialog();
    void oneDialogPerResult();
    void playAgainIsNotedForTheMainMenu_data();
    void playAgainIsNotedForTheMainMenu();
    void backKeyClosesThePlayerCardFirst();
    void seatCardClosesWhenTheLobbyGoes();
};

// Building the page is enough to register it as the listener, report the lobby ready and play the
// join sound. The cells have to wait for a settings message, because the seat count comes with it.
void TestMatchMaking::opening()
{
    MatchFixture f;
    MatchMaking page;
    QCOMPARE(f.listener, &page);
    QCOMPARE(f.lobbyReadies, 1);
    QCOMPARE(f.plays(A::JoinSound), 1);
    QVERIFY(!page.cellsCreated());
}

void TestMatchMaking::columns_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("columns");
    QTest::newRow("2 seats") << 2 << 1;
    QTest::newRow("4 seats") << 4 << 2;
    QTest::newRow("25 seats") << 25 << 3;
    // A seat count without a column count of its own reports -1, which leaves the layout's setting
    // in place.
    QTest::newRow("3 seats keep the layout's own") << 3 << -1;
}

void TestMatchMaking::columns()
{
    QFETCH(int, seats);
    QFETCH(int, columns);
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings(ids(seats), tags(seats)));
    QVERIFY(page.cellsCreated());
    QCOMPARE(page.seats()->rowCount(), seats);
    QCOMPARE(page.columns(), columns);
    const QModelIndex last = page.seats()->index(seats - 1);
    // Seat names count from 0, so the last of 25 seats reads "24".
    QCOMPARE(last.data(SeatModel::NameRole).toString(), QString::number(seats - 1));
}

void TestMatchMaking::settingsSeats()
{
    MatchFixture f;
    MatchMaking page;
    // The lengths sit on both sides of the limit. Ten characters stay whole; eleven are cut to the
    // first seven plus three dots, so "eleven_char" becomes "eleven_...".
    QList<QString> t = { QStringLiteral("averyverylongname"), QString(), QStringLiteral("ten_chars_"),
        QStringLiteral("eleven_char") };
    f.deliver(MatchFixture::settings({ 100, -1, 102, 103 }, t));
    SeatModel *s = page.seats();
    QCOMPARE(s->at(0).status, QStringLiteral("averyve..."));
    QVERIFY(!s->at(0).animated);
    QCOMPARE(s->at(1).status, QStringLiteral("Searching..."));
    QVERIFY(s->at(1).animated);
    // On screen the animated dots stand in for the text's own ellipsis: one ellipsis shows.
    QCOMPARE(s->index(1).data(SeatModel::StatusRole).toString(), QStringLiteral("Searching"));
    QCOMPARE(s->index(0).data(SeatModel::StatusRole).toString(), QStringLiteral("averyve..."));
    // A seat without a player has no profile to open, so it takes no taps.
    QVERIFY(!s->at(1).clickable);
    QCOMPARE(s->at(2).status, QStringLiteral("ten_chars_"));
    QCOMPARE(s->at(3).status, QStringLiteral("eleven_..."));
    // The empty seat's dots move on the frame clock; the occupied ones show none.
    QSet<QString> seen;
    // The set drops repeats, so the loop only has to run long enough to meet each of the four dot
    // texts once.
    for (int i = 0; i < 150; ++i) {
        MatchFixture::frames(1);
        seen.insert(s->index(1).data(SeatModel::DotsRole).toString());
        QCOMPARE(s->index(0).data(SeatModel::DotsRole).toString(), QString());
    }
    QCOMPARE(seen,
        (QSet<QString> { QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("...") }));
    // Each occupied seat reads its cached picture once.
    QCOMPARE(f.avatarReads.size(), 3);
}

// Cells are created once. The second message lists three seats, yet the row count stays 2 and the
// signal is not sent again. It still updates the cells that exist, so seat 1 goes from empty to
// "b".
void TestMatchMaking::secondSettingsKeepsCells()
{
    MatchFixture f;
    MatchMaking page;
    QSignalSpy cells(&page, &MatchMaking::cellsChanged);
    f.deliver(MatchFixture::settings({ 100, -1 }, { "a", "" }));
    f.deliver(MatchFixture::settings({ 100, 101, 102 }, { "a", "b", "c" }));
    QCOMPARE(cells.count(), 1);
    QCOMPARE(page.seats()->rowCount(), 2);
    QCOMPARE(page.seats()->at(1).status, QStringLiteral("b"));
    // The tap has to use the id from the second message, 101, not the -1 that seat 1 started with.
    page.tapSeat(1);
    QCOMPARE(f.profiles, QList<int> { 101 });
    QVERIFY(page.card()->visible());
    QCOMPARE(page.card()->gamerTag(), QStringLiteral("card101"));
}

void TestMatchMaking::addThenRemove()
{
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings({ 100, -1 }, { "me", "" }));
    // Opening the page has already played this sound, so the test compares against a count taken
    // just before the player joins.
    const int joins = f.plays(A::JoinSound);
    f.deliver(
        MatchFixture::seat(Codes::GAME_REQUEST_GB_ADD_PLAYER, 1, 777, QStringLiteral("a_long_gamer_tag")));
    // A tag from an add message is shown whole, here all 16 characters, while one from a settings
    // message is cut above ten.
    QCOMPARE(page.seats()->at(1).status, QStringLiteral("a_long_gamer_tag"));
    QVERIFY(!page.seats()->at(1).animated);
    // The add also writes the id and tag into the shared lists at the seat's index, so the lists
    // and the cells agree.
    QCOMPARE(SharedData::playerIDs->at(1), 777);
    QCOMPARE(SharedData::gamerTags->at(1), QStringLiteral("a_long_gamer_tag"));
    QCOMPARE(f.plays(A::JoinSound), joins + 1);
    page.tapSeat(1);
    QCOMPARE(f.profiles, QList<int> { 777 });
    QCOMPARE(f.plays(A::TabButtonSound), 1);

    // Its picture arrives and is shown; then the seat empties.
    const int read = int(f.avatarReads.size()) - 1;
    QCOMPARE(f.avatarReads[read].first, 777);
    f.avatarReads[read].second(png());
    QVERIFY(!page.seats()->at(1).avatar.isEmpty());
    f.deliver(MatchFixture::seat(Codes::GAME_REQUEST_GB_REMOVE_PLAYER, 1));
    QCOMPARE(SharedData::playerIDs->at(1), -1);
    QVERIFY(page.seats()->at(1).avatar.isEmpty());
    QVERIFY(page.seats()->at(1).animated);
    QCOMPARE(page.seats()->at(1).status, LocalizationManager::GetLocalizedValue(QStringLiteral("Searching")));
    // The emptied seat ignores the tap, so the earlier profile request stays the only one.
    page.tapSeat(1);
    QCOMPARE(f.profiles.size(), 1);
}

// Removed is a seat index. With two seats the valid ones are 0 and 1, so 2 and -1 have to leave
// both the ids and the cells as they were.
void TestMatchMaking::removeEmptiesOnlyItsSeat_data()
{
    QTest::addColumn<int>("seats");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QList<int>>("idsAfter");
    QTest::newRow("first seat") << 2 << 0 << QList<int> { -1, 101 };
    QTest::newRow("second seat") << 2 << 1 << QList<int> { 100, -1 };
    QTest::newRow("last of four") << 4 << 3 << QList<int> { 100, 101, 102, -1 };
    QTest::newRow("first of four") << 4 << 0 << QList<int> { -1, 101, 102, 103 };
    QTest::newRow("beyond the cells: nothing") << 2 << 2 << QList<int> { 100, 101 };
    QTest::newRow("negative seat: nothing") << 2 << -1 << QList<int> { 100, 101 };
}

void TestMatchMaking::removeEmptiesOnlyItsSeat()
{
    QFETCH(int, seats);
    QFETCH(int, removed);
    QFETCH(QList<int>, idsAfter);
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings(ids(seats), tags(seats)));
    f.deliver(MatchFixture::seat(Codes::GAME_REQUEST_GB_REMOVE_PLAYER, removed));
    // Comparing the whole list catches a removal that shifts later seats or touches a neighbour.
    // The seat's id becomes -1 in place and the list keeps its length: 100, 101, 102, 103 without
    // seat 0 is -1, 101, 102, 103.
    QCOMPARE(*SharedData::playerIDs, idsAfter);
    const QString searching = LocalizationManager::GetLocalizedValue(QStringLiteral("Searching"));
    for (int k = 0; k < seats; ++k) {
        const bool empty = idsAfter[k] == -1;
        QCOMPARE(page.seats()->at(k).status, empty ? searching : QStringLiteral("player%1").arg(k));
        QCOMPARE(page.seats()->at(k).playerId, idsAfter[k]);
    }
}

// An add that comes before the settings message has no cell to fill, so the player is dropped
// without a sound. The rest of the message still counts: its percentage, 40, becomes the target
// progress.
void TestMatchMaking::addBeforeCellsIsDropped()
{
    MatchFixture f;
    MatchMaking page;
    f.listener->OnMessageReceived(
        MatchFixture::bytes(MatchFixture::seat(Codes::GAME_REQUEST_GB_ADD_PLAYER, 0, 5, "x", 40)));
    QVERIFY(!page.cellsCreated());
    QCOMPARE(f.plays(A::JoinSound), 1); // only the opening one
    QCOMPARE(page.targetProgress(), 40);
}

// Unlike an early add, an early remove is not lost. It is tried again on later frames until there
// are cells.
void TestMatchMaking::removeBeforeSettingsRetries()
{
    MatchFixture f;
    MatchMaking page;
    f.listener->OnMessageReceived(
        MatchFixture::bytes(MatchFixture::seat(Codes::GAME_REQUEST_GB_REMOVE_PLAYER, 1)));
    MatchFixture::frames(5); // several retries find no cells
    f.deliver(MatchFixture::settings({ 100, 101 }, { "a", "b" }));
    // The settings message fills the seat first, and the waiting remove needs another frame before
    // it empties it.
    QCOMPARE(page.seats()->at(1).status, QStringLiteral("b"));
    MatchFixture::frames(3); // the next retry lands
    QCOMPARE(page.seats()->at(1).status, LocalizationManager::GetLocalizedValue(QStringLiteral("Searching")));
    QCOMPARE(SharedData::playerIDs->at(1), -1);
    // More frames show that the seat stays empty once the remove has landed.
    MatchFixture::frames(10);
    QCOMPARE(page.seats()->at(1).status, LocalizationManager::GetLocalizedValue(QStringLiteral("Searching")));
}

// A picture is shown only if its player still holds the seat. The bytes for 101 arrive after 202
// has taken seat 1, so they are not shown, while those for 202 are.
void TestMatchMaking::latePictureForChangedSeat()
{
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings({ 100, 101 }, { "a", "b" }));
    // This is a copy because the next add appends to the list, which may move its elements and
    // leave a reference dangling.
    const auto first = f.avatarReads[1];
    QCOMPARE(first.first, 101);
    // Seat 1 changes hands before the first player's picture is read.
    f.deliver(MatchFixture::seat(Codes::GAME_REQUEST_GB_ADD_PLAYER, 1, 202, "c"));
    first.second(png());
    QVERIFY(page.seats()->at(1).avatar.isEmpty());
    QCOMPARE(f.avatarChecks.count(101), 1); // the check still runs for the old picture
    f.avatarReads.last().second(png());
    QVERIFY(!page.seats()->at(1).avatar.isEmpty());
    // Missing or empty bytes leave the picture as it is.
    const QUrl shown = page.seats()->at(1).avatar;
    // Adding the same player again starts another read. Its empty answer must not wipe the picture
    // already shown.
    f.deliver(MatchFixture::seat(Codes::GAME_REQUEST_GB_ADD_PLAYER, 1, 202, "c"));
    f.avatarReads.last().second(QByteArray());
    QCOMPARE(page.seats()->at(1).avatar, shown);
}

void TestMatchMaking::loadingBar_data()
{
    QTest::addColumn<bool>("withPercent");
    QTest::newRow("100 in every message") << true;
    QTest::newRow("field missing") << false;
}

// Fifteen messages repeat the 100 during the 300 frames, at frame 0, 20 and so on up to 280. The
// end sound still plays once, when the bar fills, not once per message.
void TestMatchMaking::loadingBar()
{
    QFETCH(bool, withPercent);
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings({ 100, 101 }, { "a", "b" }, 0, 100));
    for (int i = 0; i < 300; ++i) {
        MatchFixture::frames(1);
        if (i % 20 == 0)
            f.deliver(MatchFixture::lobby(100));
    }
    QVERIFY(page.fill() > 0.99);
    QCOMPARE(f.plays(A::EndLoadingSound), 1);
    // A message without the percentage reads as 0 and pulls the bar back below 0.2, while another
    // 100 keeps it full. Neither plays the end sound again.
    if (!withPercent)
        f.deliver(MatchFixture::lobby(0)); // 0 is the default and is not written
    else
        f.deliver(MatchFixture::lobby(100));
    MatchFixture::frames(120);
    if (withPercent)
        QVERIFY(page.fill() > 0.99);
    else
        QVERIFY(page.fill() < 0.2);
    QCOMPARE(f.plays(A::EndLoadingSound), 1);
}

// The server's text reaches the status line with its markup unchanged.
void TestMatchMaking::statusLineShowsServerText()
{
    MatchFixture f;
    MatchMaking page;
    DataClass d = MatchFixture::lobby();
    d.message = QStringLiteral("Waiting for <b>players</b>");
    f.deliver(d);
    QCOMPARE(page.status(), QStringLiteral("Waiting for <b>players</b>"));
    MatchState::instance().setLobbyName(QStringLiteral("Lobby 9"));
    // The lobby name does not come with a message here; the page takes it from the match state on
    // the next frame.
    MatchFixture::frames(1);
    QCOMPARE(page.lobbyName(), QStringLiteral("Lobby 9"));
}

// Leaving through the page's own back action closes the connection once and plays the button
// sound.
void TestMatchMaking::backClosesPipeline()
{
    MatchFixture f;
    MatchMaking page;
    page.back();
    QCOMPARE(f.disconnects, 1);
    QCOMPARE(f.plays(A::TabButtonSound), 1);
}

// Winner is a seat index or the draw code, and ownSeat is the local player's seat. The outcome
// comes from comparing the two: winner 1 is a loss from seat 0 and a win from seat 1.
void TestMatchMaking::resultDialog_data()
{
    QTest::addColumn<int>("winner");
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("coins");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("ownSeat");
    QTest::newRow("own win, 25 and 0") << 0 << 25 << 0 << "YouWon"
                                       << "won" << 0;
    QTest::newRow("loss") << 1 << 2 << 0 << "TryHarderNextTime"
                          << "lost" << 0;
    QTest::newRow("win with coins") << 0 << 10 << 20 << "YouWon"
                                    << "won" << 0;
    // A level match is a result of its own, not "nothing pending".
    QTest::newRow("draw") << Codes::WINNER_DRAW << 2 << 0 << "ItsADraw"
                          << "draw" << 0;
    // The outcome follows the own seat, which is neither 0 nor the own user id here.
    QTest::newRow("own win from the second seat") << 1 << 25 << 5 << "YouWon"
                                                  << "won" << 1;
    QTest::newRow("loss from the second seat") << 0 << 2 << 0 << "TryHarderNextTime"
                                               << "lost" << 1;
}

void TestMatchMaking::resultDialog()
{
    QFETCH(int, winner);
    QFETCH(int, score);
    QFETCH(int, coins);
    QFETCH(QString, status);
    QFETCH(QString, outcome);
    QFETCH(int, ownSeat);
    const bool won = outcome == QLatin1String("won");
    const bool draw = outcome == QLatin1String("draw");
    MatchFixture f;
    MatchMaking page;
    const int userId = SharedData::UserData::UserId;
    // The user id is static and outlives the test. The guard restores it even when a failed check
    // returns early.
    const auto restoreUser = qScopeGuard([userId] { SharedData::UserData::UserId = userId; });
    // Ids are 100 plus the seat, so the own id is 100 or 101 and never equals a seat index.
    // Comparing the winner with the id instead of the seat would fail the win rows.
    SharedData::UserData::UserId = 100 + ownSeat;
    f.deliver(MatchFixture::settings({ 100, 101 }, { "me", "opponent_long" }, ownSeat));
    MatchState::instance().setResult(winner, score, coins);
    MatchFixture::frames(1);
    QVERIFY(page.dialogVisible());
    // Taking the result resets the winner, so the next frame does not open the dialog for it
    // again.
    QCOMPARE(SharedData::Winner, Codes::NO_PLAYER);
    QCOMPARE(page.dialogStatus(), LocalizationManager::GetLocalizedValue(status));
    QCOMPARE(page.dialogOutcome(), outcome);
    QCOMPARE(page.effectsVisible(), won);
    QCOMPARE(f.plays(A::WinnerSound), won ? 1 : 0);
    // A draw plays neither the winner nor the loser sound.
    QCOMPARE(f.plays(A::LoserSound), won || draw ? 0 : 1);
    QCOMPARE(f.refreshes, 1);
    MatchFixture::frames(150); // the counts take two seconds
    QCOMPARE(page.cupText()->text(), LocalizationManager::GetLocalizedSignedNumber(score));
    QCOMPARE(page.coinText()->text(), LocalizationManager::GetLocalizedSignedNumber(coins));
    // The sign is part of the text: a score of 25 ends as "+25" once the count has finished.
    QCOMPARE(page.cupText()->text(), QStringLiteral("+%1").arg(score));
    if (draw) {
        QVERIFY(page.dialogGamerTag().isEmpty());
        QVERIFY(!page.loadingCircleVisible());
        QVERIFY(f.byteRequests.isEmpty());
        MatchFixture::frames(70); // the same time on screen as the other rows below
    } else {
        QCOMPARE(page.dialogGamerTag(), winner == 0 ? QStringLiteral("me") : QStringLiteral("opponen..."));
        // The winner's avatar: nothing cached, so it is downloaded and shown.
        QVERIFY(page.loadingCircleVisible());
        QCOMPARE(f.byteRequests.size(), 1);
        // The request carries the winner's player id, not the seat: seat 1 asks for 101.
        QCOMPARE(f.byteRequests[0].first, 100 + winner);
        f.byteRequests[0].second(std::nullopt); // no answer: one more try a second later
        MatchFixture::frames(70);
        QCOMPARE(f.byteRequests.size(), 2);
        f.byteRequests[1].second(png());
        QVERIFY(!page.loadingCircleVisible());
        QVERIFY(!page.winnerAvatar().isEmpty());
        // The download is also stored under the player's id, in the avatar folder of the fixture's
        // data directory.
        QVERIFY(QFile::exists(f.data.filePath(QStringLiteral("Profiles/Avatars/%1.jpg").arg(100 + winner))));
    }
    // Closes by itself 15 s after it opened.
    MatchFixture::frames(60 * 11);
    // At sixty frames a second, 1 + 150 + 70 + 660 = 881 frames are about 14.7 seconds, so the
    // dialog is still open. Sixty more make 941, about 15.7 seconds, which is past the limit.
    QVERIFY(page.dialogVisible());
    MatchFixture::frames(60);
    QVERIFY(!page.dialogVisible());
}

void TestMatchMaking::oneDialogPerResult()
{
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings({ 100, 101 }, { "me", "you" }));
    MatchState::instance().setWinner(1);
    QSignalSpy shown(&page, &MatchMaking::dialogChanged);
    // The second frame matters: if the result were still pending, the sound would play twice.
    MatchFixture::frames(2);
    QCOMPARE(f.plays(A::LoserSound), 1);
    QCOMPARE(SharedData::Winner, -1);
    // Sixteen seconds are past the dialog's 15, and the old result must not bring it back.
    MatchFixture::frames(60 * 16);
    QVERIFY(!page.dialogVisible());
    QCOMPARE(f.plays(A::LoserSound), 1);
    // A new result after the dialog closed shows it again.
    MatchState::instance().setWinner(0);
    MatchFixture::frames(1);
    QVERIFY(page.dialogVisible());
    QCOMPARE(f.plays(A::WinnerSound), 1);
}

// Playing again is offered only when the name of the started game is known, since an empty name
// leaves nothing to open.
void TestMatchMaking::playAgainIsNotedForTheMainMenu_data()
{
    QTest::addColumn<QString>("startedGame");
    QTest::addColumn<bool>("offered");
    QTest::newRow("a match the main menu started") << "DotsAndBoxes" << true;
    QTest::newRow("no game known: nothing offered") << "" << false;
}

// The tap only notes the wish: the lobby stays until the server closes it, and the main menu
// opens the game then.
void TestMatchMaking::playAgainIsNotedForTheMainMenu()
{
    QFETCH(QString, startedGame);
    QFETCH(bool, offered);
    MatchFixture f;
    MatchState &match = MatchState::instance();
    match.setStartedGame(startedGame);
    match.setPlayAgain(false);
    MatchMaking page;
    f.deliver(MatchFixture::settings({ 100, 101 }, { "me", "you" }));
    // Before a result is shown, the tap has no effect.
    page.playAgain(); // no result on screen yet
    QVERIFY(!match.playAgain());
    MatchState::instance().setWinner(1);
    MatchFixture::frames(1);
    QCOMPARE(page.playAgainAvailable(), offered);
    // The count is taken just before the two taps below. The second tap changes nothing, so at
    // most one more sound is played.
    const int cues = f.plays(A::TabButtonSound);
    page.playAgain();
    page.playAgain();
    QCOMPARE(match.playAgain(), offered);
    QCOMPARE(page.playAgainChosen(), offered);
    QCOMPARE(f.plays(A::TabButtonSound), cues + (offered ? 1 : 0));
    QCOMPARE(f.disconnects, 0);
    QCOMPARE(match.startedGame(), startedGame);
    // The match state is a shared instance, so the game name and the wish are cleared for the
    // tests that follow.
    match.setStartedGame(QString());
    match.setPlayAgain(false);
}

// With a card open, the back key hides the card and the lobby stays connected.
void TestMatchMaking::backKeyClosesThePlayerCardFirst()
{
    MatchFixture f;
    MatchMaking page;
    f.deliver(MatchFixture::settings({ 100, 101 }, { "me", "you" }));
    page.card()->Show(101);
    QVERIFY(page.card()->visible());
    SharedResources::instance()->backKeyPressed();
    MatchFixture::frames(1);
    QVERIFY(!page.card()->visible());
    QCOMPARE(f.disconnects, 0);
}

void TestMatchMaking::seatCardClosesWhenTheLobbyGoes()
{
    // The app's player card, opened from a seat, must not stay over the game's board once the
    // lobby page gives way to it.
    struct Card : PlayerCardDialog
    {
        QList<int> shown;
        int dismissed = 0;
        void Show(int playerId, std::function<void()>) override { shown << playerId; }
        // The card counts as visible while it was shown more often than dismissed: after one Show
        // 1 > 0 holds, after one Dismiss 1 > 1 does not.
        bool GetVisibility() override { return shown.size() > dismissed; }
        void Dismiss() override { ++dismissed; }
    } card;
    // The fake has to be installed before the page exists and a seat is tapped, so that the tap
    // reaches it.
    Service<PlayerCardDialog>::install(&card);
    MatchFixture f;
    {
        MatchMaking page;
        f.deliver(MatchFixture::settings({ 100, 101 }, { "me", "you" }));
        page.tapSeat(1);
        QCOMPARE(card.shown, QList<int>({ 101 }));
        QCOMPARE(card.dismissed, 0);
    }
    // No call in the block dismissed the card; destroying the page at the closing brace did.
    QCOMPARE(card.dismissed, 1);
    {
        MatchMaking untouched; // a lobby page that opened no card closes none
    }
    QCOMPARE(card.dismissed, 1);
    // The card is a local variable, so it is taken out of the service before it goes out of scope
    // and leaves a dangling pointer.
    Service<PlayerCardDialog>::install(nullptr);
}

QTEST_MAIN(TestMatchMaking)
#include "tst_matchmaking.moc"
