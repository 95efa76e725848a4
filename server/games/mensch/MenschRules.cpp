/*
 * Stores a board as one progress number per pawn and derives squares, wire places, legal moves,
 * further rolls and the winner from it. movesFor() tries a roll on each of a player's pawns
 * through moveFor(), and apply() then writes the chosen move into the board. path() works from the
 * Move alone, so it gives the same list before and after apply().
 */
#include "MenschRules.h"

namespace lumeno::server {

namespace {

PawnPositionClass record(int level, int position, int player)
{
    PawnPositionClass p;
    p.level = level;
    p.position = position;
    p.player = player;
    return p;
}

} // namespace

MenschRules::MenschRules(int players)
    : m_players(qBound(1, players, 4))
{
    // One entry per pawn, grouped by player: with four players, pawn 1 of player 2 is entry 2 * 3
    // + 1 = 7.
    m_progress.fill(kHome, m_players * kPawns);
}

PawnPositionClass MenschRules::place(int player, int index, int progress)
{
    if (progress == kHome)
        return record(HomeLevel, index, player);
    // Home has to be ruled out first, since -1 is also below kTrack. For player 2, progress 15 is
    // track square (12 + 15) % 24 = 3, and progress 25 is end position 1.
    if (progress < kTrack)
        return record(TrackLevel, square(player, progress), player);
    return record(EndLevel, progress - kTrack, player);
}

PawnPositionClass MenschRules::place(const Pawn &pawn) const
{
    return place(pawn.player, pawn.index, progress(pawn.player, pawn.index));
}

bool MenschRules::pawnAt(int player, int level, int position, Pawn &out) const
{
    // progress() indexes without a check of its own, so an unknown seat has to stop here.
    if (player < 0 || player >= m_players)
        return false;
    for (int k = 0; k < kPawns; ++k) {
        const PawnPositionClass p = place(player, k, progress(player, k));
        if (p.level == level && p.position == position) {
            out = { player, k };
            return true;
        }
    }
    return false;
}

bool MenschRules::pawnOnSquare(int sq, Pawn &out) const
{
    for (int p = 0; p < m_players; ++p) {
        for (int k = 0; k < kPawns; ++k) {
            const int pr = progress(p, k);
            // Pawns on end squares must be left out: square() wraps, so progress 24 would pass for
            // the owner's entry square.
            if (pr >= 0 && pr < kTrack && square(p, pr) == sq) {
                out = { p, k };
                return true;
            }
        }
    }
    return false;
}

MenschRules::Move MenschRules::moveFor(const Pawn &pawn, int dice) const
{
    Move move;
    move.pawn = pawn;
    // A Move starts with `to` at kHome, so this and the later early returns hand back a move whose
    // valid() is false.
    if (pawn.player < 0 || pawn.player >= m_players || pawn.index < 0 || pawn.index >= kPawns || dice < 1
        || dice > 6)
        return move;
    const int from = progress(pawn.player, pawn.index);
    int to = kHome;
    // Home is left only by a six, onto progress 0. From progress 22 a 4 reaches 26, the last end
    // square, while a 5 would make 27 and leaves `to` at kHome.
    if (from == kHome)
        to = dice == 6 ? 0 : kHome;
    else if (from + dice <= kLastProgress)
        to = from + dice;
    if (to == kHome)
        return move;
    for (int k = 0; k < kPawns; ++k) {
        if (k != pawn.index && progress(pawn.player, k) == to)
            return move; // never onto its owner's other pawn
    }
    move.from = from;
    move.to = to;
    Pawn other;
    // Own pawns on the target were ruled out above, so a pawn found here belongs to another
    // player. End squares are skipped because no other player can stand on them.
    if (to < kTrack && pawnOnSquare(square(pawn.player, to), other)) {
        move.captured = true;
        move.victim = other;
    }
    return move;
}

QList<MenschRules::Move> MenschRules::movesFor(int player, int dice) const
{
    QList<Move> out;
    for (int k = 0; k < kPawns; ++k) {
        const Move m = moveFor({ player, k }, dice);
        if (m.valid())
            out.append(m);
    }
    return out;
}

void MenschRules::apply(const Move &move)
{
    // The move must come from the board as it stands: the victim was fixed when the move was built
    // and is not looked up again.
    if (!move.valid())
        return;
    if (move.captured)
        setProgress(move.victim.player, move.victim.index, kHome);
    setProgress(move.pawn.player, move.pawn.index, move.to);
}

bool MenschRules::onTrack(int player) const
{
    for (int k = 0; k < kPawns; ++k) {
        const int pr = progress(player, k);
        if (pr != kHome && pr < kTrack)
            return true;
    }
    return false;
}

bool MenschRules::rollsAgain(int player, int dice, int rolls, bool moved) const
{
    // This comes before the six, so a six that brings the last pawn in ends the game. It also
    // means the roll's move must already be applied when this is asked.
    if (winner() >= 0)
        return false;
    if (dice == 6)
        return true;
    // A miss without a pawn to move: another try, up to the third roll of the turn.
    return !moved && !onTrack(player) && rolls < kTriesForASix;
}

bool MenschRules::finished(int player) const
{
    for (int k = 0; k < kPawns; ++k) {
        // The one comparison covers pawns at home too, as -1 is below kTrack.
        if (progress(player, k) < kTrack)
            return false;
    }
    return true;
}

int MenschRules::winner() const
{
    for (int p = 0; p < m_players; ++p) {
        if (finished(p))
            return p;
    }
    return -1;
}

QList<PawnPositionClass> MenschRules::path(const Move &move)
{
    QList<PawnPositionClass> out;
    if (!move.valid())
        return out;
    const int p = move.pawn.player;
    out.append(place(p, move.pawn.index, move.from));
    if (move.from == kHome) {
        if (move.captured) {
            out.append(record(TrackLevel, entrySquare(p), move.victim.player));
            out.append(record(HomeLevel, move.victim.index, move.victim.player));
        } else {
            out.append(record(TrackLevel, entrySquare(p), p));
        }
        return out;
    }
    // Player 1 walking from 5 to 8 lists square 11 as the start, then 12 and 13 here, and 14
    // below.
    for (int pr = move.from + 1; pr < move.to; ++pr)
        out.append(place(p, move.pawn.index, pr));
    if (move.captured) {
        out.append(record(TrackLevel, square(p, move.to), move.victim.player));
        out.append(record(HomeLevel, move.victim.index, move.victim.player));
    }
    out.append(place(p, move.pawn.index, move.to));
    return out;
}

} // namespace lumeno::server
