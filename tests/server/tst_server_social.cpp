// Friendships seen from both sides, and moderation: who may do what, and what it does to the
// target's pipelines.

#include "ServerFixture.h"

#include "startup/Config.h"

using namespace lumeno;
using namespace lumeno::test;

namespace {
// Unscoped, so the names convert to int by themselves, as Step::op and the op() helper in
// friendsList() need.
enum Op {
    Add = Codes::REQUEST_ADD_FRIEND,
    Accept = Codes::REQUEST_ACCEPT_FRIEND,
    Remove = Codes::REQUEST_REMOVE_FRIEND,
    Block = Codes::REQUEST_BLOCK_FRIEND,
    Unblock = Codes::REQUEST_UNBLOCK_FRIEND,
    Reject = Codes::REQUEST_REJECT_FRIEND
};

// One step: who acts ('a' or 'b'), the operation, the expected response, then the states a and b see.
struct Step
{
    // Picks the actor; the other of the two accounts becomes the one acted on.
    char actor;
    int op;
    // 100 when the server carries out the step, -100 when it refuses.
    int response;
    // A friendship status: 0 nothing between them, 1 has asked, 2 has been asked, 3 friends, 4 has
    // blocked the other, 5 is blocked by the other.
    int aSees;
    int bSees;
};
} // namespace
// addColumn() and QFETCH pass the list through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Step>)

class TestServerSocial : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row as well as before each test function, so no row sees
    // accounts or friendships left by another.
    void init()
    {
        f = std::make_unique<ServerFixture>();
        // The rights tests sign in under these same names; Nobody_1 is in neither list and so
        // stands for the plain player. The lists are filled before start().
        f->options.admins = { QStringLiteral("Boss") };
        f->options.moderators = { QStringLiteral("Helper") };
        QVERIFY2(f->start(), qPrintable(f->server.errorString()));
    }
    void cleanup() { f.reset(); }

    void friendship_data();
    void friendship();
    void friendsList();
    void permissions_data();
    void permissions();
    void effectsReachTheTarget();

private:
    // Reads the status the way a client would, from the other player's profile as requested by the
    // viewer. The result is 0 when the profile holds no friendship, and also when the reply or its
    // player part is absent.
    int seenBy(const Account &viewer, const Account &other)
    {
        DataClass d = session(viewer, Codes::REQUEST_GET_PLAYER_PROFILE);
        d.lowerSubRequest = Codes::REQUEST_BASIC_DATA;
        d.player.emplace().id = other.id;
        const auto r = exchange(f->port(), d);
        return r && r->player && r->player->friendship ? r->player->friendship->status : 0;
    }
    std::unique_ptr<ServerFixture> f;
};

// Each row starts from two strangers. The states are checked after refused steps too, so a step
// expecting -100 repeats the states of the step before it: a refusal must change nothing.
void TestServerSocial::friendship_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::newRow("request, accept, remove")
        << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'b', Accept, 100, 3, 3 }, { 'a', Remove, 100, 0, 0 } };
    QTest::newRow("request, reject") << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'b', Reject, 100, 0, 0 } };
    QTest::newRow("request cancelled") << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'a', Remove, 100, 0, 0 } };
    // The second Add does the work of an Accept: from 1 and 2, both sides go straight to 3.
    QTest::newRow("asking back makes friends")
        << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'b', Add, 100, 3, 3 } };
    QTest::newRow("only the asked may accept")
        << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'a', Accept, -100, 1, 2 } };
    QTest::newRow("no double request") << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'a', Add, -100, 1, 2 } };
    QTest::newRow("accept without request") << QList<Step> { { 'b', Accept, -100, 0, 0 } };
    // Unblocking does not bring the friendship back: 3/3 becomes 4/5 with the block and then 0/0.
    QTest::newRow("block a friend, unblock") << QList<Step> { { 'a', Add, 100, 1, 2 },
        { 'b', Accept, 100, 3, 3 }, { 'a', Block, 100, 4, 5 }, { 'a', Unblock, 100, 0, 0 } };
    QTest::newRow("blocked cannot ask")
        << QList<Step> { { 'a', Block, 100, 4, 5 }, { 'b', Add, -100, 4, 5 } };
    QTest::newRow("blocked cannot unblock")
        << QList<Step> { { 'a', Block, 100, 4, 5 }, { 'b', Unblock, -100, 4, 5 } };
    // Each side's block is kept separately, and one's own block hides the other's. With both set
    // each sees 4; once a lifts its block, b's is still there, so a sees 5 and b still 4.
    QTest::newRow("both block, one unblocks")
        << QList<Step> { { 'a', Block, 100, 4, 5 }, { 'b', Block, 100, 4, 4 }, { 'a', Unblock, 100, 5, 4 } };
    QTest::newRow("block twice") << QList<Step> { { 'a', Block, 100, 4, 5 }, { 'a', Block, -100, 4, 5 } };
    // The block replaces the pending request: a, who had asked and saw 1, now sees 5.
    QTest::newRow("block a pending request")
        << QList<Step> { { 'a', Add, 100, 1, 2 }, { 'b', Block, 100, 5, 4 } };
}

// Plays a row's steps in order against one server, asking for both views after each step, so a
// fault shows at the step that caused it and not only at the end.
void TestServerSocial::friendship()
{
    QFETCH(QList<Step>, steps);
    const Account a = f->guest();
    const Account b = f->guest();
    int n = 0;
    for (const Step &s : steps) {
        const Account &actor = s.actor == 'a' ? a : b;
        const Account &other = s.actor == 'a' ? b : a;
        DataClass d = session(actor, s.op);
        d.friend_.emplace().id = other.id;
        const auto r = exchange(f->port(), d);
        QVERIFY(r);
        // The row's name covers several steps, so the message adds the step's index, counted from
        // 0.
        QVERIFY2(r->response == s.response, qPrintable(QStringLiteral("step %1").arg(n)));
        QVERIFY2(seenBy(a, b) == s.aSees,
            qPrintable(QStringLiteral("step %1, a sees %2").arg(n).arg(seenBy(a, b))));
        QVERIFY2(seenBy(b, a) == s.bSees,
            qPrintable(QStringLiteral("step %1, b sees %2").arg(n).arg(seenBy(b, a))));
        ++n;
    }
}

// Builds one relation of each kind around the same account, then checks that the list shows
// exactly those three, each with the status as seen by its reader.
void TestServerSocial::friendsList()
{
    const Account me = f->guest();
    const Account asked = f->guest();
    const Account asking = f->guest();
    const Account friendly = f->guest();
    auto op = [&](const Account &actor, const Account &other, int code) {
        DataClass d = session(actor, code);
        d.friend_.emplace().id = other.id;
        return exchange(f->port(), d)->response;
    };
    QCOMPARE(op(me, asked, Add), 100);
    QCOMPARE(op(asking, me, Add), 100);
    QCOMPARE(op(me, friendly, Add), 100);
    QCOMPARE(op(friendly, me, Accept), 100);
    // Asking oneself and asking an id without an account are both refused; the map compared at the
    // end shows that neither left an entry.
    QCOMPARE(op(me, me, Add), -100);
    QCOMPARE(op(me, Account { 999999, {}, {} }, Add), -100);
    const auto r = f->call(me, Codes::REQUEST_GET_FRIENDS_LIST);
    QCOMPARE(r->response, 100);
    // Keyed by id, so the comparison does not depend on the order in which the server lists the
    // friends.
    QMap<int, int> statusById;
    for (const Friend &fr : *r->friends) {
        statusById.insert(fr.id, fr.status);
        QVERIFY(!fr.gamerTag.isEmpty());
        QCOMPARE(fr.coins, 0);
    }
    QCOMPARE(statusById, (QMap<int, int> { { asked.id, 1 }, { asking.id, 2 }, { friendly.id, 3 } }));
}

// Three requests for three roles give nine rows.
void TestServerSocial::permissions_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("response");
    for (const auto &[code, name] : { std::pair { Codes::REQUEST_WARN_PLAYER, "warn" },
             std::pair { Codes::REQUEST_REMOVE_PLAYER, "kick" },
             std::pair { Codes::REQUEST_MUTE_PLAYER, "mute" } }) {
        QTest::addRow("admin %s", name) << "Boss" << code << 100;
        // A moderator may warn and mute, but removing a player is left to admins, hence the one
        // -100.
        QTest::addRow("moderator %s", name)
            << "Helper" << code << (code == Codes::REQUEST_REMOVE_PLAYER ? -100 : 100);
        QTest::addRow("player %s", name) << "Nobody_1" << code << -100;
    }
}

void TestServerSocial::permissions()
{
    QFETCH(QString, role);
    QFETCH(int, code);
    QFETCH(int, response);
    const Account actor = f->member(role);
    QVERIFY(f->bindRights());
    const Account target = f->guest();
    const AccountData s = f->state(actor);
    // The actor's own account state has to agree with the role: Boss and Helper get a list of
    // permissions, while Nobody_1 gets none or an empty one.
    QCOMPARE(s.permissions.has_value() && !s.permissions->isEmpty(), role != QLatin1String("Nobody_1"));
    DataClass d = session(actor, code);
    d.report.emplace().userID = target.id;
    d.report->payload = QStringLiteral("be nice");
    const auto r = exchange(f->port(), d);
    QCOMPARE(r->response, response);
    // A refusal must also carry a text to show to the player.
    if (response != 100)
        QVERIFY(!r->message.isEmpty());
}

void TestServerSocial::effectsReachTheTarget()
{
    const Account boss = f->member(QStringLiteral("Boss"));
    QVERIFY(f->bindRights());
    const Account target = f->guest();
    const Account listener = f->guest();
    Pipe tp, lp;
    QVERIFY(tp.open(f->port(), session(target, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    QVERIFY(lp.open(f->port(), session(listener, Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)));
    // Both pipes first deliver the handshake's reply and the recent messages. They are read off
    // here so that the next envelope on the target's pipe is the warning.
    for (Pipe *p : { &tp, &lp }) {
        QCOMPARE(p->nextEnvelope()->response, 100);
        QVERIFY(!p->next().isNull()); // recent messages
    }
    auto act = [&](int code) {
        DataClass d = session(boss, code);
        d.report.emplace().userID = target.id;
        d.report->payload = QStringLiteral("Please mind your language");
        return exchange(f->port(), d)->response;
    };

    QCOMPARE(act(Codes::REQUEST_WARN_PLAYER), 100);
    const auto warned = tp.nextEnvelope();
    QVERIFY(warned && warned->toast);
    QCOMPARE(warned->toast->message, QStringLiteral("Please mind your language"));

    QCOMPARE(act(Codes::REQUEST_MUTE_PLAYER), 100);
    ChatRoomClass line;
    line.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    line.message = QStringLiteral("hello?");
    // The expression is evaluated again until it holds or the time runs out, so each try sends the
    // line anew and waits for a toast in return.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            tp.send(*JsonHelper::GetUtf8(line));
            const auto back = tp.nextEnvelope(1000);
            return back && back->toast;
        }(),
        3000);
    // Nothing has been read from this pipe since the recent messages, so a line let through by one
    // of the tries above would turn up here.
    QVERIFY(lp.next(300).isNull()); // the listener heard nothing

    QCOMPARE(act(Codes::REQUEST_REMOVE_PLAYER), 100);
    QVERIFY(tp.waitClosed(3000));
    // Removing the target closes the target's pipe alone; the other player in the chat room stays
    // connected.
    QCOMPARE(lp.socket().state(), QAbstractSocket::ConnectedState);
}

QTEST_GUILESS_MAIN(TestServerSocial)
#include "tst_server_social.moc"
