// The friends list and the chat room against the app's own server, with a second player driven
// straight over the wire (its requests and its chat-room pipeline): the empty friends list, the
// two players chatting in the room, the second player's friend request accepted from the list;
// in English and in Persian, with screenshots of each step.

#include "AppDriver.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

namespace {

using Wire = AppDriver::Wire;

// The second player: a guest account of its own, its requests on the socket link and its pipeline
// into the chat room.
class WirePlayer
{
public:
    explicit WirePlayer(quint16 port)
        : m_port(port)
    {
    }

    std::optional<QJsonObject> request(const QJsonObject &envelope)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!socket.waitForConnected(5000))
            return std::nullopt;
        socket.write(Wire::frame(envelope));
        return Wire::readFrame(socket);
    }

    // Must succeed before addFriend or joinChatRoom, which both send the credential stored here.
    bool registerGuest()
    {
        const auto reply = request({ { "request", 1063 } });
        // A missing "response" reads as 0 and therefore counts as a refusal too.
        if (!reply || reply->value("response").toInt() != 100)
            return false;
        const QJsonObject account = reply->value("account").toObject();
        m_credential = { { "id", account.value("id") }, { "credential", account.value("credential") } };
        gamerTag = account.value("gamerTag").toString();
        return true;
    }

    bool addFriend(int id)
    {
        const auto reply = request({ { "request", 1009 }, { "subRequest", 50001 },
            { "account", m_credential }, { "friend", QJsonObject { { "id", id } } } });
        return reply && reply->value("response").toInt() == 100;
    }

    bool joinChatRoom()
    {
        room.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!room.waitForConnected(5000))
            return false;
        room.write(Wire::frame({ { "request", 1009 }, { "subRequest", 1022 }, { "account", m_credential } }));
        const auto hello = Wire::readFrame(room);
        return hello && hello->value("response").toInt() == 100;
    }

    // The next relayed chat line (acknowledge requests and the recent messages are skipped).
    std::optional<QJsonObject> nextLine()
    {
        for (int i = 0; i < 20; ++i) {
            const auto m = Wire::readFrame(room);
            if (!m)
                return std::nullopt;
            if (m->value("gameRequest").toInt() == 100 && m->contains("newMessage"))
                return m->value("newMessage").toObject();
        }
        return std::nullopt;
    }

    void say(const QString &text)
    {
        room.write(Wire::frame({ { "gameRequest", 100 }, { "message", text },
            { "newMessage", QJsonObject { { "message", text } } } }));
        room.flush();
    }

    // Empty until registerGuest has succeeded.
    QString gamerTag;
    QTcpSocket room;

private:
    quint16 m_port;
    // The id and credential exactly as the server returned them, sent as "account" to identify
    // this player.
    QJsonObject m_credential;
};

} // namespace

class TestSocialPages : public QObject
{
    Q_OBJECT

    static bool waitForText(AppDriver &app, const QString &text, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            if (app.texts().contains(text))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private slots:
    // Each row runs the whole scenario again with a new app and a newly registered second player.
    void friendsAndChat_data()
    {
        QTest::addColumn<bool>("persian");
        QTest::newRow("English") << false;
        QTest::newRow("Persian") << true;
    }

    void friendsAndChat()
    {
        QFETCH(bool, persian);
        const QString lang = persian ? QStringLiteral("fa") : QStringLiteral("en");
        AppDriver app;
        QVERIFY2(app.start(), qPrintable(app.log()));
        QVERIFY2(app.signInAsGuest(), qPrintable(app.log()));
        if (persian)
            QVERIFY2(app.switchToPersian(), qPrintable(app.log()));
        QVERIFY2(app.serverPort() != 0, qPrintable(app.log()));
        WirePlayer other(app.serverPort());
        QVERIFY(other.registerGuest());

        // No friends yet.
        QVERIFY(app.click(QStringLiteral("Friends")));
        QVERIFY(app.waitForPage(QStringLiteral("friends")));
        QVERIFY(app.waitForVisible(QStringLiteral("NoFriends")));
        QTest::qWait(400); // the page's fade-out ends
        app.screenshot(QStringLiteral("social-friends-empty-") + lang);

        // Both players in the chat room.
        QVERIFY(app.click(QStringLiteral("Lumeno")));
        QVERIFY(app.waitForPage(QStringLiteral("main_menu")));
        QVERIFY(other.joinChatRoom());
        QVERIFY(app.waitForVisible(QStringLiteral("chatRoomButton")));
        QTest::qWait(300); // the menu's fade-in ends
        QVERIFY(app.click(QStringLiteral("chatRoomButton")));
        QVERIFY(app.waitForVisible(QStringLiteral("ChatRoomInput")));
        app.screenshot(QStringLiteral("social-chat-empty-") + lang);
        const QString mine = QStringLiteral("Hello from the app");
        QVERIFY(
            app.send({ { "cmd", "type" }, { "name", "ChatRoomInput" }, { "text", mine }, { "submit", true } })
                .value("ok")
                .toBool());
        const std::optional<QJsonObject> relayed = other.nextLine();
        QVERIFY(relayed);
        QCOMPARE(relayed->value("message").toString(), mine);
        const int myId = relayed->value("ownerID").toInt();
        QVERIFY(myId > 0);
        other.say(QStringLiteral("Hi there!"));
        QVERIFY2(waitForText(app, QStringLiteral("Hi there!")), qPrintable(app.texts().join('|')));
        QVERIFY(app.texts().contains(other.gamerTag));
        // Own message on the right, the other player's on the left.
        const QJsonObject own
            = app.send({ { "cmd", "find" }, { "name", "ChatRoomMessages/chat-0/Background" } });
        const QJsonObject theirs
            = app.send({ { "cmd", "find" }, { "name", "ChatRoomMessages/chat-1/Background" } });
        QVERIFY(own.value("x").toDouble() > theirs.value("x").toDouble());
        app.screenshot(QStringLiteral("social-chat-") + lang);
        // A tap on the other player's line opens their card, where they can be befriended; the
        // back key closes the card and leaves the room open.
        QVERIFY(app.click(QStringLiteral("ChatRoomMessages/chat-1/Background")));
        QVERIFY(app.waitForVisible(QStringLiteral("ProfileDialog/Add Friend")));
        QTRY_COMPARE_WITH_TIMEOUT(
            app.send({ { "cmd", "find" }, { "name", "ProfileDialog/GamerTag" } }).value("text").toString(),
            other.gamerTag, 10000);
        app.screenshot(QStringLiteral("social-chat-card-") + lang);
        app.send({ { "cmd", "key" }, { "key", "back" } });
        QTRY_VERIFY_WITH_TIMEOUT(!app.dialogs().contains(QStringLiteral("ProfileDialog")), 5000);
        QVERIFY(app.visible(QStringLiteral("ChatRoomInput")));

        // The other player asks for friendship; the request is accepted from the list.
        QVERIFY(other.addFriend(myId));
        app.send({ { "cmd", "key" }, { "key", "back" } });
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.send({ { "cmd", "find" }, { "name", "ChatRoomPanel" } }).value("visible").toBool(), 5000);
        QCOMPARE(app.page(), QStringLiteral("main_menu"));
        QVERIFY(app.click(QStringLiteral("Friends")));
        QVERIFY(app.waitForPage(QStringLiteral("friends")));
        QVERIFY(app.waitForVisible(QStringLiteral("friend-0/Accept")));
        QCOMPARE(app.send({ { "cmd", "find" }, { "name", "friend-0/GamerTag" } }).value("text").toString(),
            other.gamerTag);
        QVERIFY(app.visible(QStringLiteral("friend-0/Request Text")));
        QTest::qWait(400);
        app.screenshot(QStringLiteral("social-friends-request-") + lang);
        QVERIFY(app.click(QStringLiteral("friend-0/Accept")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.send({ { "cmd", "find" }, { "name", "friend-0/Accept" } }).value("visible").toBool(), 10000);
        QVERIFY(app.dialogs().contains(QStringLiteral("Toast")));
        app.screenshot(QStringLiteral("social-friends-accepted-") + lang);

        // A tap on the row opens the player card; its back button closes it over the list.
        QVERIFY(app.click(QStringLiteral("friend-0/Background")));
        QVERIFY(app.waitForVisible(QStringLiteral("ProfileDialog/Button Back")));
        QTRY_COMPARE_WITH_TIMEOUT(
            app.send({ { "cmd", "find" }, { "name", "ProfileDialog/GamerTag" } }).value("text").toString(),
            other.gamerTag, 10000);
        QTest::qWait(300);
        app.screenshot(QStringLiteral("social-friends-card-") + lang);
        QVERIFY(app.click(QStringLiteral("ProfileDialog/Button Back")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.dialogs().contains(QStringLiteral("ProfileDialog")), 5000);
        QCOMPARE(app.page(), QStringLiteral("friends"));
        QVERIFY(app.waitForVisible(QStringLiteral("friend-0")));
        app.quit();
    }
};

QTEST_MAIN(TestSocialPages)
#include "tst_e2e_social.moc"
