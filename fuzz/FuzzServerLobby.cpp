// The hub's lobbies, fed what players' pipelines say, from the first seat to the last one
// leaving. The input is a script: its first byte chooses the game, then each step is a byte and
// a message up to the next newline. The step byte's top bits say what happens: 00 the seat
// (low bits) says the message, 01 a player pays the entry fee and joins, 10 the seat's pipeline
// is lost, 11 the seat says its lobby page is open (even low bits) or its game page is
// (odd). Every entry costs one cup. Properties: however the players come, talk and go, each fee
// is settled exactly once: when every pipeline is gone no fee is left recorded and no lobby
// still gathers (a match that began plays on with bots), and when no match ever began every
// player has exactly the cups they started with; no account's cups or coins go below zero.

#include "FuzzCheck.h"
#include "HubWorld.h"

#include "hub/Lobby.h"
#include "protocol/Codes.h"

#include <cstdint>
#include <map>

using namespace lumeno;
using namespace lumeno::fuzz;
using namespace lumeno::server;

namespace {

constexpr int kInputsPerWorld = 400;

bool fresh = false; // the world was made for this input

HubWorld &world()
{
    static int used = 0;
    fresh = false;
    // Never destroyed at exit: the database connections must close before Qt's globals go.
    static HubWorld *w = nullptr;
    if (!w || ++used > kInputsPerWorld) {
        delete w;
        w = new HubWorld([](ServerOptions &o) {
            // Only people: no bot arrives while a lobby gathers, and no wait runs out within a
            // script. A person who leaves a match that began is still taken over by a bot.
            o.botWaitMs = 3600 * 1000;
            o.botArrivalMs = 0;
            o.botArrivalSpreadMs = 0;
            o.fullLobbyMs = 0;
            o.lobbyReadyWaitMs = 3600 * 1000;
            o.gameReadyTimeoutMs = 3600 * 1000;
            o.resultShowMs = 0;
            o.lastMovePausePercent = 0;
            o.botMoveDelayMs = 0;
            for (const QString &key : o.engines.keys())
                o.entryFees.insert(key, 1);
        });
        used = 0;
        fresh = true;
    }
    return *w;
}

struct Seated
{
    quint64 pipe = 0;
    int account = 0;
};

QByteArray lobbyMessage(int gameRequest)
{
    return QByteArrayLiteral("{\"gameRequest\":") + QByteArray::number(gameRequest) + '}';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    quietStart(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    HubWorld &w = world();
    Store &store = w.store();
    Hub &hub = w.hub();
    const QMap<int, QString> &codes = ServerContext::prepareCodes();
    QList<int> offered;
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        if (w.context().gameOffered(it.value()))
            offered.append(it.key());
    if (offered.isEmpty())
        return 0;
    const int prepareCode = offered[data[0] % offered.size()];
    const QString game = codes.value(prepareCode);
    const ServerOptions &o = *w.context().settings();
    const CupRule rule { o.cupCap, o.cupIntervalMs() };
    const qint64 now = HubWorld::clock().epochMs();

    std::map<int, int> cupsBefore;
    for (int i = 0; i < HubWorld::kAccounts; ++i) {
        const auto row = store.account(w.account(i));
        FUZZ_CHECK(row.has_value(), "the account is there");
        cupsBefore[row->id] = row->cups;
    }
    QList<Seated> seated;
    int nextAccount = 0;
    bool began = false;
    // Lobby ids are handed out in order, at most one per step.
    static int nextLobbyId = 1;
    if (fresh)
        nextLobbyId = 1;
    QList<int> lobbies;
    auto watchLobbies = [&] {
        for (int id = nextLobbyId; id < nextLobbyId + 4; ++id) {
            if (hub.lobby(id)) {
                lobbies.append(id);
                nextLobbyId = id + 1;
            }
        }
        for (int id : lobbies) {
            const Lobby *l = hub.lobby(id);
            if (l && l->phase() != Lobby::Phase::Gathering && l->phase() != Lobby::Phase::Closed)
                began = true;
        }
    };

    size_t at = 1;
    for (int steps = 0; at < size && steps < 48; ++steps) {
        const std::uint8_t head = data[at++];
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        const QByteArray body(reinterpret_cast<const char *>(data + at), qsizetype(end - at));
        at = end + 1;
        const int kind = head >> 6;
        const int low = head & 0x3f;
        if (kind == 1) {
            if (nextAccount >= HubWorld::kAccounts)
                continue;
            PipeInfo info = w.pipeline(nextAccount++, prepareCode, game);
            const EntryFee fee { w.context().options.nodeId, info.id, info.userId, 1, game, now };
            if (!store.takeEntryFee(fee, rule, now))
                continue; // refused at the handshake: too few cups
            info.cupsPaid = 1;
            hub.attach(info);
            seated.append({ info.id, info.userId });
        } else if (seated.isEmpty()) {
            continue;
        } else {
            const int i = low % int(seated.size());
            const quint64 pipe = seated[i].pipe;
            if (kind == 0) {
                hub.message(pipe, body);
            } else if (kind == 2) {
                hub.detached(pipe);
                seated.removeAt(i);
            } else {
                hub.message(pipe,
                    lobbyMessage(low % 2 ? Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE
                                         : Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE));
            }
        }
        w.settle();
        watchLobbies();
    }
    for (const Seated &s : seated)
        hub.detached(s.pipe);
    w.settle();

    for (int id : lobbies) {
        const Lobby *l = hub.lobby(id);
        FUZZ_CHECK(!l || l->phase() != Lobby::Phase::Gathering, "a lobby gathers on with no player left");
    }
    FUZZ_CHECK(store.entryFees(w.context().options.nodeId).isEmpty(),
        "an entry fee is left unsettled once every player is gone");
    for (int i = 0; i < HubWorld::kAccounts; ++i) {
        const auto row = store.account(w.account(i));
        FUZZ_CHECK(row.has_value(), "the account is there");
        FUZZ_CHECK(row->cups >= 0 && row->coins >= 0, "cups and coins never go below zero");
        if (!began)
            FUZZ_CHECK(row->cups == cupsBefore[row->id], "a player who left before any match kept their cups");
    }
    return 0;
}
