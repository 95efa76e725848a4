// The epoll event dispatcher every server thread runs on: Qt's timers, queued calls from other
// threads, quit, socket notifiers and directly watched descriptors behave as on Qt's own loops.

#include "loop/EpollDispatcher.h"

#include <QSocketNotifier>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

using lumeno::server::EpollDispatcher;
using lumeno::server::IoWatcher;

namespace {

// A thread running an event loop on the dispatcher, with a context object living there.
class LoopThread : public QThread
{
public:
    // A thread accepts a dispatcher only before it has started, so this is done in the
    // constructor; the QThread then owns it and deletes it.
    LoopThread() { setEventDispatcher(new EpollDispatcher); }
    // Set again after the loop ends, on the thread's side of its wait().
    std::atomic<QObject *> context { nullptr };
    // Set after context, so a test that sees true here can use context as the target of its calls.
    std::atomic<bool> ready { false };

protected:
    void run() override
    {
        // Created inside run(), the object belongs to the new thread, so calls queued to it run in
        // this loop. Timers and notifiers parented to it are deleted here too, when run() returns.
        QObject here;
        context = &here;
        ready = true;
        exec();
        context = nullptr;
    }
};

// Counts the reports for one descriptor and keeps the latest event mask. The read takes the
// waiting byte out, because a level-triggered descriptor left unread would be reported again and
// the count would pass one.
struct Recorder : IoWatcher
{
    // Written on the loop's thread, read by the test's.
    std::atomic<int> calls { 0 };
    std::atomic<std::uint32_t> last { 0 };
    void ioReady(std::uint32_t events) override
    {
        ++calls;
        last = events;
        char buf[64];
        [[maybe_unused]] const auto n = ::read(fd, buf, sizeof buf);
    }
    int fd = -1;
};

} // namespace

// The tests share one pattern: start a LoopThread, wait for ready, set objects up on its thread
// through a blocking call, then quit and wait before the locals they captured go away.
class TestServerEventLoop : public QObject
{
    Q_OBJECT

private slots:
    void timersFireByDeadline_data();
    void timersFireByDeadline();
    void timerStoppedByAnEarlierOneDoesNotFire();
    void queuedCallsFromOtherThreadsAndQuit();
    void socketNotifierAndWatchedDescriptor();
};

void TestServerEventLoop::timersFireByDeadline_data()
{
    QTest::addColumn<QList<int>>("intervals");
    QTest::addColumn<QList<int>>("order"); // indexes of the timers in firing order
    // Timer 3 has 0 ms and fires first, then timer 2 at 4 ms, timer 1 at 8 and timer 0 at 12: the
    // reverse of the order they were started in.
    QTest::newRow("reversed") << QList<int> { 12, 8, 4, 0 } << QList<int> { 3, 2, 1, 0 };
    QTest::newRow("mixed") << QList<int> { 6, 0, 12, 3 } << QList<int> { 1, 3, 0, 2 };
    QTest::newRow("one") << QList<int> { 1 } << QList<int> { 0 };
}

void TestServerEventLoop::timersFireByDeadline()
{
    QFETCH(QList<int>, intervals);
    QFETCH(QList<int>, order);
    LoopThread thread;
    thread.start();
    QTRY_VERIFY(thread.ready.load());
    QList<int> fired;
    std::atomic<int> count { 0 };
    // Timers must be started from the thread they live in. The blocking call keeps the captured
    // locals alive, and no timer can fire until the lambda has returned and the loop runs again.
    QMetaObject::invokeMethod(
        thread.context,
        [&] {
            for (int i = 0; i < intervals.size(); ++i) {
                auto *t = new QTimer(thread.context);
                t->setSingleShot(true);
                // The default coarse type may shift a deadline by up to 5%; the expected order
                // rests on gaps of a few milliseconds.
                t->setTimerType(Qt::PreciseTimer);
                QObject::connect(t, &QTimer::timeout, t, [&, i] {
                    fired.append(i);
                    ++count;
                });
                t->start(intervals[i]);
            }
        },
        Qt::BlockingQueuedConnection);
    QTRY_COMPARE(count.load(), int(intervals.size()));
    // The list of fired indexes is a plain QList written on the loop's thread, so it is read only
    // once that thread has ended.
    thread.quit();
    QVERIFY(thread.wait(5000));
    QCOMPARE(fired, order);
}

void TestServerEventLoop::timerStoppedByAnEarlierOneDoesNotFire()
{
    LoopThread thread;
    thread.start();
    QTRY_VERIFY(thread.ready.load());
    std::atomic<int> first { 0 }, second { 0 }, repeats { 0 };
    QMetaObject::invokeMethod(
        thread.context,
        [&] {
            auto *late = new QTimer(thread.context);
            late->setSingleShot(true);
            QObject::connect(late, &QTimer::timeout, [&] { ++second; });
            auto *early = new QTimer(thread.context);
            early->setSingleShot(true);
            QObject::connect(early, &QTimer::timeout, [&, late] {
                ++first;
                late->stop();
            });
            // Both are due when the loop next looks; the early one stops the late one.
            late->start(2);
            early->start(1);
            auto *periodic = new QTimer(thread.context);
            QObject::connect(periodic, &QTimer::timeout, [&, periodic] {
                if (++repeats == 3)
                    periodic->stop();
            });
            periodic->start(1);
            // Keeps the loop busy for 5 ms, past both the 1 ms and the 2 ms deadline, so the late
            // timer has already expired when the early one's handler stops it.
            QThread::msleep(5);
        },
        Qt::BlockingQueuedConnection);
    QTRY_COMPARE(repeats.load(), 3);
    QTRY_COMPARE(first.load(), 1);
    // An empty blocking call returns only after the loop has processed it, which gives the loop
    // another turn before the late timer's count is checked.
    QMetaObject::invokeMethod(
        thread.context, [] {}, Qt::BlockingQueuedConnection);
    thread.quit();
    QVERIFY(thread.wait(5000));
    QCOMPARE(second.load(), 0);
    QCOMPARE(repeats.load(), 3);
}

void TestServerEventLoop::queuedCallsFromOtherThreadsAndQuit()
{
    LoopThread thread;
    thread.start();
    QTRY_VERIFY(thread.ready.load());
    std::atomic<int> ran { 0 };
    constexpr int kPosters = 4, kEach = 2000;
    std::vector<std::unique_ptr<QThread>> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back(QThread::create([&] {
            for (int i = 0; i < kEach; ++i)
                QMetaObject::invokeMethod(
                    thread.context, [&] { ++ran; }, Qt::QueuedConnection);
        }));
        posters.back()->start();
    }
    // Once all four threads have ended, all 8000 calls have been posted, and the thread objects
    // can be destroyed.
    for (auto &p : posters)
        QVERIFY(p->wait(10000));
    // No wake-up is lost: every call runs although nothing else happens on the loop.
    QTRY_COMPARE(ran.load(), kPosters * kEach);
    thread.quit();
    QVERIFY(thread.wait(5000));
}

void TestServerEventLoop::socketNotifierAndWatchedDescriptor()
{
    int notified[2], watched[2];
    // End 0 of each pair is read on the loop's thread and end 1 is written by the test.
    // Non-blocking mode keeps a read with nothing waiting from stalling the loop.
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, notified) == 0);
    QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, watched) == 0);
    LoopThread thread;
    thread.start();
    QTRY_VERIFY(thread.ready.load());
    std::atomic<int> activations { 0 };
    Recorder recorder;
    recorder.fd = watched[0];
    QMetaObject::invokeMethod(
        thread.context,
        [&] {
            auto *n = new QSocketNotifier(notified[0], QSocketNotifier::Read, thread.context);
            QObject::connect(n, &QSocketNotifier::activated, [&] {
                char buf[16];
                // Without this read the socket would stay readable and the notifier would activate
                // again for the same byte.
                [[maybe_unused]] const auto r = ::read(notified[0], buf, sizeof buf);
                ++activations;
            });
            EpollDispatcher::current()->watch(watched[0], EPOLLIN, &recorder);
        },
        Qt::BlockingQueuedConnection);
    QCOMPARE(::write(notified[1], "x", 1), 1);
    QCOMPARE(::write(watched[1], "y", 1), 1);
    QTRY_COMPARE(activations.load(), 1);
    QTRY_COMPARE(recorder.calls.load(), 1);
    QVERIFY(recorder.last.load() & EPOLLIN);

    // Once unwatched, the descriptor is quiet even with data waiting.
    QMetaObject::invokeMethod(
        thread.context, [&] { EpollDispatcher::current()->unwatch(watched[0]); },
        Qt::BlockingQueuedConnection);
    // The unwatched socket is written first, so its byte is already waiting when the notifier
    // reports the second write. That activation proves the loop has polled since, and the
    // recorder's count must still be 1.
    QCOMPARE(::write(watched[1], "z", 1), 1);
    QCOMPARE(::write(notified[1], "x", 1), 1);
    QTRY_COMPARE(activations.load(), 2);
    QMetaObject::invokeMethod(
        thread.context, [] {}, Qt::BlockingQueuedConnection);
    QCOMPARE(recorder.calls.load(), 1);
    // The loop ends, and the notifier is deleted with its parent, before the descriptors are
    // closed.
    thread.quit();
    QVERIFY(thread.wait(5000));
    for (int fd : { notified[0], notified[1], watched[0], watched[1] })
        ::close(fd);
}

QTEST_GUILESS_MAIN(TestServerEventLoop)
#include "tst_server_eventloop.moc"
