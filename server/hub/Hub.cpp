#include "hub/Hub.h"

#include "IoWorker.h"
#include "Logging.h"
#include "Lotteries.h"
#include "PushTrace.h"
#include "Secrets.h"
#include "ServerContext.h"
#include "ServerTexts.h"
#include "StoreWriter.h"
#include "cluster/ClusterLink.h"
#include "handlers/RequestContext.h"
#include "hub/Lobby.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/ChatRoomClass.h"

#include <QScopeGuard>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>

namespace lumeno::server {

namespace {
// Gathering lobbies of one game a newcomer is matched against.
constexpr int kMatchmakingScan = 32;
// How often lobbies gathering apart are looked at again: a small part of the bot wait.
constexpr int kMatchmakingTickMs = 250;

// A message that cannot be serialised becomes an empty array, which send() and sendMany() drop.
QByteArray encode(const DataClass &msg)
{
    return JsonHelper::GetUtf8(msg).value_or(QByteArray());
}

// Base for messages to a pipeline that has no lobby; account and platform are emptied, the same
// way Lobby::base() does it.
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
    // The colour depends on the id alone, so live lines and replayed history agree: owner 8 gives
    // 8 % 6 = 2, the third colour.
    static const char *const colors[] = { "#F5B041", "#5DADE2", "#58D68D", "#EC7063", "#AF7AC5", "#F4D03F" };
    m.ownerNameColor = QString::fromLatin1(colors[qAbs(ownerId) % 6]);
    m.messageColor = QStringLiteral("#FFFFFF");
    m.backgroundColor = QStringLiteral("#2C3E50");
}

const QString kChatActivity = ServerTexts::chatRoomActivity();
} // namespace

Hub::Hub(ServerContext &server, Store &store, StoreWriter &writer, QObject *parent)
    : QObject(parent)
    , m_server(server)
    , m_writer(writer)
    , m_tasks(this)
    , m_chatLimit(server.options.chatLines, server.options.chatIntervalMs)
    , m_pruneJob(QStringLiteral("score-events-pruning"), 3600 * 1000,
          server.options.nodeId + QLatin1Char('@') + QString::number(Clock::instance().epochMs()),
          server.options.clustered())
{
    m_bots = store.bots();
    m_recentChat = store.recentChat(server.options.chatHistory);
    m_drawTimer.setSingleShot(true);
    m_drawTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_drawTimer, &QTimer::timeout, this, &Hub::drawWhenDue);
    connect(&m_pruneTimer, &QTimer::timeout, this, &Hub::pruneScores);
    m_pruneTimer.start(int(m_pruneJob.periodMs()));
    connect(&m_matchTimer, &QTimer::timeout, this, &Hub::matchWaitingLobbies);
    connect(&m_keepTimer, &QTimer::timeout, this, &Hub::saveKeptData);
    if (!server.options.keptData.isEmpty())
        m_keepTimer.start(60 * 1000);
    // Once the server serves: a node of a hub has made the job table by then.
    QMetaObject::invokeMethod(this, &Hub::pruneScores, Qt::QueuedConnection);
    const auto running = store.runningLottery();
    scheduleDraw(running ? running->finishTime : Clock::instance().epochMs());
}

// Lobbies are created without a QObject parent, so the hub must delete them. Those that went
// through lobbyGone() have already left the table and are not deleted twice.
Hub::~Hub()
{
    qDeleteAll(m_lobbies);
}

const PipeInfo *Hub::pipe(quint64 id) const
{
    auto it = m_pipes.constFind(id);
    return it == m_pipes.cend() ? nullptr : &it->info;
}

int Hub::gatheringCount(const QString &gameKey) const
{
    auto it = m_gathering.constFind(gameKey);
    return it == m_gathering.cend() ? 0 : int(it->size());
}

void Hub::write(std::function<void(Store &)> job)
{
    m_writer.post(std::move(job));
}

// The job runs on the writer's side and only its bool travels back; done is posted, so it may
// touch hub and lobby state without locks. By then a lobby may be gone, which is why callers look
// it up by id.
void Hub::write(std::function<bool(Store &)> job, std::function<void(bool)> done)
{
    m_writer.post([this, job = std::move(job), done = std::move(done)](Store &store) mutable {
        const bool ok = job(store);
        post([done = std::move(done), ok] { done(ok); });
    });
}

void Hub::attach(const PipeInfo &info)
{
    Pipe &p = m_pipes[info.id];
    p.info = info;
    m_byUser.insert(info.userId, info.id);
    if (info.prepareCode == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER) {
        joinChat(p);
        return;
    }
    presenceJoin(p, info.gameKey, info.gameKey); // the activity is put into words when read
    // The player's rating in the game chooses the lobby and sets the bots; it is read off this
    // thread, and the player is seated (or carried to the node that gathers the game) when it
    // is there (with the initial rating when the read failed). What the pipeline says
    // meanwhile waits for the seat; a pipeline lost meanwhile is not seated.
    p.placing = true;
    auto row = std::make_shared<RatingRow>();
    const int user = info.userId;
    const QString game = info.gameKey;
    const quint64 id = info.id;
    write([row, user, game](Store &store) { return store.readRating(user, game, *row); },
        [this, row, id](bool read) {
            auto it = m_pipes.find(id);
            if (it == m_pipes.end())
                return;
            if (read)
                it->info.rating = { row->rating, row->deviation, row->volatility };
            place(*it);
        });
}

void Hub::place(Pipe &p)
{
    ClusterLink *cluster = m_server.cluster;
    if (!cluster) {
        placed(p.info.id, QString());
        return;
    }
    // The match may gather on another node: ask which, then seat or carry the player.
    const quint64 id = p.info.id;
    cluster->pickHost(
        p.info.gameKey, m_server.options.botWaitMs, [this, id](const QString &host) { placed(id, host); });
}

void Hub::placed(quint64 id, const QString &host)
{
    auto it = m_pipes.find(id);
    if (it == m_pipes.end() || !it->placing)
        return;
    it->placing = false;
    const QList<QByteArray> early = std::exchange(it->early, {});
    ClusterLink *cluster = m_server.cluster;
    if (!cluster || host == cluster->node() || !cluster->alive(host)) {
        joinLobby(*it);
    } else {
        it->host = host;
        it->carriedFee = it->info.cupsPaid;
        cluster->attach(host, it->info);
        it->info.cupsPaid = 0; // the match's node gives it back if the player leaves before the match
    }
    IoWorker *carrier = it->host.isEmpty() ? nullptr : it->info.worker;
    for (const QByteArray &body : early)
        message(id, body);
    if (carrier) // from now on the player's messages go to the match's node from their I/O thread
        carrier->post([carrier, id, host] { carrier->carryTo(id, host); });
}

void Hub::presenceJoin(const Pipe &p, const QString &activity, const QString &gameKey)
{
    m_server.presence.join(p.info.userId, activity, gameKey);
    if (ClusterLink *cluster = m_server.cluster)
        cluster->presence(p.info.userId, activity, gameKey, true);
}

void Hub::presenceLeave(const Pipe &p, const QString &gameKey)
{
    m_server.presence.leave(p.info.userId, gameKey);
    if (ClusterLink *cluster = m_server.cluster)
        cluster->presence(p.info.userId, QString(), gameKey, false);
}

QList<Hub::PresenceEntry> Hub::ownPresence() const
{
    QHash<QPair<int, QString>, PresenceEntry> byUser;
    for (const Pipe &p : m_pipes) {
        if (!p.info.node.isEmpty())
            continue;
        const QString activity = p.chat ? kChatActivity : p.info.gameKey;
        PresenceEntry &e = byUser[{ p.info.userId, activity }];
        e.userId = p.info.userId;
        e.activity = activity;
        e.gameKey = p.chat ? QString() : p.info.gameKey;
        ++e.pipes;
    }
    return byUser.values();
}

void Hub::carriedAttach(const PipeInfo &info)
{
    const QPair<QString, quint64> key { info.node, info.originPipe };
    if (m_carried.contains(key))
        return;
    PipeInfo here = info;
    here.id = m_server.nextPipeId.fetch_add(1);
    here.worker = nullptr;
    m_carried.insert(key, here.id);
    Pipe &p = m_pipes[here.id];
    p.info = here;
    m_byUser.insert(here.userId, here.id);
    joinLobby(p);
}

void Hub::carriedMessage(const QString &node, quint64 originPipe, const QByteArray &body)
{
    if (const quint64 id = m_carried.value({ node, originPipe }))
        message(id, body);
}

void Hub::carriedDetached(const QString &node, quint64 originPipe)
{
    if (const quint64 id = m_carried.value({ node, originPipe }))
        detached(id);
}

void Hub::deliverKeepAlive(quint64 pipe, const QByteArray &frame)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend() || !it->info.worker)
        return;
    IoWorker *w = it->info.worker;
    w->post([w, pipe, frame] { w->setKeepAlive(pipe, frame); });
}

void Hub::deliverClose(quint64 pipe)
{
    auto it = m_pipes.constFind(pipe);
    if (it != m_pipes.cend() && it->info.worker)
        closePipe(pipe);
}

void Hub::remoteChat(const ChatRow &row, const QByteArray &frame)
{
    m_recentChat.append(row);
    while (m_recentChat.size() > qMax(0, m_server.options.chatHistory))
        m_recentChat.removeFirst();
    m_historyFrame.clear();
    for (IoWorker *w : m_server.workers)
        w->post([w, frame] { w->roomBroadcast(frame); });
}

void Hub::nodeGone(const QString &node)
{
    QList<quint64> ownThere, carriedFrom;
    for (auto it = m_pipes.cbegin(); it != m_pipes.cend(); ++it) {
        if (it->host == node)
            ownThere.append(it.key());
        else if (it->info.node == node)
            carriedFrom.append(it.key());
    }
    for (quint64 id : std::as_const(carriedFrom))
        detached(id);
    for (quint64 id : std::as_const(ownThere)) {
        Pipe &p = m_pipes[id];
        // The match never ended: its entry fee comes back, as for a match that never starts
        // (once: a fee the match kept before its node died has no record left).
        if (std::exchange(p.carriedFee, 0) > 0)
            refundFee(feeKey(p.info));
        p.host.clear();
        closePipe(id);
    }
}

void Hub::applyModeration(int action, int userId, const QString &text, qint64 until)
{
    switch (Moderation(action)) {
    case Moderation::Warn:
        localWarn(userId, text);
        return;
    case Moderation::Kick:
        localKick(userId);
        return;
    case Moderation::Mute:
        localMute(userId, until);
        return;
    }
}

const QByteArray &Hub::historyFrame()
{
    // An empty frame means stale. chatMessage() clears it after each new line and the next player
    // to join pays for the rebuild, so a busy room with no arrivals never encodes its history.
    if (m_historyFrame.isEmpty()) {
        ChatRoomClass recent;
        recent.gameRequest = Codes::GAME_REQUEST_CR_SET_LAST_MESSAGES;
        QList<MessageClass> lines;
        for (const ChatRow &row : std::as_const(m_recentChat)) {
            MessageClass m;
            m.ownerID = row.ownerId;
            m.ownerName = row.ownerName;
            m.message = row.message;
            m.time = row.at;
            applyLooks(m, row.ownerId);
            lines.append(m);
        }
        recent.lastMessages = lines;
        m_historyFrame = frame::encode(JsonHelper::GetUtf8(recent).value_or(QByteArray()));
    }
    return m_historyFrame;
}

void Hub::joinChat(Pipe &p)
{
    p.chat = true;
    presenceJoin(p, kChatActivity, QString());
    static const QByteArray hello = [] {
        DataClass d = bare();
        d.response = Codes::RESPONSE_OK;
        return frame::encode(encode(d));
    }();
    static const QByteArray ack = [] {
        DataClass d = bare();
        d.gameRequest = Codes::GAME_REQUEST_GB_ACKNOWLEDGE;
        return frame::encode(encode(d));
    }();
    // The greeting and the history go out before the first relayed line: the worker counts the
    // pipeline as a member only once it has sent them.
    IoWorker *w = p.info.worker;
    const quint64 id = p.info.id;
    const QList<QByteArray> frames { hello, historyFrame() };
    w->post([w, id, frames] {
        w->setKeepAlive(id, ack);
        w->joinRoom(id, frames);
    });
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
    text = ServerTexts::clipped(text.trimmed(), 300).trimmed(); // a cut may end in a space
    if (text.isEmpty())
        return;
    if (muted(p.info.id)) {
        toast(p.info.id, Text::Muted);
        return;
    }
    if (!chatAllowed(p.info.id))
        return;
    const qint64 now = Clock::instance().epochMs();
    const ChatRow row { p.info.userId, p.info.gamerTag, text, now };
    const int keep = m_server.options.chatKeptLines;
    write([row, keep](Store &store) { store.addChat(row, keep); });
    m_recentChat.append(row);
    while (m_recentChat.size() > qMax(0, m_server.settings()->chatHistory))
        m_recentChat.removeFirst();
    m_historyFrame.clear();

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
    // Encoded once; each I/O thread gets one task and sends it to its own members.
    const QByteArray f = frame::encode(JsonHelper::GetUtf8(out).value_or(QByteArray()));
    for (IoWorker *w : m_server.workers)
        w->post([w, f] { w->roomBroadcast(f); });
    if (ClusterLink *cluster = m_server.cluster)
        cluster->chat(row, f);
}

bool Hub::backToMatch(Pipe &p, Lobby &lobby)
{
    quint64 replaced = 0;
    const int seat = lobby.rejoin(p.info, &replaced);
    if (seat < 0)
        return false;
    p.lobbyId = lobby.id();
    p.seat = seat;
    p.info.cupsPaid = 0;
    p.info.returning = false;
    // The newer pipeline wins: the one that held the seat until now is closed, and its end
    // no longer concerns the match.
    if (replaced != 0 && replaced != p.info.id) {
        auto old = m_pipes.find(replaced);
        if (old != m_pipes.end()) {
            old->lobbyId = 0;
            old->seat = -1;
            closePipe(replaced);
        }
    }
    return true;
}

void Hub::closeOlderPipes(const Pipe &p)
{
    for (quint64 other : m_byUser.values(p.info.userId)) {
        if (other == p.info.id)
            continue;
        auto it = m_pipes.find(other);
        if (it == m_pipes.end() || it->chat || it->info.gameKey != p.info.gameKey)
            continue;
        Lobby *l = m_lobbies.value(it->lobbyId);
        if (l && l->phase() != Lobby::Phase::Gathering)
            continue; // a match of its own that has begun, or its result on screen
        if (l) {
            // Out of the gathering lobby now, its fee given back there.
            const int seat = std::exchange(it->seat, -1);
            it->lobbyId = 0;
            l->onLost(seat, other);
        }
        closePipe(other);
    }
}

void Hub::payThenJoin(Pipe &p)
{
    p.placing = true;
    p.info.returning = false;
    const auto settings = m_server.settings();
    const qint64 now = Clock::instance().epochMs();
    const FeeKey key = feeKey(p.info);
    const EntryFee record { key.node, key.pipe, p.info.userId,
        ServerContext::entryFee(*settings, p.info.gameKey), p.info.gameKey, now };
    const CupRule rule { settings->cupCap, settings->cupIntervalMs() };
    auto paid = std::make_shared<int>(0);
    const quint64 id = p.info.id;
    write(
        [record, rule, now, paid](Store &store) {
            const auto me = store.account(record.accountId);
            if (!me)
                return false;
            if (me->premiumUntil > now || record.cups <= 0)
                return true;
            if (!store.takeEntryFee(record, rule, now))
                return false;
            *paid = record.cups;
            return true;
        },
        [this, id, key, paid](bool ok) {
            auto it = m_pipes.find(id);
            if (it == m_pipes.end()) {
                if (*paid > 0)
                    refundFee(key);
                return;
            }
            if (!ok) {
                DataClass no = bare();
                no.response = Codes::RESPONSE_LOW_POINTS;
                no.message = ServerTexts::text(Text::NeedCup, it->info.language);
                send(id, encode(no));
                closePipe(id);
                return;
            }
            it->info.cupsPaid = *paid;
            placed(id, QString());
        });
}

bool Hub::takeMatchOverNote(int userId, const QString &gameKey)
{
    auto it = m_matchOver.find({ userId, gameKey });
    if (it == m_matchOver.end())
        return false;
    const bool due = *it >= Clock::instance().epochMs();
    m_matchOver.erase(it);
    return due;
}

void Hub::noteMatchOver(int userId, const QString &gameKey)
{
    // Long enough for a player to find their connection again and ask to go back.
    constexpr qint64 kHeardForMs = 30 * 60 * 1000;
    const qint64 now = Clock::instance().epochMs();
    if (m_matchOver.size() >= 4096) {
        for (auto it = m_matchOver.begin(); it != m_matchOver.end();)
            it = *it < now ? m_matchOver.erase(it) : std::next(it);
    }
    m_matchOver.insert({ userId, gameKey }, now + kHeardForMs);
}

void Hub::joinLobby(Pipe &p)
{
    const QString &game = p.info.gameKey;
    // A seat this account holds in a running match of the game: the pipeline goes back to it.
    if (Lobby *held = m_lobbies.value(m_server.matchSeats.lobbyOf(p.info.userId, game))) {
        if (held->gameKey() == game && backToMatch(p, *held))
            return;
    }
    if (p.info.returning) {
        payThenJoin(p);
        return;
    }
    closeOlderPipes(p);
    const bool over = takeMatchOverNote(p.info.userId, game);
    Lobby *lobby = nullptr;
    auto queue = m_gathering.find(game);
    if (queue != m_gathering.end()) {
        // The lobby whose people are rated closest to the newcomer, among those whose window
        // (wider the longer they have waited) takes them; the oldest of equally close ones.
        // Only the oldest few are looked at, so a join stays cheap however many gather.
        const qint64 now = Clock::instance().epochMs();
        const double rating = p.info.rating.rating;
        double closest = 0.0;
        int looked = 0;
        for (Lobby *l : *queue) {
            if (++looked > kMatchmakingScan)
                break;
            if (!l->accepts(p.info.userId))
                continue;
            const double distance = qAbs(l->tableRating() - rating);
            if (distance <= l->ratingWindow(now) && (!lobby || distance < closest)) {
                lobby = l;
                closest = distance;
            }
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
        const int id = m_nextLobbyId++;
        lobby = new Lobby(*this, id, game, std::move(engine));
        m_lobbies.insert(id, lobby);
        lobbyOpenChanged(lobby, true);
    }
    p.lobbyId = lobby->id();
    const quint64 id = p.info.id;
    const int seat = lobby->seatHuman(p.info);
    // Seating may have sent messages that ended the pipeline's entry; look it up again.
    auto it = m_pipes.find(id);
    if (it != m_pipes.end()) {
        it->seat = seat;
        it->info.cupsPaid = 0; // the lobby gives them back if the player leaves before the match
        if (over)
            toast(id, Text::MatchOver);
    }
}

FeeKey Hub::feeKey(const PipeInfo &info) const
{
    if (!info.node.isEmpty())
        return FeeKey { info.node, info.originPipe };
    return FeeKey { m_server.options.nodeId, info.id };
}

void Hub::refundFee(const FeeKey &key)
{
    write([key](Store &store) {
        if (store.refundEntryFee(key) < 0)
            qCWarning(lcServer) << "an entry fee could not be given back; the next start gives it";
    });
}

void Hub::lobbyOpenChanged(Lobby *lobby, bool open)
{
    auto slot = m_gatheringSlot.find(lobby);
    if (open == (slot != m_gatheringSlot.end()))
        return;
    std::list<Lobby *> &queue = m_gathering[lobby->gameKey()];
    if (open) {
        m_gatheringSlot.insert(lobby, queue.insert(queue.end(), lobby));
        if (queue.size() > 1 && !m_matchTimer.isActive())
            m_matchTimer.start(kMatchmakingTickMs);
    } else {
        queue.erase(*slot);
        m_gatheringSlot.erase(slot);
        // Players of this game asking on other nodes no longer come here.
        if (queue.empty() && m_server.cluster)
            m_server.cluster->gatherClosed(lobby->gameKey());
    }
}

void Hub::saveKeptData()
{
    for (const ServerOptions::KeptData &kept : m_server.options.keptData) {
        if (!kept.save)
            continue;
        write([save = kept.save](Store &store) {
            if (!save(store))
                qCWarning(lcServer) << "what a game keeps could not be stored; it is tried again later";
        });
    }
}

void Hub::matchWaitingLobbies()
{
    const qint64 now = Clock::instance().epochMs();
    bool apart = false;
    for (const QString &game : m_gathering.keys()) {
        // The oldest few, as for a newcomer.
        QList<Lobby *> looked;
        for (Lobby *l : m_gathering.value(game)) {
            if (looked.size() >= kMatchmakingScan)
                break;
            looked.append(l);
        }
        std::stable_sort(looked.begin(), looked.end(),
            [](const Lobby *a, const Lobby *b) { return a->createdMs() < b->createdMs(); });
        // The youngest first: its people go to the closest older lobby whose window takes them.
        for (int j = int(looked.size()) - 1; j > 0; --j) {
            Lobby *young = looked[j];
            if (!young->onlyPeopleWaiting())
                continue;
            Lobby *into = nullptr;
            double closest = 0.0;
            for (int i = 0; i < j; ++i) {
                Lobby *old = looked[i];
                if (!old->hasRoomFor(*young))
                    continue;
                const double distance = qAbs(old->tableRating() - young->tableRating());
                if (distance <= old->ratingWindow(now) && (!into || distance < closest)) {
                    into = old;
                    closest = distance;
                }
            }
            if (!into)
                continue;
            const int target = into->id();
            for (const auto &[pipe, seat] : young->moveInto(*into)) {
                auto it = m_pipes.find(pipe);
                if (it != m_pipes.end()) {
                    it->lobbyId = target;
                    it->seat = seat;
                }
            }
        }
        apart = apart || m_gathering.value(game).size() > 1;
    }
    if (!apart)
        m_matchTimer.stop();
}

void Hub::message(quint64 id, const QByteArray &body, qint64 readNs)
{
    auto it = m_pipes.find(id);
    if (it == m_pipes.end())
        return;
    // What the hub sends while it handles the message names the moment the message was read.
    m_handlingReadNs = readNs;
    const auto handled = qScopeGuard([this] { m_handlingReadNs = 0; });
    if (it->placing) {
        it->early.append(body);
    } else if (!it->host.isEmpty()) {
        if (ClusterLink *cluster = m_server.cluster)
            cluster->fromPipe(it->host, id, body);
    } else if (it->chat) {
        chatMessage(*it, body);
    } else if (Lobby *l = m_lobbies.value(it->lobbyId)) {
        l->onMessage(it->seat, body);
    }
}

void Hub::detached(quint64 id)
{
    auto it = m_pipes.find(id);
    if (it == m_pipes.end())
        return;
    const Pipe p = *it;
    m_pipes.erase(it);
    m_byUser.remove(p.info.userId, id);
    if (p.info.node.isEmpty())
        presenceLeave(p, p.chat ? QString() : p.info.gameKey);
    else
        m_carried.remove({ p.info.node, p.info.originPipe });
    if (p.chat)
        return;
    if (!p.host.isEmpty()) {
        if (ClusterLink *cluster = m_server.cluster)
            cluster->detach(p.host, id);
        return;
    }
    if (Lobby *l = m_lobbies.value(p.lobbyId)) {
        l->onLost(p.seat, id);
    } else if (p.info.cupsPaid > 0 && p.lobbyId == 0) {
        refundFee(feeKey(p.info));
    }
}

// A toast travels in a full envelope, so it carries the lobby's current state and loading
// percentage instead of default ones.
DataClass Hub::baseFor(const Pipe &p) const
{
    if (const Lobby *l = m_lobbies.value(p.lobbyId))
        return l->base();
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
    localWarn(userId, text);
    if (ClusterLink *cluster = m_server.cluster)
        cluster->moderation(int(Moderation::Warn), userId, text, 0);
}

void Hub::kick(int userId)
{
    localKick(userId);
    if (ClusterLink *cluster = m_server.cluster)
        cluster->moderation(int(Moderation::Kick), userId, QString(), 0);
}

void Hub::mute(int userId, qint64 until)
{
    localMute(userId, until);
    if (ClusterLink *cluster = m_server.cluster)
        cluster->moderation(int(Moderation::Mute), userId, QString(), until);
}

void Hub::localWarn(int userId, const QString &text)
{
    for (quint64 pipe : m_byUser.values(userId)) {
        if (text.isEmpty())
            toast(pipe, Text::Warned);
        else
            toast(pipe, text);
    }
}

void Hub::localKick(int userId)
{
    for (quint64 pipe : m_byUser.values(userId)) {
        // Removed from the match: the seat is not kept for a pipeline that comes back.
        auto it = m_pipes.constFind(pipe);
        if (Lobby *l = it != m_pipes.cend() ? m_lobbies.value(it->lobbyId) : nullptr)
            l->giveUp(it->seat);
        toast(pipe, Text::Removed);
        closePipe(pipe);
    }
}

void Hub::localMute(int userId, qint64 until)
{
    for (quint64 pipe : m_byUser.values(userId))
        m_pipes[pipe].info.mutedUntil = until;
}

// The mute ends by itself once the clock reaches mutedUntil; an unknown pipeline counts as not
// muted.
bool Hub::muted(quint64 pipe) const
{
    auto it = m_pipes.constFind(pipe);
    return it != m_pipes.cend() && it->info.mutedUntil > Clock::instance().epochMs();
}

bool Hub::chatAllowed(quint64 pipe)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend())
        return false;
    const int user = it->info.userId;
    const int droppedBefore = m_chatLimit.dropped(user);
    switch (m_chatLimit.take(user, Clock::instance().epochMs())) {
    case ChatLimiter::Verdict::Pass:
        if (droppedBefore > 0)
            qCWarning(lcServer) << "chat limit: account" << user << "slowed down after" << droppedBefore
                                << "lines dropped";
        return true;
    case ChatLimiter::Verdict::FirstDrop: {
        const ServerOptions &o = m_server.options;
        qCWarning(lcServer) << "chat limit: account" << user << "says more than" << o.chatLines << "lines per"
                            << o.chatIntervalMs << "ms; its lines are dropped until it slows down";
        toast(pipe,
            ServerTexts::text(
                Text::SlowDown, it->info.language, { o.chatLines, qMax(1, o.chatIntervalMs / 1000) }));
        return false;
    }
    case ChatLimiter::Verdict::Drop:
        return false;
    }
    return false;
}

void Hub::send(quint64 pipe, const QByteArray &body)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend() || body.isEmpty())
        return;
    IoWorker *w = it->info.worker;
    const QByteArray f = frame::encode(body);
    if (!w) {
        if (ClusterLink *cluster = m_server.cluster)
            cluster->toPipes(it->info.node, { it->info.originPipe }, f);
        return;
    }
    if (m_server.options.tracePushes) {
        w->post([w, pipe, f, head = traceHead(*it)] { w->sendTracedToMany({ pipe }, f, head); });
        return;
    }
    w->post([w, pipe, f] { w->sendTo(pipe, f); });
}

QByteArray Hub::traceHead(const Pipe &p) const
{
    const Lobby *lobby = m_lobbies.value(p.lobbyId);
    static constexpr const char *kPhases[]
        = { "gathering", "waiting_ready", "playing", "awarding", "finished", "closed" };
    const char *phase = p.chat ? "chat" : lobby ? kPhases[int(lobby->phase())] : "none";
    return PushTrace::head(
        p.lobbyId, lobby ? lobby->gameKey() : p.info.gameKey, phase, m_handlingReadNs, PushTrace::nowNs());
}

void Hub::sendMany(const QVector<quint64> &pipes, const QByteArray &body)
{
    if (body.isEmpty() || pipes.isEmpty())
        return;
    const QByteArray f = frame::encode(body);
    // One task per I/O thread that holds any of the pipelines.
    QVarLengthArray<QPair<IoWorker *, QVector<quint64>>, 4> groups;
    // Pipelines carried from other nodes: one message per node.
    QVarLengthArray<QPair<QString, QList<quint64>>, 2> nodes;
    for (quint64 pipe : pipes) {
        auto it = m_pipes.constFind(pipe);
        if (it == m_pipes.cend())
            continue;
        IoWorker *w = it->info.worker;
        if (!w) {
            qsizetype n = 0;
            while (n < nodes.size() && nodes[n].first != it->info.node)
                ++n;
            if (n == nodes.size())
                nodes.append({ it->info.node, {} });
            nodes[n].second.append(it->info.originPipe);
            continue;
        }
        qsizetype g = 0;
        while (g < groups.size() && groups[g].first != w)
            ++g;
        if (g == groups.size())
            groups.append({ w, {} });
        groups[g].second.append(pipe);
    }
    // Every pipeline of a sendMany sits in the same lobby: one trace for them all.
    const QByteArray head = m_server.options.tracePushes && !groups.isEmpty()
        ? traceHead(*m_pipes.constFind(groups[0].second[0]))
        : QByteArray();
    for (auto &g : groups) {
        IoWorker *w = g.first;
        if (!head.isEmpty())
            w->post([w, ids = std::move(g.second), f, head] { w->sendTracedToMany(ids, f, head); });
        else
            w->post([w, ids = std::move(g.second), f] { w->sendToMany(ids, f); });
    }
    if (ClusterLink *cluster = m_server.cluster)
        for (const auto &n : nodes)
            cluster->toPipes(n.first, n.second, f);
}

void Hub::sendBatch(quint64 pipe, const QList<QByteArray> &bodies)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend() || bodies.isEmpty())
        return;
    QByteArray frames;
    for (const QByteArray &body : bodies)
        frames += frame::encode(body);
    IoWorker *w = it->info.worker;
    if (!w) {
        if (ClusterLink *cluster = m_server.cluster)
            cluster->toPipes(it->info.node, { it->info.originPipe }, frames);
        return;
    }
    w->post([w, pipe, frames] { w->sendTo(pipe, frames); });
}

void Hub::setKeepAlive(quint64 pipe, const QByteArray &body)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend())
        return;
    IoWorker *w = it->info.worker;
    const QByteArray f = frame::encode(body);
    if (!w) {
        if (ClusterLink *cluster = m_server.cluster)
            cluster->keepAlive(it->info.node, it->info.originPipe, f);
        return;
    }
    w->post([w, pipe, f] { w->setKeepAlive(pipe, f); });
}

void Hub::closePipe(quint64 pipe)
{
    auto it = m_pipes.constFind(pipe);
    if (it == m_pipes.cend())
        return;
    IoWorker *w = it->info.worker;
    if (!w) {
        if (ClusterLink *cluster = m_server.cluster)
            cluster->close(it->info.node, it->info.originPipe);
        return;
    }
    w->post([w, pipe] { w->closePipe(pipe); });
}

// Starts at a random bot and walks the list once, wrapping round: with 5 bots and start 3 the
// order is 3, 4, 0, 1, 2. The pointer leads into m_bots, which is filled in the constructor and
// not altered later.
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
    // Makes a second call for the same lobby harmless.
    if (m_lobbies.value(lobby->id()) != lobby)
        return;
    lobbyOpenChanged(lobby, false);
    // From here lobby(id) returns null, which is how late database answers learn that the match is
    // over. The deletion is deferred because the lobby calls this from inside its own methods.
    m_lobbies.remove(lobby->id());
    // The pipelines that still name it find no lobby by that id any more.
    lobby->deleteLater();
}

void Hub::scheduleDraw(qint64 finishTime)
{
    // Armed for the lottery's own finish, so the draw comes at that moment. A long wait is cut
    // at the check interval: the finish is then read from the store again, in case another node
    // drew the lottery or an operator moved its finish meanwhile, and a clock set while the
    // timer waited is noticed too.
    const qint64 longest = qMax<qint64>(10, m_server.settings()->lotteryCheckMs);
    const qint64 wait = std::clamp<qint64>(finishTime - Clock::instance().epochMs(), 0, longest);
    m_drawTimer.start(int(wait));
}

void Hub::pruneScores()
{
    write([job = m_pruneJob](Store &store) {
        const qint64 now = Clock::instance().epochMs();
        job.run(store, now, [now](Store &s) { return s.pruneScoreEvents(now - BoardPeriods::kKeptMs); });
    });
}

void Hub::drawWhenDue()
{
    // The writer's queue is run out before the hub goes, so the hub outlives this job.
    Hub *hub = this;
    write([settings = m_server.settings(), hub, metrics = &m_server.metrics](Store &store) {
        if (Lotteries::drawIfDue(store, *settings, Clock::instance().epochMs()))
            metrics->lotteryDrawn();
        // The running lottery's finish (the next one's after a draw), or a little later when
        // the draw could not be written.
        constexpr qint64 kRetryMs = 5000;
        const qint64 now = Clock::instance().epochMs();
        const auto running = store.runningLottery();
        const qint64 next = running && running->finishTime > now ? running->finishTime : now + kRetryMs;
        QMetaObject::invokeMethod(
            hub, [hub, next] { hub->scheduleDraw(next); }, Qt::QueuedConnection);
    });
}

} // namespace lumeno::server
