#pragma once
// The plug-in point of a game: the lobby framework gathers the players, fills empty seats with
// bots, sends the lobby messages and the result; the engine plays the match. Every call happens
// on the hub's thread, and the engine talks to its players only through the MatchContext.

#include "protocol/records/GameSettings.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

namespace lumeno::server {

struct ServerOptions;

class MatchContext
{
public:
    virtual ~MatchContext() = default;

    virtual int seatCount() const = 0;
    virtual bool isBot(int seat) const = 0;
    virtual int playerId(int seat) const = 0;
    virtual QString gamerTag(int seat) const = 0;
    // The language of the human player at `seat` ("EN", "FA"; empty for a bot or when unknown):
    // texts a game writes for a player go through ServerTexts in this language.
    virtual QString language(int seat) const
    {
        Q_UNUSED(seat)
        return {};
    }

    // Game messages (game records or envelopes) to one seat or to every seat; bot seats
    // receive nothing, except a seat a bot plays for a person who lost its pipeline: what it is
    // sent is kept for that person's return.
    virtual void sendTo(int seat, const QByteArray &body) = 0;
    virtual void broadcast(const QByteArray &body) = 0;
    // Whether what is sent to `seat` reaches a person or is kept for one: a person's seat, and
    // a seat a bot plays for a person who may come back. An engine that leaves out the messages
    // of bot seats asks this, not isBot().
    virtual bool listens(int seat) const { return !isBot(seat); }

    // Engine timers: onTimer(timerId) after `ms`; starting a running id restarts it.
    virtual void startTimer(int timerId, int ms) = 0;
    virtual void cancelTimer(int timerId) = 0;
    // Asks for botMove(seat) after `ms` (the configured bot delay when negative).
    virtual void scheduleBotMove(int seat, int ms = -1) = 0;

    // Ends the match; a `winnerSeat` that is no seat (Codes::WINNER_DRAW) is a draw.
    virtual void finish(int winnerSeat) = 0;

    // Takes `coins` from the account of the human player at `seat` in one store transaction,
    // off the hub's thread; `done` runs later on the hub's thread with whether it was paid
    // (false for a seat that is no human player), and not at all once the match is gone. A
    // context without an economy sells nothing.
    virtual void spendCoins(int seat, int coins, std::function<void(bool paid)> done)
    {
        Q_UNUSED(seat)
        Q_UNUSED(coins)
        done(false);
    }
    // Gives back `coins` that spendCoins took from the player at `seat` for something the engine
    // then could not deliver (the question closed, or the match ended, while the store worked).
    virtual void refundCoins(int seat, int coins)
    {
        Q_UNUSED(seat)
        Q_UNUSED(coins)
    }

    // The strength dial of the bot at `seat`, from 0 (a beginner) to 1 (a strong player): set
    // from the ratings of the people at the table, or from the player's own for a bot that took
    // over a lost seat. An engine reads it when its bot at that seat starts to play.
    virtual double botStrength(int seat) const
    {
        Q_UNUSED(seat)
        return 0.5;
    }

    virtual quint32 random(quint32 bound) = 0;
    virtual qint64 nowMs() const = 0;
};

// Ranks from a measure of how far each seat got (more is better): the winner first, then the
// others by their measure, equal measures level.
inline QVector<int> ranksBy(int winnerSeat, const QVector<double> &measure)
{
    QVector<int> out(measure.size(), 0);
    for (int i = 0; i < measure.size(); ++i) {
        if (i == winnerSeat)
            continue;
        int ahead = winnerSeat >= 0 && winnerSeat < measure.size() ? 1 : 0;
        for (int j = 0; j < measure.size(); ++j) {
            if (j != i && j != winnerSeat && measure[j] > measure[i])
                ++ahead;
        }
        out[i] = ahead;
    }
    return out;
}

class GameEngine
{
public:
    virtual ~GameEngine() = default;

    virtual int seatCount() const = 0;
    // The lobby state of this game's playground (3, 103, 203, 303, 403, 503 or 703).
    virtual int playingState() const = 0;
    // Adds the game's own fields to the match settings (request 2000).
    virtual void fillSettings(GameSettings &) { }
    // The settings of one human seat, whose client speaks `language` ("EN", "FA"; empty when
    // unknown); a game whose settings depend on the player's language overrides this.
    virtual void fillSeatSettings(GameSettings &settings, int seat, const QString &language)
    {
        Q_UNUSED(seat)
        Q_UNUSED(language)
        fillSettings(settings);
    }

    // The match begins: every human seat is ready (or the ready wait ran out).
    virtual void start(MatchContext &ctx) = 0;
    // A message from a human seat that is not a lobby-wide one.
    virtual void onPlayerMessage(MatchContext &ctx, int seat, const QByteArray &body) = 0;
    virtual void onTimer(MatchContext &ctx, int timerId) = 0;
    virtual void botMove(MatchContext &ctx, int seat) = 0;
    // How much of the handicap of several bots (rating/BotLevel.h) this game's bots take at a
    // table of more than two: 1 where each player's results against the others are much their
    // own (dice, quick answers to the same question); less in a race, where a player ahead of
    // one bot is mostly ahead of all of them and winning the match is about as likely as
    // beating one bot.
    virtual double botHandicap() const { return 1.0; }
    // A human seat has been taken over by a bot after its pipeline was lost.
    virtual void onSeatTakenByBot(MatchContext &, int) { }
    // The seat that must move now in a game of turns; -1 when it is nobody's turn, and always
    // in a game without turns. A person who comes back to a seat the bot plays takes it over
    // only when it is not that seat's turn: at once in a game without turns, otherwise once the
    // turn the bot is playing has passed, so the person begins with a turn of their own.
    virtual int seatOnTurn() const { return -1; }
    // The bot has handed the seat back to its person: the seat is no bot any more.
    virtual void onSeatHandedBack(MatchContext &, int) { }
    // How long the board stays on screen after the deciding move before the result replaces
    // it: the time the page takes to draw that move (its last animation) and a moment to see it.
    // The built-in games' pauses are settings (ServerOptions::decidingMovePauseMs); this one is
    // for a game the settings do not list.
    virtual int lastMovePauseMs() const { return 0; }
    // Takes the game's own numbers (prices, bounds) from the settings in force when its lobby
    // opens; the match keeps them to its end.
    virtual void configure(const ServerOptions &) { }
    // The order the finished match produced, one rank per seat (0 first, equal ranks level),
    // for the ratings. By default the winner is first and everyone else level behind; a draw
    // leaves everyone level. A game of more than two players overrides this with its order.
    virtual QVector<int> ranks(int winnerSeat) const
    {
        QVector<int> out(seatCount(), winnerSeat >= 0 && winnerSeat < seatCount() ? 1 : 0);
        if (winnerSeat >= 0 && winnerSeat < seatCount())
            out[winnerSeat] = 0;
        return out;
    }
};

} // namespace lumeno::server
