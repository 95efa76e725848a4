/*
 * Checks which sound and music calls reach their cue players under the sound flag and the two
 * stored preferences, and which cues the router starts and stops when the page changes. A table
 * ties each operation name used in the test rows to the function it calls and the slot it should
 * act on. Tests that build a MenuFixture get recording players that count plays and stops; the
 * flag and preferences are shared state, so they are set before the call they should affect. The
 * tests at the end look up the clip resources and run QtCuePlayer itself with audio switched off.
 */
#include "MenuFixture.h"

#include "shell/audio/QtCuePlayer.h"
#include "shell/menu/MainMenuEventManager.h"
#include "startup/Config.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;
using A = SharedResources::Audio;

Q_DECLARE_METATYPE(A::Slot)

namespace {
// slot names the one player the call may touch; play tells gates() which of that player's two
// counters should move.
struct Op
{
    const char *name;
    void (*call)();
    A::Slot slot;
    bool play; // false: a stop
};
// gates_data() refers to these entries by name, and emptySlotsDoNothing() calls all of them, so an
// entry added here is covered there at once. Start and stop of one sound share a slot:
// PlayWinnerSound and stopWinnerSound both name WinnerSound and differ in the last field.
const Op kOps[] = {
    { "PlayClickSound", &A::PlayClickSound, A::ClickSound, true },
    { "PlayTabButtonSound", &A::PlayTabButtonSound, A::TabButtonSound, true },
    { "PlayJoinSound", &A::PlayJoinSound, A::JoinSound, true },
    { "PlayDbClick", &A::PlayDbClick, A::DBSound, true },
    { "PlayExplosionSound", &A::PlayExplosionSound, A::explosionSound, true },
    { "PlayWinnerSound", &A::PlayWinnerSound, A::WinnerSound, true },
    { "PlayLoserSound", &A::PlayLoserSound, A::LoserSound, true },
    { "stopWinnerSound", &A::stopWinnerSound, A::WinnerSound, false },
    { "stopLoserSound", &A::stopLoserSound, A::LoserSound, false },
    { "StopBombTimerSound", &A::StopBombTimerSound, A::bombTimerSound, false },
    { "PlayBackGroundMainMenuMusic", &A::PlayBackGroundMainMenuMusic, A::BackgroundMusic, true },
    { "PauseBackgroundMainMenuMusic", &A::PauseBackgroundMainMenuMusic, A::BackgroundMusic, false },
    { "PlayBackGroundBb", &A::PlayBackGroundBb, A::BackgroundBB, true },
    { "PlayBackGroundDb", &A::PlayBackGroundDb, A::BackgroundDB, true },
    { "StopBackGroundQw", &A::StopBackGroundQw, A::BackgroundQW, false },
    { "StopBackGroundTf", &A::StopBackGroundTf, A::BackgroundTF, false },
};
const Op &op(const QString &name)
{
    for (const Op &o : kOps)
        if (name == QLatin1String(o.name))
            return o;
    // A mistyped row name ends the whole test program here instead of failing one row; qFatal does
    // not return, so no value is needed after it.
    qFatal("no such cue operation");
}
} // namespace

class TestAudioCues : public QObject
{
    Q_OBJECT

private slots:
    // Whether an operation reaches its player under the sound flag and the two preferences.
    void gates_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("canPlaySound"); // SharedData.CanPlaySound
        // For both preferences 0 is unset, 1 is on and 2 is off.
        QTest::addColumn<int>("soundPref");
        QTest::addColumn<int>("musicPref");
        QTest::addColumn<bool>("reaches");

        // Before the main menu opened once the flag is false: no effect plays.
        QTest::newRow("click before menu") << "PlayClickSound" << false << 1 << 1 << false;
        QTest::newRow("tab before menu") << "PlayTabButtonSound" << false << 1 << 1 << false;
        QTest::newRow("join before menu") << "PlayJoinSound" << false << 1 << 1 << false;
        QTest::newRow("win before menu") << "PlayWinnerSound" << false << 1 << 1 << false;
        // The click cue checks only the flag.
        QTest::newRow("click, sound pref off") << "PlayClickSound" << true << 2 << 1 << true;
        QTest::newRow("tab, sound pref off") << "PlayTabButtonSound" << true << 2 << 1 << false;
        QTest::newRow("tab, sound on") << "PlayTabButtonSound" << true << 1 << 2 << true;
        // Unset does not count as on, so the effect stays silent until 1 is stored.
        QTest::newRow("line, sound unset") << "PlayDbClick" << true << 0 << 1 << false;
        QTest::newRow("explosion, sound on") << "PlayExplosionSound" << true << 1 << 2 << true;
        // The jingles need sound and music.
        QTest::newRow("win, sound off + music on") << "PlayWinnerSound" << false << 2 << 1 << false;
        QTest::newRow("win, music off") << "PlayWinnerSound" << true << 1 << 2 << false;
        QTest::newRow("win, both on") << "PlayWinnerSound" << true << 1 << 1 << true;
        QTest::newRow("lose, music off") << "PlayLoserSound" << true << 1 << 2 << false;
        // The three stops always stop.
        QTest::newRow("stop win, all off") << "stopWinnerSound" << false << 2 << 2 << true;
        QTest::newRow("stop lose, all off") << "stopLoserSound" << false << 2 << 2 << true;
        QTest::newRow("stop bomb, all off") << "StopBombTimerSound" << false << 0 << 0 << true;
        // Music: only the music preference counts, for starting and for stopping.
        QTest::newRow("menu music, flag false") << "PlayBackGroundMainMenuMusic" << false << 2 << 1 << true;
        QTest::newRow("menu music, music off") << "PlayBackGroundMainMenuMusic" << true << 1 << 2 << false;
        // The stop is held back as well when music is off, so no stop is counted here.
        QTest::newRow("pause menu music, music off")
            << "PauseBackgroundMainMenuMusic" << true << 1 << 2 << false;
        QTest::newRow("game music, music off") << "PlayBackGroundBb" << true << 1 << 2 << false;
        QTest::newRow("stop game music, music off") << "StopBackGroundQw" << true << 1 << 2 << false;
        QTest::newRow("stop game music, music unset") << "StopBackGroundTf" << true << 1 << 0 << false;
        QTest::newRow("game music, music on") << "PlayBackGroundDb" << false << 2 << 1 << true;
    }
    void gates()
    {
        QFETCH(QString, operation);
        QFETCH(bool, canPlaySound);
        QFETCH(int, soundPref);
        QFETCH(int, musicPref);
        QFETCH(bool, reaches);
        MenuFixture f;
        SharedData::CanPlaySound = canPlaySound;
        MenuFixture::setPref("canPlaySound", soundPref);
        MenuFixture::setPref("canPlayMusic", musicPref);
        const Op &o = op(operation);
        o.call();
        const RecordingCuePlayer &p = f.cues[o.slot];
        // Picks the counter that belongs to the kind of operation: for "stop win, all off" play is
        // false, so stops must be 1 and, on the next line, plays must be 0.
        QCOMPARE(o.play ? p.plays : p.stops, reaches ? 1 : 0);
        QCOMPARE(o.play ? p.stops : p.plays, 0);
        // No other player is touched.
        for (int i = 0; i < A::SlotCount; ++i)
            if (i != o.slot)
                QVERIFY(f.cues.players[i].plays + f.cues.players[i].stops == 0);
    }

    // A stop passes through the same music check as a start, so switching the preference from 1 to
    // 2 while a track runs turns the later stop into a no-op.
    void musicOffLeavesAPlayingTrackPlaying()
    {
        MenuFixture f;
        MenuFixture::setPref("canPlayMusic", 1);
        A::PlayBackGroundQw();
        MenuFixture::setPref("canPlayMusic", 2);
        A::StopBackGroundQw();
        QVERIFY(f.cues[A::BackgroundQW].isPlaying());
    }

    void emptySlotsDoNothing()
    {
        MenuFixture f;
        A::Bind({});
        // With the slots emptied, everything is switched on so that each operation gets past its
        // checks and really meets an empty slot; with a setting off it could return early and
        // prove nothing.
        SharedData::CanPlaySound = true;
        MenuFixture::setPref("canPlaySound", 1);
        MenuFixture::setPref("canPlayMusic", 1);
        for (const Op &o : kOps)
            o.call();
        QVERIFY(!A::IsMainMenuMusicPlaying());
    }

    // The music and jingle changes the router makes on page switches.
    void pageSwitches_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // Slots are held as int so that the loop index can be looked up directly. A slot in
        // neither list must see no play and no stop.
        QTest::addColumn<QList<int>>("played");
        QTest::addColumn<QList<int>>("stopped");
        const QString mm = Config::PAGE_MAIN_MENU;
        QTest::newRow("menu → lobby")
            << mm << Config::PAGE_MATCHMAKING << QList<int> {} << QList<int> { A::BackgroundMusic };
        // Entering a game page stops both jingles, whether or not one is playing, besides starting
        // that game's track.
        QTest::newRow("lobby → battle brains")
            << Config::PAGE_MATCHMAKING << Config::PAGE_PLAYGROUND_BATTLE_BRAINS
            << QList<int> { A::BackgroundBB } << QList<int> { A::WinnerSound, A::LoserSound };
        QTest::newRow("lobby → tap fast")
            << Config::PAGE_MATCHMAKING << Config::PAGE_PLAYGROUND_TAP_FAST << QList<int> { A::BackgroundTF }
            << QList<int> { A::WinnerSound, A::LoserSound };
        QTest::newRow("lobby → quiz wars")
            << Config::PAGE_MATCHMAKING << Config::PAGE_PLAYGROUND_QUIZ_WARS << QList<int> { A::BackgroundQW }
            << QList<int> { A::WinnerSound, A::LoserSound };
        QTest::newRow("lobby → dots and boxes")
            << Config::PAGE_MATCHMAKING << Config::PAGE_PLAYGROUND_DOTS_AND_BOXES
            << QList<int> { A::BackgroundDB } << QList<int> { A::WinnerSound, A::LoserSound };
        QTest::newRow("lobby → connect four: no music")
            << Config::PAGE_MATCHMAKING << Config::PAGE_PLAYGROUND_CONNECT_4 << QList<int> {}
            << QList<int> { A::WinnerSound, A::LoserSound };
        // The lobby stops the menu music here too, though the menu is not the page being left, so
        // there are two stops: that one and the game's own track.
        QTest::newRow("quiz wars → lobby")
            << Config::PAGE_PLAYGROUND_QUIZ_WARS << Config::PAGE_MATCHMAKING << QList<int> {}
            << QList<int> { A::BackgroundMusic, A::BackgroundQW };
        QTest::newRow("dots and boxes → menu")
            << Config::PAGE_PLAYGROUND_DOTS_AND_BOXES << mm << QList<int> { A::BackgroundMusic }
            << QList<int> { A::BackgroundDB };
        QTest::newRow("tap fast → menu")
            << Config::PAGE_PLAYGROUND_TAP_FAST << mm << QList<int> { A::BackgroundMusic }
            << QList<int> { A::BackgroundTF };
        QTest::newRow("battle brains → menu")
            << Config::PAGE_PLAYGROUND_BATTLE_BRAINS << mm << QList<int> { A::BackgroundMusic }
            << QList<int> { A::BackgroundBB };
        QTest::newRow("store → friends")
            << Config::PAGE_STORE << Config::PAGE_FRIENDS << QList<int> {} << QList<int> {};
        // Selecting the page that is already open changes no cue, so the music is neither stopped
        // nor started again.
        QTest::newRow("menu → menu") << mm << mm << QList<int> {} << QList<int> {};
    }
    void pageSwitches()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QList<int>, played);
        QFETCH(QList<int>, stopped);
        MenuFixture f;
        SharedData::CanPlaySound = true;
        MenuFixture::setPref("canPlaySound", 1);
        MenuFixture::setPref("canPlayMusic", 1);
        // Brings the router to the starting page. The cues this causes are wiped by clear(), so
        // the counts below come from the second switch alone.
        SharedResources::OnPageSelected(from);
        f.cues.clear();
        SharedResources::OnPageSelected(to);
        for (int i = 0; i < A::SlotCount; ++i) {
            QCOMPARE(f.cues.players[i].plays, played.contains(i) ? 1 : 0);
            QCOMPARE(f.cues.players[i].stops, stopped.contains(i) ? 1 : 0);
        }
    }

    void returningToTheMenuKeepsItsMusicRunning()
    {
        MenuFixture f;
        MenuFixture::setPref("canPlayMusic", 1);
        SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
        QCOMPARE(f.cues[A::BackgroundMusic].plays, 1);
        // The counters are not cleared in between: a restart on the way back would raise the count
        // to 2.
        SharedResources::OnPageSelected(Config::PAGE_STORE);
        SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
        QCOMPARE(f.cues[A::BackgroundMusic].plays, 1);
    }

    void firstMenuVisitStartsTheMusicOnce()
    {
        // Fresh install: the router finds music unset (silent); the menu stores "on" and starts it.
        MenuFixture f;
        SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
        QCOMPARE(f.cues[A::BackgroundMusic].plays, 0);
        // The constructor does this by itself; no frame has to run before the checks.
        MainMenuEventManager page;
        QCOMPARE(f.cues[A::BackgroundMusic].plays, 1);
        QVERIFY(SharedData::CanPlaySound);
    }

    void everySlotHasAClipInTheResources()
    {
        for (int i = 0; i < A::SlotCount; ++i) {
            const QUrl clip = AudioSetup::ClipFor(static_cast<A::Slot>(i));
            // QFile does not open qrc URLs, so the clip's path gets a colon in front: qrc:/a/b
            // becomes :/a/b, the form Qt uses for resource files.
            QVERIFY2(QFile::exists(QLatin1Char(':') + clip.path()), qPrintable(clip.toString()));
        }
    }

    void realPlayersWithoutADeviceStaySilent()
    {
        qputenv("LUMENO_NO_AUDIO", "1");
        QObject owner;
        QtCuePlayer music(
            QtCuePlayer::Kind::Music, AudioSetup::ClipFor(A::BackgroundMusic), true, 0.5f, &owner);
        QtCuePlayer effect(
            QtCuePlayer::Kind::Effect, AudioSetup::ClipFor(A::TabButtonSound), false, 0.5f, &owner);
        music.play();
        effect.play();
        QVERIFY(music.isPlaying()); // a looping track counts as running, so it is not restarted
        QVERIFY(!effect.isPlaying());
        // Without a device too, stop() has to end the running state, or the track would count as
        // playing for good and never be started again.
        music.stop();
        QVERIFY(!music.isPlaying());
        qunsetenv("LUMENO_NO_AUDIO");
    }
};

QTEST_MAIN(TestAudioCues)
#include "tst_audiocues.moc"
