// The main-thread helpers: the dispatcher queue, the frame clock and its timers, Base64.

#include "protocol/Base64Helper.h"
#include "protocol/Clock.h"
#include "protocol/Dispatcher.h"
#include "protocol/FrameClock.h"

#include <QtTest>

#include <stdexcept>
#include <thread>

using namespace lumeno;

// The frame clock and the dispatcher queue are process-wide, so frame time runs on from one slot
// to the next and a check here compares differences, not absolute times.
class TestMainThread : public QObject
{
    Q_OBJECT
private slots:
    void dispatcherRunsInOrderAndSurvivesFailures()
    {
        QStringList ran;
        Dispatcher::Post([&] { ran << "a"; });
        // The throwing task sits between two good ones: "b" arriving in the same step shows that
        // the exception ends its own task and not the rest of the queue.
        Dispatcher::Post([] { throw std::runtime_error("boom"); });
        Dispatcher::Post([&] {
            ran << "b";
            // Posting from inside a running task must wait for the next step. If the drain also
            // took new arrivals, the first comparison would already see three entries, and a task
            // that reposts itself would never let the frame end.
            Dispatcher::Post([&] { ran << "next frame"; });
        });
        FrameClock::instance().step(1.0 / 60);
        QCOMPARE(ran, QStringList({ "a", "b" }));
        FrameClock::instance().step(1.0 / 60);
        QCOMPARE(ran, QStringList({ "a", "b", "next frame" }));
    }

    void postFromOtherThreads()
    {
        std::atomic<int> count { 0 };
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 250; ++i)
                    Dispatcher::Post([&] { ++count; });
            });
        // Joining first puts all 4 x 250 posts in the queue before the step. The threads only
        // post; the increments happen when the step runs the tasks.
        for (auto &t : threads)
            t.join();
        // One step has to drain the whole queue, so there is no limit of tasks per frame below
        // 1000.
        FrameClock::instance().step(0.016);
        QCOMPARE(count.load(), 1000);
        QVERIFY(!Dispatcher::HasPending());
    }

    void frameTimersFireOnFrameTime()
    {
        auto &clock = FrameClock::instance();
        QStringList fired;
        QObject context;
        // The later timer is registered first, so the result shows that due time decides the
        // order, not registration.
        clock.after(0.5, &context, [&] { fired << "half"; });
        clock.after(0.1, &context, [&] { fired << "tenth"; });
        auto *gone = new QObject;
        clock.after(0.1, gone, [&] { fired << "gone"; });
        // The timer belongs to its context object: destroying that before 0.1 s has passed drops
        // the callback, and "gone" never appears in the list.
        delete gone;
        clock.step(0.05);
        QVERIFY(fired.isEmpty());
        // Elapsed time is now 0.05 + 0.05 = 0.1, which is enough for "tenth" but not for "half".
        clock.step(0.05);
        QCOMPARE(fired, QStringList({ "tenth" }));
        clock.step(0.5);
        QCOMPARE(fired, QStringList({ "tenth", "half" }));
    }

    void frameSignalCarriesDt()
    {
        QSignalSpy spy(&FrameClock::instance(), &FrameClock::frame);
        FrameClock::instance().step(0.25);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 0.25);
    }

    // Frames timed by the monotonic clock: a suspension stops the ticking, and the first frame
    // after it gets a normal dt, so frame time and the timers waiting on it carry on from where
    // they were instead of jumping over the pause.
    void suspensionIsLeftOutOfFrameTime()
    {
        ManualClock manual;
        Clock::setInstance(&manual);
        FrameClock &clock = FrameClock::instance();
        QSignalSpy frames(&clock, &FrameClock::frame);
        QStringList fired;
        QObject context;

        clock.start();
        clock.tick();
        // The first tick after a start has no earlier tick to measure from, so it gets a nominal
        // 1/60 although the manual clock has not moved.
        QCOMPARE(frames.takeFirst().at(0).toDouble(), 1.0 / 60);
        const double start = clock.time();
        clock.after(0.1, &context, [&] { fired << "timer"; });
        manual.advance(40);
        clock.tick();
        QCOMPARE(frames.takeFirst().at(0).toDouble(), 0.04);

        clock.setSuspended(true);
        QVERIFY(!clock.running());
        manual.advance(10 * 60 * 1000);
        clock.tick(); // a tick that was already on its way does nothing
        QCOMPARE(frames.count(), 0);
        // More time passes between the ignored tick and the resume. All 605 seconds must stay out
        // of the next dt, so resuming has to begin measuring afresh.
        manual.advance(5000);
        clock.setSuspended(false);
        QVERIFY(clock.running());

        manual.advance(40);
        clock.tick();
        QCOMPARE(frames.takeFirst().at(0).toDouble(), 0.04);
        // Two counted frames of 40 ms make 0.08, still short of the timer's 0.1. The next 20 ms
        // bring it to 0.10 and fire it.
        QCOMPARE(clock.time() - start, 0.08);
        QVERIFY(fired.isEmpty());
        manual.advance(20);
        clock.tick();
        QCOMPARE(fired, QStringList({ "timer" }));

        // Suspension and start/stop are separate: a clock stopped meanwhile stays stopped.
        clock.setSuspended(true);
        clock.stop();
        clock.setSuspended(false);
        QVERIFY(!clock.running());
        clock.setSuspended(true);
        clock.start();
        QVERIFY(!clock.running());
        clock.setSuspended(false);
        QVERIFY(clock.running());
        clock.stop();
        // The installed clock is a local of this test, so it is taken out before it goes out of
        // scope.
        Clock::setInstance(nullptr);
    }

    void manualClock()
    {
        ManualClock manual;
        Clock::setInstance(&manual);
        const qint64 t0 = Clock::instance().monotonicMs();
        manual.advance(300000);
        QCOMPARE(Clock::instance().monotonicMs() - t0, 300000);
        Clock::setInstance(nullptr);
        // With null installed, instance() still gives a working clock. The bound also fixes the
        // unit: a count of seconds would be about a thousand times too small.
        QVERIFY(Clock::instance().epochMs() > 1'600'000'000'000);
    }

    void base64_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray("") << QString("");
        QTest::newRow("one byte pads twice") << QByteArray("a") << QString("YQ==");
        // These bytes give sextets 63, 63, 56 and 0, so the text needs the slash of the standard
        // alphabet, and the trailing zero byte must survive decoding.
        QTest::newRow("binary") << QByteArray::fromHex("fffe00") << QString("//4A");
    }
    void base64()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Base64Helper::encode(bytes), text);
        QCOMPARE(Base64Helper::decode(text), bytes);
    }
    void base64Invalid()
    {
        // The asterisk is outside the alphabet; decoding must throw instead of skipping it.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Base64Helper::decode(QStringLiteral("a*b=")));
    }
};

QTEST_GUILESS_MAIN(TestMainThread)
#include "tst_mainthread.moc"
