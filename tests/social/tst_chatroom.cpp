// The chat room: the join, the store fed from the room's messages, the bubble rules and the
// sender's looks, the chat box's sending and its move with the on-screen keyboard.

#include "../match/MatchTestSupport.h"
#include "FakeServer.h"
#include "NetTestSupport.h"
#include "match/chat/GameChat.h"
#include "net/DataTransportDriver.h"
#include "platform/RecordingKeyboardHeight.h"
#include "protocol/Codes.h"
#include "protocol/Dispatcher.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "protocol/records/ChatRoomClass.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "social/chatroom/ChatBox.h"
#include "social/chatroom/ChatRoom.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;

namespace {

// The name is derived from the owner id, so owner 8 becomes "player8", which rowsOfTheStore()
// relies on.
MessageClass line(int owner, const QString &text, qint64 time = 0)
{
    MessageClass m;
    m.ownerID = owner;
    m.ownerName = QStringLiteral("player%1").arg(owner);
    m.message = text;
    m.time = time;
    return m;
}

// Encodes one message as a room relay, so the tests hand GameChat::HandleRequest() bytes to decode
// and not ready-made objects.
QByteArray relay(const MessageClass &m)
{
    ChatRoomClass c;
    c.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    c.newMessage = m;
    return *JsonHelper::GetUtf8(c);
}

// Differs from relay() in the request code and in using lastMessages: the handler replaces the
// store with these lines, where a relay adds one.
QByteArray recent(const QList<MessageClass> &lines)
{
    ChatRoomClass c;
    c.gameRequest = Codes::GAME_REQUEST_CR_SET_LAST_MESSAGES;
    c.lastMessages = lines;
    return *JsonHelper::GetUtf8(c);
}

// Reads the controller's list from front to back, so a comparison checks the order as well as the
// content.
QStringList texts()
{
    QStringList out;
    for (const MessageClass &m : ChatRoom::instance()->controller()->messageList)
        out << m.message;
    return out;
}

} // namespace

// The tests share one ChatRoom instance and several statics, so init() empties the store and
// selects the main menu before each test and data row. Incoming traffic is played by passing bytes
// to GameChat::HandleRequest() and then running the Dispatcher, which is when the store changes.
class TestChatRoom : public QObject
{
    Q_OBJECT

private slots:
    // Installed once for the whole run, since the room is a single instance, and taken out again
    // at the end.
    void initTestCase() { Service<ChatRoomStore>::install(ChatRoom::instance()); }
    void cleanupTestCase() { Service<ChatRoomStore>::install(nullptr); }
    void init()
    {
        // Relays are dropped on some other pages, as relayedMessagesInOrder() shows with the
        // friends page, so each test starts on one that accepts them.
        SharedResources::CURRENT_PAGE = Config::PAGE_MAIN_MENU;
        ChatRoom::instance()->resetMessages();
    }

    void colors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QColor>("color");
        QTest::newRow("six digits") << "#2C3E50" << true << QColor(0x2C, 0x3E, 0x50);
        QTest::newRow("three digits") << "#f00" << true << QColor(255, 0, 0);
        // Eight digits are read as red, green, blue, alpha: FF, 00, 00, 80 gives red with alpha
        // 128. QColor's own parser takes the alpha first and would make an opaque dark blue of the
        // same text.
        QTest::newRow("alpha last") << "#FF000080" << true << QColor(255, 0, 0, 128);
        // Each short digit is doubled, so 8 becomes 0x88, which is 136.
        QTest::newRow("short alpha") << "#0F08" << true << QColor(0, 255, 0, 136);
        QTest::newRow("a name") << "Cyan" << true << QColor(0, 255, 255);
        QTest::newRow("empty") << "" << false << QColor();
        QTest::newRow("not hex") << "#GG0000" << false << QColor();
        QTest::newRow("five digits") << "#12345" << false << QColor();
        // The hash is required: the same digits are accepted with it in the first row.
        QTest::newRow("no hash") << "2C3E50" << false << QColor();
        QTest::newRow("css function") << "rgb(1,2,3)" << false << QColor();
    }
    void colors()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(QColor, color);
        const std::optional<QColor> parsed = ChatRoomListItem::ParseHtmlColor(text);
        QCOMPARE(parsed.has_value(), readable);
        // Unreadable rows have no value to dereference, so their colour column is a filler and is
        // not compared.
        if (readable)
            QCOMPARE(*parsed, color);
    }

    void looks()
    {
        MessageClass m = line(4, QStringLiteral("<b>hi</b>"), 1234);
        m.ownerNameColor = QStringLiteral("#5DADE2");
        // A colour that cannot be read falls back to the default text colour. The title colour is
        // not set at all and falls back to its own default.
        m.messageColor = QStringLiteral("nonsense");
        m.backgroundColor = QStringLiteral("#2C3E50");
        m.title = QStringLiteral("Champion");
        m.badge = QStringLiteral("star");
        ChatRoomListItem item = ChatRoomController::BindRow(m);
        QCOMPARE(item.nameColor(), QColor(0x5D, 0xAD, 0xE2));
        QCOMPARE(item.messageColor(), ChatRoomListItem::defaultTextColor());
        QCOMPARE(item.titleColor(), ChatRoomListItem::defaultTitleColor());
        QCOMPARE(item.backgroundColor(), QColor(0x2C, 0x3E, 0x50));
        // Markup in a message is kept as typed and comes back unchanged.
        QCOMPARE(item.message(), QStringLiteral("<b>hi</b>"));
        // The row holds the time as its plain number; turning it into hours and minutes is tested
        // separately with ChatBox::TimeText().
        QCOMPARE(item.time(), QStringLiteral("1234"));
        QCOMPARE(item.title(), QStringLiteral("Champion"));
        QCOMPARE(item.badge(), QStringLiteral("star"));
        QCOMPARE(item.clickOwner(), 4);
        // An unreadable bubble colour gives a fully transparent tint.
        item.SetBackgroundResources(QStringLiteral("#zzz"));
        QCOMPARE(item.backgroundColor().alpha(), 0);
    }

    void sides_data()
    {
        QTest::addColumn<int>("owner");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("right");
        QTest::newRow("own message") << 7 << 2 << true;
        QTest::newRow("someone else") << 8 << 1 << false;
        // The position matches, but owner id 0 still puts the message on the left, so both the id
        // and the position count.
        QTest::newRow("owner id 0 at the own place") << 0 << 2 << false;
    }
    void sides()
    {
        QFETCH(int, owner);
        QFETCH(int, position);
        QFETCH(bool, right);
        // The last argument is the viewer's own position, 2 here: a message from position 2 goes
        // right, one from position 1 left.
        QCOMPARE(ChatBox::IsRightHand(owner, position, 2), right);
    }

    void rowsOfTheStore()
    {
        ChatRoomController &rows = *ChatRoom::instance()->controller();
        // The own id is given as a function returning 7, so of the owners 7, 0 and 8 the first row
        // alone is marked as own.
        rows.setOwnId([] { return 7; });
        ChatRoom::instance()->addMessages({ line(7, QStringLiteral("mine")),
            line(0, QStringLiteral("system")), line(8, QStringLiteral("theirs")) });
        QCOMPARE(rows.rowCount(), 3);
        // The row name comes from the index in the list, not from the sender.
        QCOMPARE(rows.index(0).data(ChatRoomController::NameRole).toString(), QStringLiteral("chat-0"));
        QCOMPARE(rows.index(0).data(ChatRoomController::OwnRole).toBool(), true);
        QCOMPARE(rows.index(1).data(ChatRoomController::OwnRole).toBool(), false);
        QCOMPARE(rows.index(2).data(ChatRoomController::OwnRole).toBool(), false);
        QCOMPARE(rows.index(2).data(ChatRoomController::GamerTagRole).toString(), QStringLiteral("player8"));
    }

    void timeIsLocalHoursAndMinutes_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected");
        // 2023-11-14 22:13:20 UTC is 01:43 the next morning in Tehran (+03:30).
        QTest::newRow("en tehran") << "EN" << QByteArray("Asia/Tehran") << QStringLiteral("01:43");
        QTest::newRow("en utc") << "EN" << QByteArray("UTC") << QStringLiteral("22:13");
        // In Persian the digits change as well: the escapes spell 01:43 in Persian digits, U+06F0
        // being zero.
        QTest::newRow("fa tehran") << "FA" << QByteArray("Asia/Tehran")
                                   << QStringLiteral("\u06F0\u06F1:\u06F4\u06F3");
        QTest::newRow("fa utc") << "FA" << QByteArray("UTC") << QStringLiteral("\u06F2\u06F2:\u06F1\u06F3");
    }
    void timeIsLocalHoursAndMinutes()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        LocalizationManager::LoadLocalizedText(language);
        // TZ belongs to the whole process. It and the language are put back before the comparison,
        // because a failing QCOMPARE returns at once and would leave the next rows with the wrong
        // zone and language.
        const QByteArray tz = qgetenv("TZ");
        qputenv("TZ", zone);
        const QString shown = ChatBox::TimeText(1700000000000);
        qputenv("TZ", tz);
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
        QCOMPARE(shown, expected);
    }

    void relayedMessagesInOrder()
    {
        GameChat::HandleRequest(relay(line(3, QStringLiteral("one"))));
        GameChat::HandleRequest(relay(line(4, QStringLiteral("two"))));
        QVERIFY(texts().isEmpty()); // added on the main thread's next turn
        Dispatcher::RunPending();
        QCOMPARE(texts(), QStringList({ "one", "two" }));
        // Another page, a relay without a message and bytes that do not decode add nothing.
        SharedResources::CURRENT_PAGE = Config::PAGE_FRIENDS;
        // The page is checked when the message arrives, not when the queue runs: the main menu is
        // selected again before RunPending(), and "elsewhere" is still missing.
        GameChat::HandleRequest(relay(line(3, QStringLiteral("elsewhere"))));
        SharedResources::CURRENT_PAGE = Config::PAGE_MAIN_MENU;
        GameChat::HandleRequest(QByteArray(R"({"gameRequest":100})"));
        GameChat::HandleRequest(QByteArray("{not json"));
        Dispatcher::RunPending();
        QCOMPARE(texts(), QStringList({ "one", "two" }));
        // The room's recent messages fill the store afresh; a relay after them follows them.
        GameChat::HandleRequest(recent({ line(1, QStringLiteral("old")), line(2, QStringLiteral("older")) }));
        // Both changes are queued and run in order of arrival, so the recent messages first
        // replace "one" and "two", and "new" is then added behind them.
        GameChat::HandleRequest(relay(line(3, QStringLiteral("new"))));
        Dispatcher::RunPending();
        QCOMPARE(texts(), QStringList({ "old", "older", "new" }));
    }

    void lossEmptiesTheStore()
    {
        // A value other than 0 is set first, so that the reset by the loss can be seen.
        SharedData::LOBBY_REQUEST_ID = Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER;
        ChatRoom::instance()->addMessages({ line(3, QStringLiteral("a")), line(4, QStringLiteral("b")) });
        GameChat::link().pipelineLost();
        // The store is emptied within pipelineLost() itself, with no turn of the Dispatcher.
        QVERIFY(texts().isEmpty());
        QCOMPARE(SharedData::LOBBY_REQUEST_ID, 0);
        // After a loss the store still takes new messages, and nothing from before comes back.
        GameChat::HandleRequest(relay(line(3, QStringLiteral("after"))));
        Dispatcher::RunPending();
        QCOMPARE(texts(), QStringList({ "after" }));
    }

    void joinWhileLoggedOutDoesNothing()
    {
        MatchFixture f; // an empty data directory: no account, no credential
        SharedData::LOBBY_REQUEST_ID = 0;
        // A refused join has to leave no trace: no connection attempt, no request id, and after
        // open() no panel and no secondary listener.
        QVERIFY(!GameChat::StartChatRoom());
        QVERIFY(!DataTransportDriver::IsConnecting());
        QCOMPARE(SharedData::LOBBY_REQUEST_ID, 0);
        ChatRoom::instance()->open();
        QVERIFY(!ChatRoom::instance()->panelOpen());
        QVERIFY(DataTransportDriver::SecondaryMessageListener() == nullptr);
    }

    // The room's first OK is answered with the game-ready message, once the join noted the
    // room's prepare request; nothing else answers.
    void gameReadyAnswersTheRoomsOk()
    {
        installTestEnvironment();
        useShortTimings();
        // The fake server reads what arrives until the connection closes, and the frames are
        // examined afterwards.
        FakeServer room([](FakeConnection &c) { c.readFramesUntilClosed(); });
        environment().serverPort = room.port();
        DataTransportDriver::SetupNetwork(DataClass {});
        QVERIFY(stepFramesUntil([] { return DataTransportDriver::IsConnected(); }));
        SharedData::LOBBY_REQUEST_ID = 0;
        // With the request id at 0 this OK must stay unanswered.
        GameChat::HandleRequest(QByteArray(R"({"response":100})"));
        SharedData::LOBBY_REQUEST_ID = Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER;
        // The id is set now, but a list of messages is not an OK, so this one brings no answer
        // either.
        GameChat::HandleRequest(recent({}));
        // Both conditions hold here, the id and the OK, so this is the message that is answered.
        GameChat::HandleRequest(QByteArray(R"({"response":100})"));
        const auto connection = room.connection(0);
        QVERIFY(connection);
        QVERIFY(waitUntil([&] { return connection->frames().size() == 2; }));
        // Once the server has seen the close no more frames can arrive, so counting again catches
        // an extra answer that came late.
        DataTransportDriver::Disconnect();
        QVERIFY(connection->waitForPeerClose(2000));
        QCOMPARE(connection->frames().size(), 2);
        QVERIFY(connection->frames().at(1).startsWith(R"({"gameRequest":101,)"));
        // The recent() message above left work in the queue. Running it here and clearing the id
        // keeps both from reaching the next test.
        SharedData::LOBBY_REQUEST_ID = 0;
        Dispatcher::RunPending();
    }

    void sendsAsTyped()
    {
        MatchFixture f;
        // Stands in for the real sender and keeps each text exactly as the box passed it on.
        struct Recorder : ChatRoomSender
        {
            QStringList sent;
            void sendChatRoomMessage(const QString &text) override { sent << text; }
        } recorder;
        Service<ChatRoomSender>::install(&recorder);
        platform::RecordingKeyboardHeight keyboard;
        Service<platform::KeyboardHeight>::install(&keyboard);
        ChatBox box;
        // The outer spaces must survive sending: the box does not trim, it just empties itself
        // afterwards.
        box.setText(QStringLiteral("  hello there  "));
        box.send();
        QCOMPARE(recorder.sent, QStringList({ "  hello there  " }));
        QVERIFY(box.text().isEmpty());
        // The services hold pointers to locals of this test, so they are cleared before those go
        // out of scope.
        Service<ChatRoomSender>::install(nullptr);
        Service<platform::KeyboardHeight>::install(nullptr);
    }

    void followsTheKeyboard()
    {
        platform::RecordingKeyboardHeight keyboard;
        Service<platform::KeyboardHeight>::install(&keyboard);
        {
            // The inner block destroys the box before the last height change, while the keyboard
            // it listened to is still alive.
            ChatBox box;
            keyboard.setHeight(300); // not editing yet: the panel stays
            QCOMPARE(box.lift(), 0);
            // Starting to edit picks up the height reported earlier, so the lift becomes 300
            // without a new report.
            box.beginEditing();
            QCOMPARE(box.lift(), 300);
            keyboard.setHeight(280);
            QCOMPARE(box.lift(), 280);
            // The lift returns to 0 although the keyboard still reports 280: it follows the height
            // during editing and not otherwise.
            box.endEditing();
            QCOMPARE(box.lift(), 0);
        }
        keyboard.setHeight(100); // the box is gone: its listener went with it
        Service<platform::KeyboardHeight>::install(nullptr);
    }
};

QTEST_MAIN(TestChatRoom)
#include "tst_chatroom.moc"
