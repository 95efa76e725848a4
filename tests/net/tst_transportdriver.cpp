// The request transport: frames on the socket link, the failure table of an exchange, the HTTP
// link's request and body handling, and the link choice on the monotonic clock.

#include "FakeServer.h"
#include "NetTestSupport.h"

#include "net/TransportDriver.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QtTest>

#include <qcoro/qcorotask.h>

using namespace lumeno;
using namespace lumeno::test;

namespace {

constexpr int kSlow = 3000; // a read timeout that no passing row may reach

// What the server does once it has read the request frame. Refuses is different: the client is
// sent to a closed port and the server is never reached.
enum class SocketPeer {
    Replies, // one frame back: {"response":100,"message":"socket"}
    ClosesAtOnce, // reads the request, closes without a reply
    ClosesAfterFourBytes,
    Silent, // reads the request, sends nothing
    PrefixExactlyMax, // a valid 10485760-byte reply
    PrefixAboveMax, // announces 10485761 bytes
    PrefixByteAboveNine, // prefix 00..00 01 0A announces 20 bytes, which follow
    PrefixOverflows, // 03 00 .. 00 wraps the 32-bit sum
    NotAnEnvelope, // a frame whose text is not JSON
    Refuses, // nothing listens
};

enum class HttpPeer { Replies, ErrorStatus, Refuses };

// Each number becomes one raw byte, not a text digit: { 1, 2 } gives 0x01 0x02. Values above 9 are
// let through on purpose, for the row that tests them.
QByteArray prefixBytes(std::initializer_list<int> digits)
{
    QByteArray p;
    for (int d : digits)
        p.append(static_cast<char>(d));
    return p;
}

// Turns a SocketPeer into a handler. When the handler returns the connection closes, so a case
// that must not look like a close has to wait for the client instead.
FakeServer::Handler socketHandler(SocketPeer peer)
{
    return [peer](FakeConnection &c) {
        if (!c.readFrame())
            return;
        switch (peer) {
        case SocketPeer::Replies:
            c.writeFrame(R"({"response":100,"message":"socket"})");
            break;
        case SocketPeer::ClosesAtOnce:
            break;
        case SocketPeer::ClosesAfterFourBytes:
            // Four of the ten prefix bytes, then the close: the client meets the end of the stream
            // inside the prefix.
            c.write(prefixBytes({ 0, 0, 0, 0 }));
            break;
        case SocketPeer::Silent:
            // Keeps the connection open, so the client's own read timeout ends the exchange.
            c.waitForPeerClose(10000);
            break;
        case SocketPeer::PrefixExactlyMax:
            // The digits 0010485760 followed by a body of exactly that size, the largest length
            // that is accepted.
            c.write(prefixBytes({ 0, 0, 1, 0, 4, 8, 5, 7, 6, 0 }) + paddedEnvelope(100, 10485760));
            break;
        case SocketPeer::PrefixAboveMax:
            // One byte over the limit, with only 100 bytes sent and the connection left open. A
            // client that tried to read the body would hang until its 3000 ms timeout and fail the
            // elapsed time check.
            c.write(prefixBytes({ 0, 0, 1, 0, 4, 8, 5, 7, 6, 1 }) + QByteArray(100, 'x'));
            c.waitForPeerClose(5000);
            break;
        case SocketPeer::PrefixByteAboveNine:
            // Counts as 1 * 10 + 10 = 20. The 16 bytes of JSON are padded with four spaces, which
            // a JSON parser ignores after the value.
            c.write(prefixBytes({ 0, 0, 0, 0, 0, 0, 0, 0, 1, 10 })
                + QByteArray(R"({"response":100})").leftJustified(20, ' '));
            break;
        case SocketPeer::PrefixOverflows:
            // 3000000000 is above 2147483647 and becomes -1294967296 in a signed 32-bit sum, so a
            // check against the upper limit alone would let it through.
            c.write(prefixBytes({ 3, 0, 0, 0, 0, 0, 0, 0, 0, 0 }) + QByteArray(100, 'x'));
            c.waitForPeerClose(5000);
            break;
        case SocketPeer::NotAnEnvelope:
            // The frame itself is sound. Only decoding its text fails, which separates this case
            // from a transport failure.
            c.writeFrame("[1,2");
            break;
        case SocketPeer::Refuses:
            break;
        }
    };
}

// Anything but Replies gets status 500. Refuses needs no case of its own because its client is
// pointed at a closed port.
FakeServer::Handler httpHandler(HttpPeer peer)
{
    return [peer](FakeConnection &c) {
        if (!c.readHttpRequest())
            return;
        if (peer == HttpPeer::Replies)
            c.writeHttpResponse(200, R"({"response":100,"message":"http"})");
        else
            c.writeHttpResponse(500, "{}");
    };
}

DataClass sampleRequest()
{
    DataClass d;
    d.request = Codes::REQUEST_GET_ACTIVE_PLAYERS;
    return d;
}

// Runs an event loop until the coroutine is done, so a test can treat the exchange as a plain
// call. The result is empty when no link gave a usable reply.
std::optional<DataClass> exchange(DataClass request = sampleRequest())
{
    return QCoro::waitFor(TransportDriver::GetData(std::move(request)));
}

} // namespace

// Needed for the enums to be table columns, and placed outside the anonymous namespace because the
// macro specialises a template.
Q_DECLARE_METATYPE(SocketPeer)
Q_DECLARE_METATYPE(HttpPeer)

class TestTransportDriver : public QObject
{
    Q_OBJECT

    ManualClock m_clock;

private slots:
    void initTestCase()
    {
        installTestEnvironment();
        // From here on link ages move only when a test advances the clock, so five minutes pass
        // without waiting. The clock is a member of this object and is uninstalled in
        // cleanupTestCase().
        Clock::setInstance(&m_clock);
    }

    void init()
    {
        useShortTimings();
        // The failure counts and the chosen link are static, so without the reset one row would
        // start with the failures of the one before.
        TransportDriver::resetLinkState();
        environment() = NetEnvironment {};
    }

    void cleanupTestCase() { Clock::setInstance(nullptr); }

    void writesFrames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("prefix");
        QTest::newRow("empty text: ten zero bytes") << QString() << QByteArray(10, '\0');
        QTest::newRow("1234 bytes") << QString(1234, 'a') << prefixBytes({ 0, 0, 0, 0, 0, 0, 1, 2, 3, 4 });
        // Four letters of two bytes each, so the length is 8 and not 4.
        QTest::newRow("length counts UTF-8 bytes")
            << QStringLiteral("سلام") << prefixBytes({ 0, 0, 0, 0, 0, 0, 0, 0, 0, 8 });
    }
    void writesFrames()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, prefix);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        TransportDriver::SocketWriteInsecure(out, text, 100);
        // The prefix always takes ten bytes, and whatever follows is the text.
        QCOMPARE(out.data().left(10), prefix);
        QCOMPARE(out.data().mid(10), text.toUtf8());

        // The written bytes are read back through a second buffer, so writer and reader have to
        // agree on the format.
        QBuffer in;
        in.setData(out.data());
        in.open(QIODevice::ReadOnly);
        QCOMPARE(TransportDriver::SocketReadInsecure(in, 100), text);
    }

    // Each row pairs one socket behaviour with one HTTP behaviour. HTTP is tried only when the
    // socket gave no usable reply, and each link counts its own failures.
    void exchangeFailures_data()
    {
        QTest::addColumn<SocketPeer>("socketPeer");
        QTest::addColumn<HttpPeer>("httpPeer");
        QTest::addColumn<int>("ioTimeoutMs");
        QTest::addColumn<bool>("replied");
        QTest::addColumn<bool>("httpTried"); // the HTTP server saw a request
        QTest::addColumn<int>("socketFailures");
        QTest::addColumn<int>("httpFailures");

        QTest::newRow("socket replies")
            << SocketPeer::Replies << HttpPeer::Replies << kSlow << true << false << 0 << 0;
        QTest::newRow("peer closes: EOF, HTTP answers")
            << SocketPeer::ClosesAtOnce << HttpPeer::Replies << kSlow << true << true << 1 << 0;
        QTest::newRow("closes after 4 prefix bytes")
            << SocketPeer::ClosesAfterFourBytes << HttpPeer::Replies << kSlow << true << true << 1 << 0;
        // The only row with a short timeout, because it has to run out. This also exempts it from
        // the elapsed time check.
        QTest::newRow("silent peer: read timeout")
            << SocketPeer::Silent << HttpPeer::Replies << 100 << true << true << 1 << 0;
        QTest::newRow("prefix 10485760 accepted")
            << SocketPeer::PrefixExactlyMax << HttpPeer::Replies << kSlow << true << false << 0 << 0;
        QTest::newRow("prefix 10485761: DamagedData")
            << SocketPeer::PrefixAboveMax << HttpPeer::Replies << kSlow << true << true << 1 << 0;
        QTest::newRow("prefix byte above 9 is added")
            << SocketPeer::PrefixByteAboveNine << HttpPeer::Replies << kSlow << true << false << 0 << 0;
        QTest::newRow("32-bit overflow: DamagedData")
            << SocketPeer::PrefixOverflows << HttpPeer::Replies << kSlow << true << true << 1 << 0;
        // HTTP is tried although the socket count stays 0: the link worked and only the content
        // was bad.
        QTest::newRow("undecodable reply: not counted, HTTP tried")
            << SocketPeer::NotAnEnvelope << HttpPeer::Replies << kSlow << true << true << 0 << 0;
        QTest::newRow("no server: Failed to connect.")
            << SocketPeer::Refuses << HttpPeer::Replies << kSlow << true << true << 1 << 0;
        QTest::newRow("HTTP error status counted")
            << SocketPeer::Refuses << HttpPeer::ErrorStatus << kSlow << false << true << 1 << 1;
        // The HTTP failure is counted, but httpTried is false because the test's HTTP server never
        // sees a connection.
        QTest::newRow("both links down")
            << SocketPeer::Refuses << HttpPeer::Refuses << kSlow << false << false << 1 << 1;
    }
    void exchangeFailures()
    {
        QFETCH(SocketPeer, socketPeer);
        QFETCH(HttpPeer, httpPeer);
        QFETCH(int, ioTimeoutMs);
        QFETCH(bool, replied);
        QFETCH(bool, httpTried);
        QFETCH(int, socketFailures);
        QFETCH(int, httpFailures);

        FakeServer socketServer(socketHandler(socketPeer));
        FakeServer httpServer(httpHandler(httpPeer));
        // The server object exists in the Refuses row too, but the client is given a port where
        // nothing listens.
        environment().serverPort
            = socketPeer == SocketPeer::Refuses ? FakeServer::closedPort() : socketServer.port();
        const quint16 httpPort = httpPeer == HttpPeer::Refuses ? FakeServer::closedPort() : httpServer.port();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(httpPort);
        Timings::current().socketIoTimeoutMs = ioTimeoutMs;
        // Gives each row its own time, so a failure stamp from an earlier row could not match the
        // check below.
        m_clock.advance(1000);

        // Real time, unlike m_clock, because the socket timeouts run in real time.
        QElapsedTimer elapsed;
        elapsed.start();
        const std::optional<DataClass> reply = exchange();

        QCOMPARE(reply.has_value(), replied);
        if (replied)
            QCOMPARE(reply->response, 100);
        QCOMPARE(httpServer.accepted() > 0, httpTried);
        QCOMPARE(TransportDriver::socketTimeouts.load(), socketFailures);
        QCOMPARE(TransportDriver::httpTimeouts.load(), httpFailures);
        // The manual clock stands still during the exchange, so the stamp must match exactly.
        if (socketFailures)
            QCOMPARE(TransportDriver::lastSocketTimeout.load(), m_clock.monotonicMs());
        // A peer that closes early ends the read at once, not when the read timeout passes.
        if (ioTimeoutMs == kSlow)
            QVERIFY2(elapsed.elapsed() < kSlow, qPrintable(QString::number(elapsed.elapsed())));
    }

    void socketRequestIsOneFrameOfTheEnvelope()
    {
        // Declared before the server, whose handler writes to it by reference, so it outlives the
        // server. It is set before the reply is sent and is therefore filled once the exchange
        // returns.
        std::optional<QByteArray> received;
        FakeServer server([&](FakeConnection &c) {
            received = c.readFrame();
            c.writeFrame(R"({"response":100})");
        });
        environment().serverPort = server.port();
        DataClass request = sampleRequest();
        // Letters of more than one byte, so a length counted in characters would cut the frame
        // short.
        request.message = QStringLiteral("پیام");
        QVERIFY(exchange(request));
        QCOMPARE(received, JsonHelper::GetUtf8(request));
    }

    void httpRequestAndSplitLetter()
    {
        // A 5000-byte body whose two-byte letter straddles byte 4096, sent in two writes there.
        const QByteArray head = "{\"response\":100,\"message\":\"";
        const QByteArray letter = QStringLiteral("س").toUtf8();
        // The head is 27 bytes, so 4068 fillers reach byte 4094 and the letter takes bytes 4095
        // and 4096.
        QByteArray body = head + QByteArray(4095 - head.size(), 'a') + letter;
        // 4097 bytes are in place, so 901 fillers and the two closing characters make 5000.
        body += QByteArray(5000 - body.size() - 2, 'b') + "\"}";
        QCOMPARE(body.size(), 5000);
        QCOMPARE(body.mid(4095, 2), letter);

        std::optional<HttpRequest> received;
        FakeServer http([&](FakeConnection &c) {
            received = c.readHttpRequest();
            // The first write ends between the two bytes of the letter. Decoding each piece by
            // itself would turn the letter into replacement characters.
            c.writeHttpResponse(200, body, 4096);
        });
        // A closed socket port makes the exchange fall through to HTTP.
        environment().serverPort = FakeServer::closedPort();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(http.port());

        const DataClass request = sampleRequest();
        const std::optional<DataClass> reply = exchange(request);
        QVERIFY(reply);
        // Cuts off the head and the two closing characters, leaving 4971 bytes that decode to 4970
        // characters.
        const QString expected = QString::fromUtf8(body.mid(head.size(), body.size() - head.size() - 2));
        QCOMPARE(reply->message, expected);

        QVERIFY(received);
        QCOMPARE(received->method, QByteArray("POST"));
        QCOMPARE(received->path, QByteArray("/v1/"));
        QCOMPARE(received->contentType, QByteArray("application/json"));
        // The body is the text json= followed by the envelope bytes as they are, with no escaping.
        QCOMPARE(received->body, "json=" + *JsonHelper::GetUtf8(request));
    }

    // In the link columns 1 is the socket link and 2 the HTTP link. The last two columns show that
    // choosing a link also changes the counters.
    void findBestLink_data()
    {
        QTest::addColumn<int>("link");
        QTest::addColumn<int>("socketFailures");
        QTest::addColumn<int>("httpFailures");
        QTest::addColumn<qint64>("sinceSocketFailure");
        QTest::addColumn<qint64>("sinceHttpFailure");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("socketFailuresAfter");
        QTest::addColumn<int>("httpFailuresAfter");

        // Nine failures would be enough to switch, but the last one is 300000 ms old, so the count
        // is cleared first and the socket link stays.
        QTest::newRow("socket, quiet spell resets") << 1 << 9 << 4 << 300000LL << 0LL << 1 << 0 << 4;
        // One millisecond less and the six failures count. The choice moves to HTTP and clears the
        // HTTP count, while the socket count stays at 6.
        QTest::newRow("socket, 299999 ms is not quiet") << 1 << 6 << 4 << 299999LL << 0LL << 2 << 6 << 0;
        // Five is still tolerated; a switch takes more than five.
        QTest::newRow("socket, five failures stay") << 1 << 5 << 4 << 10LL << 0LL << 1 << 5 << 4;
        QTest::newRow("http, quiet spell stays on http") << 2 << 3 << 9 << 0LL << 300000LL << 2 << 3 << 0;
        QTest::newRow("http, five failures stay") << 2 << 3 << 5 << 0LL << 10LL << 2 << 3 << 5;
        // The mirror of the socket rows: the link that is switched to starts at 0 and the one left
        // behind keeps its count.
        QTest::newRow("http, six failures back to socket") << 2 << 3 << 6 << 0LL << 10LL << 1 << 0 << 6;
        // A value that is neither link falls back to the socket link and leaves both counters
        // alone.
        QTest::newRow("unknown link") << 7 << 3 << 6 << 0LL << 0LL << 1 << 3 << 6;
    }
    void findBestLink()
    {
        QFETCH(int, link);
        QFETCH(int, socketFailures);
        QFETCH(int, httpFailures);
        QFETCH(qint64, sinceSocketFailure);
        QFETCH(qint64, sinceHttpFailure);
        // More than the largest age in the table, so even the oldest stamp lies after the clock's
        // reading before this row.
        m_clock.advance(400000);
        const qint64 now = m_clock.monotonicMs();
        TransportDriver::DEFAULT_LINK = link;
        TransportDriver::socketTimeouts = socketFailures;
        TransportDriver::httpTimeouts = httpFailures;
        TransportDriver::lastSocketTimeout = now - sinceSocketFailure;
        TransportDriver::lastHttpTimeout = now - sinceHttpFailure;

        // Must come first: the call updates the counters that the next two lines compare with
        // their columns.
        QTEST(TransportDriver::findBestLink(), "chosen");
        QTEST(TransportDriver::socketTimeouts.load(), "socketFailuresAfter");
        QTEST(TransportDriver::httpTimeouts.load(), "httpFailuresAfter");
    }

    // Six socket failures less than five minutes apart move the exchanges to HTTP; six HTTP
    // failures move them back; a quiet spell on the socket link forgets earlier failures.
    void linkSwitchesAfterSixFailures()
    {
        // Each exchange on the socket link fails and counts once, then HTTP answers, so the caller
        // still gets a reply.
        FakeServer socketServer(socketHandler(SocketPeer::ClosesAtOnce));
        // Atomic because the server's handler reads it while the test changes it.
        std::atomic<bool> httpUp { true };
        FakeServer httpServer([&](FakeConnection &c) {
            if (c.readHttpRequest())
                c.writeHttpResponse(httpUp ? 200 : 500, R"({"response":100})");
        });
        environment().serverPort = socketServer.port();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(httpServer.port());

        for (int i = 0; i < 6; ++i) {
            m_clock.advance(60000);
            QVERIFY(exchange());
        }
        QCOMPARE(socketServer.accepted(), 6);
        // The sixth failure is only 60000 ms old, so the count still stands and the link changes
        // before this exchange.
        m_clock.advance(60000);
        QVERIFY(exchange());
        QCOMPARE(socketServer.accepted(), 6); // straight to HTTP
        QCOMPARE(TransportDriver::DEFAULT_LINK.load(), TransportDriver::LINK_HTTP);

        // Working HTTP and a quiet spell keep the HTTP link.
        m_clock.advance(600000);
        // Success on HTTP does not lead back to the socket link, however long ago the socket
        // failed.
        QVERIFY(exchange());
        QCOMPARE(socketServer.accepted(), 6);

        httpUp = false;
        // The clock stands still here, so the six failures add up. The socket server's count stays
        // at 6, which shows that a failure on the HTTP link is not followed by a socket attempt.
        for (int i = 0; i < 6; ++i)
            QVERIFY(!exchange());
        QCOMPARE(socketServer.accepted(), 6);
        QVERIFY(!exchange()); // back on the socket link, which still fails, then HTTP
        QCOMPARE(socketServer.accepted(), 7);
        QCOMPARE(TransportDriver::DEFAULT_LINK.load(), TransportDriver::LINK_SOCKET);

        // Five more socket failures, a quiet spell, one more: still on the socket link.
        httpUp = true;
        // The switch back cleared the socket count and the exchange above made it 1, so four more
        // make 5, the most that does not cause a switch.
        for (int i = 0; i < 4; ++i)
            exchange();
        QCOMPARE(TransportDriver::socketTimeouts.load(), 5);
        m_clock.advance(300000);
        exchange();
        // The quiet spell cleared the five before the exchange and its own failure made it 1.
        // Without that it would be 6, and the next exchange would skip the socket.
        QCOMPARE(TransportDriver::socketTimeouts.load(), 1);
        exchange();
        // 7 up to the switch back, 4 in the loop, then 1 after the quiet spell and 1 more.
        QCOMPARE(socketServer.accepted(), 13);
    }

    void debugBuildTriesSocketFirst()
    {
        FakeServer socketServer(socketHandler(SocketPeer::Replies));
        FakeServer httpServer(httpHandler(HttpPeer::Replies));
        environment().serverPort = socketServer.port();
        environment().serverLink = QStringLiteral("http://127.0.0.1:%1/v1/").arg(httpServer.port());
        environment().debug = true;
        // HTTP is the current link and 50 socket failures have just happened, so the ordinary
        // choice would avoid the socket. The debug setting has to override both.
        TransportDriver::DEFAULT_LINK = TransportDriver::LINK_HTTP;
        TransportDriver::socketTimeouts = 50;
        // Stamped now, so the quiet spell rule cannot clear the count and hide the effect being
        // tested.
        TransportDriver::lastSocketTimeout = m_clock.monotonicMs();

        const std::optional<DataClass> reply = exchange();
        QVERIFY(reply);
        QCOMPARE(reply->message, QStringLiteral("socket"));
        QCOMPARE(httpServer.accepted(), 0);
        // The debug choice is also stored, not just used for this one exchange.
        QCOMPARE(TransportDriver::DEFAULT_LINK.load(), TransportDriver::LINK_SOCKET);
    }

    void concurrentExchangesUseTheirOwnConnections()
    {
        FakeServer server([](FakeConnection &c) {
            const std::optional<QByteArray> body = c.readFrame();
            const auto request = JsonHelper::GetObject<DataClass>(*body);
            // Sends the request's own number back, so a reply given to the wrong exchange would be
            // noticed.
            c.writeFrame("{\"response\":100,\"entryFee\":" + QByteArray::number(request->entryFee) + "}");
        });
        environment().serverPort = server.port();
        // The tasks start when they are created, so all eight exchanges are under way before the
        // first is waited for.
        std::vector<QCoro::Task<std::optional<DataClass>>> tasks;
        for (int i = 1; i <= 8; ++i) {
            DataClass d = sampleRequest();
            d.entryFee = i;
            tasks.push_back(TransportDriver::GetData(std::move(d)));
        }
        // Waiting follows the order of creation, whatever order the replies arrive in.
        for (int i = 1; i <= 8; ++i) {
            const std::optional<DataClass> reply = QCoro::waitFor(tasks[static_cast<std::size_t>(i - 1)]);
            QVERIFY(reply);
            QCOMPARE(reply->entryFee, i);
        }
        // One connection for each exchange: none is shared or reused, and none is tried twice.
        QCOMPARE(server.accepted(), 8);
    }
};

// Supplies the QCoreApplication that the event loop inside exchange() needs.
QTEST_GUILESS_MAIN(TestTransportDriver)
#include "tst_transportdriver.moc"
