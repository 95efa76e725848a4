#pragma once
// The rules of one Mensch board, with no I/O: up to four players with three pawns each; pawns
// wait at home, enter the shared 24-square track on their owner's entry square (6p) with a six,
// go once round and finish on their owner's three end squares. Landing on another player's pawn
// sends it home; a pawn never lands on its owner's other pawn and never overshoots the last end
// square. A six rolls again; a player with no pawn on the track (every pawn at home or on the end
// squares) has up to three tries to roll the six that lets one out. The first player with every
// pawn on the end squares wins.

#include "protocol/records/PawnPositionClass.h"

#include <QList>
#include <QVector>

namespace lumeno::server {

class MenschRules
{
public:
    static constexpr int kPawns = 3;
    static constexpr int kTrack = 24;
    static constexpr int kStride = 6; // player p enters at square 6p
    static constexpr int kEnd = 3;
    static constexpr int kHome = -1; // progress of a pawn at home
    static constexpr int kLastProgress = kTrack - 1 + kEnd; // the last end square
    static constexpr int kTriesForASix = 3; // rolls of a player with no pawn on the track

    // The levels of the board's places, as the wire names them.
    enum Level { HomeLevel = 0, TrackLevel = 1, EndLevel = 2 };

    struct Pawn
    {
        int player = 0;
        int index = 0;
    };

    // One move of one pawn and everything it does.
    struct Move
    {
        Pawn pawn;
        int from = kHome; // progress before the move
        int to = kHome; // progress after it
        bool captured = false;
        Pawn victim;
        bool valid() const { return to != kHome; }
    };

    explicit MenschRules(int players = 4);

    int players() const { return m_players; }
    // -1 at home, 0 .. 23 on the track counted from the owner's entry square, 24 .. 26 on the
    // end squares.
    int progress(int player, int index) const { return m_progress[player * kPawns + index]; }
    void setProgress(int player, int index, int progress) { m_progress[player * kPawns + index] = progress; }

    static int entrySquare(int player) { return player * kStride; }
    static int square(int player, int progress) { return (entrySquare(player) + progress) % kTrack; }
    // The wire record of a pawn of `player` standing at `progress` (home slot `index` at home).
    static PawnPositionClass place(int player, int index, int progress);
    PawnPositionClass place(const Pawn &pawn) const;

    // The pawn of `player` standing on the wire place (level, position), if any.
    bool pawnAt(int player, int level, int position, Pawn &out) const;
    // Any player's pawn on the track square, if any.
    bool pawnOnSquare(int square, Pawn &out) const;

    // The move `dice` gives this pawn, or an invalid one when the rules forbid it.
    Move moveFor(const Pawn &pawn, int dice) const;
    QList<Move> movesFor(int player, int dice) const;
    // Plays a move from moveFor(); the victim of a capture goes home.
    void apply(const Move &move);

    // Whether one of the player's pawns stands on the track (not at home, not on an end square).
    bool onTrack(int player) const;
    // Whether a roll of `dice` by `player`, after `rolls` rolls this turn, gives another roll:
    // always after a six, and while the player has no pawn on the track until the third try.
    bool rollsAgain(int player, int dice, int rolls, bool moved) const;

    bool finished(int player) const;
    // The winner's seat, or -1 while nobody has every pawn on the end squares.
    int winner() const;

    // The place list of a move as the clients read it: the start place; on entering, the
    // victim on the entry square and its home slot when the entry captures, else the entry
    // square; on a walk, every square passed and the last one, where a capture on the last
    // square is the victim there, its home slot and then the mover there. The page reads those
    // three capture entries as one and goes on after the mover's entry (never reading the home
    // slot as a capture of its own); an entering capture ends with the home slot, since the
    // page moves an entering pawn to its entry square by itself. No square is ever repeated.
    static QList<PawnPositionClass> path(const Move &move);

private:
    int m_players;
    QVector<int> m_progress;
};

} // namespace lumeno::server
