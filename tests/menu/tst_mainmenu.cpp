/*
 * Checks MainMenuEventManager: opening a game, the way back into a lost match, coins, cards,
 * active player counts, sound settings, the side panel and the dialog's links. A tap is a direct
 * call of the page's handler; what follows from it is recorded by MenuFixture as names in calls,
 * as handshakes, or as a message or question whose callbacks the test runs itself. Opening a game
 * checks the cups first, then the hint, and then connects. MatchState outlives the pages and
 * carries the last started game and the return offer from one page to the next, so tests that set
 * these clear them at the end.
 */
#include "MenuFixture.h"

#include "protocol/Codes.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/menu/MainMenuEventManager.h"
#include "startup/Config.h"
#include "startup/MatchState.h"

#include <QTest>

#include <memory>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

namespace {

using Handler = void (MainMenuEventManager::*)();

// What one game's card is expected to use: the handler its tap calls, the text key of its hint,
// the preference that remembers the hint was confirmed, and the code sent as the handshake's
// subRequest.
struct Game
{
    const char *name;
    Handler handler;
    const char *hintKey;
    const char *prefKey;
    int code;
};

// The keys are written out because they follow no common pattern: "HintQw" goes with "OpenHintQW",
// "HintMCH" with "OpenHintMch", and the BattleBrains row uses openBrainWars. A game added here is
// picked up by the tests that call addGameRows().
const Game kGames[] = {
    { "DotsAndBoxes", &MainMenuEventManager::openDotsAndBoxes, "HintDB", "OpenHintDB",
        Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER },
    { "ConnectFour", &MainMenuEventManager::openConnectFour, "HintC4", "OpenHintC4",
        Codes::REQUEST_PREPARE_CONNECT_4_PLAYER },
    { "TapFast", &MainMenuEventManager::openTapFast, "HintTF", "OpenHintTF",
        Codes::REQUEST_PREPARE_TAP_FAST_PLAYER },
    { "BattleBrains", &MainMenuEventManager::openBrainWars, "HintBW", "OpenHintBW",
        Codes::REQUEST_PREPARE_BB_PLAYER },
    { "QuizWars", &MainMenuEventManager::openQuizwars, "HintQw", "OpenHintQW",
        Codes::REQUEST_PREPARE_QW_PLAYER },
    { "Mensch", &MainMenuEventManager::openMensch, "HintMCH", "OpenHintMch",
        Codes::REQUEST_PREPARE_MENSCH2_PLAYER },
};

// Rows carry an index into kGames rather than the struct itself, so the table needs just an int
// column and Game needs no registration with Qt's meta-type system.
void addGameRows()
{
    QTest::addColumn<int>("game");
    for (int i = 0; i < int(std::size(kGames)); ++i)
        QTest::newRow(kGames[i].name) << i;
}

// A created page that has started (its first frame has run).
std::unique_ptr<MainMenuEventManager> openPage()
{
    auto page = std::make_unique<MainMenuEventManager>();
    // A frame of zero length runs the page's start without moving its timers, so a test's own
    // frames count from zero.
    frames(1, 0.0);
    return page;
}

} // namespace

class TestMainMenu : public QObject
{
    Q_OBJECT

private slots:
    void noCupsShowsGoToStoreOnly_data() { addGameRows(); }
    void noCupsShowsGoToStoreOnly()
    {
        QFETCH(int, game);
        MenuFixture f;
        f.cups = 0;
        auto page = openPage();
        // Sound is on, so the zero plays checked below mean that the handler stayed silent, not
        // that the cue was muted.
        SharedData::CanPlaySound = true;
        MenuFixture::setPref(QStringLiteral("canPlaySound"), 1);
        // The hint counts as seen, which leaves the missing cup as the one thing that can stop the
        // connection.
        MenuFixture::setPref(QLatin1String(kGames[game].prefKey), 1);
        f.cues.clear();

        (page.get()->*kGames[game].handler)();

        // Comparing the whole list also rules out a connection begun before or after the store
        // opens. The store replaces the game entirely: no handshake, no message and no tab sound.
        QCOMPARE(f.calls, QStringList { QStringLiteral("goToStore") });
        QVERIFY(f.handshakes.empty());
        QVERIFY(f.message.isEmpty());
        QCOMPARE(f.cues[A::TabButtonSound].plays, 0);
    }

    void hintShownOnceThenConnectsAtOnce_data() { addGameRows(); }
    void hintShownOnceThenConnectsAtOnce()
    {
        QFETCH(int, game);
        const Game &g = kGames[game];
        MenuFixture f;
        f.cups = 1;
        auto page = openPage();
        f.cues.clear();

        // First tap: the hint, and nothing sent until OK.
        (page.get()->*g.handler)();
        QCOMPARE(f.message, LocalizationManager::GetLocalizedValue(QLatin1String(g.hintKey)));
        // The compare above would also pass if both sides were the missing-text string; this rules
        // that out.
        QVERIFY(f.message != LocalizationManager::MissingTextString);
        QVERIFY(f.calls.isEmpty());
        // Showing the hint does not mark it as seen. The preference changes to 1 when OK is
        // pressed, so a hint that was never confirmed comes back.
        QCOMPARE(MenuFixture::pref(QLatin1String(g.prefKey)), 0);
        QCOMPARE(f.cues[A::TabButtonSound].plays, 1);

        f.messageOk();
        // The list compare fixes the order as well as the calls: reset and disconnect come first,
        // then the waiting step, and the new connection is set up last.
        QCOMPARE(f.calls, (QStringList { "reset", "disconnect", "waiting", "setup" }));
        // The request itself is the same for the six games, an authentication; which game to
        // prepare is told by subRequest.
        QCOMPARE(f.handshakes.back().request, Codes::REQUEST_AUTHENTICATE_SESSION);
        QCOMPARE(f.handshakes.back().subRequest, g.code);
        QCOMPARE(MenuFixture::pref(QLatin1String(g.prefKey)), 1);

        // Second tap: no hint, connects at once.
        f.message.clear();
        // Without clearing, the four calls from the first tap would be counted together with those
        // of the second.
        f.calls.clear();
        (page.get()->*g.handler)();
        QVERIFY(f.message.isEmpty());
        QCOMPARE(f.calls, (QStringList { "reset", "disconnect", "waiting", "setup" }));
        QCOMPARE(f.handshakes.back().subRequest, g.code);
    }

    // "Play again" on the result: the next main menu opens the game it started last through the
    // card's own handler (cups checked, entry as usual), once.
    void playAgainOpensTheLastGameOnce_data()
    {
        QTest::addColumn<int>("cupsAfter");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("cups left: connects")
            << 3 << QStringList { "reset", "disconnect", "waiting", "setup" };
        QTest::newRow("no cups: the store instead") << 0 << QStringList { "goToStore" };
    }
    void playAgainOpensTheLastGameOnce()
    {
        QFETCH(int, cupsAfter);
        QFETCH(QStringList, calls);
        MenuFixture f;
        // One cup and a confirmed hint let the first game open without a detour, so it is recorded
        // as started.
        f.cups = 1;
        MenuFixture::setPref(QStringLiteral("OpenHintC4"), 1);
        auto page = openPage();
        page->openConnectFour();
        QCOMPARE(MatchState::instance().startedGame(), QStringLiteral("Connect4"));
        // The game's name is kept in MatchState, not in the page, so it survives until the next
        // page is created.
        page.reset();

        MatchState::instance().setPlayAgain(true); // the result's button
        f.cups = cupsAfter;
        // Drops what the first opening recorded. Whatever is found below was done by the new page
        // on its own, without a tap.
        f.calls.clear();
        f.handshakes.clear();
        page = openPage();
        QCOMPARE(f.calls, calls);
        if (cupsAfter > 0)
            QCOMPARE(f.handshakes.back().subRequest, Codes::REQUEST_PREPARE_CONNECT_4_PLAYER);
        // The wish is used up in both rows, even when missing cups led to the store instead of the
        // game.
        QVERIFY(!MatchState::instance().playAgain());
        page.reset();

        // The started game is still set here, but without the play-again flag a third page must
        // open nothing.
        f.calls.clear();
        page = openPage();
        QCOMPARE(f.calls, QStringList {});
        // MatchState is shared by the tests in this program, so the started game is cleared for
        // those that follow.
        MatchState::instance().setStartedGame(QString());
    }

    void lostMatchIsOfferedBack_data()
    {
        QTest::addColumn<MatchState::Return>("step");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("whileOpen"); // the offer comes while the menu is on screen
        using R = MatchState::Return;
        // With whileOpen false the step is set before the page exists and the page has to find it
        // on opening. With true the page is already there and has to react to the change.
        QTest::newRow("lost mid-match, yes") << R::Offered << true << false;
        QTest::newRow("lost mid-match, no") << R::Offered << false << false;
        QTest::newRow("could not connect, yes again") << R::NoConnection << true << true;
        QTest::newRow("could not connect, no") << R::NoConnection << false << true;
    }
    void lostMatchIsOfferedBack()
    {
        QFETCH(MatchState::Return, step);
        QFETCH(bool, yes);
        QFETCH(bool, whileOpen);
        MenuFixture f;
        f.cups = 0; // going back costs nothing: the seat was paid for
        MatchState &match = MatchState::instance();
        std::unique_ptr<MainMenuEventManager> page;
        if (whileOpen)
            page = openPage();
        // No step has been set yet, so even an open page must not have asked.
        QVERIFY(f.question.isEmpty());
        match.setReturn(step, QStringLiteral("Mensch"));
        if (!whileOpen)
            page = openPage();
        // The step selects the text: Offered asks the plain return question, NoConnection the one
        // for a failed attempt.
        const QString key = step == MatchState::Return::Offered ? QStringLiteral("ReturnToMatch")
                                                                : QStringLiteral("ReturnToMatchNoConnection");
        QCOMPARE(f.question, LocalizationManager::GetLocalizedValue(key));
        QVERIFY(f.question != LocalizationManager::MissingTextString);
        page.reset(); // the answer needs no page
        if (yes) {
            f.questionYes();
            QCOMPARE(f.calls, (QStringList { "reset", "disconnect", "waiting", "setup" }));
            QCOMPARE(f.handshakes.back().subRequest, Codes::REQUEST_PREPARE_MENSCH2_PLAYER);
            // Yes moves the step to Trying and keeps the game's name for the attempt. No sets the
            // step to None and connects nothing.
            QCOMPARE(match.returnStep(), MatchState::Return::Trying);
            QCOMPARE(match.returnGame(), QStringLiteral("Mensch"));
        } else {
            f.questionNo();
            QVERIFY(f.calls.isEmpty());
            QCOMPARE(match.returnStep(), MatchState::Return::None);
        }
        // Asked once: a menu opened later asks nothing while the player is on the way back.
        f.question.clear();
        page = openPage();
        QVERIFY(f.question.isEmpty());
        // Takes back the Trying step left by the yes rows, which would otherwise carry over into
        // later tests.
        match.setReturn(MatchState::Return::None);
    }

    void offerGoesOnceTheMatchHasEnded()
    {
        MenuFixture f;
        auto page = openPage();
        MatchState &match = MatchState::instance();
        match.setReturn(MatchState::Return::Offered, QStringLiteral("Mensch"));
        // Kept as a copy because the dismissal is recorded together with the question's text and
        // is matched against it at the end.
        const QString question = f.question;
        QVERIFY(!question.isEmpty());
        // The report names the game that is still running. The same name as the offer leaves it
        // standing; an empty name means no match is left, which ends the offer and takes the
        // question off the screen.
        match.matchRunning(QStringLiteral("Mensch")); // the account's refresh: it still runs
        QCOMPARE(match.returnStep(), MatchState::Return::Offered);
        match.matchRunning(QString());
        QCOMPARE(match.returnStep(), MatchState::Return::None);
        QCOMPARE(f.calls, QStringList { QStringLiteral("dismiss:") + question });
    }

    // Opens the game twice without calling messageOk. The second tap must not treat the hint as
    // seen: nothing connects and the preference stays at 0.
    void hintDismissedWithoutOkConnectsNothing()
    {
        MenuFixture f;
        auto page = openPage();
        page->openQuizwars();
        QVERIFY(f.messageOk);
        // The back key hides the message dialog without its OK.
        page->openQuizwars();
        QVERIFY(f.calls.isEmpty());
        QCOMPARE(MenuFixture::pref(QStringLiteral("OpenHintQW")), 0);
    }

    void handshakeKeepsTheCredential()
    {
        MenuFixture f;
        // The handshake is built from what this callback returns. The id and credential must
        // arrive in it unchanged, as the server could not recognise the account otherwise.
        f.credentials = [] {
            DataClass d;
            d.account->id = 42;
            d.account->credential = QStringLiteral("stored-credential");
            return d;
        };
        // With the hint confirmed beforehand the tap connects directly, and the single handshake
        // is ready to inspect.
        MenuFixture::setPref(QStringLiteral("OpenHintTF"), 1);
        auto page = openPage();
        page->openTapFast();
        QCOMPARE(f.handshakes.size(), size_t(1));
        QCOMPARE(f.handshakes[0].account->id, 42);
        QCOMPARE(f.handshakes[0].account->credential, QStringLiteral("stored-credential"));
    }

    void coinsText_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("coins");
        QTest::addColumn<QString>("shown");
        // Below 1000 the number is shown whole. From 1000 on it is divided and gets a K or M, with
        // at most two decimals in these rows and no trailing zeros: 1234 becomes 1.23K and 2500000
        // becomes 2.5M. In Persian the digits change, but the point and the letter stay.
        QTest::newRow("999 EN") << "EN" << 999 << "999";
        QTest::newRow("999 FA") << "FA" << 999 << "۹۹۹";
        QTest::newRow("1000 EN") << "EN" << 1000 << "1K";
        QTest::newRow("1000 FA") << "FA" << 1000 << "۱K";
        QTest::newRow("1234 FA") << "FA" << 1234 << "۱.۲۳K";
        QTest::newRow("2500000 EN") << "EN" << 2500000 << "2.5M";
        QTest::newRow("0") << "EN" << 0 << "0";
    }
    void coinsText()
    {
        QFETCH(QString, language);
        QFETCH(int, coins);
        QFETCH(QString, shown);
        MenuFixture f;
        LocalizationManager::LoadLocalizedText(language);
        f.coins = coins;
        // No frame is run here, so the text must be right as soon as the page is constructed.
        MainMenuEventManager page;
        QCOMPARE(page.coinsText(), shown);
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
    }

    void cards_data()
    {
        QTest::addColumn<QStringList>("available");
        QTest::addColumn<QStringList>("shown");
        const QStringList six
            = { "DotsAndBoxes", "Connect4", "Mensch", "TapFast", "BattleBrains", "QuizWars" };
        QTest::newRow("none listed") << QStringList {} << six;
        // Listed as Palette, GhanGhan but expected as GhanGhan, Palette: the cards keep their own
        // order and the list merely decides whether these two are shown.
        QTest::newRow("both listed") << QStringList { "Palette", "GhanGhan" }
                                     << six + QStringList { "GhanGhan", "Palette" };
        QTest::newRow("palette only") << QStringList { "Palette" } << six + QStringList { "Palette" };
    }
    void cards()
    {
        QFETCH(QStringList, available);
        QFETCH(QStringList, shown);
        MenuFixture f;
        // Set before the page is created, so the list is in place whenever the page reads it.
        SharedData::AvailableGames = available;
        auto page = openPage();
        const QVariantList cards = page->cards();
        // The number of cards does not depend on the list. A game that is not available still has
        // its entry, with "shown" set to false.
        QCOMPARE(cards.size(), 8);
        QStringList visible;
        for (int i = 0; i < cards.size(); ++i) {
            const QVariantMap card = cards[i].toMap();
            // The first six cards cost one cup and show the cup; the last two, indexes 6 and 7,
            // are free and show none.
            const bool free = i >= 6;
            QCOMPARE(card["showCup"].toBool(), !free);
            QCOMPARE(card["fee"].toString(), free ? QStringLiteral("Free") : QStringLiteral("1"));
            QCOMPARE(
                card["title"].toString(), LocalizationManager::GetLocalizedValue(card["key"].toString()));
            if (card["shown"].toBool())
                visible << card["key"].toString();
        }
        QCOMPARE(visible, shown);
    }

    void activePlayersRefreshOnTheFrameClock()
    {
        MenuFixture f;
        auto page = std::make_unique<MainMenuEventManager>();
        // After 0.9 s nothing has been asked and after 1.1 s one request is out, so the first one
        // comes about a second after the page is created.
        frames(9, 0.1); // 0.9 s
        QCOMPARE(f.activeRequests.size(), size_t(0));
        frames(2, 0.1);
        QCOMPARE(f.activeRequests.size(), size_t(1));

        // Total is a key of its own in the reply. WordEater is left out on purpose, to check what
        // a missing key reads as.
        QMap<QString, int> counts { { "Total", 40 }, { "BattleBrains", 7 }, { "Connect4", 3 },
            { "DotsAndBoxes", 9 }, { "Mensch", 5 }, { "QuizWars", 8 }, { "TapFast", 8 } };
        f.activeRequests[0](counts);
        frames(1, 0.016);
        QCOMPARE(page->activeCount("Total"), 40);
        QCOMPARE(page->activeTexts()["DotsAndBoxes"].toString(), QStringLiteral("9"));
        QCOMPARE(page->activeCount("WordEater"), 0); // missing key reads 0
        QCOMPARE(page->activeTexts()["WordEater"].toString(), QStringLiteral("0"));

        // Every 10 s; a missing reply changes nothing.
        frames(98, 0.1);
        // The first request went out at about 1 s, so the next is due at about 11 s. These 98
        // frames end near 10.9 s, just before it, and the next three reach 11.2 s.
        QCOMPARE(f.activeRequests.size(), size_t(1));
        frames(3, 0.1);
        QCOMPARE(f.activeRequests.size(), size_t(2));
        f.activeRequests[1](std::nullopt);
        frames(1, 0.016);
        QCOMPARE(page->activeCount("Total"), 40);

        // Gone with the page.
        page.reset();
        // Twelve seconds is longer than the ten between two requests, so a timer that outlived its
        // page would show up as a third request.
        frames(120, 0.1);
        QCOMPARE(f.activeRequests.size(), size_t(2));
    }

    void soundSettingsOnCreation_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<int>("music");
        QTest::addColumn<bool>("canPlaySound");
        QTest::addColumn<int>("musicPlays");
        // The stored values are 0 for unset, 1 for on and 2 for off. Unset counts as on and is
        // written back as 1. In these rows the page starts the music itself just when the music
        // preference was unset.
        QTest::newRow("first start") << 0 << 0 << true << 1;
        QTest::newRow("both on") << 1 << 1 << true << 0;
        QTest::newRow("both off") << 2 << 2 << false << 0;
        QTest::newRow("sound off, music unset") << 2 << 0 << false << 1;
    }
    void soundSettingsOnCreation()
    {
        QFETCH(int, sound);
        QFETCH(int, music);
        QFETCH(bool, canPlaySound);
        QFETCH(int, musicPlays);
        MenuFixture f;
        // A zero in the row leaves the preference unwritten, which is the state of a first start.
        if (sound)
            MenuFixture::setPref("canPlaySound", sound);
        if (music)
            MenuFixture::setPref("canPlayMusic", music);
        MainMenuEventManager page;
        QCOMPARE(SharedData::CanPlaySound, canPlaySound);
        QCOMPARE(MenuFixture::pref("canPlaySound"), sound ? sound : 1);
        QCOMPARE(MenuFixture::pref("canPlayMusic"), music ? music : 1);
        QCOMPARE(f.cues[A::BackgroundMusic].plays, musicPlays);
    }

    void panelOpensAndClosesAfterTheDelayAndThroughTheBackKey()
    {
        MenuFixture f;
        auto page = openPage();
        // The panel is static and belongs to no single page, so this reference can still be used
        // after the page is gone.
        MainMenuPanel &panel = MainMenuEventManager::panel();
        QVERIFY(!panel.isOpen());
        page->playPressed();
        // The press takes effect after a delay: nothing is open after 0.1 s, and the panel is open
        // after 0.3 s.
        frames(1, 0.1);
        QVERIFY(!page->check());
        frames(2, 0.1);
        QVERIFY(page->check());
        QVERIFY(panel.isOpen());
        // This is the back key's way of closing. The page's own state has to follow at once,
        // without a frame in between.
        panel.close();
        QVERIFY(!page->check());
        page->Close(true);
        page->homePressed();
        frames(3, 0.1);
        QVERIFY(!page->check());
        page.reset();
        QVERIFY(!panel.isOpen()); // no page, no panel
    }

    void links_data()
    {
        using D = Dialogs::DialogMainMenu;
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("result");
        // The prefix of the result tells how it is checked: "page:" is compared with the router's
        // current page, "url:" with the fixture's recorded calls.
        QTest::newRow("leaderboard") << D::BUTTON_LEADERBOARD << "page:leaderboard";
        QTest::newRow("settings") << D::BUTTON_SETTING << "page:settings";
        QTest::newRow("about") << D::BUTTON_ABOUT_US << "page:AboutUs";
        QTest::newRow("email") << D::BUTTON_SUPPORT_EMAIL << "url:" + Config::EMAIL_INTENT_URI;
        QTest::newRow("telegram") << D::BUTTON_SUPPORT_TELEGRAM
                                  << "url:" + Config::TELEGRAM_SUPPORT_INTENT_URI;
        // The language is stored as "FA" in capitals, while the link ends in the lower-case "fa".
        QTest::newRow("news: the terms page in the language")
            << D::BUTTON_NEWS << "url:" + Config::EULA_LINK + "fa";
    }
    // Through the main-menu dialog's buttons, as a player taps them.
    void links()
    {
        QFETCH(QString, button);
        QFETCH(QString, result);
        MenuFixture f;
        f.storedLanguage = QStringLiteral("FA");
        Dialogs::DialogMainMenu dialog;
        Dialogs::dialogMainMenu = &dialog;
        SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
        auto page = openPage();
        page->menuPressed();
        dialog.Show();
        dialog.pressButton(button);
        // The dialog lives on this function's stack. The global pointer is cleared before the
        // checks, because a failing check returns at once and would leave it pointing at a
        // destroyed dialog.
        Dialogs::dialogMainMenu = nullptr;
        QVERIFY(!dialog.IsShowing());
        if (result.startsWith("page:"))
            QCOMPARE(SharedResources::CURRENT_PAGE, result.mid(5));
        else
            QCOMPARE(f.calls, QStringList { result });
    }
};

// Runs on QCoreApplication, without the GUI application object, so tests added here cannot use
// windows or pixmaps.
QTEST_GUILESS_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
