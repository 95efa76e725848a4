#pragma once
// Test support for the game server: starts it in-process on ephemeral ports with a database in
// a temporary directory, and talks to it with a small blocking frame client (the server runs
// on its own threads, so the test thread may block on the socket).

#include "GameServer.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/ChatRoomClass.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace lumeno::test {

using server::GameServer;
using server::ServerOptions;

inline ServerOptions fastOptions(const QString &db)
{
    ServerOptions o;
    o.port = 0;
    o.httpPort = 0;
    o.db = db;
    o.ioThreads = 2;
    o.fastPasswordHashing = true;
    o.botWaitMs = 60000;
    o.botArrivalMs = 0; // every bot at once and no pause once full, unless a test asks
    o.botArrivalSpreadMs = 0;
    o.fullLobbyMs = 0;
    o.lobbyReadyWaitMs = 2000;
    o.gameReadyTimeoutMs = 2000;
    o.resultShowMs = 50;
    o.lastMovePausePercent = 0; // tests that look at the pause set it
    o.botMoveDelayMs = 5;
    o.keepAliveMs = 5000;
    o.pipelineIdleMs = 20000;
    o.requestTimeoutMs = 5000;
    o.operatorPort = 0;
    return o;
}

inline QByteArray readFrame(QTcpSocket &s, int timeoutMs, bool *closed = nullptr)
{
    QElapsedTimer t;
    t.start();
    auto need = [&](qint64 n) {
        while (s.bytesAvailable() < n) {
            if (s.state() != QAbstractSocket::ConnectedState && s.bytesAvailable() < n) {
                if (closed)
                    *closed = true;
                return false;
            }
            const int left = timeoutMs - int(t.elapsed());
            if (left <= 0 || !s.waitForReadyRead(left)) {
                if (s.state() != QAbstractSocket::ConnectedState && closed)
                    *closed = true;
                if (s.bytesAvailable() >= n)
                    return true;
                return false;
            }
        }
        return true;
    };
    if (!need(frame::kPrefixSize))
        return QByteArray();
    const QByteArray prefix = s.peek(frame::kPrefixSize);
    const auto len = frame::decodePrefix(prefix.constData());
    if (!len || !need(frame::kPrefixSize + *len))
        return QByteArray();
    s.read(frame::kPrefixSize);
    QByteArray body = s.read(*len);
    if (body.isNull())
        body = QByteArray("");
    return body;
}

inline DataClass envelope(int request)
{
    DataClass d;
    d.request = request;
    return d;
}

// One request exchange on the game port.
inline std::optional<DataClass> exchange(quint16 port, const DataClass &request)
{
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!s.waitForConnected(3000))
        return std::nullopt;
    s.write(frame::encode(*JsonHelper::GetUtf8(request)));
    const QByteArray body = readFrame(s, 5000);
    if (body.isNull())
        return std::nullopt;
    return JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
}

struct Account
{
    int id = 0;
    QString credential;
    QString gamerTag;
};

// A request made under a credential (request 1009, subRequest = code).
inline DataClass session(const Account &a, int code)
{
    DataClass d;
    d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    d.subRequest = code;
    d.account->id = a.id;
    d.account->credential = a.credential;
    return d;
}

// A pipeline: the handshake, then frames both ways.
class Pipe
{
public:
    // `from`: the local address to connect from (any when empty); `before`: bytes written
    // ahead of the handshake (a load balancer's proxy header).
    bool open(
        quint16 port, const DataClass &handshake, const QString &from = {}, const QByteArray &before = {})
    {
        if (!from.isEmpty() && !m_socket.bind(QHostAddress(from), 0))
            return false;
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!m_socket.waitForConnected(3000))
            return false;
        m_socket.write(before + frame::encode(*JsonHelper::GetUtf8(handshake)));
        return m_socket.waitForBytesWritten(3000);
    }
    // The next frame, or a null array on timeout or close.
    QByteArray next(int timeoutMs = 3000) { return readFrame(m_socket, timeoutMs, &m_closed); }
    // The next frame that is not an acknowledge request, decoded as an envelope.
    std::optional<DataClass> nextEnvelope(int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QByteArray body = next(timeoutMs - int(t.elapsed()));
            if (body.isNull())
                return std::nullopt;
            auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
            if (d && d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
                continue;
            return d;
        }
        return std::nullopt;
    }
    void send(const QByteArray &body)
    {
        m_socket.write(frame::encode(body));
        m_socket.waitForBytesWritten(1000);
    }
    void send(const DataClass &d) { send(*JsonHelper::GetUtf8(d)); }
    void sendGameRequest(int code)
    {
        DataClass d;
        d.account.reset();
        d.gameRequest = code;
        send(d);
    }
    // True when the server closes the pipeline within the time.
    bool waitClosed(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
            m_socket.waitForReadyRead(qMax(1, timeoutMs - int(t.elapsed())));
            m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }
    void close() { m_socket.abort(); }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    bool m_closed = false;
};

// A pipeline's game messages, each as its envelope and its game record.
template <class Game> struct GameMessages
{
    QList<DataClass> envelopes;
    QList<Game> games;
};

// Reads game messages (acknowledge requests skipped) until `stop(envelope, game record)` holds
// or the time runs out.
template <class Game, class Pred> GameMessages<Game> readGameUntil(Pipe &p, Pred stop, int timeoutMs = 5000)
{
    GameMessages<Game> heard;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        const QByteArray body = p.next(timeoutMs - int(t.elapsed()));
        if (body.isNull())
            break;
        const auto d = JsonHelper::GetObject<DataClass>(QString::fromUtf8(body));
        const auto g = JsonHelper::GetObject<Game>(QString::fromUtf8(body));
        if (!d || !g || d->gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
            continue;
        heard.envelopes.append(*d);
        heard.games.append(*g);
        if (stop(*d, *g))
            break;
    }
    return heard;
}

class ServerFixture
{
    QTemporaryDir m_dir; // first: it must outlive the server

public:
    ServerFixture() { options = fastOptions(m_dir.filePath(QStringLiteral("server.db"))); }
    bool start() { return server.start(options); }
    void restart()
    {
        server.stop();
        QVERIFY2(server.start(options), qPrintable(server.errorString()));
    }
    quint16 port() const { return server.port(); }
    QString dbPath() const { return options.db; }

    Account guest()
    {
        const auto r = exchange(port(), envelope(Codes::REQUEST_REGISTER_GUEST_USER));
        if (!r || r->response != Codes::RESPONSE_OK || !r->account)
            return {};
        return Account { r->account->id, r->account->credential, r->account->gamerTag };
    }
    // A full account with a chosen gamer tag and password.
    Account member(const QString &tag, const QString &password = QStringLiteral("secret12"))
    {
        Account a = guest();
        DataClass d = session(a, Codes::REQUEST_COMPLETE_ACCOUNT_INFO);
        d.account->gamerTag = tag;
        d.account->password = password;
        const auto r = exchange(port(), d);
        if (!r || r->response != Codes::RESPONSE_OK)
            return {};
        a.gamerTag = tag;
        return a;
    }
    std::optional<DataClass> call(const Account &a, int code) { return exchange(port(), session(a, code)); }
    // Rights named by gamer tag go to the accounts holding the tags when the settings are read:
    // a test that makes those accounts after the start reads the settings again.
    bool bindRights() { return server.reloadSettings().applied; }
    AccountData state(const Account &a)
    {
        const auto r = call(a, 0);
        return r && r->account ? *r->account : AccountData();
    }

    ServerOptions options;
    GameServer server;
};

} // namespace lumeno::test
