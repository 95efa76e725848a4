// The server's limits against a hostile peer: the strict reading of a frame prefix, the budget
// for bytes held in unfinished frames and request bodies, the connection caps, the proxy header
// that names a player's address behind a load balancer (believed from trusted proxies only),
// and a database URL whose password never shows.

#include "DatabaseUrl.h"
#include "ProxyHeader.h"
#include "ServerFixture.h"

#include <arpa/inet.h>

#include <memory>
#include <vector>

using namespace lumeno;
using namespace lumeno::test;

namespace {

QByteArray digits(quint64 n)
{
    const auto p = frame::encodePrefix(n);
    return QByteArray(p.data(), frame::kPrefixSize);
}

std::unique_ptr<QTcpSocket> connectFrom(quint16 port, const QString &from)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!from.isEmpty())
        s->bind(QHostAddress(from), 0);
    s->connectToHost(QHostAddress::LocalHost, port);
    s->waitForConnected(3000);
    return s;
}

// Whether the server closes `s` within `ms` (it sent nothing and was refused).
bool closedWithin(QTcpSocket &s, int ms)
{
    QElapsedTimer t;
    t.start();
    while (s.state() == QAbstractSocket::ConnectedState && t.elapsed() < ms) {
        s.waitForReadyRead(qMax(1, ms - int(t.elapsed())));
        s.readAll();
    }
    return s.state() != QAbstractSocket::ConnectedState;
}

std::optional<DataClass> guestFrom(quint16 port, const QString &from, const QByteArray &header = {})
{
    auto s = connectFrom(port, from);
    if (s->state() != QAbstractSocket::ConnectedState)
        return std::nullopt;
    s->write(header + frame::encode(*JsonHelper::GetUtf8(envelope(Codes::REQUEST_REGISTER_GUEST_USER))));
    const QByteArray body = readFrame(*s, 5000);
    if (body.isNull())
        return std::nullopt;
    return JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
}

// The binary proxy header: signature, version 2 with `command`, `family` (family and
// transport), the block's length, the block.
QByteArray binaryHeader(int command, int family, const QByteArray &block)
{
    QByteArray h("\r\n\r\n\0\r\nQUIT\n", 12);
    h += char(0x20 | command);
    h += char(family);
    h += char(block.size() >> 8);
    h += char(block.size() & 0xff);
    return h + block;
}

QByteArray raw(const char *address)
{
    unsigned char b[16];
    if (::inet_pton(AF_INET, address, b) == 1)
        return QByteArray(reinterpret_cast<const char *>(b), 4);
    if (::inet_pton(AF_INET6, address, b) == 1)
        return QByteArray(reinterpret_cast<const char *>(b), 16);
    return {};
}

QByteArray port(quint16 p)
{
    const char bytes[2] = { char(p >> 8), char(p & 0xff) };
    return QByteArray(bytes, 2);
}

// A TCP over IPv4 header from `source` to 127.0.0.1.
QByteArray proxiedFrom(const char *source, quint16 sourcePort = 40000)
{
    return binaryHeader(1, 0x11, raw(source) + raw("127.0.0.1") + port(sourcePort) + port(2345));
}

} // namespace

class TestServerLimits : public QObject
{
    Q_OBJECT

private slots:
    void strictPrefix_data();
    void strictPrefix();
    void refusedPrefixClosesTheConnection_data();
    void refusedPrefixClosesTheConnection();
    void stalledInputStaysWithinTheBudget_data();
    void stalledInputStaysWithinTheBudget();
    void excessConnectionsAreRefusedAtOnce_data();
    void excessConnectionsAreRefusedAtOnce();
    void proxyHeader_data();
    void proxyHeader();
    void proxyHeaderNamesThePeer_data();
    void proxyHeaderNamesThePeer();
    void limitPerAddressBehindAProxy();
    void databasePasswordIsRedacted_data();
    void databasePasswordIsRedacted();
    void databaseChoice_data();
    void databaseChoice();
};

void TestServerLimits::strictPrefix_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<qint64>("length"); // -1: refused
    QTest::newRow("17") << digits(17) << qint64(17);
    QTest::newRow("zero") << digits(0) << qint64(0);
    QTest::newRow("exactly the bound") << digits(frame::kMaxBody) << qint64(frame::kMaxBody);
    QTest::newRow("one past the bound") << digits(frame::kMaxBody + 1ULL) << qint64(-1);
    QTest::newRow("4,294,967,313 (17 once wrapped)") << digits(4294967313ULL) << qint64(-1);
    QTest::newRow("9,999,999,999") << digits(9999999999ULL) << qint64(-1);
    QTest::newRow("a byte that is no digit")
        << QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00\x01\x0a", 10) << qint64(-1);
}

void TestServerLimits::strictPrefix()
{
    QFETCH(QByteArray, prefix);
    QFETCH(qint64, length);
    const auto got = frame::decodePrefixStrict(prefix.constData());
    QCOMPARE(got ? qint64(*got) : qint64(-1), length);
}

void TestServerLimits::refusedPrefixClosesTheConnection_data()
{
    QTest::addColumn<QByteArray>("prefix");
    // A guest registration of exactly 17 bytes: a prefix that wraps to 17 would register it.
    QTest::newRow("wraps to 17") << digits(4294967313ULL);
    QTest::newRow("one past the bound") << digits(frame::kMaxBody + 1ULL);
}

void TestServerLimits::refusedPrefixClosesTheConnection()
{
    QFETCH(QByteArray, prefix);
    ServerFixture f;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const QByteArray body = "{\"request\":1063 }";
    QCOMPARE(body.size(), 17);
    auto s = connectFrom(f.port(), {});
    s->write(prefix + body);
    bool closed = false;
    QVERIFY(readFrame(*s, 3000, &closed).isNull());
    QVERIFY(closed);
    // The same body under its true prefix is a request the server answers.
    QVERIFY(exchange(f.port(), *JsonHelper::GetObject<DataClass>(body)).has_value());
}

void TestServerLimits::stalledInputStaysWithinTheBudget_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("announced");
    QTest::addColumn<int>("sent");
    QTest::newRow("frames") << false << 12 << (1 << 20) << 900 * 1024;
    QTest::newRow("HTTP bodies") << true << 12 << (1 << 20) << 900 * 1024;
    QTest::newRow("many smaller frames") << false << 40 << 256 * 1024 << 200 * 1024;
}

void TestServerLimits::stalledInputStaysWithinTheBudget()
{
    QFETCH(bool, http);
    QFETCH(int, connections);
    QFETCH(int, announced);
    QFETCH(int, sent);
    constexpr qint64 kBudget = 4 << 20;
    ServerFixture f;
    f.options.maxPendingInputBytes = kBudget;
    f.options.requestTimeoutMs = 30000; // every close here is the budget's
    f.options.httpTimeoutMs = 30000;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    const quint16 port = http ? f.server.httpPort() : f.port();
    const QByteArray head = http ? "POST /v1/ HTTP/1.1\r\nHost: x\r\nContent-Length: "
            + QByteArray::number(announced) + "\r\n\r\njson="
                                 : digits(quint64(announced));
    const QByteArray part(sent, 'x');
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < connections; ++i) {
        stalled.push_back(connectFrom(port, {}));
        stalled.back()->write(head + part);
        stalled.back()->waitForBytesWritten(3000);
    }
    const int mostHeld = int(kBudget / sent) + 1;
    auto closedCount = [&] {
        int n = 0;
        for (auto &s : stalled) {
            s->waitForReadyRead(0);
            n += s->state() != QAbstractSocket::ConnectedState ? 1 : 0;
        }
        return n;
    };
    QTRY_VERIFY_WITH_TIMEOUT(closedCount() >= connections - mostHeld, 10000);
    QVERIFY(f.server.pendingInputBytes() <= kBudget);
    // The budget is spent on the frames already held, not by closing everyone (large buffers
    // may fill seven eighths of it; how many fit depends on how their growth interleaved).
    QVERIFY(connections - closedCount() >= qMax(1, int(kBudget * 7 / 8 / announced) / 2));
    QTRY_VERIFY_WITH_TIMEOUT(
        f.server.pendingInputBytes() >= qint64(connections - closedCount()) * sent, 5000);
    QVERIFY(f.server.pendingInputBytes() <= kBudget);
    // A fresh request is answered meanwhile.
    QVERIFY(f.guest().id > 0);
    // And everything held is given back when they go.
    stalled.clear();
    QTRY_COMPARE_WITH_TIMEOUT(f.server.pendingInputBytes(), qint64(0), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(f.server.connectionCount(), 0, 5000);
}

void TestServerLimits::excessConnectionsAreRefusedAtOnce_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perAddress");
    QTest::addColumn<QStringList>("held"); // source addresses of idle connections the server keeps
    QTest::addColumn<QString>("refused"); // the next one, closed at once
    QTest::addColumn<QString>("admitted"); // and one that is still answered
    const QString a = QStringLiteral("127.0.0.1"), b = QStringLiteral("127.0.0.2"),
                  c = QStringLiteral("127.0.0.3");
    QTest::newRow("per address") << 16 << 3 << QStringList { a, a, a } << a << b;
    QTest::newRow("in total") << 5 << 0 << QStringList { a, b, a, b, c } << c << QString();
}

void TestServerLimits::excessConnectionsAreRefusedAtOnce()
{
    QFETCH(int, total);
    QFETCH(int, perAddress);
    QFETCH(QStringList, held);
    QFETCH(QString, refused);
    QFETCH(QString, admitted);
    ServerFixture f;
    f.options.maxConnections = total;
    f.options.maxConnectionsPerAddress = perAddress;
    f.options.requestTimeoutMs = 30000; // an idle connection is not closed by its timeout here
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    std::vector<std::unique_ptr<QTcpSocket>> kept;
    for (const QString &from : held)
        kept.push_back(connectFrom(f.port(), from));
    QTRY_COMPARE_WITH_TIMEOUT(f.server.connectionCount(), int(held.size()), 3000);
    auto extra = connectFrom(f.port(), refused);
    QVERIFY(closedWithin(*extra, 2000)); // at once, not after the 30 s request time
    for (auto &s : kept)
        QVERIFY(!closedWithin(*s, 20));
    if (!admitted.isEmpty())
        QVERIFY(guestFrom(f.port(), admitted).has_value());
    // A place that frees is taken again.
    kept.pop_back();
    QTRY_VERIFY_WITH_TIMEOUT(f.server.connectionCount() < int(held.size()), 3000);
    QVERIFY(guestFrom(f.port(), refused).has_value());
}

void TestServerLimits::proxyHeader_data()
{
    QTest::addColumn<QByteArray>("bytes"); // a stream's first bytes
    QTest::addColumn<int>("length"); // of the header; -1: not a header
    QTest::addColumn<QString>("source"); // the address it names; empty: none
    QTest::addColumn<int>("sourcePort");
    const QByteArray after = "0000000017{\"request\":1063 }"; // what the player sends behind it
    const QByteArray v4 = "PROXY TCP4 192.0.2.7 198.51.100.1 56324 2345\r\n";
    QTest::newRow("text, IPv4, a request behind it") << v4 + after << int(v4.size()) << "192.0.2.7" << 56324;
    const QByteArray v6 = "PROXY TCP6 2001:db8::7 2001:db8::1 1 2345\r\n";
    QTest::newRow("text, IPv6") << v6 << int(v6.size()) << "2001:db8::7" << 1;
    const QByteArray mapped = "PROXY TCP6 ::ffff:192.0.2.7 ::1 0 2345\r\n";
    QTest::newRow("text, IPv4 mapped into IPv6") << mapped << int(mapped.size()) << "192.0.2.7" << 0;
    const QByteArray longest = "PROXY TCP6 ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff "
                               "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff 65535 65535\r\n";
    QTest::newRow("text, the longest line")
        << longest << int(longest.size()) << "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff" << 65535;
    QTest::newRow("text, unknown: the proxy's own")
        << QByteArray("PROXY UNKNOWN\r\n") + after << 15 << "" << 0;
    QTest::newRow("text, 107 bytes with its end") << "PROXY UNKNOWN " + QByteArray(91, 'x') + "\r\n"
                                                  << 107 << "" << 0;
    QTest::newRow("text, unknown with addresses")
        << QByteArray("PROXY UNKNOWN ::1 ::1 1 2\r\n") << 27 << "" << 0;

    const QByteArray in4 = proxiedFrom("192.0.2.7", 56324);
    QTest::newRow("binary, IPv4, a request behind it")
        << in4 + after << int(in4.size()) << "192.0.2.7" << 56324;
    const QByteArray in6 = binaryHeader(1, 0x21, raw("2001:db8::7") + raw("::1") + port(7) + port(2345));
    QTest::newRow("binary, IPv6") << in6 << int(in6.size()) << "2001:db8::7" << 7;
    const QByteArray tlv = binaryHeader(1, 0x11,
        raw("192.0.2.7") + raw("127.0.0.1") + port(9) + port(2345)
            + QByteArray("\x04\x00\x02"
                         "ab",
                5));
    QTest::newRow("binary, extensions skipped") << tlv + after << int(tlv.size()) << "192.0.2.7" << 9;
    const QByteArray local = binaryHeader(0, 0x00, {});
    QTest::newRow("binary, local: a health check") << local + after << 16 << "" << 0;
    const QByteArray localAddressed
        = binaryHeader(0, 0x11, raw("192.0.2.7") + raw("127.0.0.1") + port(1) + port(2));
    QTest::newRow("binary, local with addresses ignored") << localAddressed << 28 << "" << 0;
    QTest::newRow("binary, unspecified family") << binaryHeader(1, 0x00, {}) << 16 << "" << 0;
    QTest::newRow("binary, local socket") << binaryHeader(1, 0x31, QByteArray(216, 'u')) << 232 << "" << 0;

    QTest::newRow("text, IPv6 address under TCP4")
        << QByteArray("PROXY TCP4 ::1 127.0.0.1 1 2\r\n") << -1 << "" << 0;
    QTest::newRow("text, port past 65535")
        << QByteArray("PROXY TCP4 192.0.2.7 127.0.0.1 65536 2\r\n") << -1 << "" << 0;
    QTest::newRow("text, port with a leading zero")
        << QByteArray("PROXY TCP4 192.0.2.7 127.0.0.1 0123 2\r\n") << -1 << "" << 0;
    QTest::newRow("text, address with a leading zero")
        << QByteArray("PROXY TCP4 192.0.2.07 127.0.0.1 1 2\r\n") << -1 << "" << 0;
    QTest::newRow("text, a field missing")
        << QByteArray("PROXY TCP4 192.0.2.7 127.0.0.1 1\r\n") << -1 << "" << 0;
    QTest::newRow("text, two blanks")
        << QByteArray("PROXY TCP4  192.0.2.7 127.0.0.1 1 2\r\n") << -1 << "" << 0;
    QTest::newRow("text, a field too many")
        << QByteArray("PROXY TCP4 192.0.2.7 127.0.0.1 1 2 3\r\n") << -1 << "" << 0;
    QTest::newRow("text, line feed alone")
        << QByteArray("PROXY TCP4 192.0.2.7 127.0.0.1 1 2\n") << -1 << "" << 0;
    QTest::newRow("text, carriage return alone")
        << QByteArray("PROXY TCP4 192.0.2.7 127.0.0.1 1 2\rX") << -1 << "" << 0;
    QTest::newRow("text, 108 bytes with its end") << "PROXY UNKNOWN " + QByteArray(92, 'x') + "\r\n"
                                                  << -1 << "" << 0;
    QTest::newRow("text, no end within 107 bytes") << "PROXY UNKNOWN " + QByteArray(93, 'x') << -1 << "" << 0;
    QTest::newRow("text, other protocol")
        << QByteArray("PROXY UDP4 192.0.2.7 127.0.0.1 1 2\r\n") << -1 << "" << 0;
    QTest::newRow("text, lower case")
        << QByteArray("proxy TCP4 192.0.2.7 127.0.0.1 1 2\r\n") << -1 << "" << 0;
    QTest::newRow("a frame") << after << -1 << "" << 0;
    QTest::newRow("an HTTP request") << QByteArray("POST /v1/ HTTP/1.1\r\n") << -1 << "" << 0;
    QByteArray version1 = in4;
    version1[12] = char(0x11);
    QTest::newRow("binary, version 1") << version1 << -1 << "" << 0;
    QTest::newRow("binary, command 2") << binaryHeader(2, 0x11, in4.mid(16)) << -1 << "" << 0;
    QTest::newRow("binary, family 4") << binaryHeader(1, 0x41, in4.mid(16)) << -1 << "" << 0;
    QTest::newRow("binary, datagrams") << binaryHeader(1, 0x12, in4.mid(16)) << -1 << "" << 0;
    QTest::newRow("binary, unspecified transport") << binaryHeader(1, 0x10, in4.mid(16)) << -1 << "" << 0;
    QTest::newRow("binary, IPv4 block too short") << binaryHeader(1, 0x11, in4.mid(16, 8)) << -1 << "" << 0;
    QTest::newRow("binary, IPv6 block too short") << binaryHeader(1, 0x21, in4.mid(16)) << -1 << "" << 0;
    QTest::newRow("binary, longer than any header")
        << binaryHeader(1, 0x11, QByteArray(2000, 'x')) << -1 << "" << 0;
    QByteArray signature = in4;
    signature[7] = 'q';
    QTest::newRow("binary, damaged signature") << signature << -1 << "" << 0;
}

void TestServerLimits::proxyHeader()
{
    using server::ProxyHeader;
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(QString, source);
    QFETCH(int, sourcePort);
    const ProxyHeader h = ProxyHeader::parse(bytes.constData(), bytes.size());
    if (length < 0) {
        QCOMPARE(h.status, ProxyHeader::Status::Invalid);
        return;
    }
    QCOMPARE(h.status, ProxyHeader::Status::Complete);
    QCOMPARE(int(h.length), length);
    QCOMPARE(h.source, source.isEmpty() ? QByteArray() : raw(qPrintable(source)));
    if (!source.isEmpty())
        QCOMPARE(int(h.sourcePort), sourcePort);
    // Every part of it that has arrived so far asks for more, and is taken for the beginning
    // of a header (what a connection from an untrusted address is refused for).
    for (int cut = 1; cut < length; ++cut) {
        QCOMPARE(ProxyHeader::parse(bytes.constData(), cut).status, ProxyHeader::Status::Incomplete);
        QVERIFY(ProxyHeader::mayBegin(bytes.constData(), cut));
    }
    QVERIFY(ProxyHeader::begins(bytes.constData(), length));
}

void TestServerLimits::proxyHeaderNamesThePeer_data()
{
    QTest::addColumn<QStringList>("trusted");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("http");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("answered");
    const QStringList loopback { QStringLiteral("127.0.0.1") };
    const QString proxy = QStringLiteral("127.0.0.1"), other = QStringLiteral("127.0.0.2");
    const QByteArray text = "PROXY TCP4 192.0.2.7 127.0.0.1 40000 2345\r\n";
    const QByteArray binary = proxiedFrom("192.0.2.7");
    QTest::newRow("binary header from the trusted proxy") << loopback << proxy << false << binary << true;
    QTest::newRow("text header from the trusted proxy") << loopback << proxy << false << text << true;
    QTest::newRow("the proxy's health check") << loopback << proxy << false << binaryHeader(0, 0, {}) << true;
    QTest::newRow("HTTP from the trusted proxy") << loopback << proxy << true << binary << true;
    QTest::newRow("trusted network") << QStringList { QStringLiteral("127.0.0.0/8") } << other << false
                                     << binary << true;
    QTest::newRow("the trusted proxy without a header")
        << loopback << proxy << false << QByteArray() << false;
    QTest::newRow("the trusted proxy with a damaged header")
        << loopback << proxy << false << binaryHeader(2, 0x11, binary.mid(16)) << false;
    QTest::newRow("binary header from another address") << loopback << other << false << binary << false;
    QTest::newRow("text header from another address") << loopback << other << false << text << false;
    QTest::newRow("HTTP with a header from another address") << loopback << other << true << binary << false;
    QTest::newRow("another address without a header") << loopback << other << false << QByteArray() << true;
    QTest::newRow("HTTP from another address without a header")
        << loopback << other << true << QByteArray() << true;
    QTest::newRow("no proxy trusted: a header is not read")
        << QStringList() << proxy << false << text << false;
}

// Through the server: a header is believed from a trusted proxy only, and a connection from
// anywhere else that begins with one is refused.
void TestServerLimits::proxyHeaderNamesThePeer()
{
    QFETCH(QStringList, trusted);
    QFETCH(QString, from);
    QFETCH(bool, http);
    QFETCH(QByteArray, header);
    QFETCH(bool, answered);
    ServerFixture f;
    f.options.trustedProxies = trusted;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    if (!http) {
        const auto r = guestFrom(f.port(), from, header);
        QCOMPARE(r.has_value() && r->response == Codes::RESPONSE_OK, answered);
        return;
    }
    auto s = connectFrom(f.server.httpPort(), from);
    const QByteArray body = "json=" + *JsonHelper::GetUtf8(envelope(Codes::REQUEST_REGISTER_GUEST_USER));
    s->write(header + "POST /v1/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QByteArray reply;
    QElapsedTimer t;
    t.start();
    while (
        s->state() == QAbstractSocket::ConnectedState && t.elapsed() < 5000 && !reply.contains("\r\n\r\n{")) {
        s->waitForReadyRead(100);
        reply += s->readAll();
    }
    reply += s->readAll();
    QCOMPARE(reply.startsWith("HTTP/1.1 200"), answered);
}

// Behind a proxy every connection comes from the proxy's address: the limit per address counts
// the address each header names, and the proxy's own address is not limited.
void TestServerLimits::limitPerAddressBehindAProxy()
{
    const QString proxy = QStringLiteral("127.0.0.9");
    ServerFixture f;
    f.options.trustedProxies = { proxy };
    f.options.maxConnectionsPerAddress = 2;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    // Pipelines held through the proxy, each answered (so its header has been read).
    std::vector<std::unique_ptr<Pipe>> kept;
    for (const char *player : { "192.0.2.7", "192.0.2.7", "192.0.2.8" }) {
        kept.push_back(std::make_unique<Pipe>());
        QVERIFY(kept.back()->open(f.port(), session(f.guest(), Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER),
            proxy, proxiedFrom(player)));
        QVERIFY(!kept.back()->next().isNull());
    }
    auto third = connectFrom(f.port(), proxy);
    third->write(proxiedFrom("192.0.2.7"));
    QVERIFY(closedWithin(*third, 2000)); // at once, not after the request time
    QVERIFY(guestFrom(f.port(), proxy, proxiedFrom("192.0.2.8")).has_value()); // its second
    QVERIFY(guestFrom(f.port(), proxy, binaryHeader(0, 0, {})).has_value()); // the proxy's own
    for (auto &p : kept)
        QVERIFY(!closedWithin(p->socket(), 20));
    // A place that frees is taken again.
    kept.erase(kept.begin());
    // Once the server has seen it go (a refused attempt before then would wait out its read).
    QTRY_VERIFY_WITH_TIMEOUT(f.server.connectionCount() <= int(kept.size()), 10000);
    QVERIFY(guestFrom(f.port(), proxy, proxiedFrom("192.0.2.7")).has_value());
}

void TestServerLimits::databasePasswordIsRedacted_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("redacted");
    QTest::addColumn<QStringList>("passwords");
    QTest::newRow("SQLite file") << "lumeno-server.db"
                                 << "lumeno-server.db" << QStringList();
    QTest::newRow("file name with a colon and an at") << "data/a:b@c.db"
                                                      << "data/a:b@c.db" << QStringList();
    QTest::newRow("user and password")
        << "postgresql://lumeno:s3cret@db.example:5432/hub"
        << "postgresql://lumeno:***@db.example:5432/hub" << QStringList { "s3cret" };
    QTest::newRow("password with an at sign") << "postgres://u:p@ss@host/db"
                                              << "postgres://u:***@host/db" << QStringList { "p@ss" };
    QTest::newRow("percent-encoded password")
        << "postgresql://u:p%40ss@host/db"
        << "postgresql://u:***@host/db" << QStringList { "p%40ss", "p@ss" };
    QTest::newRow("user only") << "postgresql://lumeno@host/db"
                               << "postgresql://lumeno@host/db" << QStringList();
    QTest::newRow("password in the query")
        << "postgresql://host/db?user=u&password=s3cret&sslmode=require"
        << "postgresql://host/db?user=u&password=***&sslmode=require" << QStringList { "s3cret" };
    QTest::newRow("both") << "postgresql://u:one1@host/db?sslpassword=two2"
                          << "postgresql://u:***@host/db?sslpassword=***" << QStringList { "one1", "two2" };
}

void TestServerLimits::databasePasswordIsRedacted()
{
    QFETCH(QString, database);
    QFETCH(QString, redacted);
    QFETCH(QStringList, passwords);
    QCOMPARE(server::redactDatabaseUrl(database), redacted);
    // A driver's message that quotes the URL or a password (decoded, too) shows neither.
    QString message = QStringLiteral("cannot open %1").arg(database);
    for (const QString &p : passwords)
        message += QStringLiteral(" (password \"%1\")").arg(p);
    const QString scrubbed = server::scrubDatabaseSecret(message, database);
    for (const QString &p : passwords)
        QVERIFY2(!scrubbed.contains(p), qPrintable(scrubbed));
    QVERIFY2(scrubbed.startsWith(QStringLiteral("cannot open ") + redacted), qPrintable(scrubbed));
}

void TestServerLimits::databaseChoice_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("nothing given") << ""
                                   << ""
                                   << ""
                                   << "lumeno-server.db";
    QTest::newRow("settings file only") << ""
                                        << ""
                                        << "postgresql://f"
                                        << "postgresql://f";
    QTest::newRow("environment over settings") << ""
                                               << "postgresql://e"
                                               << "postgresql://f"
                                               << "postgresql://e";
    QTest::newRow("command line over both") << "c.db"
                                            << "postgresql://e"
                                            << "postgresql://f"
                                            << "c.db";
    QTest::newRow("empty variable counts as unset") << ""
                                                    << "  "
                                                    << "postgresql://f"
                                                    << "postgresql://f";
}

void TestServerLimits::databaseChoice()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, environment);
    QFETCH(QString, settings);
    QFETCH(QString, chosen);
    QCOMPARE(server::chooseDatabase(commandLine, environment, settings, QStringLiteral("lumeno-server.db")),
        chosen);
}

QTEST_GUILESS_MAIN(TestServerLimits)
#include "tst_server_limits.moc"
