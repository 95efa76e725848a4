// The page router: lobby states to pages, page switches with their music and bottom bar, the
// scene load behind the fade, and the back key.

#include "RouterFakes.h"
#include "protocol/FrameClock.h"
#include "shell/audio/Audio.h"
#include "shell/menu/BottomNavEventManager.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <utility>

using namespace lumeno;
using Audio = SharedResources::Audio;

namespace {

// Drives the page router without sound hardware or real scenes: the tests select pages or press
// the back key, advance the frame clock by hand, and read the cue log, the signals and
// CURRENT_PAGE. This player stands in for a sound and writes its calls to a list shared by all
// slots, so the order across sounds can be compared. Before each test function and data row,
// init() resets the router, binds fresh players and rebuilds the fakes. Scene loads, fades and key
// presses take effect as frames or events are processed, so most checks follow a step().
struct RecordingPlayer : CuePlayer
{
    QString name;
    // Borrowed from the test object and set in init(); play() and stop() use it without a check,
    // so it has to be set before the player is bound.
    QStringList *log = nullptr;
    bool playing = false;
    void play() override
    {
        playing = true;
        log->append("play " + name);
    }
    // Logs the call even when the track was silent, so expected lists also contain stops of tracks
    // that were not playing.
    void stop() override
    {
        playing = false;
        log->append("stop " + name);
    }
    // Reports what the last play() or stop() left behind; a track does not end by itself here.
    // menuMusicIsNotRestarted() depends on that.
    bool isPlaying() const override { return playing; }
};

// Indexed by slot number in init(), so the order has to follow the slots of SharedResources::Audio
// and there must be a name for each slot. A name in the wrong place makes the cue lists blame
// another sound.
const char *kSlotNames[]
    = { "click", "join", "winner", "db", "menuMusic", "endLoading", "tab", "fill", "correct", "incorrect",
          "drowning", "explosion", "bombTimer", "loser", "bbMusic", "dbMusic", "tfMusic", "qwMusic" };

// Advances the frame clock without waiting in real time. At the default 1/60 s, step(6) is 0.1 s
// and step(13) about 0.217 s, which is how the fade tests place themselves before or after a
// limit.
void step(int frames = 1, double dt = 1.0 / 60)
{
    for (int i = 0; i < frames; ++i)
        FrameClock::instance().step(dt);
}

} // namespace

// The slots share the log, the players and the two preferences. The players live in this object
// because the router keeps being handed pointers to them.
class TestPageRouter : public QObject
{
    Q_OBJECT

    QStringList log;
    // init() assigns new values in place, so the addresses passed to Audio::Bind() stay valid
    // between tests.
    std::array<RecordingPlayer, Audio::SlotCount> players;
    bool soundPref = true;
    bool musicPref = true;
    // An optional, so that init() can destroy the old fakes and construct new ones, which drops
    // the hooks a test has set.
    std::optional<test::RouterFakes> fakes;
    OfflineMenuServices menu; // for the bottom bars of the tab tests

private slots:
    // Called by QtTest before each test function and each data row. The reset comes first, so the
    // players and fakes are attached to a router that has forgotten the row before.
    void init()
    {
        SharedResources::resetForTests();
        log.clear();
        std::array<CuePlayer *, Audio::SlotCount> bound {};
        for (int i = 0; i < Audio::SlotCount; ++i) {
            // Clears the playing flag of the previous row; a track still marked as playing would
            // keep the menu music from being started and logged.
            players[i] = RecordingPlayer {};
            players[i].name = kSlotNames[i];
            players[i].log = &log;
            bound[i] = &players[i];
        }
        Audio::Bind(bound);
        soundPref = musicPref = true;
        fakes.emplace();
        Service<MenuServices>::install(&menu);
        // Looks at the members on each call, so a test can switch a preference after init(). Any
        // key other than canPlaySound gets the music preference.
        fakes->prefs = [this](const QString &key) {
            return key == QLatin1String("canPlaySound") ? soundPref : musicPref;
        };
        SharedData::CanPlaySound = true;
    }

    // A state that ends in 3 stands for a running game, with the hundreds telling which: 3, 103,
    // 203 and so on. 603 follows the pattern but has no page, so it behaves like an unknown state.
    void stateToPage_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("page");
        QTest::newRow("1") << 1 << "matchmaking";
        QTest::newRow("2") << 2 << "matchmaking";
        QTest::newRow("4") << 4 << "matchmaking";
        QTest::newRow("3") << 3 << "playground_dots_and_boxes";
        QTest::newRow("103") << 103 << "connect_four";
        QTest::newRow("203") << 203 << "playground_tap_fast";
        QTest::newRow("303") << 303 << "playground_mensch";
        QTest::newRow("403") << 403 << "playground_battle_brains";
        QTest::newRow("503") << 503 << "playground_quiz_wars";
        QTest::newRow("703") << 703 << "playground_word_eater";
        QTest::newRow("0 keeps the page") << 0 << "main_menu";
        QTest::newRow("5 keeps the page") << 5 << "main_menu";
        QTest::newRow("603 keeps the page") << 603 << "main_menu";
        QTest::newRow("unknown keeps the page") << 42 << "main_menu";
    }
    void stateToPage()
    {
        QFETCH(int, state);
        QFETCH(QString, page);
        // Makes main_menu the current page, so the rows for unmapped states have a known page to
        // fall back on.
        SharedResources::OnPageSelected("main_menu");
        QCOMPARE(SharedResources::GetPageForState(state), page);
    }

    // The cues are compared as an ordered list, so a row fixes the sequence as well as the set of
    // sounds.
    void musicOnPageSwitch_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("cues");
        QTest::newRow("into the lobby") << "main_menu"
                                        << "matchmaking" << QStringList { "stop menuMusic" };
        // Entering a board starts its music before the winner and loser sounds of the last game
        // are stopped.
        QTest::newRow("lobby to board")
            << "matchmaking"
            << "playground_dots_and_boxes" << QStringList { "play dbMusic", "stop winner", "stop loser" };
        // The lobby stops the menu music even though it is silent at this point, and then the
        // music of the board that was left.
        QTest::newRow("board back to lobby")
            << "playground_dots_and_boxes"
            << "matchmaking" << QStringList { "stop menuMusic", "stop dbMusic" };
        QTest::newRow("quiz to menu") << "playground_quiz_wars"
                                      << "main_menu" << QStringList { "play menuMusic", "stop qwMusic" };
        QTest::newRow("tap fast") << "matchmaking"
                                  << "playground_tap_fast"
                                  << QStringList { "play tfMusic", "stop winner", "stop loser" };
        QTest::newRow("battle brains")
            << "matchmaking"
            << "playground_battle_brains" << QStringList { "play bbMusic", "stop winner", "stop loser" };
        // No track is started for this board, but the winner and loser sounds are stopped as on
        // the others.
        QTest::newRow("connect four has no music")
            << "matchmaking"
            << "connect_four" << QStringList { "stop winner", "stop loser" };
    }
    void musicOnPageSwitch()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, cues);
        SharedResources::OnPageSelected(from);
        // Drops the cues of reaching the first page, so the list holds those of the switch alone.
        log.clear();
        SharedResources::OnPageSelected(to);
        QCOMPARE(log, cues);
    }

    // Passing through settings leaves the menu music running, and on the return the router sees
    // that it is playing and does not start it again.
    void menuMusicIsNotRestarted()
    {
        SharedResources::OnPageSelected("main_menu");
        SharedResources::OnPageSelected("settings");
        log.clear();
        SharedResources::OnPageSelected("main_menu");
        QVERIFY(log.isEmpty()); // still playing from before
    }

    // The log covers all three switches. With the preference off no music track is started or
    // stopped, but entering the board still stops the winner and loser sounds, which are not
    // music.
    void musicOffLeavesTracksAlone()
    {
        musicPref = false;
        SharedResources::OnPageSelected("matchmaking");
        SharedResources::OnPageSelected("playground_dots_and_boxes");
        SharedResources::OnPageSelected("matchmaking");
        QCOMPARE(log, QStringList({ "stop winner", "stop loser" }));
    }

    void samePageDoesNothing()
    {
        SharedResources::OnPageSelected("main_menu");
        // Lets the load for the first selection go out before the spy exists, so the spy counts
        // what the second selection causes.
        step();
        QSignalSpy loads(SharedResources::instance(), &SharedResources::sceneLoadRequested);
        log.clear();
        SharedResources::OnPageSelected("main_menu");
        step(3);
        QVERIFY(log.isEmpty());
        QCOMPARE(loads.count(), 0);
    }

    // The tabs are named by the bar, not by the page: main_menu locks Lumeno and leaderboard locks
    // Prizes.
    void bottomBarLocks_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("locked");
        QTest::newRow("profile") << "profile" << QStringList { "Profile" };
        QTest::newRow("main menu") << "main_menu" << QStringList { "Lumeno" };
        QTest::newRow("friends") << "friends" << QStringList { "Friends" };
        QTest::newRow("store") << "store" << QStringList { "Store" };
        QTest::newRow("leaderboard") << "leaderboard" << QStringList { "Prizes" };
        QTest::newRow("settings: no tab of its own, none locked") << "settings" << QStringList {};
    }
    void bottomBarLocks()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, locked);
        BottomNavEventManager bar;
        bar.SetActive(true);
        // Locks the Store tab first, so the other rows also show that an old lock is released;
        // settings must end with none. In the store row the second call is for the same page, and
        // the lock from this call is the one checked.
        SharedResources::OnPageSelected("store");
        SharedResources::OnPageSelected(page);
        QCOMPARE(bar.lockedTabs(), locked);
    }

    // The bar is not made active here, so selecting a page that has a tab must leave its locks
    // empty.
    void inactiveBarIsLeftAlone()
    {
        BottomNavEventManager bar;
        SharedResources::OnPageSelected("store");
        QVERIFY(bar.lockedTabs().isEmpty());
    }

    // Follows one switch through its phases: load requested on the next frame, fade-in of 0.2 s,
    // activation, fade-out of 0.1 s.
    void sceneLoadsBehindTheFade()
    {
        auto *shell = SharedResources::instance();
        QSignalSpy loads(shell, &SharedResources::sceneLoadRequested);
        QSignalSpy allowed(shell, &SharedResources::sceneActivationAllowed);
        BottomNavEventManager bar;

        SharedResources::OnPageSelected("playground_dots_and_boxes");
        QCOMPARE(loads.count(), 0); // loaded by the next frame
        step();
        QCOMPARE(loads.count(), 1);
        // The signal's second argument is the scene, whose name differs from the page:
        // playground_dots_and_boxes loads dots_and_boxes.
        QCOMPARE(loads.at(0).at(1).toString(), QStringLiteral("dots_and_boxes"));
        QVERIFY(shell->faderVisible());

        shell->reportSceneProgress(0.95); // loaded early: activation still waits for the fade-in
        step(6); // 0.1 s
        QCOMPARE(allowed.count(), 0);
        // Six frames are half of the 0.2 s fade-in. The wide range around 0.5 leaves room for the
        // frame in which the fade began.
        QVERIFY(shell->faderColor().alphaF() > 0.3 && shell->faderColor().alphaF() < 0.7);
        // 6 + 7 = 13 frames, about 0.217 s, so the fade-in is over and the progress reported
        // earlier now counts.
        step(7); // past 0.2 s
        QCOMPARE(allowed.count(), 1);
        QCOMPARE(bar.isActive(), false); // no bar on a playground

        // Stands in for the scene host. The fade-out starts after this report, on the next frame.
        shell->reportSceneActivated();
        step(); // fade-out starts
        QVERIFY(shell->faderVisible());
        // Seven frames are about 0.117 s, just past the 0.1 s of the fade-out.
        step(7); // past 0.1 s
        QVERIFY(!shell->faderVisible());
    }

    void startupPagesGoLiveWithoutAFade()
    {
        auto *shell = SharedResources::instance();
        QSignalSpy loads(shell, &SharedResources::sceneLoadRequested);
        QSignalSpy uncovered(shell, &SharedResources::sceneUncovered);
        // Also the context object of the two connections below. They end with it, so the
        // long-lived shell does not call lambdas whose captured locals are gone.
        QObject host; // activates a scene at once, as the scene host does
        bool faderShown = false;
        connect(shell, &SharedResources::sceneActivationAllowed, &host,
            [shell] { shell->reportSceneActivated(); });
        // Remembers whether the fader was visible at any change, so a short flash is caught as
        // well as a fader left on.
        connect(shell, &SharedResources::faderChanged, &host, [&] { faderShown |= shell->faderVisible(); });

        // The splash as the run's first page: loaded without waiting for a frame, live once
        // its objects are made (not at 90 %: there is no fader to hide an empty window).
        SharedResources::OnPageSelected("splash_screen");
        // Processes events without stepping a frame: the load must go out through the event loop
        // alone.
        QCoreApplication::processEvents();
        QCOMPARE(loads.count(), 1);
        shell->reportSceneProgress(0.95);
        step(3);
        // The progress of 95 % would be enough for activation behind a fade; here the page stays
        // covered until the scene reports that it is ready.
        QCOMPARE(uncovered.count(), 0);
        shell->reportSceneReady();
        QCoreApplication::processEvents();
        QCOMPARE(uncovered.count(), 1);

        // The page the start-up hands over to goes the same way.
        SharedResources::OnPageSelected("main_menu");
        QCoreApplication::processEvents();
        QCOMPARE(loads.count(), 2);
        shell->reportSceneReady();
        QCoreApplication::processEvents();
        QCOMPARE(uncovered.count(), 2);
        QCOMPARE(uncovered.at(1).at(0).toString(), QStringLiteral("main_menu"));
        QVERIFY(!faderShown);

        // Once the start-up is over, a switch fades and waits for its fade-in again.
        SharedResources::OnPageSelected("settings");
        QCoreApplication::processEvents();
        // Still 2: unlike the start-up pages, this load is not triggered by the event loop and
        // waits for the frame below.
        QCOMPARE(loads.count(), 2);
        step();
        QCOMPARE(loads.count(), 3);
        QVERIFY(shell->faderVisible());
        // Reported before the fade-in is over, to show that a ready scene does not cut the fade
        // short.
        shell->reportSceneReady();
        step(6);
        QCOMPARE(uncovered.count(), 2);
        // 6 + 8 = 14 frames, about 0.233 s, complete the 0.2 s fade-in. The next 8, about 0.133 s,
        // are longer than the 0.1 s fade-out.
        step(8);
        step(8);
        QCOMPARE(uncovered.count(), 3);
    }

    void activationWaitsForNinetyPercent()
    {
        auto *shell = SharedResources::instance();
        QSignalSpy allowed(shell, &SharedResources::sceneActivationAllowed);
        BottomNavEventManager bar;
        SharedResources::OnPageSelected("friends");
        // 20 frames are about 0.33 s, well past the fade-in, so the progress is the one thing left
        // that can hold back the activation.
        step(20);
        shell->reportSceneProgress(0.89);
        step(3);
        QCOMPARE(allowed.count(), 0);
        // The limit is inclusive: 0.89 does not activate the scene and exactly 0.9 does.
        shell->reportSceneProgress(0.9);
        step();
        QCOMPARE(allowed.count(), 1);
        // The friends page has the bottom bar, so it becomes active with the switch, unlike on a
        // playground.
        QVERIFY(bar.isActive());
    }

    // Music follows each selection at once, while the load is put off to the next frame. Two
    // selections in one frame therefore give the cues of both pages but a single load, for the
    // second.
    void onlyTheLastPageOfAFrameLoads()
    {
        QSignalSpy loads(SharedResources::instance(), &SharedResources::sceneLoadRequested);
        SharedResources::OnPageSelected("matchmaking");
        SharedResources::OnPageSelected("playground_tap_fast");
        QCOMPARE(log, QStringList({ "stop menuMusic", "play tfMusic", "stop winner", "stop loser" }));
        step();
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(1).toString(), QStringLiteral("tap_fast"));
    }

    // The values follow 3t² - 2t³ with t limited to 0..1. For 0.25 that is 0.1875 - 0.03125 =
    // 0.15625; -1 is treated as 0 and 3 as 1.
    void smoothStep_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("value");
        QTest::newRow("before") << -1.0 << 0.0;
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("middle") << 0.5 << 0.5;
        QTest::newRow("quarter") << 0.25 << 0.15625;
        QTest::newRow("end") << 1.0 << 1.0;
        QTest::newRow("after") << 3.0 << 1.0;
    }
    void smoothStep()
    {
        QFETCH(double, t);
        QFETCH(double, value);
        QCOMPARE(SharedResources::SceneLoader::SmoothStep(0, 1, t), value);
        // With the ends swapped the curve runs downwards and mirrors the first one: at t = 0.25 it
        // gives 1 - 0.15625 = 0.84375.
        QCOMPARE(SharedResources::SceneLoader::SmoothStep(1, 0, t), 1 - value);
    }

    // A handler returns true when it has used up the key and false to pass it on. Prizes is
    // registered first but asked last, so the order comes from the slots and not from the
    // registration.
    void backKeyAsksDialogsInOrder()
    {
        QStringList asked;
        bool waitingShowing = true;
        SharedResources::SetBackHandler(SharedResources::BackSlot::Prizes, [&] {
            asked << "prizes";
            return false;
        });
        SharedResources::SetBackHandler(SharedResources::BackSlot::YesOrNo, [&] {
            asked << "yesno";
            return false;
        });
        // A non-cancelable dialog that is showing uses up the key and stays.
        SharedResources::SetBackHandler(SharedResources::BackSlot::Waiting, [&] {
            asked << "waiting";
            return waitingShowing;
        });
        SharedResources::OnPageSelected("store");
        step();
        SharedResources::instance()->backKeyPressed();
        step();
        // yesno passes the key on and waiting keeps it, so prizes is not asked and the page stays.
        QCOMPARE(asked, QStringList({ "yesno", "waiting" }));
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("store"));
        QVERIFY(log.contains("play tab"));

        asked.clear();
        // With no dialog taking the key, the second press goes through all three handlers and
        // reaches the page's own action, which leads from the store to the main menu.
        waitingShowing = false;
        SharedResources::instance()->backKeyPressed();
        step();
        QCOMPARE(asked, QStringList({ "yesno", "waiting", "prizes" }));
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("main_menu"));
    }

    // Every slot's dialog showing at once: each press closes only the first in the order.
    void backKeyClosesOpenDialogsOneByOne()
    {
        using Slot = SharedResources::BackSlot;
        // This list is both the set of registered slots and the expected order, so a new slot has
        // to be inserted at its place in the sequence.
        const QList<std::pair<Slot, QString>> order {
            { Slot::YesOrNo, "yesno" },
            { Slot::Waiting, "waiting" },
            { Slot::Update, "update" },
            { Slot::Message, "message" },
            { Slot::PlayerCard, "card" },
            { Slot::GoToStore, "store" },
            { Slot::QuitGame, "quit" },
            { Slot::AvatarChooser, "avatars" },
            { Slot::MainMenuDialog, "menu" },
            { Slot::SubmitInfo, "info" },
            { Slot::Password, "password" },
            { Slot::Prizes, "prizes" },
        };
        QStringList showing;
        QStringList closed;
        for (const auto &[slot, name] : order) {
            showing << name;
            // The name is copied into the lambda by an init-capture, because a C++17 lambda cannot
            // capture a structured binding directly. The two lists are shared by reference.
            SharedResources::SetBackHandler(slot, [&, name = name] {
                // removeOne() is false when this dialog was closed by an earlier press, and the
                // key then goes on to the next slot. The third press, for example, passes yesno
                // and waiting and closes update.
                if (!showing.removeOne(name))
                    return false;
                closed << name;
                return true;
            });
        }
        SharedResources::OnPageSelected("store");
        step();
        for (int press = 0; press < order.size(); ++press) {
            SharedResources::instance()->backKeyPressed();
            step();
        }
        QStringList expected;
        for (const auto &entry : order)
            expected << entry.second;
        QCOMPARE(closed, expected);
        // As many presses as dialogs were made and each was used up by one of them, so the page
        // has not moved. The extra press below finds no dialog and goes to the page.
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("store"));
        SharedResources::instance()->backKeyPressed();
        step();
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("main_menu"));
    }

    // An empty action means that none of the four hooks ran. The page after the key tells a row
    // that goes to the menu from one that ignores the key.
    void backKeyPageActions_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("pageAfter");
        // The hook just notes the call, so the page stays; the back key itself does not leave the
        // lobby.
        QTest::newRow("lobby disconnects") << "matchmaking"
                                           << "disconnect"
                                           << "matchmaking";
        QTest::newRow("dots asks to quit") << "playground_dots_and_boxes"
                                           << "quitGame"
                                           << "playground_dots_and_boxes";
        QTest::newRow("tap fast asks to quit") << "playground_tap_fast"
                                               << "quitGame"
                                               << "playground_tap_fast";
        QTest::newRow("connect four asks to quit") << "connect_four"
                                                   << "quitGame"
                                                   << "connect_four";
        QTest::newRow("mensch asks to quit") << "playground_mensch"
                                             << "quitGame"
                                             << "playground_mensch";
        // The one playground in this table where the key neither opens the quit dialog nor changes
        // the page.
        QTest::newRow("word eater nothing") << "playground_word_eater"
                                            << ""
                                            << "playground_word_eater";
        QTest::newRow("about to menu") << "AboutUs"
                                       << ""
                                       << "main_menu";
        QTest::newRow("lotteries to menu") << "lotteries"
                                           << ""
                                           << "main_menu";
        QTest::newRow("menu asks to quit the app") << "main_menu"
                                                   << "askToQuit"
                                                   << "main_menu";
        QTest::newRow("splash quits") << "splash_screen"
                                      << "quit"
                                      << "splash_screen";
    }
    void backKeyPageActions()
    {
        QFETCH(QString, page);
        QFETCH(QString, action);
        QFETCH(QString, pageAfter);
        QString done;
        // The fakes are rebuilt by init(), so these hooks, which refer to the local variable, are
        // set anew for each row.
        fakes->disconnect = [&] { done = "disconnect"; };
        fakes->quitGameDialog = [&] { done = "quitGame"; };
        fakes->askQuit = [&] { done = "askToQuit"; };
        fakes->quit = [&] { done = "quit"; };
        SharedResources::OnPageSelected(page);
        step();
        SharedResources::instance()->backKeyPressed();
        step();
        QCOMPARE(done, action);
        QCOMPARE(SharedResources::CURRENT_PAGE, pageAfter);
    }

    // Overlays over a page (chat panel, bomb panel, help bubble, player card) close before the
    // page's own back action, the newest first; one that is gone is not asked.
    void backKeyClosesAnOpenOverlayFirst_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("action");
        QTest::newRow("lobby") << "matchmaking"
                               << "disconnect";
        QTest::newRow("dots and boxes") << "playground_dots_and_boxes"
                                        << "quitGame";
        QTest::newRow("main menu") << "main_menu"
                                   << "askToQuit";
    }
    void backKeyClosesAnOpenOverlayFirst()
    {
        QFETCH(QString, page);
        QFETCH(QString, action);
        QString done;
        fakes->disconnect = [&] { done = "disconnect"; };
        fakes->quitGameDialog = [&] { done = "quitGame"; };
        fakes->askQuit = [&] { done = "askToQuit"; };
        QStringList closed;
        bool olderOpen = true, newerOpen = true;
        // The owners are plain objects whose lifetime stands for that of the overlay; the router
        // is given the pointer and the callback that closes it.
        auto older = std::make_unique<QObject>();
        auto newer = std::make_unique<QObject>();
        auto gone = std::make_unique<QObject>();
        SharedResources::AddBackOverlay(older.get(), [&] {
            // Closes the overlay and tells in one step whether it was open. When it was already
            // closed, false passes the key on to the next one.
            const bool was = std::exchange(olderOpen, false);
            if (was)
                closed << "older";
            return was;
        });
        SharedResources::AddBackOverlay(newer.get(), [&] {
            const bool was = std::exchange(newerOpen, false);
            if (was)
                closed << "newer";
            return was;
        });
        // Registered last, so it would be asked first. It would take the key and add its name to
        // the list, which makes a call after its owner is gone show up in the comparison.
        SharedResources::AddBackOverlay(gone.get(), [&] {
            closed << "gone";
            return true;
        });
        // The owner is destroyed before the first key press, without any call that removes the
        // overlay.
        gone.reset();
        SharedResources::OnPageSelected(page);
        step();
        // The list of closed overlays grows from press to press: the first press closes newer; on
        // the second newer answers false and older closes. Page and page action must stay
        // untouched both times.
        for (const QStringList expected : { QStringList { "newer" }, QStringList { "newer", "older" } }) {
            SharedResources::instance()->backKeyPressed();
            step();
            QCOMPARE(closed, expected);
            QCOMPARE(done, QString());
            QCOMPARE(SharedResources::CURRENT_PAGE, page);
        }
        // Both overlays now answer false, so the third press reaches the page's action.
        SharedResources::instance()->backKeyPressed();
        step();
        QCOMPARE(done, action);
    }

    // An open game panel takes the first press and is closed through its hook. The second press
    // finds it closed and asks to quit, as the main menu does without a panel.
    void backKeyClosesTheGamePanelFirst()
    {
        bool panelOpen = true;
        int asks = 0;
        fakes->panelOpen = [&] { return panelOpen; };
        fakes->closePanel = [&] { panelOpen = false; };
        fakes->askQuit = [&] { ++asks; };
        SharedResources::OnPageSelected("main_menu");
        step();
        SharedResources::instance()->backKeyPressed();
        step();
        QVERIFY(!panelOpen);
        QCOMPARE(asks, 0);
        SharedResources::instance()->backKeyPressed();
        step();
        QCOMPARE(asks, 1);
    }
};

// Provides the main() with the application object that processEvents() needs and runs the slots of
// the class.
QTEST_MAIN(TestPageRouter)
#include "tst_pagerouter.moc"
