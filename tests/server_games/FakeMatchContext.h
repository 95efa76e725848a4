/*
 * Answers an engine's questions about seats, time and chance from plain fields and turns its
 * orders into list and map entries, so nothing here runs by itself. A test sets bots and now,
 * calls the engine, then reads what was recorded. messages() decodes the broadcasts alone, not
 * what went to single seats.
 */
#pragma once
// A match context that records what an engine sends and lets the test fire timers and bot moves.

#include "hub/GameEngine.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/DB_Data.h"

#include <QList>
#include <QMap>

namespace lumeno::server {

class FakeMatchContext : public MatchContext
{
public:
    QList<bool> bots = { false, false };
    QList<QByteArray> sent; // broadcasts
    QList<QPair<int, QByteArray>> direct;
    QMap<int, int> timers; // id -> ms, while running
    QList<int> botMoves; // seats asked for
    // Stays -2 until finish() is called, so a test can tell a running match from any result.
    int finishedWith = -2;
    qint64 now = 1'700'000'000'000;
    quint32 seed = 1;

    int seatCount() const override { return int(bots.size()); }
    bool isBot(int seat) const override { return bots.value(seat); }
    int playerId(int seat) const override { return 500 + seat; }
    QString gamerTag(int seat) const override { return QStringLiteral("p%1").arg(seat); }
    void sendTo(int seat, const QByteArray &body) override { direct.append({ seat, body }); }
    void broadcast(const QByteArray &body) override { sent.append(body); }
    void startTimer(int id, int ms) override { timers[id] = ms; }
    void cancelTimer(int id) override { timers.remove(id); }
    void scheduleBotMove(int seat, int) override { botMoves.append(seat); }
    void finish(int winner) override { finishedWith = winner; }
    quint32 random(quint32 bound) override
    {
        // The same seed and calls give the same numbers. The result lies below bound, and a bound
        // of 0 gives 0.
        seed = seed * 1103515245u + 12345u;
        return bound ? (seed >> 16) % bound : 0;
    }
    qint64 nowMs() const override { return now; }

    QList<DB_Data> messages() const
    {
        QList<DB_Data> out;
        for (const QByteArray &b : sent)
            out.append(*JsonHelper::GetObject<DB_Data>(b));
        return out;
    }
};

} // namespace lumeno::server
