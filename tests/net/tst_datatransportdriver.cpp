// The pipeline: an open that never blocks its caller, handshake, delivery once per frame to the
// two listeners, the loss report (once, on the main thread, only for the current pipeline) and
// serialised writes.

#include "FakeServer.h"
#include "NetTestSupport.h"

#include "net/DataTransportDriver.h"
#include "net/NetThreads.h"
#include "protocol/Codes.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"

#include <QThreadPool>
#include <QtTest>

#include <thread>

using namespace lumeno;
using namespace lumeno::test;

namespace {

using Driver = DataTransportDriver;

// Appends "name:text" to a list that the test owns. Recorders given the same list show the order
// in which different listeners were called. The list has no lock, so messages must be delivered on
// the thread that reads it, and the list must outlive the recorder.
class MessageRecorder : public Driver::IMessageReceivedListener
{
public:
    MessageRecorder(QString name, QStringList &log)
        : m_name(std::move(name))
        , m_log(log)
    {
    }
    void OnMessageReceived(const QByteArray &message) override
    {
        // The entry goes in before the hook runs, so a hook that swaps listeners cannot change
        // this message's place in the log.
        m_log << m_name + ":" + QString::fromUtf8(message);
        if (onMessage)
            onMessage(message);
    }
    // Optional hook, skipped while empty. A test sets it to act from inside a delivery.
    std::function<void(const QByteArray &)> onMessage;

private:
    QString m_name;
    QStringList &m_log;
};

// Keeps the state callbacks as words in call order. The mutex keeps the list whole even if a
// callback arrives on another thread, and the flag then tells the test that it did.
class StateRecorder : public Driver::IConnectionStateListener
{
public:
    void OnPipelineConnected() override { record("connected"); }
    void OnPipelineDisconnected() override { record("disconnected"); }
    void OnConnectingPipeline() override { record("connecting"); }
    // The argument is dropped, so each call logs the same word whatever its number.
    void OnReconnectingPipeline(int) override { record("reconnecting"); }

    int count(const QString &event) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_events.count(event));
    }
    // Returns a copy made under the lock, so a comparison works on a snapshot.
    QStringList events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    // Set by record() and not cleared again, so one check at the end of a test covers all its
    // callbacks. It is atomic because tests read it without the mutex.
    std::atomic<bool> offMainThread { false };

private:
    void record(const QString &event)
    {
        // The main thread is taken to be the one the application object lives in, so that object
        // must exist before a callback runs.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offMainThread = true;
        std::lock_guard lock(m_mutex);
        m_events << event;
    }
    mutable std::mutex m_mutex;
    QStringList m_events;
};

// The first message of a pipeline: the authenticate request, with the prepare code travelling as
// the sub-request.
DataClass handshake(int prepareCode)
{
    DataClass d;
    d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    d.subRequest = prepareCode;
    return d;
}

// A handler that keeps the handshake and then reads until the client closes.
FakeServer::Handler listening()
{
    return [](FakeConnection &c) { c.readFramesUntilClosed(); };
}

// Runs n frames back to back without sleeping: 30 steps are half a second of frame time but take
// almost no real time. Queued events are handled before each step, so whatever the network side
// posted earlier has arrived when the frame runs.
void stepFrames(int n)
{
    for (int i = 0; i < n; ++i) {
        QCoreApplication::processEvents();
        FrameClock::instance().step(1.0 / 60);
    }
}

// Opens the pipeline and waits, without stepping frames, until the network thread has made it
// the open one.
bool openPipeline(const DataClass &hello)
{
    // Since no frame runs here, the pipeline can be open while the listeners have heard nothing.
    // Several tests check exactly that gap.
    Driver::SetupNetwork(hello);
    return waitUntil([] { return Driver::IsConnected(); });
}

// How the pipeline is lost: the server returns after the handshake, stays connected but sends
// nothing, sends an unusable length prefix, or is not there at all.
enum class Loss { PeerCloses, Silence, DamagedPrefix, NoServer };
// How an open to a server that never answers ends.
enum class HangEnds { NewerPipeline, DisconnectThenNewer, Disconnect, Timeout };

} // namespace

// Lets the enums be stored in the data table columns. The macro specialises a template, so it has
// to stand outside the anonymous namespace and before the first use.
Q_DECLARE_METATYPE(Loss)
Q_DECLARE_METATYPE(HangEnds)

class TestDataTransportDriver : public QObject
{
    Q_OBJECT

    StateRecorder *m_state = nullptr;

private slots:
    void initTestCase() { installTestEnvironment(); }

    // Runs before every data row as well as every plain test, so a port or timeout changed by one
    // row does not carry over into the next.
    void init()
    {
        useShortTimings();
        environment() = NetEnvironment {};
        m_state = new StateRecorder;
        Driver::SetMainConnectionStateListener(m_state);
    }

    // No report of one test's pipeline may reach the next test's listener.
    void cleanup()
    {
        // The order matters. Closing the pipeline makes the reader end, the wait lets it queue its
        // last report, and the two frames deliver that report while the recorder still exists.
        // Only then are the listeners removed and the recorder deleted.
        Driver::Disconnect();
        QVERIFY(waitUntil([] { return Driver::RunningReaders() == 0; }));
        stepFrames(2);
        Driver::SetMainConnectionStateListener(nullptr);
        Driver::SetSecondaryConnectionStateListener(nullptr);
        Driver::SetMainMessageListener(nullptr);
        Driver::SetSecondaryMessageListener(nullptr);
        delete m_state;
        m_state = nullptr;
    }

    void handshakeThenTenMessagesInOneFrame()
    {
        // After pushing its ten frames the server stays until the client closes. Returning at once
        // would end the connection and could add a loss report to the expected events.
        FakeServer pushing([](FakeConnection &c) {
            c.readFrame();
            for (int i = 0; i < 10; ++i)
                c.writeFrame("m" + QByteArray::number(i));
            c.waitForPeerClose(10000);
        });
        // One log for both recorders, so the comparison below also checks how the two listeners
        // alternate.
        QStringList log;
        MessageRecorder main("main", log), secondary("secondary", log);
        Driver::SetMainMessageListener(&main);
        Driver::SetSecondaryMessageListener(&secondary);
        StateRecorder secondaryState;
        Driver::SetSecondaryConnectionStateListener(&secondaryState);

        environment().serverPort = pushing.port();
        QVERIFY(openPipeline(handshake(Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        QVERIFY(!Driver::IsConnecting());
        QVERIFY(m_state->events().isEmpty()); // the listeners hear of it on a frame

        // All ten messages have to be queued before the frame runs, otherwise the check that a
        // single frame delivers everything would depend on timing.
        QVERIFY(waitUntil([] { return Driver::PendingMessageCount() == 10; }));
        QVERIFY(log.isEmpty()); // nothing is delivered between frames
        // This one frame brings both state events and all the messages.
        stepFrames(1);
        QCOMPARE(m_state->events(), QStringList({ "connecting", "connected" }));
        QCOMPARE(secondaryState.events(), QStringList({ "connecting", "connected" }));
        QVERIFY(!m_state->offMainThread);
        // Each message goes to the main listener and then to the secondary one before the next
        // message starts: main:m0, secondary:m0, main:m1 and so on, twenty entries in all.
        QStringList expected;
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("main:m%1").arg(i) << QStringLiteral("secondary:m%1").arg(i);
        QCOMPARE(log, expected);
        QCOMPARE(Driver::PendingMessageCount(), 0);
        // The recorder is a local of this test, while cleanup() disconnects and steps frames after
        // it is gone. It must be unregistered before it goes out of scope.
        Driver::SetSecondaryConnectionStateListener(nullptr);
    }

    // The open returns at once and the frames keep coming while the connect waits; however the
    // wait ends, the listeners hear of it on the main thread, and a connect given up leaves no
    // thread waiting behind it.
    void framesKeepTurningWhileTheConnectHangs_data()
    {
        QTest::addColumn<HangEnds>("ending");
        QTest::addColumn<QStringList>("events");
        // Two opens give two "connecting" because frames run between them. There is no
        // "disconnected" even in the row that calls Disconnect first, since the newer open has
        // replaced the old pipeline before the next frame.
        const QStringList newer { "connecting", "connecting", "connected" };
        const QStringList lost { "connecting", "disconnected" };
        QTest::newRow("a newer pipeline takes over") << HangEnds::NewerPipeline << newer;
        QTest::newRow("disconnect, then a newer pipeline") << HangEnds::DisconnectThenNewer << newer;
        QTest::newRow("disconnect gives the open up") << HangEnds::Disconnect << lost;
        QTest::newRow("the connect times out") << HangEnds::Timeout << lost;
    }
    void framesKeepTurningWhileTheConnectHangs()
    {
        QFETCH(HangEnds, ending);
        QFETCH(QStringList, events);
        UnansweredServer silent;
        FakeServer answering(listening());
        QStringList log;
        MessageRecorder main("main", log);
        Driver::SetMainMessageListener(&main);
        // Only the timeout row may end through the timeout. The minute in the other rows means
        // that an emptied pool there comes from the connect being given up. The 500 ms must still
        // outlast the 30 frames below, which expect nothing but "connecting".
        Timings::current().pipelineConnectTimeoutMs = ending == HangEnds::Timeout ? 500 : 60000;
        environment().serverPort = silent.port();

        Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER));
        QVERIFY(Driver::IsConnecting());
        QVERIFY(!Driver::IsConnected());
        FrameClock &clock = FrameClock::instance();
        // Counting frames shows that none of the 30 steps was held up or lost while the connect
        // was pending.
        const quint64 before = clock.frameCount();
        stepFrames(30);
        QCOMPARE(clock.frameCount(), before + 30);
        QCOMPARE(m_state->events(), QStringList({ "connecting" }));

        if (ending == HangEnds::Disconnect || ending == HangEnds::DisconnectThenNewer) {
            // The connecting flag drops inside the call, although the listeners are told only on a
            // later frame.
            Driver::Disconnect();
            QVERIFY(!Driver::IsConnecting());
        }
        // The NewerPipeline row comes here with the first connect still hanging, so SetupNetwork
        // itself has to replace it.
        if (ending == HangEnds::NewerPipeline || ending == HangEnds::DisconnectThenNewer) {
            environment().serverPort = answering.port();
            Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_BB_PLAYER));
            const auto connection = answering.connection(0);
            QVERIFY(connection);
            // The one frame is the handshake. Waiting for it proves that the new pipeline can
            // write before the reply below proves that it can read.
            QVERIFY(waitUntil([&] { return connection->frames().size() == 1; }));
            connection->writeFrame("new");
            QVERIFY(stepFramesUntil([&] { return log.contains("main:new"); }));
            QVERIFY(Driver::IsConnected());
        } else {
            // Frames have to be stepped while waiting, because the report is delivered on a frame.
            QVERIFY(stepFramesUntil([&] { return m_state->count("disconnected") == 1; }));
            QVERIFY(!Driver::IsConnecting());
        }
        // The pool runs nothing but pipeline opens here: the hanging connect has given up.
        QVERIFY(waitUntil([] { return net::blockingPool().activeThreadCount() == 0; }));
        // Extra frames give a late or second report the chance to show up before the events are
        // compared.
        stepFrames(3);
        QCOMPARE(m_state->events(), events);
        QVERIFY(!m_state->offMainThread);
    }

    // Opens in quick succession race on the network thread: whatever an older open finds late
    // (a connection, a handshake sent, a message read) never reaches the listeners or closes
    // the newest pipeline.
    void onlyTheNewestOfQuickOpensIsHeardOf()
    {
        // The result of a race varies from run to run, so it is tried ten times. Odd rounds wait
        // until the older server has accepted, so its connection exists when the second open
        // starts. Even rounds start the second open straight away.
        for (int round = 0; round < 10; ++round) {
            // Builds a handler that answers the handshake with the given text. The text is
            // captured by value because the handler is used after this call has returned.
            auto pushing = [](QByteArray text) {
                return [text](FakeConnection &c) {
                    c.readFrame();
                    c.writeFrame(text);
                    c.waitForPeerClose(10000);
                };
            };
            FakeServer older(pushing("older")), newest(pushing("newest"));
            // A recorder per round keeps the events of earlier rounds out of the comparison.
            StateRecorder state;
            Driver::SetMainConnectionStateListener(&state);
            QStringList log;
            MessageRecorder main("main", log);
            Driver::SetMainMessageListener(&main);

            environment().serverPort = older.port();
            Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_CONNECT_4_PLAYER));
            if (round % 2)
                QVERIFY(waitUntil([&] { return older.accepted() == 1; }));
            environment().serverPort = newest.port();
            Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_QW_PLAYER));
            QVERIFY(stepFramesUntil([&] { return log.contains("main:newest"); }));
            QVERIFY(waitUntil([] { return net::blockingPool().activeThreadCount() == 0; }));
            stepFrames(3);
            QCOMPARE(log, QStringList({ "main:newest" }));
            // A single "connecting" for two opens: no frame is stepped between the SetupNetwork
            // calls, so the older open is replaced before it is announced.
            QCOMPARE(state.events(), QStringList({ "connecting", "connected" }));
            QVERIFY(Driver::IsConnected());

            // The same order as in cleanup(), needed here because this round's recorders and log
            // are destroyed at the end of the loop body. The test's own recorder is put back
            // before that.
            Driver::Disconnect();
            QVERIFY(waitUntil([] { return Driver::RunningReaders() == 0; }));
            stepFrames(2);
            Driver::SetMainConnectionStateListener(m_state);
            Driver::SetMainMessageListener(nullptr);
        }
    }

    void handshakeIsTheFirstFrame()
    {
        FakeServer server(listening());
        environment().serverPort = server.port();
        const DataClass hello = handshake(Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER);
        // Written as soon as the pipeline counts as open: the handshake still goes first.
        QVERIFY(openPipeline(hello));
        // Disconnect follows the write at once, yet both frames are expected at the server, so
        // closing must not drop a message already handed to WriteMessage.
        Driver::WriteMessage(QStringLiteral("after"));
        Driver::Disconnect();
        const auto connection = server.connection(0);
        QVERIFY(waitUntil([&] { return connection->frames().size() == 2; }));
        QCOMPARE(connection->frames().at(0), *JsonHelper::GetUtf8(hello));
        QCOMPARE(connection->frames().at(1), QByteArray("after"));
    }

    void lossIsReportedOnceOnTheMainThread_data()
    {
        QTest::addColumn<Loss>("loss");
        // Whether the pipeline gets as far as open, and so whether "connected" comes before the
        // loss.
        QTest::addColumn<bool>("connected");
        QTest::newRow("peer closes") << Loss::PeerCloses << true;
        QTest::newRow("server silent past the bound") << Loss::Silence << true;
        QTest::newRow("damaged prefix") << Loss::DamagedPrefix << true;
        QTest::newRow("nothing listens") << Loss::NoServer << false;
    }
    void lossIsReportedOnceOnTheMainThread()
    {
        QFETCH(Loss, loss);
        QFETCH(bool, connected);
        // Returning from the handler ends the connection, which is the PeerCloses case. The other
        // cases hold it open, so the client itself has to notice that something is wrong.
        FakeServer server([loss](FakeConnection &c) {
            c.readFrame();
            if (loss == Loss::DamagedPrefix)
                c.write(QByteArray(10, '\x09'));
            if (loss != Loss::PeerCloses)
                c.waitForPeerClose(10000);
        });
        // Set for every row, but only the Silence row is meant to wait this long.
        Timings::current().pipelineSilenceMs = 150;
        environment().serverPort = loss == Loss::NoServer ? FakeServer::closedPort() : server.port();

        Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_TAP_FAST_PLAYER));
        // Holds even where nothing listens and the connect can fail at once: the caller of
        // SetupNetwork is never called back from inside it.
        QCOMPARE(m_state->count("disconnected"), 0); // reported on a frame, not at once
        QVERIFY(stepFramesUntil([&] { return m_state->count("disconnected") == 1; }));
        QStringList expected { "connecting" };
        if (connected)
            expected << "connected";
        // The events come in full order even if the connection is already lost when the first
        // frame runs.
        QCOMPARE(m_state->events(), expected << "disconnected");
        QVERIFY(!Driver::IsConnecting());
        QVERIFY(!Driver::IsConnected());
        QVERIFY(waitUntil([] { return Driver::RunningReaders() == 0; }));
        // A second report of the same loss would arrive during these frames.
        stepFrames(3);
        QCOMPARE(m_state->count("disconnected"), 1);
        QVERIFY(!m_state->offMainThread);
        // The driver does not try to reconnect on its own after a loss.
        QCOMPARE(m_state->count("reconnecting"), 0);
    }

    // The server reads but sends nothing, so the reader is waiting for data and Disconnect has to
    // wake it. The loss is still reported once, on a frame and not inside the call.
    void disconnectWhileTheReaderIsBlocked()
    {
        FakeServer server(listening());
        environment().serverPort = server.port();
        QVERIFY(openPipeline(handshake(Codes::REQUEST_PREPARE_MENSCH2_PLAYER)));

        Driver::Disconnect();
        QVERIFY(!Driver::IsConnected());
        QCOMPARE(m_state->count("disconnected"), 0);
        QVERIFY(stepFramesUntil([&] { return m_state->count("disconnected") == 1; }));
        QVERIFY(waitUntil([] { return Driver::RunningReaders() == 0; }));
        stepFrames(3);
        QCOMPARE(m_state->count("disconnected"), 1);
        QVERIFY(!m_state->offMainThread);
    }

    // Here the next open comes before any frame has run. The queued loss then belongs to a
    // pipeline that is no longer current and is dropped, whereas a Disconnect on its own is
    // reported.
    void disconnectThenSetupNetworkReportsNothing()
    {
        FakeServer first(listening());
        FakeServer second([](FakeConnection &c) {
            c.readFrame();
            c.writeFrame("still here");
            c.waitForPeerClose(10000);
        });
        QStringList log;
        MessageRecorder main("main", log);
        Driver::SetMainMessageListener(&main);

        environment().serverPort = first.port();
        QVERIFY(openPipeline(handshake(Codes::REQUEST_PREPARE_CONNECT_4_PLAYER)));
        Driver::Disconnect();
        // The old reader has failed and queued its report before the next frame runs it.
        QVERIFY(waitUntil([] { return Driver::RunningReaders() == 0; }));
        environment().serverPort = second.port();
        Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_BB_PLAYER));

        QVERIFY(stepFramesUntil([&] { return log.contains("main:still here"); }));
        stepFrames(3);
        // One "connecting" and one "connected" for two opens, because the first pipeline opened
        // and closed without a frame in between.
        QCOMPARE(m_state->events(), QStringList({ "connecting", "connected" }));
        QVERIFY(Driver::IsConnected());
    }

    // A listener that reports the loss itself (a message it cannot decode) is told once, even
    // though the reader then fails too.
    void lossReportedByTheShellIsNotRepeated()
    {
        FakeServer server(listening());
        environment().serverPort = server.port();
        QVERIFY(openPipeline(handshake(Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        // Unlike the other losses, this one is reported inside the call: the count is 1 with no
        // frame stepped. The call also closes the pipeline, which makes the reader end.
        Driver::NotifyPipelineDisconnected();
        QCOMPARE(m_state->count("disconnected"), 1);
        QVERIFY(!Driver::IsConnected());
        QVERIFY(waitUntil([] { return Driver::RunningReaders() == 0; }));
        stepFrames(3);
        QCOMPARE(m_state->count("disconnected"), 1);
    }

    // A write without a pipeline counts as a loss even though no open came before it, and the
    // listener hears of it on a frame.
    void writeWhileClosedReportsTheLoss()
    {
        QVERIFY(!Driver::IsConnected());
        Driver::WriteMessage(QStringLiteral("{}"));
        QVERIFY(stepFramesUntil([&] { return m_state->count("disconnected") == 1; }));
    }

    void listenerChangedByTheMainListener()
    {
        FakeServer server([](FakeConnection &c) {
            c.readFrame();
            c.writeFrame("first");
            c.writeFrame("second");
            c.waitForPeerClose(10000);
        });
        QStringList log;
        MessageRecorder main("main", log), lobby("lobby", log), playground("playground", log);
        // Swaps the secondary listener while "first" is still being delivered.
        main.onMessage = [&](const QByteArray &m) {
            if (m == "first")
                Driver::SetSecondaryMessageListener(&playground);
        };
        Driver::SetMainMessageListener(&main);
        Driver::SetSecondaryMessageListener(&lobby);
        environment().serverPort = server.port();
        Driver::SetupNetwork(handshake(Codes::REQUEST_PREPARE_QW_PLAYER));
        // Both messages are queued before the frame, so the swap happens in the middle of one
        // delivery run.
        QVERIFY(waitUntil([] { return Driver::PendingMessageCount() == 2; }));
        stepFrames(1);
        // "lobby" does not appear even for the first message: the secondary listener is looked up
        // after the main one has returned, for each message, and not once per frame.
        QCOMPARE(log, QStringList({ "main:first", "playground:first", "main:second", "playground:second" }));

        // Removing the secondary listener inside the main one keeps the message from it.
        log.clear();
        main.onMessage = [&](const QByteArray &) { Driver::SetSecondaryMessageListener(nullptr); };
        server.connection(0)->writeFrame("third");
        // The main entry ends the wait, but the frame that logged it has finished by then, so a
        // secondary call would be in the log too.
        QVERIFY(stepFramesUntil([&] { return !log.isEmpty(); }));
        QCOMPARE(log, QStringList({ "main:third" }));
    }

    void writesFromManyThreadsNeverInterleave()
    {
        FakeServer server(listening());
        environment().serverPort = server.port();
        QVERIFY(openPipeline(handshake(Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER)));
        // 4 writers with 200 texts each make 800 frames, and the handshake brings the server's
        // count to 801.
        constexpr int kThreads = 4, kEach = 200;
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                // A text holds writer, index and a tail of index % 50 letters: writer 2 at index
                // 53 sends "2:53:zzz". The changing lengths make mixed frames show up as wrong
                // parts.
                for (int i = 0; i < kEach; ++i)
                    Driver::WriteMessage(QStringLiteral("%1:%2:%3").arg(t).arg(i).arg(QString(i % 50, 'z')));
            });
        }
        for (auto &w : writers)
            w.join();
        const auto connection = server.connection(0);
        QVERIFY(waitUntil([&] { return connection->frames().size() == 1 + kThreads * kEach; }));
        // The index expected next from each writer. Frames of different writers may come in any
        // order, but those of one writer must keep theirs.
        std::vector<int> next(kThreads, 0);
        for (const QByteArray &f : connection->frames().mid(1)) {
            const QList<QByteArray> parts = f.split(':');
            // An index divisible by 50 has an empty tail. The split keeps empty parts, so "0:0:"
            // still gives three.
            QCOMPARE(parts.size(), 3);
            const int t = parts[0].toInt();
            QCOMPARE(parts[1].toInt(), next[static_cast<std::size_t>(t)]++);
            QCOMPARE(parts[2], QByteArray(parts[1].toInt() % 50, 'z'));
        }
        QCOMPARE(m_state->count("disconnected"), 0);
    }
};

// Creates a QCoreApplication without a GUI, which the event processing and the main thread check
// rely on. The moc file is included because the test class is declared in a source file.
QTEST_GUILESS_MAIN(TestDataTransportDriver)
#include "tst_datatransportdriver.moc"
