// The server's limits against a hostile peer: the strict reading of a frame prefix, the budget
// for bytes held in unfinished frames and request bodies, the connection caps, and a database
// URL whose password never shows.

#include "DatabaseUrl.h"
#include "ServerFixture.h"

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

std::optional<DataClass> guestFrom(quint16 port, const QString &from)
{
    auto s = connectFrom(port, from);
    if (s->state() != QAbstractSocket::ConnectedState)
        return std::nullopt;
    s->write(frame::encode(*JsonHelper::GetUtf8(envelope(Codes::REQUEST_REGISTER_GUEST_USER))));
    const QByteArray body = readFrame(*s, 5000);
    if (body.isNull())
        return std::nullopt;
    return JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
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
