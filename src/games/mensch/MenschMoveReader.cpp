/*
 * Turns one server place list into queued pawn moves by matching its entries against the caller's
 * records, which it leaves unchanged. The first entry picks the mover's pawn, and its level picks
 * the branch: leaving home, or walking the board entry by entry. Later lists are matched against
 * the same table, so the caller has to store what recordAfter gives for each move, or the next
 * list will find no pawn where it says one stands.
 */
#include "MenschMoveReader.h"

namespace lumeno {

namespace {

using Records = MenschMoveReader::Records;
using PawnMove = MenschMoveReader::PawnMove;

bool isPlayer(int p)
{
    return p >= 0 && p < MenschMoveReader::kPlayers;
}

bool matches(const MenschMoveReader::Record &r, const PawnPositionClass &p)
{
    return r.level == p.level && r.position == p.position;
}

// Every pawn of the entry's player that stands where the entry says.
QList<int> pawnsAt(const Records &records, const PawnPositionClass &p)
{
    QList<int> out;
    if (!isPlayer(p.player))
        return out;
    for (int k = 0; k < MenschMoveReader::kPawns; ++k) {
        if (matches(records[p.player][k], p))
            out.append(k);
    }
    return out;
}

// End squares are numbered through all players: mover 2 at position 1 gives 3 * 2 + 1 = 7. Other
// levels pass unchanged.
int placeAt(int mover, const PawnPositionClass &p)
{
    return p.level == 2 ? 3 * mover + p.position : p.position;
}

} // namespace

MenschMoveReader::Records MenschMoveReader::startRecords()
{
    Records r;
    for (int p = 0; p < kPlayers; ++p) {
        for (int k = 0; k < kPawns; ++k)
            r[p][k] = { 0, k };
    }
    return r;
}

// Undoes the numbering of placeAt: end place 7 is stored as 7 % 3 = 1, while track square 7 stays
// 7.
MenschMoveReader::Record MenschMoveReader::recordAfter(const PawnMove &move)
{
    return { move.desLvl, move.desLvl == 1 ? move.desPos : move.desPos % 3 };
}

QList<PawnMove> MenschMoveReader::read(const Records &records, const QList<PawnPositionClass> &M)
{
    QList<PawnMove> out;
    if (M.size() < 2 || !isPlayer(M[0].player))
        return out;
    const int mover = M[0].player;
    const QList<int> candidates = pawnsAt(records, M[0]);
    // If several records match, the last pawn is taken. With none, -1 makes moveMover add nothing.
    const int pawn = candidates.isEmpty() ? -1 : candidates.last();
    const auto moveMover = [&](int level, int place) {
        if (pawn >= 0)
            out.append({ mover, pawn, place, level });
    };

    if (M[0].level == 0) {
        if (M[1].player != mover) {
            if (M.size() < 3)
                return out;
            for (int k : pawnsAt(records, M[1]))
                out.append({ M[1].player, k, M[2].position, 0 });
        }
        // Entry squares lie six apart, so player 2 enters at 12. A pawn sent home from there is
        // queued first.
        moveMover(1, 6 * mover);
        return out;
    }
    if (M[0].level != 1 && M[0].level != 2)
        return out;

    for (int i = 1; i < M.size(); ++i) {
        const PawnPositionClass &e = M[i];
        const bool last = i + 1 == M.size();
        if (!last && e.player == M[i + 1].player && e.level == M[i + 1].level
            && e.position == M[i + 1].position)
            continue; // a repeated square
        if (e.player == mover) {
            moveMover(e.level, placeAt(mover, e));
            continue;
        }
        // A capture: the victim's home target and the mover's landing square follow.
        if (i + 2 >= M.size())
            return out;
        const PawnPositionClass &home = M[i + 1];
        const PawnPositionClass &landing = M[i + 2];
        for (int k : pawnsAt(records, e)) {
            moveMover(landing.level, placeAt(mover, landing));
            out.append({ e.player, k, home.position, 0 });
        }
        i += 2;
    }
    return out;
}

} // namespace lumeno
