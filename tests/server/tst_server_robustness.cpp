// Bad input and lifetime: garbage, oversized frames, unknown codes, missing credentials, idle
// and trickling connections, slow pipelines, and state that survives a restart.

#include "ServerFixture.h"
#include "ServerTexts.h"

using namespace lumeno;
using namespace lumeno::test;

namespace {

// Sends raw bytes on a fresh connection and returns the reply frame (null when the server
// closed without one).
QByteArray rawExchange(quint16 port, const QByteArray &bytes, bool *closed = nullptr)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    // A failed connect also returns null, but it leaves `closed` untouched. A caller that passes
    // the flag must therefore start it at false, or a server that never accepted would look like
    // one that hung up.
    if (!s.waitForConnected(3000))
        return QByteArray();
    s.write(bytes);
    s.waitForBytesWritten(1000);
    return readFrame(s, 3000, closed);
}

// Builds the ten raw bytes that stand before a body. The language does not enforce the 10 in the
// parameter type, so every caller has to pass at least ten bytes.
QByteArray prefix(const char digits[10])
{
    // The explicit length keeps zero bytes. The one-argument QByteArray constructor stops at the
    // first one, and most prefixes in this file start with it.
    return QByteArray(digits, 10);
}

// Whether the server still holds a pipeline of `who`: its player card, as `viewer` reads it,
// shows it in the chat room or a match. (A player between matches reads online too, with the
// activity of someone looking around.)
bool holdsPipeline(quint16 port, const Account &viewer, const Account &who)
{
    DataClass d = session(viewer, Codes::REQUEST_GET_PLAYER_PROFILE);
    d.lowerSubRequest = Codes::REQUEST_BASIC_DATA;
    d.player.emplace().id = who.id;
    const auto r = exchange(port, d);
    return !r || !r->player
        || (r->player->onlineStatus != 0
            && r->player->activity != server::ServerTexts::text(server::Text::ActivityInHub, u"EN"));
}

} // namespace

class TestServerRobustness : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        f = std::make_unique<ServerFixture>();
        // Short limits keep the timeout tests quick. Their checks depend on these values: a
        // stalled request must last at least 150 ms, just below the 200 here, and a silent
        // pipeline must go within 3000 ms, far above the 400.
        f->options.requestTimeoutMs = 200;
        f->options.pipelineIdleMs = 400;
        QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    }
    void cleanup() { f.reset(); }

    void badFrames_data();
    void badFrames();
    void badInputChangesNoBalance();
    void malformedHttpIsAnsweredAtOnce_data();
    void malformedHttpIsAnsweredAtOnce();
    void idleAndTricklingConnectionsAreClosed_data();
    void idleAndTricklingConnectionsAreClosed();
    void partialFramesOnAPipelineHaveADeadline_data();
    void partialFramesOnAPipelineHaveADeadline();
    void silentPipelineIsDropped();
    void slowReaderIsDropped();
    void stateSurvivesARestart();

private:
    std::unique_ptr<ServerFixture> f;
};

void TestServerRobustness::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("response"); // 0: the connection is closed without a reply
    auto framed = [](const QByteArray &body) { return frame::encode(body); };
    QTest::newRow("garbage JSON") << framed("{\"request\":10") << -100;
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so this body fails as text before it can
    // fail as JSON.
    QTest::newRow("not JSON at all") << framed("\x01\x02\xff\xfe") << -100;
    QTest::newRow("empty body") << framed("") << -100;
    QTest::newRow("JSON array") << framed("[1,2,3]") << -100;
    QTest::newRow("null for an integer") << framed("{\"request\":null}") << -100;
    // The brackets balance, so these 10000 bytes are well-formed JSON by syntax. What has to be
    // refused is the depth or the missing object, and a parser that recursed without limit could
    // exhaust its stack here.
    QTest::newRow("deep nesting") << framed(QByteArray(5000, '[') + QByteArray(5000, ']')) << -100;
    QTest::newRow("unknown request code") << framed("{\"request\":777}") << -100;
    QTest::newRow("session code without credential")
        << framed("{\"request\":1009,\"subRequest\":50000}") << Codes::RESPONSE_CREDENTIAL_EXPIRED;
    // Each byte is one decimal digit, not an ASCII character. This prefix reads 0010485761, which
    // is 10 * 1024 * 1024 + 1. No body follows, so the server has to decide from the announced
    // length alone.
    QTest::newRow("frame above the bound") << prefix("\x00\x00\x01\x00\x04\x08\x05\x07\x06\x01") << 0;
    // Ten nines read 9999999999, more than the 4294967295 an unsigned 32-bit integer holds. A
    // length that wrapped around could look small enough to accept.
    QTest::newRow("prefix overflowing 32 bits") << prefix("\x09\x09\x09\x09\x09\x09\x09\x09\x09\x09") << 0;
}

void TestServerRobustness::badFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, response);
    bool closed = false;
    const QByteArray reply = rawExchange(f->port(), bytes, &closed);
    if (response == 0) {
        // A null reply alone could also mean a failed connect or a timeout. The `closed` flag
        // checked next is what proves that the server hung up.
        QVERIFY(reply.isNull());
        QVERIFY(closed);
    } else {
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(reply));
        QVERIFY(d);
        QCOMPARE(d->response, response);
    }
    // Registering a guest needs a new connection and a complete answer, so this fails if the bad
    // bytes stopped or blocked the server.
    QVERIFY(f->guest().id > 0); // still serving
}

void TestServerRobustness::badInputChangesNoBalance()
{
    // The first two bodies leave out the credential, once with the purchase code as a sub-request
    // and once as the request itself. The last two carry the guest's real credential, but name an
    // unknown ad provider and put SQL text into the sku. The balance is read before and after all
    // four, so any one of them that took effect would show.
    const Account a = f->guest();
    const AccountData before = f->state(a);
    const QList<QByteArray> attempts = {
        QStringLiteral(
            "{\"request\":1009,\"subRequest\":1116,\"account\":{\"id\":%1},\"product\":{\"sku\":\"cups_3\"}}")
            .arg(a.id)
            .toUtf8(),
        QStringLiteral("{\"request\":1116,\"account\":{\"id\":%1},\"product\":{\"sku\":\"cups_3\"}}")
            .arg(a.id)
            .toUtf8(),
        QStringLiteral("{\"request\":1009,\"subRequest\":1057,\"account\":{\"id\":%1,\"credential\":\"%2\"},"
                       "\"ad\":{\"provider\":\"Nobody\"}}")
            .arg(a.id)
            .arg(a.credential)
            .toUtf8(),
        QStringLiteral("{\"request\":1009,\"subRequest\":1116,\"account\":{\"id\":%1,\"credential\":\"%2\"},"
                       "\"product\":{\"sku\":\"cups_3' OR '1'='1\"}}")
            .arg(a.id)
            .arg(a.credential)
            .toUtf8(),
    };
    for (const QByteArray &body : attempts) {
        const auto d = JsonHelper::GetObject<DataClass>(
            QString::fromUtf8(rawExchange(f->port(), frame::encode(body))));
        QVERIFY(d);
        // The bodies are refused for different reasons, so the test does not fix the code;
        // anything but 100 will do.
        QVERIFY(d->response != 100);
    }
    const AccountData after = f->state(a);
    QCOMPARE(after.coins, before.coins);
    QCOMPARE(after.tickets, before.tickets);
}

void TestServerRobustness::malformedHttpIsAnsweredAtOnce_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("status");
    const QByteArray call = "json={\"request\":1054,\"gameName\":\"TapFast\"}";
    const QByteArray length = QByteArray::number(call.size());
    QTest::newRow("well formed") << "POST /v1/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\n"
            + call << QByteArray("200");
    QTest::newRow("bare LF line ends")
        << "POST /v1/ HTTP/1.1\nHost: x\nContent-Length: " + length + "\n\n" + call << QByteArray("400");
    QTest::newRow("bare LF, head never finished")
        << QByteArray("GET /geoip HTTP/1.1\nHost: x\n") << QByteArray("400");
    QTest::newRow("two lengths, a second request behind the first")
        << "POST /v1/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\nContent-Length: 0\r\n\r\n"
            + call
        << QByteArray("400");
    QTest::newRow("length and chunked") << QByteArray(
        "POST /v1/ HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
                                        << QByteArray("501");
    QTest::newRow("bad request line, head never finished")
        << QByteArray("GET /geoip\r\n") << QByteArray("400");
}

// A malformed request is answered as soon as its bad line is whole, long before the exchange's
// deadline, and nothing of it reaches the request handlers.
void TestServerRobustness::malformedHttpIsAnsweredAtOnce()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, status);
    f->options.httpTimeoutMs = 60000;
    f->restart();
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, f->server.httpPort());
    QVERIFY(s.waitForConnected(3000));
    s.write(bytes);
    QVERIFY(s.waitForBytesWritten(1000));
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (!answer.contains("\r\n\r\n") && t.elapsed() < 5000 && s.waitForReadyRead(5000 - int(t.elapsed())))
        answer += s.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 " + status + ' '), answer.constData());
    QVERIFY(s.waitForDisconnected(3000) || s.state() == QAbstractSocket::UnconnectedState);
}

void TestServerRobustness::idleAndTricklingConnectionsAreClosed_data()
{
    QTest::addColumn<QByteArray>("sent");
    // The empty value also tells the test to skip both the first write and the later trickle.
    QTest::newRow("sends nothing") << QByteArray();
    // The length is needed because the bytes are all zero. Without it the array would be empty and
    // the row would repeat the one above.
    QTest::newRow("half a prefix") << QByteArray("\x00\x00\x00\x00\x00", 5);
    // The prefix announces 100 bytes and only five follow, so the server is left waiting in the
    // middle of a body.
    QTest::newRow("prefix and part of the body")
        << (prefix("\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00") + "{\"req");
}

void TestServerRobustness::idleAndTricklingConnectionsAreClosed()
{
    QFETCH(QByteArray, sent);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, f->port());
    QVERIFY(s.waitForConnected(3000));
    if (!sent.isEmpty()) {
        s.write(sent);
        s.waitForBytesWritten(1000);
    }
    QElapsedTimer t;
    t.start();
    // No event loop runs here, so the socket notices a close only inside waitForReadyRead(). The
    // trickle adds a byte about every 50 ms, two or three in all, too few to complete the prefix
    // or the body.
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 3000) {
        s.waitForReadyRead(50);
        if (!sent.isEmpty() && t.elapsed() < 150)
            s.write(" "); // a trickle does not extend the deadline
    }
    QVERIFY(s.state() != QAbstractSocket::ConnectedState);
    // The lower bound shows that the server waited and did not refuse at once. It is below the 200
    // ms limit because the server's clock may start before this timer does.
    QVERIFY(t.elapsed() >= 150);
}

// A pipeline's partial frame must be finished within the request time (200 ms here) from its
// first byte; every byte of a trickle keeps the pipeline from idling, but not the frame from
// its deadline. Frames that each finish in time stay welcome even when every arrival ends in
// the middle of the next one.
void TestServerRobustness::partialFramesOnAPipelineHaveADeadline_data()
{
    QTest::addColumn<bool>("trickle");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("one frame trickled a byte at a time") << true << true;
    QTest::newRow("frames back to back, each arrival ending inside the next") << false << false;
}

void TestServerRobustness::partialFramesOnAPipelineHaveADeadline()
{
    QFETCH(bool, trickle);
    QFETCH(bool, dropped);
    const Account a = f->guest();
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    const QByteArray ack = frame::encode("{\"gameRequest\":102}");
    QTcpSocket &s = p.socket();
    if (trickle)
        s.write(frame::encode(QByteArray(200, ' ')).left(12));
    else
        s.write(ack.left(ack.size() / 2));
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < 1200) {
        // Every 40 ms: one more byte of the same frame, or the rest of one frame and half the next.
        s.write(trickle ? QByteArray(" ") : ack.mid(ack.size() / 2) + ack.left(ack.size() / 2));
        s.waitForBytesWritten(100);
        s.waitForReadyRead(40);
        s.readAll();
    }
    QCOMPARE(s.state() != QAbstractSocket::ConnectedState, dropped);
    if (dropped)
        QVERIFY(t.elapsed() < 1000);
}

void TestServerRobustness::silentPipelineIsDropped()
{
    const Account a = f->guest();
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    QVERIFY(p.waitClosed(3000)); // never answers anything: dropped after the idle time
    // The player card may change a moment after the socket closes, so it is polled. The account
    // looks at its own card through a separate exchange, not through the pipe.
    QTRY_VERIFY(!holdsPipeline(f->port(), a, a));
}

void TestServerRobustness::slowReaderIsDropped()
{
    f->options.maxQueuedBytes = 16 * 1024;
    f->options.socketSendBufferBytes = 4096;
    f->options.pipelineIdleMs = 20000;
    f->options.chatLines = 0; // one talker without a limit stands for a crowd of talkers
    f->restart();
    const Account reader = f->guest();
    const Account talker = f->guest();
    Pipe slow, loud;
    slow.socket().setReadBufferSize(1024);
    slow.socket().setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    QVERIFY(slow.open(f->port(), session(reader, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QVERIFY(loud.open(f->port(), session(talker, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QCOMPARE(loud.nextEnvelope()->response, 100);
    ChatRoomClass line;
    line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    line.message = QString(300, QLatin1Char('x'));
    const QByteArray body = *JsonHelper::GetUtf8(line);
    // The reader never reads; its queue grows until the server lets it go.
    QElapsedTimer t;
    t.start();
    bool dropped = false;
    while (!dropped && t.elapsed() < 10000) {
        for (int i = 0; i < 8; ++i)
            loud.send(body);
        // The talker reads its own relays, so only the reader falls behind.
        while (loud.socket().waitForReadyRead(5))
            loud.socket().readAll();
        dropped = !holdsPipeline(f->port(), talker, reader);
    }
    QVERIFY(dropped);
    QCOMPARE(loud.socket().state(), QAbstractSocket::ConnectedState);
}

void TestServerRobustness::stateSurvivesARestart()
{
    const Account a = f->member(QStringLiteral("Keeper"));
    const Account b = f->guest();
    DataClass bio = session(a, Codes::REQUEST_SET_BIO);
    bio.account->bio = QStringLiteral("still here");
    // Each change is confirmed with 100 before the restart, so a value missing afterwards was lost
    // by the restart and not refused earlier.
    QCOMPARE(exchange(f->port(), bio)->response, 100);
    DataClass buy = session(a, Codes::REQUEST_PURCHASE_WITH_COINS);
    buy.product.emplace().sku = QStringLiteral("cups_3");
    QCOMPARE(exchange(f->port(), buy)->response, 100);
    DataClass add = session(a, Codes::REQUEST_ADD_FRIEND);
    add.friend_.emplace().id = b.id;
    QCOMPARE(exchange(f->port(), add)->response, 100);

    f->restart();
    const AccountData s = f->state(a); // the credential survives too
    QCOMPARE(s.id, a.id);
    QCOMPARE(s.gamerTag, QStringLiteral("Keeper"));
    QCOMPARE(s.bio, QStringLiteral("still here"));
    QCOMPARE(s.coins, 70);
    QCOMPARE(s.tickets, 8);
    const auto friends = f->call(b, Codes::REQUEST_GET_FRIENDS_LIST);
    QCOMPARE(friends->friends->size(), 1);
    // Status 2 is what the asked side sees of a request still waiting for an answer. Reading it as
    // `b` shows that the other account's credential survived as well.
    QCOMPARE(friends->friends->first().status, 2);
    // Signing in by password tests the stored password, which the credential used above does not
    // touch. member() was called without a password, so this text must match the fixture's
    // default.
    DataClass signIn = envelope(Codes::REQUEST_AUTHENTICATE_USER);
    signIn.account.emplace();
    signIn.account->gamerTag = QStringLiteral("Keeper");
    signIn.account->password = QStringLiteral("secret12");
    QCOMPARE(exchange(f->port(), signIn)->response, 100);
}

QTEST_GUILESS_MAIN(TestServerRobustness)
#include "tst_server_robustness.moc"
