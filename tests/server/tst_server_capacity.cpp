// What lets the server carry a crowd, seen from outside: a chat line fanned out over several
// I/O threads reaches every member once and after the greeting, the chat history comes from
// memory and survives a restart through the writer queue, lobbies fill oldest first and take
// players again when a seat frees, and connections are capped per address and in total.

#include "RaceEngine.h"
#include "ServerFixture.h"

#include "startup/Config.h"

using namespace lumeno;
using namespace lumeno::test;

namespace {

ChatRoomClass chatLine(const QString &text)
{
    ChatRoomClass line;
    line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    line.message = text;
    return line;
}

// Opens a chat pipeline and reads its greeting and history; returns the history's size.
int joinChat(ServerFixture &f, Pipe &p, const Account &a)
{
    if (!p.open(f.port(), session(a, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)))
        return -1;
    const auto hello = p.nextEnvelope();
    if (!hello || hello->response != Codes::RESPONSE_OK)
        return -1;
    const auto recent = JsonHelper::GetObject<ChatRoomClass>(QString::fromUtf8(p.next()));
    if (!recent || recent->gameRequest != Codes::GAME_REQUEST_CR_SET_LAST_MESSAGES || !recent->lastMessages)
        return -1;
    return int(recent->lastMessages->size());
}

// The chat lines a pipeline receives up to and including `last` (acknowledges are skipped);
// the time bound only ends a test that went wrong.
QStringList linesUntil(Pipe &p, const QString &last, int timeoutMs = 3000)
{
    QStringList out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs && !out.contains(last)) {
        const QByteArray body = p.next(qMax(1, timeoutMs - int(t.elapsed())));
        if (body.isNull())
            break;
        const auto m = JsonHelper::GetObject<ChatRoomClass>(QString::fromUtf8(body));
        if (m && m->newMessage)
            out.append(m->newMessage->message);
    }
    return out;
}

// Settings (request 2000) of a lobby pipeline, after saying the lobby page is open.
std::optional<GameSettings> lobbySettings(Pipe &p)
{
    p.sendGameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        const auto d = p.nextEnvelope(3000 - int(t.elapsed()));
        if (!d)
            return std::nullopt;
        if (d->request == Codes::REQUEST_SYNC_GAME_SETTINGS && d->gameSettings)
            return *d->gameSettings;
    }
    return std::nullopt;
}

// True when the server closes a fresh connection from `source` without answering a request.
bool refusedFrom(quint16 port, const QString &source, QTcpSocket &s)
{
    if (!s.bind(QHostAddress(source), 0))
        return false;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return true;
    s.write(frame::encode(*JsonHelper::GetUtf8(envelope(Codes::REQUEST_GET_ACTIVE_PLAYERS))));
    bool closed = false;
    const QByteArray reply = readFrame(s, 3000, &closed);
    return reply.isNull() && closed;
}

} // namespace

class TestServerCapacity : public QObject
{
    Q_OBJECT

private slots:
    void init() { f = std::make_unique<ServerFixture>(); }
    void cleanup() { f.reset(); }

    void chatFanOutReachesEveryMemberOnce_data();
    void chatFanOutReachesEveryMemberOnce();
    void chatHistorySurvivesARestart();
    void lobbiesFillOldestFirstAndReopen();
    void connectionCaps_data();
    void connectionCaps();

private:
    std::unique_ptr<ServerFixture> f;
};

void TestServerCapacity::chatFanOutReachesEveryMemberOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("members");
    QTest::newRow("one thread") << 1 << 3;
    QTest::newRow("three threads") << 3 << 9;
}

void TestServerCapacity::chatFanOutReachesEveryMemberOnce()
{
    QFETCH(int, threads);
    QFETCH(int, members);
    f->options.ioThreads = threads;
    QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    std::vector<std::unique_ptr<Pipe>> pipes;
    std::vector<Account> accounts;
    for (int i = 0; i < members; ++i) {
        accounts.push_back(f->guest());
        pipes.push_back(std::make_unique<Pipe>());
        QCOMPARE(joinChat(*f, *pipes.back(), accounts.back()), 0);
    }
    // Lines from members on different threads: every member hears both once, all in the order
    // the hub took them.
    // the order the hub took them. A last line, sent once the first two were heard, closes the
    // sequence every member must hear.
    pipes[0]->send(*JsonHelper::GetUtf8(chatLine(QStringLiteral("one"))));
    pipes[members - 1]->send(*JsonHelper::GetUtf8(chatLine(QStringLiteral("two"))));
    QStringList heard;
    QElapsedTimer t;
    t.start();
    while (heard.size() < 2 && t.elapsed() < 3000)
        heard += linesUntil(
            *pipes[0], heard.contains(QStringLiteral("one")) ? QStringLiteral("two") : QStringLiteral("one"));
    QCOMPARE(QSet<QString>(heard.begin(), heard.end()),
        (QSet<QString> { QStringLiteral("one"), QStringLiteral("two") }));
    pipes[0]->send(*JsonHelper::GetUtf8(chatLine(QStringLiteral("end"))));
    heard += linesUntil(*pipes[0], QStringLiteral("end"));
    QCOMPARE(heard.size(), 3);
    for (int i = 1; i < members; ++i)
        QCOMPARE(linesUntil(*pipes[i], QStringLiteral("end")), heard);

    // A member who joins later hears them in the history, and only new lines after it.
    Pipe late;
    QCOMPARE(joinChat(*f, late, f->guest()), 3);
    pipes[1]->send(*JsonHelper::GetUtf8(chatLine(QStringLiteral("four"))));
    QCOMPARE(linesUntil(late, QStringLiteral("four")), QStringList { QStringLiteral("four") });
}

void TestServerCapacity::chatHistorySurvivesARestart()
{
    f->options.chatHistory = 2;
    QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    const Account a = f->guest();
    {
        Pipe p;
        QCOMPARE(joinChat(*f, p, a), 0);
        for (const char *text : { "first", "second", "third" })
            p.send(*JsonHelper::GetUtf8(chatLine(QString::fromLatin1(text))));
        QCOMPARE(linesUntil(p, QStringLiteral("third")).size(), 3);
        Pipe q;
        QCOMPARE(joinChat(*f, q, a), 2); // the history keeps the last two
    }
    // The lines reached the database through the writer queue before the server stopped.
    f->restart();
    Pipe p;
    QVERIFY(p.open(f->port(), session(a, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QCOMPARE(p.nextEnvelope()->response, 100);
    const auto recent = JsonHelper::GetObject<ChatRoomClass>(QString::fromUtf8(p.next()));
    QVERIFY(recent && recent->lastMessages);
    QCOMPARE(recent->lastMessages->size(), 2);
    QCOMPARE(recent->lastMessages->at(0).message, QStringLiteral("second"));
    QCOMPARE(recent->lastMessages->at(1).message, QStringLiteral("third"));
}

void TestServerCapacity::lobbiesFillOldestFirstAndReopen()
{
    f->options.engines.insert(
        Config::GAME_NAME_DOTS_AND_BOXES, [] { return std::make_unique<RaceEngine>(3, 40); });
    QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    const int code = Codes::REQUEST_PREPARE_DOTS_AND_BOXES_PLAYER;
    const Account first = f->guest();
    Pipe a, b, c, d, e;
    QVERIFY(a.open(f->port(), session(first, code)));
    const auto seatA = lobbySettings(a);
    QVERIFY(b.open(f->port(), session(f->guest(), code)));
    const auto seatB = lobbySettings(b);
    QVERIFY(seatA && seatB);
    QCOMPARE(seatB->lobbyID, seatA->lobbyID);
    QCOMPARE(seatB->yourPosition, 1);

    // The second player leaves while the lobby gathers: its seat is free for the next one.
    b.close();
    QTRY_COMPARE(exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_PLAYERS))
                     ->onlinePlayers->value(Config::GAME_NAME_DOTS_AND_BOXES),
        1);
    QVERIFY(c.open(f->port(), session(f->guest(), code)));
    const auto seatC = lobbySettings(c);
    QVERIFY(seatC);
    QCOMPARE(seatC->lobbyID, seatA->lobbyID);
    QCOMPARE(seatC->yourPosition, 1);

    // The first account again: its newer pipeline wins, the older one is closed, and the new
    // one takes the seat that freed in the oldest lobby; the next newcomer takes the last seat.
    QVERIFY(d.open(f->port(), session(first, code)));
    const auto seatD = lobbySettings(d);
    QVERIFY(seatD);
    QVERIFY(a.waitClosed(3000));
    QCOMPARE(seatD->lobbyID, seatA->lobbyID);
    QCOMPARE(seatD->yourPosition, 0);
    QVERIFY(e.open(f->port(), session(f->guest(), code)));
    const auto seatE = lobbySettings(e);
    QVERIFY(seatE);
    QCOMPARE(seatE->lobbyID, seatA->lobbyID);
    QCOMPARE(seatE->yourPosition, 2);
}

void TestServerCapacity::connectionCaps_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perAddress");
    QTest::addColumn<QString>("otherSource");
    QTest::addColumn<bool>("otherRefused");
    QTest::newRow("per address") << 0 << 2 << QStringLiteral("127.0.0.2") << false;
    QTest::newRow("in total") << 2 << 0 << QStringLiteral("127.0.0.2") << true;
}

void TestServerCapacity::connectionCaps()
{
    QFETCH(int, total);
    QFETCH(int, perAddress);
    QFETCH(QString, otherSource);
    QFETCH(bool, otherRefused);
    f->options.maxConnections = total;
    f->options.maxConnectionsPerAddress = perAddress;
    f->options.ioThreads = 2;
    QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    // Two pipelines from 127.0.0.1 use up the cap (the accounts are made first: a request
    // connection holds its place until the server has closed it).
    const Account first = f->guest();
    const Account second = f->guest();
    Pipe one, two;
    QCOMPARE(joinChat(*f, one, first), 0);
    QTRY_COMPARE(f->server.connectionCount(), 1);
    QCOMPARE(joinChat(*f, two, second), 0);
    {
        QTcpSocket third;
        QVERIFY(refusedFrom(f->port(), QStringLiteral("127.0.0.1"), third));
    }
    {
        QTcpSocket other;
        QCOMPARE(refusedFrom(f->port(), otherSource, other), otherRefused);
    }
    // A closed pipeline gives its place back.
    one.close();
    QTRY_COMPARE(f->server.connectionCount(), 1);
    QVERIFY(exchange(f->port(), envelope(Codes::REQUEST_GET_ACTIVE_PLAYERS)).has_value());
}

QTEST_GUILESS_MAIN(TestServerCapacity)
#include "tst_server_capacity.moc"
