/*
 * Turns player messages and bot timers into points through one shared scoring step, which
 * broadcasts the seat's new count and finishes the match at the target. start() has to run before
 * any scoring, because it sizes the per-seat counts, and it also arms the first move of the bots
 * already seated. From then on a bot move schedules its own successor.
 */
#pragma once
// A small engine for testing the lobby framework: every player message {"gameRequest":1}
// scores a point for its seat, bots score one every few milliseconds, three points (or the
// target given) win.

#include "hub/GameEngine.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/GameData.h"

#include <QVector>

namespace lumeno::test {

class RaceEngine : public server::GameEngine
{
public:
    explicit RaceEngine(int seats = 2, int botDelayMs = 40, int lastMovePauseMs = 0, int target = kTarget)
        : m_seats(seats)
        , m_botDelay(botDelayMs)
        , m_lastMovePause(lastMovePauseMs)
        , m_target(target)
    {
    }

    static constexpr int kPoint = 1;
    static constexpr int kProgress = 2;
    static constexpr int kTarget = 3;

    int seatCount() const override { return m_seats; }
    int playingState() const override { return 3; }
    void fillSettings(GameSettings &gs) override { gs.gameDimension = 5; }

    void start(server::MatchContext &ctx) override
    {
        // score() indexes this by seat, so seats must lie in 0 to m_seats - 1.
        m_points = QVector<int>(m_seats, 0);
        GameData hello;
        hello.gameRequest = kPoint;
        ctx.broadcast(*JsonHelper::GetUtf8(hello));
        for (int s = 0; s < m_seats; ++s) {
            if (ctx.isBot(s))
                ctx.scheduleBotMove(s, m_botDelay);
        }
    }
    void onPlayerMessage(server::MatchContext &ctx, int seat, const QByteArray &body) override
    {
        const auto msg = JsonHelper::GetObject<GameData>(body);
        // A body that does not parse, or that carries another gameRequest, is ignored without a
        // reply.
        if (msg && msg->gameRequest == kPoint)
            score(ctx, seat);
    }
    void onTimer(server::MatchContext &, int) override { }
    void botMove(server::MatchContext &ctx, int seat) override
    {
        score(ctx, seat);
        ctx.scheduleBotMove(seat, m_botDelay);
    }
    void onSeatTakenByBot(server::MatchContext &ctx, int seat) override
    {
        // The seat keeps the points its player had made.
        ctx.scheduleBotMove(seat, m_botDelay);
    }
    int lastMovePauseMs() const override { return m_lastMovePause; }

private:
    void score(server::MatchContext &ctx, int seat)
    {
        GameData progress;
        progress.gameRequest = kProgress;
        progress.position = seat;
        // Counted before the broadcast: with a target of 3 clients see 1, 2, 3, and the third also
        // finishes the match.
        progress.currentTurn = ++m_points[seat];
        ctx.broadcast(*JsonHelper::GetUtf8(progress));
        if (m_points[seat] >= m_target)
            ctx.finish(seat);
    }

    int m_seats;
    int m_botDelay;
    int m_lastMovePause;
    int m_target;
    QVector<int> m_points;
};

} // namespace lumeno::test
