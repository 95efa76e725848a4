/*
 * Checks the results page: the texts, player list and sounds it derives from the match state, and
 * how it gets the winner's picture. The match state is filled in first, because the page reads it
 * while being built and the checks follow without a frame in between. For the picture, the page
 * asks for a digest of the current avatar, compares it with the cached file and downloads only on
 * a difference. The fixture holds both kinds of request until the test answers them.
 */
#include "MatchTestSupport.h"
#include "match/result/WinnerEventManager.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

namespace {
// Different colours give different bytes and so different digests, which lets the avatar test tell
// the cached picture from the downloaded one.
QByteArray png(Qt::GlobalColor colour)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestWinnerEvents : public QObject
{
    Q_OBJECT

private slots:
    void resultsPage_data();
    void resultsPage();
    void cachedAvatar_data();
    void cachedAvatar();
};

// Winner and ownSeat are seat indexes, and equal ones mean the local player won. The third-seat
// rows fail if the page assumes seat 0 or compares the winner with a user id.
void TestWinnerEvents::resultsPage_data()
{
    QTest::addColumn<int>("winner");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("coinPlus");
    QTest::addColumn<QString>("coins");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("tickets");
    QTest::addColumn<int>("ownSeat");
    QTest::newRow("winner") << 0 << "YouWon" << true << "20"
                            << "10"
                            << "1" << 0;
    QTest::newRow("loser") << 1 << "TryHarderNextTime" << false << "5"
                           << "2"
                           << "0" << 0;
    // The own seat is neither 0 nor the own user id (102) here.
    QTest::newRow("winner in the third seat") << 2 << "YouWon" << true << "20"
                                              << "10"
                                              << "1" << 2;
    QTest::newRow("loser in the third seat") << 0 << "TryHarderNextTime" << false << "5"
                                             << "2"
                                             << "0" << 2;
}

void TestWinnerEvents::resultsPage()
{
    QFETCH(int, winner);
    QFETCH(QString, result);
    QFETCH(bool, coinPlus);
    QFETCH(QString, coins);
    QFETCH(QString, score);
    QFETCH(QString, tickets);
    QFETCH(int, ownSeat);
    MatchFixture f;
    // Seat 1 is empty, so the three seats give two rows, and row 1 of the list is seat 2.
    MatchState::instance().setPlayerIDs(QList<int> { 100, -1, 102 });
    MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("me"), QString(), QStringLiteral("longer_name") });
    MatchState::instance().setPosition(ownSeat);
    const int userId = SharedData::UserData::UserId;
    // The guard puts the static user id back even if a check below returns early.
    const auto restoreUser = qScopeGuard([userId] { SharedData::UserData::UserId = userId; });
    SharedData::UserData::UserId = SharedData::playerIDs->at(ownSeat);
    MatchState::instance().setWinner(winner);
    // A winner sees 20 coins, score 10 and 1 ticket. A loser sees 5 coins without a plus, score 2
    // and no ticket.
    MatchState::instance().setPrizes(20, 5, 1, 10, 2); // winner's coins, entry, tickets, scores
    WinnerEventManager page;
    QCOMPARE(page.playersCount(), 2);
    QCOMPARE(page.playersList().size(), 2);
    QCOMPARE(page.players()->rows()[1].tag, QStringLiteral("longer_..."));
    QCOMPARE(page.players()->index(1).data(WinnerPlayersModel::NameRole).toString(), QStringLiteral("2"));
    QCOMPARE(page.resultText(), LocalizationManager::GetLocalizedValue(result));
    QCOMPARE(page.coinPlus(), coinPlus);
    QVERIFY(page.scorePlus());
    QCOMPARE(page.coinText(), coins);
    QCOMPARE(page.scoreText(), score);
    QCOMPARE(page.ticketText(), tickets);
    QCOMPARE(page.playersText(), QStringLiteral("Players"));
    // This sound plays when the page opens, for a loser too, and leaving the page stops it.
    QCOMPARE(f.plays(A::WinnerSound), 1);
    QCOMPARE(f.refreshes, 1);
    // The tap takes a row, not a seat: row 1 opens player 102, although seat 1 is empty.
    page.tapPlayer(1);
    QCOMPARE(f.profiles, QList<int> { 102 });
    page.back();
    QCOMPARE(f.disconnects, 1);
    QCOMPARE(f.cues[A::WinnerSound].stops, 1);
}

void TestWinnerEvents::cachedAvatar_data()
{
    QTest::addColumn<bool>("matches");
    QTest::newRow("digest matches: from the cache") << true;
    QTest::newRow("digest differs: one download") << false;
}

void TestWinnerEvents::cachedAvatar()
{
    QFETCH(bool, matches);
    MatchFixture f;
    const QByteArray cached = png(Qt::red);
    const QByteArray fresh = png(Qt::blue);
    // The cached file is named after the player id and has to exist before the page is built.
    QVERIFY(Utilities::WriteFileBytes(f.data.filePath("Profiles/Avatars"), "100.jpg", cached));
    MatchState::instance().setPlayerIDs(QList<int> { 100 });
    MatchState::instance().setGamerTags(QList<QString> { QStringLiteral("me") });
    MatchState::instance().setWinner(0);
    MatchState::instance().setPosition(0);
    WinnerEventManager page;
    QCOMPARE(f.hashRequests.size(), 1);
    f.hashRequests[0].second(std::nullopt); // no answer: asked again a second later
    MatchFixture::frames(70);
    QCOMPARE(f.hashRequests.size(), 2);
    // The digest is the hexadecimal MD5 of the picture the server is meant to hold: the cached
    // one, or a different one to force the download.
    const QByteArray digest
        = QCryptographicHash::hash(matches ? cached : fresh, QCryptographicHash::Md5).toHex();
    f.hashRequests[1].second(digest);
    QCOMPARE(f.byteRequests.size(), matches ? 0 : 1);
    if (!matches)
        f.byteRequests[0].second(fresh);
    QVERIFY(!page.winnerAvatar().isEmpty());
    // A matching digest leaves the cached file alone; otherwise the downloaded bytes replace it.
    QCOMPARE(
        *Utilities::ReadFileBytes(f.data.filePath("Profiles/Avatars/100.jpg")), matches ? cached : fresh);
}

QTEST_MAIN(TestWinnerEvents)
#include "tst_winnerevents.moc"
