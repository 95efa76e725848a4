/*
 * Checks BottomNavEventManager: its header texts, help bubbles, avatar and tab locks, and how it
 * behaves while hidden or when a second one exists. Tests that need a bar build a MenuFixture
 * first and the bar after it, so the bar is destroyed before the fixture. Input reaches the bar
 * through shared state in SharedData, page switches in SharedResources, MenuServices notifications
 * and the request callbacks that the fixture collects; results are read back from the bar's
 * getters. SetActive(true) makes the bar send its requests, and frames(count, seconds) supplies
 * the time on which its counts and retries run.
 */
#include "MenuFixture.h"

#include "shell/menu/BottomNavEventManager.h"
#include "startup/Config.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

namespace {
// Encodes a real 4x4 PNG in memory, so the avatar test has bytes that decode to a picture without
// needing a file on disk.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels. Filling it makes two calls return equal bytes, which
    // the avatar test relies on when it compares against a second pngBytes().
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data is not a test
// itself: it fills the table for the slot it is named after, which then runs once per row.
class TestBottomNav : public QObject
{
    Q_OBJECT

private slots:
    // Twelve characters is the longest tag shown whole. From 13 on, the first seven are kept and
    // three dots added, so both the 13 and the 20 character tags end up as the ten characters
    // "abcdefg...".
    void gamerTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12 characters") << "abcdefghijkl"
                                       << "abcdefghijkl";
        QTest::newRow("13 characters") << "abcdefghijklm"
                                       << "abcdefg...";
        QTest::newRow("20 characters") << "abcdefghijklmnopqrst"
                                       << "abcdefg...";
        QTest::newRow("none") << ""
                              << "";
    }
    void gamerTag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        MenuFixture f;
        SharedData::UserData::GamerTag = tag;
        BottomNavEventManager bar;
        bar.SetActive(true);
        QCOMPARE(bar.gamerTag(), shown);
    }

    // Which tabs the router leaves clickable after a page switch, with the bar shown.
    void tabClickability_data()
    {
        // Page names and tab names differ, so both are spelled out: "main_menu" locks the tab
        // "Lumeno" and "leaderboard" locks "Prizes".
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("locked");
        QTest::newRow("profile") << "profile" << QStringList { "Profile" };
        QTest::newRow("main_menu") << "main_menu" << QStringList { "Lumeno" };
        QTest::newRow("friends") << "friends" << QStringList { "Friends" };
        QTest::newRow("store") << "store" << QStringList { "Store" };
        QTest::newRow("leaderboard") << "leaderboard" << QStringList { "Prizes" };
        // A page without a tab of its own: every tab leads away from it.
        QTest::newRow("lotteries locks nothing") << "lotteries" << QStringList {};
        QTest::newRow("settings locks nothing") << "settings" << QStringList {};
    }
    void tabClickability()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, locked);
        MenuFixture f;
        BottomNavEventManager bar;
        bar.SetActive(true);
        // Starting on the friends page makes the next call a real page change in the other rows.
        // The friends row selects the same page twice and must still find its tab locked.
        SharedResources::OnPageSelected(Config::PAGE_FRIENDS);
        SharedResources::OnPageSelected(page);
        for (const QString tab : { "Friends", "Store", "Profile", "Lumeno", "Prizes" })
            QCOMPARE(bar.IsTabClickable(tab), !locked.contains(tab));
        const QString before = SharedResources::CURRENT_PAGE;
        // With nothing locked there is no tab to try in vain, so the row proves the opposite: a
        // tab leads away from this page.
        if (locked.isEmpty()) {
            bar.OpenTab("Profile");
            QCOMPARE(SharedResources::CURRENT_PAGE, Config::PAGE_PROFILE);
            return;
        }
        // A locked tab does nothing.
        bar.OpenTab(locked.first());
        QCOMPARE(SharedResources::CURRENT_PAGE, before);
    }

    // Locks follow the router while the bar is shown. Here Store is locked, the bar is hidden, and
    // the switch to the profile page then moves nothing: Store stays locked and Profile stays
    // clickable although its page is the current one.
    void hiddenBarKeepsItsLocks()
    {
        MenuFixture f;
        BottomNavEventManager bar;
        bar.SetActive(true);
        SharedResources::OnPageSelected(Config::PAGE_STORE);
        bar.SetActive(false);
        SharedResources::OnPageSelected(Config::PAGE_PROFILE);
        QVERIFY(!bar.IsTabClickable("Store"));
        QVERIFY(bar.IsTabClickable("Profile"));
    }

    void tabsOpenTheirPages_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shadowBack");
        QTest::newRow("Lumeno") << "Lumeno"
                                << "main_menu" << true;
        QTest::newRow("Friends") << "Friends"
                                 << "friends" << false;
        QTest::newRow("Store") << "Store"
                               << "store" << false;
        QTest::newRow("Profile") << "Profile"
                                 << "profile" << false;
        QTest::newRow("Prizes opens the leaderboard") << "Prizes"
                                                      << "leaderboard" << false;
    }
    void tabsOpenTheirPages()
    {
        QFETCH(QString, tab);
        QFETCH(QString, page);
        QFETCH(bool, shadowBack);
        MenuFixture f;
        // Sound is switched on in both the running flag and the stored preference, because the
        // test expects to count a cue.
        SharedData::CanPlaySound = true;
        MenuFixture::setPref("canPlaySound", 1);
        BottomNavEventManager bar;
        bar.SetActive(true);
        // A tab does nothing on its own page, so the start must be elsewhere: friends for the
        // Lumeno tab, the main menu for the others.
        SharedResources::OnPageSelected(tab == "Lumeno" ? Config::PAGE_FRIENDS : Config::PAGE_MAIN_MENU);
        // Set to the opposite of the expected value, so the compare below passes only if OpenTab
        // itself wrote the flag.
        bar.SetShadowBack(!shadowBack);
        // Drops the plays counted so far; the single play checked below then belongs to OpenTab.
        f.cues.clear();
        bar.OpenTab(tab);
        QCOMPARE(SharedResources::CURRENT_PAGE, page);
        QCOMPARE(bar.shadowBack(), shadowBack);
        QCOMPARE(f.cues[A::TabButtonSound].plays, 1);
    }

    // Follows the profile requests by index: 0 comes from showing the bar, 1 from the points
    // change, 2 from the retry after a failed answer. The callbacks stay in the fixture until the
    // test calls them, so it decides when and in which order answers arrive.
    void pointsChangeAnimatesAndRetriesTheProfile()
    {
        MenuFixture f;
        SharedData::UserData::Score = 0;
        BottomNavEventManager bar;
        bar.SetActive(true);
        QCOMPARE(f.profileRequests.size(), size_t(1)); // the showing's own
        // Old and new tickets, then old and new coins. Tickets jump to the new 2 at once, while
        // coins start at the old 100 and count up to 160.
        MenuServices::notifyPointsChanged(3, 2, 100, 160);
        QCOMPARE(bar.ticketsText(), QStringLiteral("2"));
        QCOMPARE(bar.coinsText(), QStringLiteral("100"));
        frames(30, 0.1); // the count runs over two seconds
        QCOMPARE(bar.coinsText(), QStringLiteral("160"));

        // Three seconds have passed since the change with both requests unanswered. Silence alone
        // triggers no retry; a failed answer does.
        QCOMPARE(f.profileRequests.size(), size_t(2));
        // An empty answer means the request failed. After 0.9 s there is still no new request, and
        // after 1.1 s there is one, so the retry waits about a second.
        f.profileRequests[1](std::nullopt);
        frames(9, 0.1);
        QCOMPARE(f.profileRequests.size(), size_t(2));
        frames(2, 0.1);
        QCOMPARE(f.profileRequests.size(), size_t(3));

        AccountData profile;
        profile.score = 250;
        profile.level = 3;
        profile.currentLevelScore = 200;
        profile.nextLevelScore = 300;
        f.profileRequests[2](profile);
        QCOMPARE(SharedData::UserData::Level, 3);
        QCOMPARE(bar.levelText(), QStringLiteral("3"));
        frames(30, 0.1);
        QCOMPARE(bar.scoresText(), QStringLiteral("250"));
        // The slider shows the share of the current level in percent: (250 - 200) of (300 - 200)
        // gives 50.
        QCOMPARE(bar.sliderScore(), 50);
        // A late answer to an older request changes nothing.
        AccountData stale;
        f.profileRequests[0](stale);
        QCOMPARE(bar.levelText(), QStringLiteral("3"));

        // Hidden, the bar no longer listens.
        bar.SetActive(false);
        MenuServices::notifyPointsChanged(2, 9, 160, 999);
        QCOMPARE(bar.ticketsText(), QStringLiteral("2"));
    }

    // At start, and back on the menu after a match (whose account refresh ran while the bar was
    // hidden), the header shows the score and level the server keeps for the account.
    void showingReadsTheStoredScoreAndLevel()
    {
        MenuFixture f;
        SharedData::UserData::Score = 0;
        SharedData::UserData::Level = 0;
        BottomNavEventManager bar;
        // One bar is shown and hidden three times, so each later round starts from the texts the
        // round before left behind.
        for (const auto &[score, level] : { std::pair { 0, 1 }, std::pair { 10, 1 }, std::pair { 35, 2 } }) {
            bar.SetActive(true);
            QVERIFY(!f.profileRequests.empty());
            AccountData profile;
            profile.score = score;
            profile.level = level;
            profile.currentLevelScore = 0;
            profile.nextLevelScore = 50;
            // The newest request is the one this showing sent. Answers to older requests are
            // ignored, so calling an earlier callback would leave the texts unchanged.
            f.profileRequests.back()(profile);
            frames(30, 0.1);
            QCOMPARE(bar.scoresText(), QString::number(score));
            QCOMPARE(bar.levelText(), QString::number(level));
            bar.SetActive(false);
            MenuServices::notifyPointsChanged(1, 1, 0, 0); // the result's refresh, unheard
        }
    }

    void scoreCountsOnFromTheShownScore_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("EN") << "EN";
        QTest::newRow("FA") << "FA";
    }
    void scoreCountsOnFromTheShownScore()
    {
        QFETCH(QString, language);
        // A Qt warning containing these words fails the test even if all the compares pass.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("decimal number")));
        MenuFixture f;
        SharedData::UserData::Language = language;
        LocalizationManager::LoadLocalizedText(language);
        SharedData::UserData::Score = 40;
        SharedData::UserData::Level = 12;
        f.coins = 345;
        BottomNavEventManager bar;
        bar.SetActive(true);
        frames(30, 0.1);
        QCOMPARE(bar.scoresText(), LocalizationManager::GetLocalizedNumber(40));
        // Coins and level in the same digits as the score.
        QCOMPARE(bar.coinsText(), LocalizationManager::GetLocalizedNumber(345));
        QCOMPARE(bar.levelText(), LocalizationManager::GetLocalizedNumber(12));
        // Shown again with a new score: the count starts at the score on screen, not at 0.
        SharedData::UserData::Score = 50;
        // Showing the bar again starts a new count. No frame runs before the next compare, so the
        // text must still be the old 40.
        bar.SetActive(false);
        bar.SetActive(true);
        QCOMPARE(bar.scoresText(), LocalizationManager::GetLocalizedNumber(40));
        frames(30, 0.1);
        QCOMPARE(bar.scoresText(), LocalizationManager::GetLocalizedNumber(50));
        // The loaded texts are shared state, so English is put back for the tests that follow.
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
    }

    void levelProgress_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("progress");
        // Progress is the percentage of the way from current to next: (150 - 100) / (200 - 100)
        // gives 50. The last row would give 160 and is held at 100.
        QTest::newRow("half way") << 150 << 100 << 200 << 50;
        QTest::newRow("at the level") << 100 << 100 << 200 << 0;
        // A range of zero width must give 0 instead of dividing by zero, and a next score below
        // the current one gives 0 as well.
        QTest::newRow("no level known") << 0 << 0 << 0 << 0;
        QTest::newRow("next below current") << 50 << 100 << 90 << 0;
        QTest::newRow("score past the next level") << 260 << 100 << 200 << 100;
    }
    void levelProgress()
    {
        QFETCH(int, score);
        QFETCH(int, current);
        QFETCH(int, next);
        QFETCH(int, progress);
        // A static calculation on its three arguments, so neither a fixture nor a bar is needed.
        QCOMPARE(BottomNavEventManager::LevelProgress(score, current, next), progress);
    }

    void helpBubbles_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("alignRight");
        QTest::newRow("EN") << "EN" << false;
        QTest::newRow("FA") << "FA" << true;
    }
    void helpBubbles()
    {
        QFETCH(QString, language);
        QFETCH(bool, alignRight);
        MenuFixture f;
        SharedData::UserData::Language = language;
        LocalizationManager::LoadLocalizedText(language);
        // A number found nowhere else in the test; it has to turn up in the ticket bubble in the
        // digits of the language.
        SharedData::TicketTimeCharge = 15;
        BottomNavEventManager bar;
        bar.SetActive(true);
        bar.ShowCoinHelp();
        QCOMPARE(bar.bubble(), QStringLiteral("right"));
        QCOMPARE(bar.bubbleText(), LocalizationManager::GetLocalizedValue("hintHeaderCoin"));
        QCOMPARE(bar.bubbleAlignRight(), alignRight);
        bar.ShowTicketHelp();
        QCOMPARE(bar.bubble(), QStringLiteral("center"));
        // The ticket text carries the placeholder $0 for the charge time. It must be gone, with
        // the localized 15 in the text.
        QVERIFY(!bar.bubbleText().contains("$0"));
        QVERIFY(bar.bubbleText().contains(LocalizationManager::GetLocalizedNumber(15)));
        bar.HideHelp();
        QCOMPARE(bar.bubble(), QString());
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
    }

    void avatarFirstShowingWaitsForTheHashCheck()
    {
        MenuFixture f;
        // The stored picture exists from the start, so zero reads below means the bar chose not to
        // read it, not that there was nothing to read.
        f.storedAvatar = pngBytes();
        BottomNavEventManager bar;
        bar.SetActive(true);
        // No picture buffer yet: the stored file is not read, and the check gets no bytes.
        QCOMPARE(f.avatarReads, 0);
        QCOMPARE(f.hashChecks.size(), size_t(1));
        QVERIFY(!f.hashChecks[0].has_value());
        QVERIFY(!bar.avatarLoaded());
        // The check downloads a picture: now it is read and shown.
        f.downloaded();
        QCOMPARE(f.avatarReads, 1);
        QVERIFY(bar.avatarLoaded());

        // The next showing reads it at once and hands its bytes to the check.
        bar.SetActive(false);
        bar.SetActive(true);
        QCOMPARE(f.avatarReads, 2);
        QCOMPARE(f.hashChecks.back(), std::optional(pngBytes()));
    }

    // The first bar registers itself in the static pointer. One created while it lives marks
    // itself a duplicate, leaves the pointer alone and ignores SetActive.
    void secondBarStaysOutOfTheWay()
    {
        MenuFixture f;
        BottomNavEventManager first;
        BottomNavEventManager second;
        QVERIFY(second.isDuplicate());
        QCOMPARE(BottomNavEventManager::bottomNavEventManager, &first);
        second.SetActive(true);
        QVERIFY(!second.isActive());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below or the
// program does not link.
QTEST_MAIN(TestBottomNav)
#include "tst_bottomnav.moc"
