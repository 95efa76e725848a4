// The transition components on the stepped frame clock: a fade that resumes from the current
// value, the scene fader's overlay, the splash artwork by the local hour, the loading dots, the
// status line and the spinner.

#include "support/ShellUiFakes.h"

#include "protocol/Clock.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/transitions/Loading.h"
#include "shell/transitions/NoSceneFader.h"
#include "shell/transitions/ProgressAnimation.h"
#include "shell/transitions/SceneFaderManager.h"
#include "shell/transitions/SplashManager.h"
#include "shell/transitions/UpdatableStatus.h"
#include "shell/transitions/ValueFader.h"

#include <QDateTime>
#include <QtTest>

using namespace lumeno;
using namespace lumeno::test;

// Time moves here only through run and step, or through a ManualClock for the hour of day, so the
// tests can check a state just before and just after a change without real waiting.
class TestTransitions : public QObject
{
    Q_OBJECT

private slots:
    // Loaded before each test because one of them switches to Persian, and that choice would
    // otherwise carry over into the next.
    void init() { LocalizationManager::LoadLocalizedText(QStringLiteral("EN")); }

    // At speed 1 the expected seconds equal the distance left from the current value, not the
    // whole from-to range: starting at 0.25 and going to 1.0 leaves 0.75 s. In the last row the
    // value is already at its target, so nothing is left to fade.
    void faderResumesFromTheCurrentValue_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("seconds");
        QTest::newRow("whole fade out") << 0.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("fade in begun at half opacity") << 0.5 << 1.0 << 0.0 << 0.5;
        QTest::newRow("fade out begun at a quarter") << 0.25 << 0.0 << 1.0 << 0.75;
        QTest::newRow("already there") << 0.0 << 1.0 << 0.0 << 0.0;
    }

    void faderResumesFromTheCurrentValue()
    {
        QFETCH(double, start);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, seconds);
        QList<double> reported;
        ValueFader fader([&](double v) { reported << v; });
        fader.Speed = 1.0;
        fader.setValue(start);
        int done = 0;
        fader.Fade(from, to, [&] { ++done; });
        // Checks 0.05 s before the end and again 0.05 s after it, so for the half-second row the
        // action must not have run at 0.45 s and must have run once by 0.55 s.
        if (seconds > 0) {
            run(seconds - 0.05);
            QCOMPARE(done, 0);
            QVERIFY(fader.running());
        }
        run(0.1);
        QCOMPARE(done, 1);
        QVERIFY(!fader.running());
        QCOMPARE(fader.value(), seconds > 0 ? to : start);
    }

    // The fade that was running is stopped: its action never runs, the new one takes over.
    void aNewFadeStopsTheRunningOne()
    {
        ValueFader fader({});
        fader.Speed = 1.0;
        fader.setValue(0.0);
        QStringList done;
        fader.Fade(0.0, 1.0, [&] { done << "out"; });
        run(0.5);
        QVERIFY(qAbs(fader.value() - 0.5) < 0.02);
        // The value is about 0.5 here, so the new fade needs about half a second although it asks
        // to start from 1.0. It is still running after 0.45 s and done after 0.55 s.
        fader.Fade(1.0, 0.0, [&] { done << "in"; });
        run(0.45);
        QVERIFY(done.isEmpty());
        run(0.1);
        QCOMPARE(done, QStringList { "in" });
        QCOMPARE(fader.value(), 0.0);
        // Long enough for the first fade to have finished if it were still alive, which would add
        // "out" to the list.
        run(1.0);
        QCOMPARE(done, QStringList { "in" });
    }

    void sceneFaderOverlay_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<double>("alphaAtStart");
        QTest::addColumn<double>("alphaAtQuarter");
        QTest::addColumn<double>("alphaAtEnd");
        // Ease-in-out: a quarter of the way is 3t² − 2t³ = 0.15625.
        QTest::newRow("fadeIn: opaque to clear") << "fadeIn" << 1.0 << 1.0 - 0.15625 << 0.0;
        QTest::newRow("fadeOut: clear to opaque") << "fadeOut" << 0.0 << 0.15625 << 1.0;
        QTest::newRow("anything else: nothing") << "none" << 0.0 << 0.0 << 0.0;
    }

    void sceneFaderOverlay()
    {
        QFETCH(QString, action);
        QFETCH(double, alphaAtStart);
        QFETCH(double, alphaAtQuarter);
        QFETCH(double, alphaAtEnd);
        SceneFaderManager fader;
        fader.setAction(action);
        fader.setDuration(0.8);
        fader.setColor(QColor(20, 10, 60));
        // These are the calls the QML engine makes around setting properties. Made by hand,
        // componentComplete has to come after the action, duration and colour are set, as it
        // starts the fade; the overlay must have its starting alpha before any frame passes.
        fader.classBegin();
        fader.componentComplete();
        QCOMPARE(fader.overlayColor().alphaF(), float(alphaAtStart));
        QCOMPARE(fader.overlayColor().red(), 20);
        // 0.2 s of 0.8 s gives t = 0.25, so the eased value is 0.1875 - 0.03125 = 0.15625. The
        // further 0.7 s below takes the total to 0.9 s, past the end.
        run(0.2);
        QVERIFY2(qAbs(fader.overlayColor().alphaF() - alphaAtQuarter) < 0.01,
            qPrintable(QString::number(fader.overlayColor().alphaF())));
        run(0.7);
        QCOMPARE(fader.overlayColor().alphaF(), float(alphaAtEnd));
        QVERIFY(!fader.running());
    }

    void sceneFaderRunsOnEachEnable()
    {
        SceneFaderManager fader;
        fader.setAction("fadeIn");
        fader.setDuration(0.5);
        fader.componentComplete();
        run(0.6);
        QCOMPARE(fader.value(), 0.0);
        // Switching off and on again must restart the fade from opaque at once, with no frame in
        // between, even though the first one had finished at 0.
        fader.setEnabled(false);
        fader.setEnabled(true);
        QCOMPARE(fader.value(), 1.0);
        QVERIFY(fader.running());
    }

    // Both actions must have run by the time the calls return, as no frame is stepped. SetFaded
    // takes no action, so the count stays at 2.
    void noSceneFaderRunsTheActionAtOnce()
    {
        int ran = 0;
        NoSceneFader::Instance().FadeIn([&] { ++ran; });
        NoSceneFader::Instance().FadeOut([&] { ++ran; });
        NoSceneFader::Instance().SetFaded();
        QCOMPARE(ran, 2);
    }

    // Night lasts until 06:59 and begins again at 18:00. The rows sit on both sides of each
    // change, so an hour compared the wrong way round would fail.
    void splashByTheLocalHour_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("night");
        QTest::newRow("00:00") << QTime(0, 0) << true;
        QTest::newRow("06:59") << QTime(6, 59) << true;
        QTest::newRow("07:00") << QTime(7, 0) << false;
        QTest::newRow("12:30") << QTime(12, 30) << false;
        QTest::newRow("17:59") << QTime(17, 59) << false;
        QTest::newRow("18:00") << QTime(18, 0) << true;
        QTest::newRow("23:59") << QTime(23, 59) << true;
    }

    void splashByTheLocalHour()
    {
        QFETCH(QTime, time);
        QFETCH(bool, night);
        ManualClock clock;
        // A QDateTime built from a date and time is in local time, so the splash sees the intended
        // hour whatever time zone the machine uses.
        clock.setEpochMs(QDateTime(QDate(2025, 6, 21), time).toMSecsSinceEpoch());
        Clock::setInstance(&clock);
        SplashManager splash;
        splash.start();
        // Uninstalled before the comparisons because a failing one returns early, and the clock is
        // a local variable.
        Clock::setInstance(nullptr);
        QCOMPARE(splash.nightVisible(), night);
        QCOMPARE(splash.dayVisible(), !night);
    }

    // Text is sampled before each step, so the first entry is the state at time zero. One, two and
    // three dots last two frames each, or 0.1 s, then ten blank frames make a 0.5 s pause. The
    // cycle is 16 frames, and the last two samples show it starting over.
    void loadingDots()
    {
        Loading loading;
        QStringList seen;
        for (int i = 0; i < 18; ++i) { // 0.9 s in 0.05 s frames
            seen << loading.text();
            step(1, 0.05);
        }
        QCOMPARE(seen,
            (QStringList {
                ".", ".", "..", "..", "...", "...", "", "", "", "", "", "", "", "", "", "", ".", "." }));
    }

    void statusLine()
    {
        UpdatableStatus status;
        status.setProperty("startDelay", 0.0);
        status.start();
        QVERIFY(!status.dotsFirst());
        status.SetStatus("Searching");
        QCOMPARE(status.GetStatus(), QString("Searching"));
        // The first frame puts up the new text with all three dots while the line controls its
        // widths. The second frame releases the widths and goes idle, and only then does the wait
        // for the animated dots begin to show.
        step(1, 0.05);
        QCOMPARE(status.shownStatus(), QString("Searching"));
        QCOMPARE(status.shownDots(), QString("..."));
        QVERIFY(status.controlWidths());
        step(1, 0.05);
        QVERIFY(!status.controlWidths());
        QCOMPARE(status.state(), int(UpdatableStatus::Idle));
        step(1, 0.05); // 0.15 s: the dots wait 0.2 s before they start
        QCOMPARE(status.shownDots(), QString());
        step(2, 0.05);
        QCOMPARE(status.shownDots(), QString("."));

        // The same text again changes nothing.
        status.SetStatus("Searching");
        QCOMPARE(status.state(), int(UpdatableStatus::Idle));

        status.SetAnimation(false);
        step(1, 0.05);
        QCOMPARE(status.shownDots(), QString());
        // Twenty frames make one second, far beyond the 0.2 s wait, so dots that were merely
        // paused would have come back by now. The status text itself must remain.
        step(20, 0.05);
        QCOMPARE(status.shownDots(), QString());
        QCOMPARE(status.shownStatus(), QString("Searching"));
    }

    void statusLineDotsComeFirstInPersian()
    {
        // The language has to be loaded before the line starts, since the order of dots and text
        // is checked straight after start. In English the same check gives false.
        LocalizationManager::LoadLocalizedText(QStringLiteral("FA"));
        UpdatableStatus status;
        status.start();
        QVERIFY(status.dotsFirst());
    }

    // Half a second turns 100 degrees, so the default speed is 200 degrees a second. Another 1.5 s
    // adds 300, and 400 wraps to 40. At 90 a second, one more second gives 130, continuing from
    // the current angle. The small tolerance allows for rounding as frame steps add up.
    void spinnerTurnsWithFrameTime()
    {
        ProgressAnimation spinner;
        run(0.5);
        QVERIFY(qAbs(spinner.rotation() - 100.0) < 1e-6);
        run(1.5);
        QVERIFY(qAbs(spinner.rotation() - 40.0) < 1e-6);
        spinner.rotateSpeed = 90;
        run(1.0);
        QVERIFY(qAbs(spinner.rotation() - 130.0) < 1e-6);
    }
};

QTEST_GUILESS_MAIN(TestTransitions)
#include "tst_transitions.moc"
