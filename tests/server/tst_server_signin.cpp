// Password sign-in under guessing: the throttle's delays (per gamer tag from one address, per
// address, per gamer tag), the owner still getting in, and other requests answered while
// passwords are being hashed.

#include "ServerFixture.h"
#include "SignInThrottle.h"

#include <QHostAddress>
#include <QtEndian>

#include <memory>
#include <sys/socket.h>
#include <vector>

using namespace lumeno;
using namespace lumeno::test;
using server::SignInThrottle;

namespace {

// An address as the server reads it off a socket (4 or 16 raw bytes), or a name's bytes.
QByteArray addressBytes(const QString &text)
{
    // Text that is no address, such as "x" in the tables, has no protocol and falls through to its
    // own bytes, which lets the rows use short names as addresses.
    const QHostAddress a(text);
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = qToBigEndian(a.toIPv4Address());
        return QByteArray(reinterpret_cast<const char *>(&v4), 4);
    }
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR v6 = a.toIPv6Address();
        return QByteArray(reinterpret_cast<const char *>(&v6), 16);
    }
    return text.toUtf8();
}

std::unique_ptr<QTcpSocket> sendFrom(quint16 port, const QString &from, const DataClass &request)
{
    auto s = std::make_unique<QTcpSocket>();
    s->bind(QHostAddress(from), 0);
    s->connectToHost(QHostAddress::LocalHost, port);
    if (s->waitForConnected(3000)) {
        s->write(frame::encode(*JsonHelper::GetUtf8(request)));
        // Pushes the request out now, because Qt otherwise writes buffered data only when an event
        // loop runs.
        s->waitForBytesWritten(1000);
    }
    return s;
}

std::optional<DataClass> replyOf(QTcpSocket &s, int timeoutMs = 5000)
{
    const QByteArray body = readFrame(s, timeoutMs);
    // Null means that no frame came in time. An empty frame is not null and is still handed to the
    // parser.
    if (body.isNull())
        return std::nullopt;
    return JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
}

DataClass signIn(const QString &tag, const QString &password)
{
    DataClass d = envelope(Codes::REQUEST_AUTHENTICATE_USER);
    d.account.emplace();
    d.account->gamerTag = tag;
    d.account->password = password;
    return d;
}

} // namespace

// The tests come in two layers. The first two drive SignInThrottle by itself with a clock given as
// a number, so delays of seconds are checked without waiting. The others start a server and talk
// to it over real sockets, with short delays set in the options where a tag is guessed at
// repeatedly. Their time checks are lower bounds or comparisons of what was answered first, so a
// slow machine does not break them.
class TestServerSignIn : public QObject
{
    Q_OBJECT

private slots:
    void throttleDelays_data();
    void throttleDelays();
    void turnsGoToTheCleanestAddressFirst_data();
    void turnsGoToTheCleanestAddressFirst();
    void ownerGetsInWhileGuessesAreThrottled_data();
    void ownerGetsInWhileGuessesAreThrottled();
    void guessesFromManyAddressesTakeOneTurnEach();
    void otherRequestsAreAnsweredWhilePasswordsHash();
    void answerReachesAPeerThatShutItsSendingSide_data();
    void answerReachesAPeerThatShutItsSendingSide();
};

void TestServerSignIn::throttleDelays_data()
{
    // Each step: "fail N TAG ADDRESS", "ok TAG ADDRESS" or "begin TAG ADDRESS", all at time 0,
    // or "elsewhere-fail N TAG ADDRESS", "elsewhere-ok TAG ADDRESS": outcomes another node of the
    // hub checked; then an attempt for `probe` ("TAG ADDRESS") at time `at` must wait `wait` ms.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<qint64>("at");
    QTest::addColumn<qint64>("wait");
    const qint64 quarterHour = 15 * 60 * 1000;
    QTest::newRow("two failures cost nothing") << QStringList { "fail 2 Sara x" } << "Sara x" << 0LL << 0LL;
    // Two failures at a tag are free, and from the third on the delay is 1 s doubled for each
    // further one: 3 give 1 s, 4 give 2 s, 5 give 4 s.
    QTest::newRow("after the third: one second")
        << QStringList { "fail 3 Sara x" } << "Sara x" << 0LL << 1000LL;
    QTest::newRow("doubling") << QStringList { "fail 5 Sara x" } << "Sara x" << 0LL << 4000LL;
    // Plain doubling would come to 64 s after nine failures; the delay stops at 8 s.
    QTest::newRow("capped") << QStringList { "fail 9 Sara x" } << "Sara x" << 0LL << 8000LL;
    QTest::newRow("gamer tags compare without case")
        << QStringList { "fail 5 sara x" } << "SARA x" << 0LL << 4000LL;
    // The delay counts from the last failure at time 0, and at exactly 4000 ms the attempt may go
    // ahead.
    QTest::newRow("the delay runs out") << QStringList { "fail 5 Sara x" } << "Sara x" << 4000LL << 0LL;
    // The count belongs to the tag, so changing the address does not help the guesser. It also
    // means that the owner waits, which is why the order of turns tested further down matters.
    QTest::newRow("another address waits the tag's turn")
        << QStringList { "fail 9 Sara x" } << "Sara y" << 0LL << 8000LL;
    // Nine failures at one tag do not yet slow the address for other tags; twelve, in the next
    // row, do.
    QTest::newRow("another tag from the guessing address")
        << QStringList { "fail 9 Sara x" } << "Omid x" << 0LL << 0LL;
    QTest::newRow("an address that guessed many times")
        << QStringList { "fail 12 Sara x" } << "Omid x" << 0LL << 4000LL;
    // Twelve addresses with one failure each add up on the tag, so an address that never guessed
    // meets the full 8 s.
    QStringList spread;
    for (int i = 0; i < 12; ++i)
        spread << QStringLiteral("fail 1 Sara a%1").arg(i);
    QTest::newRow("a tag guessed from many addresses, as from one") << spread << "Sara z" << 0LL << 8000LL;
    QTest::newRow("the right password clears the tag")
        << QStringList { "fail 5 Sara x", "ok Sara x" } << "Sara x" << 0LL << 0LL;
    // The address has failed at twelve different tags, then signs in to its own account. If that
    // cleared the address, a guesser could wipe its record between rounds with one account of its
    // own.
    QStringList sprayThenOwn;
    for (int i = 0; i < 12; ++i)
        sprayThenOwn << QStringLiteral("fail 1 Tag%1 x").arg(i);
    sprayThenOwn << "ok Mine x";
    QTest::newRow("a success does not clear the address") << sprayThenOwn << "Omid x" << 0LL << 4000LL;
    // Three failures and one unfinished attempt count as four, hence 2 s. Otherwise many guesses
    // sent at the same moment would all pass before the first was known to be wrong.
    QTest::newRow("an attempt being checked counts until it is known")
        << QStringList { "fail 3 Sara x", "begin Sara x" } << "Sara x" << 0LL << 2000LL;
    QTest::newRow("failures on another node count here")
        << QStringList { "elsewhere-fail 5 Sara x" } << "Sara x" << 0LL << 4000LL;
    // The counts add up to 2 + 3 = 5, which gives 4 s as if all had been checked here.
    QTest::newRow("and add to those checked here")
        << QStringList { "fail 2 Sara x", "elsewhere-fail 3 Sara x" } << "Sara x" << 0LL << 4000LL;
    QTest::newRow("the right password elsewhere clears the tag")
        << QStringList { "fail 5 Sara x", "elsewhere-ok Sara x" } << "Sara x" << 0LL << 0LL;
    QStringList sprayElsewhere;
    for (int i = 0; i < 12; ++i)
        sprayElsewhere << QStringLiteral("elsewhere-fail 1 Tag%1 x").arg(i);
    sprayElsewhere << "elsewhere-ok Mine x";
    QTest::newRow("a success elsewhere does not clear the address")
        << sprayElsewhere << "Omid x" << 0LL << 4000LL;
    // The host part is the loop number in hexadecimal, so the addresses differ but share their
    // first 64 bits. Counted one by one, none would have more than a single failure.
    QStringList sprayFromOneNetwork;
    for (int i = 1; i <= 12; ++i)
        sprayFromOneNetwork << QStringLiteral("fail 1 Tag%1 2001:db8:1:2::%2").arg(i).arg(i, 0, 16);
    QTest::newRow("an IPv6 /64 is one address")
        << sprayFromOneNetwork << "Omid 2001:db8:1:2:ab:cd:ef:1" << 0LL << 4000LL;
    QTest::newRow("the next /64 is another address")
        << sprayFromOneNetwork << "Omid 2001:db8:1:3::1" << 0LL << 0LL;
    // Both places marked %1 take the same number. All such addresses have the same first 64 bits,
    // so applying the /64 rule to them would put every IPv4 client under one count; twelve
    // failures spread over twelve of them must leave a thirteenth free.
    QStringList sprayMapped;
    for (int i = 1; i <= 12; ++i)
        sprayMapped << QStringLiteral("fail 1 Tag%1 ::ffff:10.0.0.%1").arg(i);
    QTest::newRow("IPv4 addresses written as IPv6 stay apart")
        << sprayMapped << "Omid ::ffff:10.0.0.99" << 0LL << 0LL;
    // The mapped and the plain form share one count, so a client cannot double its free guesses by
    // the way it connects.
    QTest::newRow("and count as their IPv4 address")
        << QStringList { "fail 12 Tag ::ffff:10.0.0.1" } << "Omid 10.0.0.1" << 0LL << 4000LL;
    QTest::newRow("forgotten after a quiet quarter hour")
        << QStringList { "fail 9 Sara x" } << "Sara x" << quarterHour + 1 << 0LL;
}

void TestServerSignIn::throttleDelays()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, probe);
    QFETCH(qint64, at);
    QFETCH(qint64, wait);
    SignInThrottle throttle;
    for (const QString &step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        if (w[0] == QLatin1String("fail")) {
            // begin() and end() come in pairs, as for one real check. The steps do not ask for a
            // turn first, so they can pile up failures at time 0 even while a delay is running.
            for (int i = 0; i < w[1].toInt(); ++i) {
                throttle.begin(w[2], addressBytes(w[3]), 0);
                throttle.end(w[2], addressBytes(w[3]), false, 0);
            }
        } else if (w[0] == QLatin1String("ok")) {
            throttle.begin(w[1], addressBytes(w[2]), 0);
            throttle.end(w[1], addressBytes(w[2]), true, 0);
        } else if (w[0] == QLatin1String("elsewhere-fail")) {
            // learn() has no begin() before it: the check ran elsewhere and only its outcome
            // arrives.
            for (int i = 0; i < w[1].toInt(); ++i)
                throttle.learn(w[2], addressBytes(w[3]), false, 0);
        } else if (w[0] == QLatin1String("elsewhere-ok")) {
            throttle.learn(w[1], addressBytes(w[2]), true, 0);
        } else {
            // No end() follows, so this attempt is still open when the probe asks.
            throttle.begin(w[1], addressBytes(w[2]), 0);
        }
    }
    const QStringList p = probe.split(QLatin1Char(' '));
    // readyAt() gives a point in time, not a length, and it may lie before the probe; such a
    // result counts as no wait.
    QCOMPARE(qMax<qint64>(0, throttle.readyAt(p[0], addressBytes(p[1]), at) - at), wait);
}

void TestServerSignIn::turnsGoToTheCleanestAddressFirst_data()
{
    // The steps as above (at time 0); then attempts for Sara wait, from `waiting` in arrival
    // order, and take their turns, each a failure, in the order `turns`.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("waiting");
    QTest::addColumn<QStringList>("turns");
    const QStringList guessed { "fail 1 Sara a", "fail 1 Sara b", "fail 1 Sara c" };
    QTest::newRow("equals in arrival order")
        << QStringList {} << QStringList { "a", "b", "c" } << QStringList { "a", "b", "c" };
    // The owner arrives last and still goes first, since a, b and c have each guessed once at this
    // tag. Among those three the order of arrival decides.
    QTest::newRow("an address that never guessed goes first")
        << guessed << QStringList { "a", "b", "c", "owner" } << QStringList { "owner", "a", "b", "c" };
    // Address a then has 1 + 2 = 3 failures at Sara against one for b, so b goes first although a
    // was waiting before it.
    QTest::newRow("fewer guesses at the tag first") << (guessed + QStringList { "fail 2 Sara a" })
                                                    << QStringList { "a", "b" } << QStringList { "b", "a" };
    // Neither address has failed at Sara, so the tie is broken by failures at any tag: q has four
    // at Omid and the owner none.
    QTest::newRow("then fewer guesses at any tag")
        << QStringList { "fail 4 Omid q" } << QStringList { "q", "owner" } << QStringList { "owner", "q" };
}

void TestServerSignIn::turnsGoToTheCleanestAddressFirst()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, waiting);
    QFETCH(QStringList, turns);
    SignInThrottle throttle;
    for (const QString &step : steps) {
        const QStringList w = step.split(QLatin1Char(' '));
        for (int i = 0; i < w[1].toInt(); ++i) {
            throttle.begin(w[2], w[3].toUtf8(), 0);
            throttle.end(w[2], w[3].toUtf8(), false, 0);
        }
    }
    const QString tag = QStringLiteral("Sara");
    QList<QPair<quint64, QString>> queue;
    // enqueue() returns the ticket under which this attempt later asks for its turn, so the two
    // are kept together.
    for (const QString &address : waiting)
        queue.append({ throttle.enqueue(tag, address.toUtf8(), 0), address });
    QStringList taken;
    qint64 now = 0;
    // The hour is simulated time. It ends the loop if a turn is never given, and the comparison
    // below then fails with the turns taken so far.
    while (!queue.isEmpty() && now < 3600 * 1000) {
        // Every waiting attempt asks, in arrival order; whoever's turn it is begins.
        for (qsizetype i = 0; i < queue.size(); ++i) {
            // The answer equals the present time when the turn is granted, and the attempt has
            // then begun. Any other answer means that it must go on waiting.
            if (throttle.tryBegin(queue[i].first, tag, queue[i].second.toUtf8(), now) == now) {
                taken << queue[i].second;
                throttle.end(tag, queue[i].second.toUtf8(), false, now);
                queue.removeAt(i);
                // One turn per moment is enough, and the loop has to stop here anyway because
                // removeAt() has moved the entries behind this one.
                break;
            }
        }
        // Steps of one second, the shortest delay, so a turn after 8 s is reached in eight rounds.
        now += 1000;
    }
    QCOMPARE(taken, turns);
    // Taking a turn must also remove the ticket inside the throttle, or attempts long finished
    // would go on holding a place.
    QCOMPARE(throttle.waiting(tag), 0);
}

void TestServerSignIn::ownerGetsInWhileGuessesAreThrottled_data()
{
    QTest::addColumn<QString>("ownerFrom");
    QTest::newRow("from the guessing address, after the delay") << QStringLiteral("127.0.0.1");
    QTest::newRow("from another address") << QStringLiteral("127.0.0.2");
}

// Six wrong guesses one after another, then the right password. With a first delay of 10 ms the
// waits after the third to sixth failure are 10, 20, 40 and 80 ms, well within the time replyOf()
// allows, so a missing reply means the attempt was dropped and not merely delayed.
void TestServerSignIn::ownerGetsInWhileGuessesAreThrottled()
{
    QFETCH(QString, ownerFrom);
    ServerFixture f;
    f.options.signInDelayMs = 10; // delays of 10 ms, 20 ms, ... instead of seconds
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QVERIFY(f.member(QStringLiteral("Sara2026"), QStringLiteral("right1234")).id > 0);
    std::optional<DataClass> first;
    for (int i = 0; i < 6; ++i) {
        auto s = sendFrom(f.port(), QStringLiteral("127.0.0.1"),
            signIn(QStringLiteral("Sara2026"), QStringLiteral("wrong999")));
        const auto r = replyOf(*s);
        QVERIFY(r);
        // A throttled attempt is answered like any wrong password, only later.
        QCOMPARE(r->response, Codes::RESPONSE_NOK);
        // A refused sign-in must not carry a credential, whatever else the account part holds.
        QVERIFY(!r->account || r->account->credential.isEmpty());
        // The first reply comes before any delay, so matching it shows that later ones do not
        // reveal that they were held back.
        if (!first)
            first = r;
        QCOMPARE(r->message, first->message);
    }
    auto owner
        = sendFrom(f.port(), ownerFrom, signIn(QStringLiteral("Sara2026"), QStringLiteral("right1234")));
    const auto r = replyOf(*owner);
    QVERIFY(r);
    QCOMPARE(r->response, Codes::RESPONSE_OK);
    // Being answered OK is not enough: the credential is what the owner signs in for.
    QVERIFY(r->account && !r->account->credential.isEmpty());
}

// Guesses at one tag from twenty addresses at once are checked one after another, a turn every
// capped delay as from a single address, and the owner from an address that was not guessing
// takes the next turn.
void TestServerSignIn::guessesFromManyAddressesTakeOneTurnEach()
{
    constexpr int kAddresses = 20;
    constexpr int kEach = 3;
    // Doubling stops at eight times the first delay, here 8 * 2 = 16 ms.
    constexpr qint64 kCapMs = 16; // the longest delay at a first delay of 2 ms
    ServerFixture f;
    f.options.signInDelayMs = 2;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QVERIFY(f.member(QStringLiteral("Sara2026"), QStringLiteral("right1234")).id > 0);
    const auto from = [](int i) { return QStringLiteral("127.0.0.%1").arg(10 + i); };
    const DataClass guess = signIn(QStringLiteral("Sara2026"), QStringLiteral("wrong999"));
    // Each address has guessed once before.
    for (int i = 0; i < kAddresses; ++i) {
        // Sent one at a time, each after the reply to the last, so all twenty failures are on
        // record and the tag is at its longest delay before the timed part begins.
        auto s = sendFrom(f.port(), from(i), guess);
        QCOMPARE(replyOf(*s)->response, Codes::RESPONSE_NOK);
    }
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    QElapsedTimer t;
    t.start();
    // The addresses take turns within a round, so sixty guesses are waiting with each address
    // holding three of them.
    for (int round = 0; round < kEach; ++round)
        for (int i = 0; i < kAddresses; ++i)
            waiting.push_back(sendFrom(f.port(), from(i), guess));
    // Connects after all the guesses, from an address with no failures, so an early answer can
    // only come from the order of turns and not from arriving first.
    auto owner = sendFrom(f.port(), QStringLiteral("127.0.0.200"),
        signIn(QStringLiteral("Sara2026"), QStringLiteral("right1234")));
    const auto welcome = replyOf(*owner);
    QVERIFY(welcome);
    QCOMPARE(welcome->response, Codes::RESPONSE_OK);
    int answeredBefore = 0;
    for (auto &s : waiting) {
        // A wait of zero just lets the socket take in what has already arrived, so the count shows
        // how things stood when the owner was welcomed.
        s->waitForReadyRead(0);
        answeredBefore += s->bytesAvailable() > 0 ? 1 : 0;
    }
    // In order of arrival all sixty would have been answered first. Some may have been, since the
    // guesses were sent earlier and the server worked on them meanwhile.
    QVERIFY2(answeredBefore < kAddresses, qPrintable(QString::number(answeredBefore)));
    for (auto &s : waiting) {
        const auto r = replyOf(*s, 10000);
        QVERIFY(r);
        QCOMPARE(r->response, Codes::RESPONSE_NOK);
    }
    // After the free failures every turn waits the capped delay (the owner's success cleared
    // the tag once, so a few more are free).
    const qint64 turns = kAddresses * kEach - 2 * 6;
    QVERIFY2(t.elapsed() >= turns * kCapMs,
        qPrintable(QStringLiteral("%1 ms for %2 guesses").arg(t.elapsed()).arg(kAddresses * kEach)));
}

void TestServerSignIn::otherRequestsAreAnsweredWhilePasswordsHash()
{
    ServerFixture f;
    f.options.ioThreads = 1; // the one thread that answers every request
    f.options.fastPasswordHashing = false; // real Argon2id: tens of milliseconds per check
    // A single hashing thread makes the checks queue up, so the six guesses stay busy long enough
    // for the guest to be compared with them.
    f.options.hashingThreads = 1;
    f.options.signInDelayMs = 10; // the guesses take their turns at one tag quickly
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QVERIFY(f.member(QStringLiteral("Sara2026"), QStringLiteral("right1234")).id > 0);
    std::vector<std::unique_ptr<QTcpSocket>> guesses;
    for (int i = 0; i < 6; ++i)
        guesses.push_back(sendFrom(f.port(), QStringLiteral("127.0.0.%1").arg(10 + i),
            signIn(QStringLiteral("Sara2026"), QStringLiteral("wrong999"))));
    // Sent after all the guesses. If passwords were hashed on the only request thread, this would
    // have to wait behind them.
    auto guest
        = sendFrom(f.port(), QStringLiteral("127.0.0.2"), envelope(Codes::REQUEST_REGISTER_GUEST_USER));
    const auto g = replyOf(*guest);
    QVERIFY(g);
    QCOMPARE(g->response, Codes::RESPONSE_OK);
    // The guest was answered while sign-ins were still being checked.
    int unanswered = 0;
    // One guess without an answer is enough to show that the guest did not wait for them all.
    // Nothing is read here, so the replies are still there for the loop below.
    for (auto &s : guesses) {
        s->waitForReadyRead(0);
        unanswered += s->bytesAvailable() == 0 ? 1 : 0;
    }
    QVERIFY2(unanswered > 0, "the guest registration waited for every password check");
    // Being overtaken must not lose an attempt: each guess still gets its refusal.
    for (auto &s : guesses) {
        const auto r = replyOf(*s, 10000);
        QVERIFY(r);
        QCOMPARE(r->response, Codes::RESPONSE_NOK);
    }
}

// Covers an answer made at once and one made later, after the password check, the latter over the
// socket protocol and over HTTP. The later one is the harder case, because the server sees the end
// of the client's data before it has anything to send.
void TestServerSignIn::answerReachesAPeerThatShutItsSendingSide_data()
{
    QTest::addColumn<bool>("http");
    QTest::addColumn<bool>("signIn"); // answered later, after the password check; else at once
    QTest::addColumn<int>("response");
    QTest::newRow("sign-in") << false << true << int(Codes::RESPONSE_OK);
    QTest::newRow("guest registration") << false << false << int(Codes::RESPONSE_OK);
    QTest::newRow("sign-in over HTTP") << true << true << int(Codes::RESPONSE_OK);
}

void TestServerSignIn::answerReachesAPeerThatShutItsSendingSide()
{
    QFETCH(bool, http);
    QFETCH(bool, signIn);
    QFETCH(int, response);
    ServerFixture f;
    QVERIFY2(f.start(), qPrintable(f.server.errorString()));
    QVERIFY(f.member(QStringLiteral("Sara2026"), QStringLiteral("right1234")).id > 0);
    // The leading :: is needed because the bool fetched above has the same name and hides the
    // function.
    const DataClass request = signIn ? ::signIn(QStringLiteral("Sara2026"), QStringLiteral("right1234"))
                                     : envelope(Codes::REQUEST_REGISTER_GUEST_USER);
    const QByteArray json = *JsonHelper::GetUtf8(request);
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, http ? f.server.httpPort() : f.port());
    QVERIFY(s.waitForConnected(3000));
    const QByteArray body = "json=" + json;
    // The length covers the whole body, including the "json=" in front. It has to be right,
    // because after the shutdown no further byte can follow.
    s.write(http ? "POST /v1/ HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\n\r\n" + body
                 : frame::encode(json));
    // Everything must have left Qt's buffer first, since the shutdown acts on the descriptor
    // underneath and Qt does not know of it. SHUT_WR ends only the sending side; closing the
    // socket would also end the side the answer arrives on.
    QVERIFY(s.waitForBytesWritten(1000));
    ::shutdown(int(s.socketDescriptor()), SHUT_WR);
    std::optional<DataClass> r;
    // Over HTTP there is no frame to read, so bytes are collected until the server closes the
    // connection or is silent for five seconds.
    if (http) {
        QByteArray in;
        while (s.waitForReadyRead(5000))
            in += s.readAll();
        in += s.readAll();
        // The JSON begins after the blank line that ends the headers; the 4 skips the two line
        // ends themselves.
        r = JsonHelper::GetObject<DataClass>(QString::fromUtf8(in.mid(in.indexOf("\r\n\r\n") + 4)));
    } else {
        r = replyOf(s);
    }
    QVERIFY(r);
    QCOMPARE(r->response, response);
}

// Creates the QCoreApplication that Qt's sockets rely on and runs the slots in it, without a
// display.
QTEST_GUILESS_MAIN(TestServerSignIn)
#include "tst_server_signin.moc"
