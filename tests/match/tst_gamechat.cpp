/*
 * Drives the chat detector directly and checks which typed text is sent, on which side a received
 * bubble belongs, and how the panel opens and closes. The first two tests take their rows from the
 * matching _data method. The fixture is built before the detector, and the texts sent are read
 * back from it.
 */
#include "MatchTestSupport.h"
#include "match/chat/ChatSendDetector.h"

#include <QTest>

using namespace lumeno;
using namespace lumeno::test;

class TestGameChat : public QObject
{
    Q_OBJECT

private slots:
    void sendOnEnter_data();
    void sendOnEnter();
    void bubbles_data();
    void bubbles();
    void panel();
};

void TestGameChat::sendOnEnter_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("sent");
    QTest::newRow("hi and Enter") << QStringList { "h", "hi", "hi\n" } << QStringList { "hi" };
    QTest::newRow("trimmed") << QStringList { "  hey there \n" } << QStringList { "hey there" };
    QTest::newRow("empty line is sent too") << QStringList { "\n" } << QStringList { "" };
    QTest::newRow("no Enter, nothing sent") << QStringList { "a", "ab" } << QStringList {};
}

void TestGameChat::sendOnEnter()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, sent);
    MatchFixture f;
    ChatSendDetector chat;
    QSignalSpy ended(&chat, &ChatSendDetector::editingFinished);
    // Each string is the whole field after a key press, not the new character: "h", "hi", "hi\n"
    // sends "hi" once.
    for (const QString &t : typed)
        chat.onTextEntered(t);
    QCOMPARE(QStringList(f.chats), sent);
    QCOMPARE(ended.count(), int(sent.size()));
    // Sending clears the input. Without Enter it keeps the last text, "ab" in the last row.
    if (!sent.isEmpty())
        QCOMPARE(chat.inputText(), QString());
    else
        QCOMPARE(chat.inputText(), typed.last());
}

void TestGameChat::bubbles_data()
{
    QTest::addColumn<int>("mySeat");
    QTest::addColumn<int>("sender");
    QTest::addColumn<bool>("own");
    QTest::newRow("own echo on the right") << 0 << 0 << true;
    QTest::newRow("opponent on the left") << 0 << 1 << false;
    QTest::newRow("own echo as seat 1") << 1 << 1 << true;
}

void TestGameChat::bubbles()
{
    QFETCH(int, mySeat);
    QFETCH(int, sender);
    QFETCH(bool, own);
    MatchFixture f;
    MatchState::instance().setPosition(mySeat);
    ChatSendDetector chat;
    chat.receiveChatListMessage(QStringLiteral("<i>hello</i>"), sender);
    QCOMPARE(chat.bubbles()->rowCount(), 1);
    QCOMPARE(chat.bubbles()->items()[0].own, own);
    // The markup is stored as received, neither stripped nor escaped.
    QCOMPARE(chat.bubbles()->items()[0].message, QStringLiteral("<i>hello</i>"));
}

void TestGameChat::panel()
{
    MatchFixture f;
    ChatSendDetector chat;
    // The return value tells whether there was an open panel to close: false here, true after the
    // panel was shown.
    QVERIFY(!chat.closePanel());
    chat.showChatListPanel();
    QVERIFY(chat.panelVisible());
    QVERIFY(chat.closePanel());
    QVERIFY(!chat.panelVisible());
    // Text passed while opening the panel goes into the input.
    chat.showChatListPanel(QStringLiteral("Good game"));
    QCOMPARE(chat.inputText(), QStringLiteral("Good game"));
}

QTEST_MAIN(TestGameChat)
#include "tst_gamechat.moc"
