#include "hub/Hub.h"

#include "IoWorker.h"
#include "Logging.h"
#include "Lotteries.h"
#include "Secrets.h"
#include "ServerContext.h"
#include "ServerTexts.h"
#include "hub/Lobby.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/ChatRoomClass.h"

namespace lumeno::server {

namespace {
QByteArray encode(const DataClass &msg)
{
    return JsonHelper::GetUtf8(msg).value_or(QByteArray());
}

DataClass bare()
{
    DataClass msg;
    msg.account.reset();
    msg.platform.clear();
    return msg;
}

// A stable look for each player's chat lines.
void applyLooks(MessageClass &m, int ownerId)
{
    static const char *const colors[] = { "#F5B041", "#5DADE2", "#58D68D", "#EC7063", "#AF7AC5", "#F4D03F" };
    m.ownerNameColor = QString::fromLatin1(colors[qAbs(ownerId) % 6]);
    m.messageColor = QStringLiteral("#FFFFFF");
    m.backgroundColor = QStringLiteral("#2C3E50");
}

const QString kChatActivity = ServerTexts::chatRoomActivity();
} // namespace

Hub::Hub(ServerContext &server, Store &store, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_store(store)
{
    m_bots = m_store.bots();
    connect(&m_lotteryTimer, &QTimer::timeout, this, &Hub::checkLotteries);
    m_lotteryTimer.start(qMax(10, server.options.lotteryCheckMs));
}

Hub::~Hub()
{
    qDeleteAll(m_lobbies);
}

const PipeInfo *Hub::pipe(quint64 id) const
{
    auto it = m_pipes.constFind(id);
    return it == m_pipes.cend() ? nullptr : &it->info;
}

void Hub::attach(const PipeInfo &info)
{
    Pipe &p = m_pipes[info.id];
    p.info = info;
    m_byUser.insert(info.userId, info.id);
    if (info.prepareCode == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)
        joinChat(p);
    else
        joinLobby(p);
}

void Hub::joinChat(Pipe &p)
{
    p.chat = true;
    m_chat.insert(p.info.id);
    m_server.presence.join(p.info.userId, kChatActivity, QString());
    DataClass hello = bare();
    hello.response = Codes::RESPONSE_OK;
    send(p.info.id, encode(hello));
    ChatRoomClass recent;
    recent.gameRequest = Codes::GAME_REQUEST_CR_SET_LAST_MESSAGES;
    QList<MessageClass> lines;
    for (const ChatRow &row : m_store.recentChat(m_server.options.chatHistory)) {
        MessageClass m;
        m.ownerID = row.ownerId;
        m.ownerName = row.ownerName;
        m.message = row.message;
        m.time = row.at;
        applyLooks(m, row.ownerId);
        lines.append(m);
    }
    recent.lastMessages = lines;
    send(p.info.id, JsonHelper::GetUtf8(recent).value_or(QByteArray()));
    DataClass ack = bare();
    ack.gameRequest = Codes::GAME_REQUEST_GB_ACKNOWLEDGE;
    setKeepAlive(p.info.id, encode(ack));
}

void Hub::chatMessage(Pipe &p, const QByteArray &body)
{
    std::optional<ChatRoomClass> in;
    try {
        in = JsonHelper::GetObject<ChatRoomClass>(body);
    } catch (const JsonError &) {
        closePipe(p.info.id);
        return;
    }
    if (!in || in->gameRequest != Codes::GAME_REQUEST_GB_SEND_MESSAGE)
        return;
    QString text
        = in->newMessage && !in->newMessage->message.isEmpty() ? in->newMessage->message : in->message;
    text = text.trimmed().left(300);
    if (text.isEmpty())
        return;
    if (muted(p.info.id)) {
        toast(p.info.id, Text::Muted);
        return;
    }
    const qint64 now = Clock::instance().epochMs();
    m_store.addChat(ChatRow { p.info.userId, p.info.gamerTag, text, now });
    ChatRoomClass out;
    out.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    MessageClass &m = out.newMessage.emplace();
    m.ownerID = p.info.userId;
    m.ownerName = p.info.gamerTag;
    m.message = text;
    m.time = now;
    if (!p.info.title.isEmpty())
        m.title = p.info.title;
    applyLooks(m, p.info.userId);
    const QByteArray bytes = JsonHelper::GetUtf8(out).value_or(QByteArray());
    for (quint64 member : std::as_const(m_chat))
        send(member, bytes);
}

void Hub::joinLobby(Pipe &p)
{
    const QString &game = p.info.gameKey;
    m_server.presence.join(p.info.userId, game, game); // the activity is put into words when read
    Lobby *lobby = nullptr;
    for (Lobby *l : std::as_const(m_lobbies)) {
        if (l->gameKey() == game && l->accepts(p.info.userId)) {
            lobby = l;
            break;
        }
    }
    if (!lobby) {
        const EngineFactory factory = m_server.options.engines.value(game);
        std::unique_ptr<GameEngine> engine = factory ? factory() : nullptr;
        if (!engine) {
            DataClass no = bare();
            no.response = Codes::RESPONSE_NOK;
            no.message = ServerTexts::text(Text::GameNotAvailable, p.info.language);
            send(p.info.id, encode(no));
            closePipe(p.info.id);
            return;
        }
        lobby = new Lobby(*this, m_nextLobbyId++, game, std::move(engine));
        m_lobbies.append(lobby);
    }
    p.lobby = lobby;
    p.seat = lobby->seatHuman(p.info);
    p.info.cupsPaid = 0; // the lobby gives them back if the player leaves before the match
}

void Hub::message(quint64 id, const QByteArray &body)
{
    auto it = m_pipes.find(id);
    if (it == m_pipes.end())
        return;
    if (it->chat)
        chatMessage(*it, body);
    else if (it->lobby)
        it->lobby->onMessage(it->seat, body);
}

void Hub::detached(quint64 id)
{
    auto it = m_pipes.find(id);
    if (it == m_pipes.end())
        return;
    const Pipe p = *it;
    m_pipes.erase(it);
    m_byUser.remove(p.info.userId, id);
    m_server.presence.leave(p.info.userId, p.chat ? QString() : p.info.gameKey);
    if (p.chat)
        m_chat.remove(id);
    else if (p.lobby && m_lobbies.contains(p.lobby))
        p.lobby->onLost(p.seat);
    else if (p.info.cupsPaid > 0 && !p.lobby)
        m_store.refundCups(p.info.userId, p.info.cupsPaid);
}

DataClass Hub::baseFor(const Pipe &p) const
{
    if (p.lobby && m_lobbies.contains(p.lobby))
        return p.lobby->base();
    return bare();
}

void Hub::toast(quint64 pipe, const QString &text)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend())
        return;
    DataClass msg = baseFor(*it);
    msg.toast.emplace().message = text;
    send(pipe, encode(msg));
}

void Hub::toast(quint64 pipe, Text text)
{
    auto it = m_pipes.constFind(pipe);
    if (it != m_pipes.cend())
        toast(pipe, ServerTexts::text(text, it->info.language));
}

void Hub::warn(int userId, const QString &text)
{
    for (quint64 pipe : m_byUser.values(userId)) {
        if (text.isEmpty())
            toast(pipe, Text::Warned);
        else
            toast(pipe, text);
    }
}

void Hub::kick(int userId)
{
    for (quint64 pipe : m_byUser.values(userId)) {
        toast(pipe, Text::Removed);
        closePipe(pipe);
    }
}

void Hub::mute(int userId, qint64 until)
{
    for (quint64 pipe : m_byUser.values(userId))
        m_pipes[pipe].info.mutedUntil = until;
}

bool Hub::muted(quint64 pipe) const
{
    auto it = m_pipes.constFind(pipe);
    return it != m_pipes.cend() && it->info.mutedUntil > Clock::instance().epochMs();
}

void Hub::send(quint64 pipe, const QByteArray &body)
{
    auto it = m_pipes.constFind(pipe);
    if (it != m_pipes.cend() && !body.isEmpty())
        it->info.worker->postSend(pipe, body);
}

void Hub::setKeepAlive(quint64 pipe, const QByteArray &body)
{
    auto it = m_pipes.constFind(pipe);
    if (it != m_pipes.cend())
        it->info.worker->postKeepAlive(pipe, body);
}

void Hub::closePipe(quint64 pipe)
{
    auto it = m_pipes.constFind(pipe);
    if (it != m_pipes.cend())
        it->info.worker->postClose(pipe);
}

const AccountRow *Hub::pickBot(const QSet<int> &exclude)
{
    if (m_bots.isEmpty())
        return nullptr;
    const int start = int(Secrets::randomBelow(quint32(m_bots.size())));
    for (int k = 0; k < m_bots.size(); ++k) {
        const AccountRow &b = m_bots[(start + k) % m_bots.size()];
        if (!exclude.contains(b.id))
            return &b;
    }
    return nullptr;
}

void Hub::lobbyGone(Lobby *lobby)
{
    if (!m_lobbies.removeOne(lobby))
        return;
    for (Pipe &p : m_pipes) {
        if (p.lobby == lobby)
            p.lobby = nullptr;
    }
    lobby->deleteLater();
}

void Hub::checkLotteries()
{
    Lotteries::drawIfDue(m_store, m_server.options, Clock::instance().epochMs());
}

} // namespace lumeno::server
