// The shell as the pipeline's main listener, against a pipeline peer on loopback.

#include "RouterFakes.h"
#include "net/DataTransportDriver.h"
#include "net/NetEnvironment.h"
#include "protocol/Frame.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "protocol/Timings.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace lumeno;

namespace {

// The network layer's environment: the defaults with the given game-server port.
void useServerPort(int port)
{
    // The object is static because install() is handed its address, which has to stay valid after
    // this function returns.
    static FixedNetEnvironment net;
    // Starting again from the defaults on each call keeps changes from an earlier test out of this
    // one; only the port differs.
    net.values = NetEnvironment {};
    net.values.serverPort = port;
    Service<NetEnvironmentSource>::install(&net);
}

// The server's end of one pipeline: reads the frames the client sends, writes frames to it.
class Peer : public QObject
{
public:
    QTcpServer server;
    // Null until the client connects, then replaced on each new connection. The server owns it as
    // its Qt child, so Peer doesn't delete it.
    QTcpSocket *socket = nullptr;
    // Holds every byte read so far and is never trimmed, which is why frames() can return the
    // whole history on each call.
    QByteArray buffer;

    Peer()
    {
        // Port 0 lets the system pick a free port, which open() then reads back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        connect(
            &server, &QTcpServer::newConnection, this, [this] { socket = server.nextPendingConnection(); });
    }
    // Needs a connected socket, which open() waits for. The flush starts writing at once instead
    // of leaving it to the event loop.
    void send(const QByteArray &json) { socket->write(frame::encode(json)), socket->flush(); }
    // Frames received so far (the handshake first).
    QList<QByteArray> frames()
    {
        if (socket)
            buffer += socket->readAll();
        QList<QByteArray> out;
        int at = 0;
        while (buffer.size() - at >= frame::kPrefixSize) {
            // A frame that has only partly arrived ends the loop and stays in the buffer. If the
            // prefix announces 10 bytes and 6 are there, the frame is left out now and appears in
            // a later call, once the other 4 have been read.
            const auto len = frame::decodePrefix(buffer.constData() + at);
            if (!len || buffer.size() - at - frame::kPrefixSize < qsizetype(*len))
                break;
            out.append(buffer.mid(at + frame::kPrefixSize, *len));
            at += frame::kPrefixSize + int(*len);
        }
        return out;
    }
    bool closedByClient()
    {
        return socket && (socket->state() != QAbstractSocket::ConnectedState || !socket->isValid());
    }
};

// Each round runs the pending Qt events, then moves the frame clock on by 1/60 s, so frames(3)
// advances it by 0.05 s. Tests drive time by hand this way, inside their wait conditions too.
void frames(int n = 1)
{
    for (int i = 0; i < n; ++i) {
        QCoreApplication::processEvents();
        FrameClock::instance().step(1.0 / 60);
    }
}

// Counts what reaches the page after the shell.
struct Counter : DataTransportDriver::IMessageReceivedListener
{
    // Never reset between tests, so push() compares it with the value it had before sending.
    int received = 0;
    void OnMessageReceived(const QByteArray &) override { ++received; }
};

} // namespace

// Each test runs between init(), which wires the shell to fakes and opens a pipeline, and
// cleanup(), which closes it. The fakes write what the shell asks for into calls as short strings,
// so a test can check both what happened and in which order.
class TestShellMessages : public QObject
{
    Q_OBJECT

    QStringList calls;
    std::optional<test::RouterFakes> fakes;
    std::unique_ptr<Peer> peer;
    Counter counter;

    // The order matters: the peer has to be listening before its port is known, and the port has
    // to be installed before SetupNetwork connects.
    void open()
    {
        peer = std::make_unique<Peer>();
        const int port = peer->server.serverPort();
        useServerPort(port);
        DataClass handshake;
        handshake.request = 1009;
        handshake.subRequest = 1007;
        DataTransportDriver::SetupNetwork(handshake);
        QTRY_VERIFY(peer->socket);
        // The handshake is frame 0 from here on, so the first reply to a pushed message is at
        // index 1.
        QTRY_COMPARE(peer->frames().size(), 1);
    }

    // Sends one message and lets the reader and a few frames deliver it.
    void push(const QByteArray &json)
    {
        // Both counts are taken before sending, since the wait below looks for a rise in either.
        const int before = counter.received;
        const int held = DataTransportDriver::HeldMessageCount();
        peer->send(json);
        // A message can end in three ways: it reaches the page's listener, it is held for a page
        // not yet listening, or it closes the pipeline. Each poll also runs one frame. The extra
        // parentheses keep the comma from splitting the macro's argument.
        QTRY_VERIFY((frames(),
            counter.received > before || DataTransportDriver::HeldMessageCount() > held
                || !DataTransportDriver::IsConnected()));
        // Gives follow-up work, such as a page change, time to finish before the caller checks
        // results.
        frames(3);
    }

private slots:
    void init()
    {
        // The reset comes before instance() so that the shell registered below is the one this
        // test uses.
        SharedResources::resetForTests();
        auto *shell = SharedResources::instance();
        DataTransportDriver::SetMainMessageListener(shell);
        DataTransportDriver::SetMainConnectionStateListener(shell);
        DataTransportDriver::SetSecondaryMessageListener(&counter);
        calls.clear();
        // Destroys the previous test's fakes and builds new ones, so no callback carries over.
        fakes.emplace();
        test::RouterFakes &h = *fakes;
        h.loggedOut = [this] { calls << "logout"; };
        h.dismissWaiting = [this] { calls << "dismiss"; };
        h.toast = [this](const QString &m, double s) { calls << QString("toast %1 %2").arg(m).arg(s); };
        h.event
            = [this](const QString &flow, const QString &cur, int n, const QString &type, const QString &id) {
                  // The two-argument arg() fills the two lowest markers left, so flow and cur take
                  // %1 and %2, n takes %3, and type and id take %4 and %5. A one-ticket entrance
                  // reads "event sink Ticket 1 Entrance tap_fast".
                  calls << QString("event %1 %2 %3 %4 %5").arg(flow, cur).arg(n).arg(type, id);
              };
        // The co_return makes this lambda a coroutine, as the Task return type needs; it records
        // the call and finishes without waiting for anything.
        h.refresh = [this]() -> QCoro::Task<> {
            calls << "refresh";
            co_return;
        };
        // Marks the start of the record; expected lists that aren't preceded by a clear begin with
        // it.
        calls << "start";
        SharedResources::OnPageSelected("main_menu");
        open();
    }
    void cleanup()
    {
        // Removed before disconnecting, so that the shell isn't told of a loss that is only the
        // test closing down.
        DataTransportDriver::SetMainConnectionStateListener(nullptr);
        DataTransportDriver::Disconnect();
        // Waits for the readers to end before the peer is destroyed and the next test opens a
        // pipeline.
        QTRY_COMPARE(DataTransportDriver::RunningReaders(), 0);
        frames(2);
        peer.reset();
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("message");
        // The complete record in order, including "start", so an unexpected extra call fails the
        // row as well.
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("page");
        QTest::newRow("chat broadcast without a message is ignored whole")
            << QByteArray(R"({"gameRequest":100,"state":3,"response":100,"toast":{"message":"x"}})")
            << QStringList { "start" } << "main_menu";
        // The message carries a toast, yet only the dismissal is expected: handling stops before
        // the toast is shown.
        QTest::newRow("low points dismisses and stops")
            << QByteArray(R"({"response":1000,"state":1,"toast":{"message":"x"}})")
            << QStringList { "start", "dismiss" } << "main_menu";
        QTest::newRow("admission dismisses and goes on")
            << QByteArray(R"({"response":100,"state":1})") << QStringList { "start", "dismiss" }
            << "matchmaking";
        QTest::newRow("server toast lasts four seconds")
            << QByteArray(R"({"toast":{"message":"hi"}})") << QStringList { "start", "toast hi 4" }
            << "main_menu";
        QTest::newRow("entering a playground is an entrance")
            << QByteArray(R"({"state":203})")
            << QStringList { "start", "event sink Ticket 1 Entrance tap_fast" } << "playground_tap_fast";
        QTest::newRow("connect four is not")
            << QByteArray(R"({"state":103})") << QStringList { "start" } << "connect_four";
        // The event carries the 25 coins; the score of 7 appears in no recorded call.
        QTest::newRow("result with coins")
            << QByteArray(R"({"request":2001,"gameSettings":{"winner":1,"givenScore":7,"givenCoins":25}})")
            << QStringList { "start", "event source Coin 25 Reward OnlineGame" } << "main_menu";
        // With givenCoins absent, no reward event is expected.
        QTest::newRow("result without coins")
            << QByteArray(R"({"request":2001,"gameSettings":{"winner":0,"givenScore":3}})")
            << QStringList { "start" } << "main_menu";
    }
    void messages()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, expected);
        QFETCH(QString, page);
        push(message);
        QCOMPARE(calls, expected);
        QCOMPARE(SharedResources::CURRENT_PAGE, page);
    }

    void settingsAreStoredWithNoWinner()
    {
        push(
            R"({"request":2000,"state":1,"gameSettings":{"winner":3,"yourPosition":1,"playerIDs":[4,-1],"gamerTags":["a","b"]}})");
        // The settings message says winner 3, but -1 is stored: the winner counts only once the
        // result message below brings it.
        QCOMPARE(SharedData::Winner, -1);
        QCOMPARE(SharedData::position, 1);
        QCOMPARE(*SharedData::playerIDs, QList<int>({ 4, -1 }));
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("matchmaking"));
        push(R"({"request":2001,"gameSettings":{"winner":1,"givenScore":9,"givenCoins":0}})");
        QCOMPARE(SharedData::Winner, 1);
        QCOMPARE(SharedData::GivenScore, 9);
        QCOMPARE(SharedData::GivenCoins, 0);
    }

    void theNewPageHearsWhatCameBeforeItExisted()
    {
        struct Recorder : DataTransportDriver::IMessageReceivedListener
        {
            QList<QByteArray> heard;
            void OnMessageReceived(const QByteArray &m) override { heard.append(m); }
        } lobby, game;
        // The lobby page opens and listens.
        push(R"({"state":1})");
        // The state change above moved the shell to a new page, so that message was held.
        // Registering the lobby lets the next frame deliver it, hence the one message heard.
        DataTransportDriver::SetSecondaryMessageListener(&lobby);
        frames(1);
        QCOMPARE(lobby.heard.size(), 1);
        // The game's playing state changes the page, and the first turn follows at once,
        // before the game page has registered.
        push(R"({"state":103})");
        push(R"({"state":103,"gameRequest":111,"currentTurn":0})");
        push(R"({"state":103,"gameRequest":108,"position":0})");
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("connect_four"));
        QCOMPARE(lobby.heard.size(), 1); // the page that leaves hears none of it
        DataTransportDriver::SetSecondaryMessageListener(&game);
        QVERIFY(game.heard.isEmpty()); // not while the page is still being made
        frames(1);
        // The three held messages arrive in one frame and in the order sent: the state change,
        // then 111, then 108.
        QCOMPARE(game.heard.size(), 3);
        QVERIFY(game.heard[1].contains("\"gameRequest\":111"));
        QVERIFY(game.heard[2].contains("\"gameRequest\":108"));
        // From now on messages reach the page as they come.
        peer->send(R"({"state":103,"gameRequest":107})");
        // Sent directly rather than through push(), because the game recorder has replaced the
        // counter and nothing is held now, so push() would see neither count rise.
        QTRY_VERIFY((frames(), game.heard.size() == 4));
        QCOMPARE(lobby.heard.size(), 1);
        // The recorders are local to this test, so the driver must stop pointing at them before
        // they go out of scope.
        DataTransportDriver::SetSecondaryMessageListener(&counter);
    }

    void acknowledgeCarriesOnlyItsCode()
    {
        push(R"({"gameRequest":102})");
        QTRY_COMPARE(peer->frames().size(), 2);
        QCOMPARE(peer->frames().at(1), QByteArray(R"({"gameRequest":102})"));
    }

    void expiredCredentialSignsOutAndCloses()
    {
        push(R"({"response":-100002,"state":3,"toast":{"message":"x"}})");
        // Only the first two entries are compared, since the closing that follows may record more.
        // Logout has to come before anything else.
        QCOMPARE(calls.mid(0, 2), QStringList({ "start", "logout" }));
        QTRY_VERIFY((frames(), !DataTransportDriver::IsConnected()));
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("main_menu"));
    }

    void finishedLobbyClosesThenReturnsToTheMenu()
    {
        push(R"({"state":1})");
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("matchmaking"));
        // Drops "start" and whatever the lobby state recorded, so the final comparison covers the
        // ending alone.
        calls.clear();
        push(R"({"state":5})");
        QTRY_VERIFY((frames(), calls.contains("refresh")));
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("main_menu"));
        // The waiting screen is dismissed before the refresh, and nothing else is recorded.
        QCOMPARE(calls, QStringList({ "dismiss", "refresh" }));
        QVERIFY(!DataTransportDriver::IsConnected());
    }

    // The pipeline's loss is told to the player unless the player closed it or the match was
    // already over; a game card's open that cannot connect is told too.
    void lossIsToldUnlessExpected_data()
    {
        QTest::addColumn<QByteArray>("state");
        // "server" closes the peer's socket, "client" disconnects the driver, and any other value
        // opens a pipeline to a port where nobody listens.
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("told");
        QTest::addColumn<bool>("goingBack"); // the pipeline was opened to go back to a match
        QTest::addColumn<MatchState::Return>("offer"); // to go back, after the loss
        using R = MatchState::Return;
        QTest::newRow("server gone mid-match")
            << QByteArray(R"({"state":3})") << "server" << true << false << R::Offered;
        // State 2 already counts as being in the match, so a return is offered; state 1, in the
        // next row, is still the lobby and gets none.
        QTest::newRow("server gone while loading")
            << QByteArray(R"({"state":2})") << "server" << true << false << R::Offered;
        QTest::newRow("server gone in the lobby")
            << QByteArray(R"({"state":1})") << "server" << true << false << R::None;
        QTest::newRow("the player leaves")
            << QByteArray(R"({"state":3})") << "client" << false << false << R::None;
        QTest::newRow("closed after the result")
            << QByteArray(R"({"state":4})") << "server" << false << false << R::None;
        // An empty state means that no message is pushed before the ending.
        QTest::newRow("offline game card") << QByteArray() << "refused" << true << false << R::None;
        // The failed attempt turns Trying into NoConnection, whereas the same refusal without a
        // return under way leaves None.
        QTest::newRow("going back, still offline")
            << QByteArray() << "refused" << true << true << R::NoConnection;
        QTest::newRow("going back, lost again mid-match")
            << QByteArray(R"({"state":3})") << "server" << true << true << R::Offered;
        QTest::newRow("going back, the match had ended")
            << QByteArray(R"({"state":1})") << "server" << true << true << R::None;
    }
    void lossIsToldUnlessExpected()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, ending);
        QFETCH(bool, told);
        QFETCH(bool, goingBack);
        QFETCH(MatchState::Return, offer);
        MatchState &match = MatchState::instance();
        // MatchState is shared by all rows, so each row sets its starting point here and clears it
        // at the end. The game is set first because setReturn() below reads it back.
        match.setStartedGame(QStringLiteral("DotsAndBoxes"));
        match.setReturn(
            goingBack ? MatchState::Return::Trying : MatchState::Return::None, match.startedGame());
        if (!state.isEmpty())
            push(state);
        // Cleared after the push, so the dismiss awaited below can only come from the loss.
        calls.clear();
        if (ending == "server") {
            peer->socket->close();
        } else if (ending == "client") {
            DataTransportDriver::Disconnect();
        } else {
            QTcpServer gone;
            // Listening briefly and closing again yields a port that was just free, so a
            // connection to it should be refused.
            gone.listen(QHostAddress::LocalHost, 0);
            const int port = gone.serverPort();
            gone.close();
            useServerPort(port);
            DataClass handshake;
            handshake.request = 1009;
            handshake.subRequest = 1007;
            DataTransportDriver::SetupNetwork(handshake);
        }
        QTRY_VERIFY((frames(), calls.contains("dismiss")));
        // Extra frames give an unwanted toast the chance to show up before the rows that expect
        // none are checked.
        frames(3);
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("main_menu"));
        // Built in the format of the toast fake, text then seconds, with the text looked up so the
        // test doesn't depend on the language.
        const QString toast = QStringLiteral("toast %1 3")
                                  .arg(LocalizationManager::GetLocalizedValue(
                                      LocalizationManager::Keys::NoConnectionPleaseTryAgain));
        // Comparing with told checks both directions: the toast must be there when expected and
        // absent when not.
        QCOMPARE(calls.contains(toast), told);
        QCOMPARE(match.returnStep(), offer);
        // A game is remembered only while there is a return to offer; with None the name is empty.
        QCOMPARE(match.returnGame(),
            offer == MatchState::Return::None ? QString() : QStringLiteral("DotsAndBoxes"));
        match.setReturn(MatchState::Return::None);
        match.setStartedGame(QString());
    }

    void aReturnCatchesUpUntilTheServerSaysItHas()
    {
        MatchState &match = MatchState::instance();
        // Settings in the lobby are a new match: nothing to catch up on.
        push(R"({"request":2000,"state":1,"gameSettings":{"playerIDs":[1,2]}})");
        QVERIFY(!match.catchingUp());
        // Settings in a game's playing state answer a pipeline that went back to its match.
        push(R"({"request":2000,"response":100,"state":103,"gameSettings":{"playerIDs":[1,2]}})");
        QVERIFY(match.catchingUp());
        push(R"({"gameRequest":111,"state":103})");
        // Message 111 in the playing state doesn't end the catching up; 112 does.
        QVERIFY(match.catchingUp());
        push(R"({"gameRequest":112,"state":103})");
        QVERIFY(!match.catchingUp());
    }

    void undecodableMessageEndsTheMatch()
    {
        push(R"({"state":3})");
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("playground_dots_and_boxes"));
        calls.clear();
        // The state is text where the other messages have a number, so decoding fails. The shell
        // is then expected to refresh and go back to the menu.
        push(R"({"state":"three"})");
        QTRY_VERIFY((frames(), calls.contains("refresh")));
        QCOMPARE(SharedResources::CURRENT_PAGE, QStringLiteral("main_menu"));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop the sockets need without
// a display. The include after it is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestShellMessages)
#include "tst_shellmessages.moc"
