#pragma once
// The rules of one Tap Fast race, with no I/O: every player taps the numbers 1 to n in order on
// their own board; the next number moves that player on, anything else puts them back to the
// start. The leader is the player furthest on (the one who got there first on a tie); the
// first to reach n wins. Each player may buy the hint once.

#include <QVector>

namespace lumeno::server {

class TapFastRules
{
public:
    explicit TapFastRules(int seats = 4, int count = 25);

    enum class Tap { Refused, Correct, Wrong };

    int seats() const { return int(m_progress.size()); }
    int count() const { return m_count; }
    bool validSeat(int seat) const { return seat >= 0 && seat < seats(); }

    // Numbers found so far by `seat`; its next number is progress + 1.
    int progress(int seat) const { return validSeat(seat) ? m_progress[seat] : 0; }
    int next(int seat) const { return progress(seat) + 1; }
    // Progress in percent of the whole board.
    int percent(int seat) const;

    // Judges a tap of `number` by `seat`: refused for no seat or once the race is over.
    Tap tap(int seat, int number);

    int leader() const;
    // The seat that found every number, -1 while the race runs.
    int winner() const { return m_winner; }
    bool finished() const { return m_winner >= 0; }

    bool hintUsed(int seat) const { return validSeat(seat) && m_hintUsed[seat]; }
    void useHint(int seat);

private:
    int m_count;
    QVector<int> m_progress;
    QVector<quint64> m_reachedAt; // when each seat reached its progress, for ties
    QVector<bool> m_hintUsed;
    quint64 m_clock = 0;
    int m_winner = -1;
};

} // namespace lumeno::server
