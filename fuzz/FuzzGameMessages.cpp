// Every engine's handling of a player's game message, in a match of people only. The input is
// a script: its first byte chooses the game, then each step is a byte naming the seat (or, with
// the high bit set, firing one of the engine's running timers) and a message up to the next
// newline. Properties: in a game of turns, a message from a seat that is not on turn sends
// nothing to the board (no broadcast) and ends nothing; whatever the messages, the match ends
// at most once and everything the engine sends reads as a game message.

#include "FuzzCheck.h"

#include "BuiltInGames.h"
#include "ServerOptions.h"
#include "hub/GameEngine.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/GameData.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <map>

using namespace lumeno;
using namespace lumeno::server;

namespace {

class Context : public MatchContext
{
public:
    explicit Context(int seats)
        : m_seats(seats)
    {
    }
    int broadcasts = 0;
    int finishes = 0;
    int turn = -1; // the seat the last change of turn named; -1 before any
    std::map<int, int> timers;
    bool paid = true;

    int seatCount() const override { return m_seats; }
    bool isBot(int) const override { return false; }
    int playerId(int seat) const override { return 100 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("p%1").arg(seat); }
    QString language(int seat) const override
    {
        return seat % 2 ? QStringLiteral("FA") : QStringLiteral("EN");
    }
    void sendTo(int seat, const QByteArray &body) override
    {
        FUZZ_CHECK(seat >= 0 && seat < m_seats, "a message goes to a seat of the match");
        read(body);
    }
    void broadcast(const QByteArray &body) override
    {
        ++broadcasts;
        read(body);
    }
    void startTimer(int id, int ms) override
    {
        FUZZ_CHECK(ms >= 0 && ms < 24 * 3600 * 1000, "a timer of a sensible length");
        timers[id] = ms;
    }
    void cancelTimer(int id) override { timers.erase(id); }
    void scheduleBotMove(int, int) override { }
    void finish(int) override { ++finishes; }
    void spendCoins(int seat, int coins, std::function<void(bool)> done) override
    {
        FUZZ_CHECK(seat >= 0 && seat < m_seats && coins >= 0, "coins are asked of a seat, never given");
        done(paid);
    }
    quint32 random(quint32 bound) override
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return bound ? (m_seed >> 16) % bound : 0;
    }
    qint64 nowMs() const override { return 1'700'000'000'000 + m_steps * 100; }
    void tick() { ++m_steps; }

private:
    void read(const QByteArray &body)
    {
        std::optional<GameData> d;
        try {
            d = JsonHelper::GetObject<GameData>(body);
        } catch (const JsonError &) {
        }
        FUZZ_CHECK(d.has_value(), "what the engine sends reads as a game message");
        if (d->gameRequest == Codes::GAME_REQUEST_GB_CHANGE_TURN) {
            FUZZ_CHECK(d->currentTurn >= 0 && d->currentTurn < m_seats, "the turn goes to a seat");
            turn = d->currentTurn;
        }
    }
    int m_seats;
    quint32 m_seed = 7;
    qint64 m_steps = 0;
};

const QList<QString> &gameKeys()
{
    static const QList<QString> keys = [] {
        static ServerOptions options;
        registerBuiltInGames(options);
        return options.engines.keys();
    }();
    return keys;
}

EngineFactory factory(const QString &key)
{
    static ServerOptions options = [] {
        ServerOptions o;
        registerBuiltInGames(o);
        return o;
    }();
    return options.engines.value(key);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || gameKeys().isEmpty())
        return 0;
    const QString key = gameKeys()[data[0] % gameKeys().size()];
    std::unique_ptr<GameEngine> engine = factory(key)();
    const int seats = qBound(1, engine->seatCount(), 25);
    Context ctx(seats);
    engine->start(ctx);
    size_t at = 1;
    for (int steps = 0; at < size && steps < 64; ++steps) {
        const uint8_t head = data[at++];
        size_t end = at;
        while (end < size && data[end] != '\n')
            ++end;
        const QByteArray body(reinterpret_cast<const char *>(data + at), qsizetype(end - at));
        at = end + 1;
        ctx.tick();
        if (head & 0x80) {
            if (ctx.timers.empty())
                continue;
            auto t = ctx.timers.begin();
            std::advance(t, (head & 0x7f) % ctx.timers.size());
            const int id = t->first;
            ctx.timers.erase(t);
            engine->onTimer(ctx, id);
            continue;
        }
        ctx.paid = (head & 0x40) == 0;
        const int seat = head % seats;
        // The lobby answers chat lines itself; they never reach an engine.
        std::optional<GameData> peek;
        try {
            peek = JsonHelper::GetObject<GameData>(body);
        } catch (const JsonError &) {
        }
        if (peek && peek->gameRequest == Codes::GAME_REQUEST_GB_SEND_MESSAGE)
            continue;
        const int turnBefore = ctx.turn;
        const int broadcastsBefore = ctx.broadcasts;
        const int finishesBefore = ctx.finishes;
        engine->onPlayerMessage(ctx, seat, body);
        if (turnBefore >= 0 && seat != turnBefore) {
            FUZZ_CHECK(ctx.broadcasts == broadcastsBefore, "a seat off turn changed the board");
            FUZZ_CHECK(ctx.finishes == finishesBefore, "a seat off turn ended the match");
        }
        FUZZ_CHECK(ctx.finishes <= 1, "the match ends once");
    }
    return 0;
}
