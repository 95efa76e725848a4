#pragma once
// Reads the place list of a pawn move (`pawnsMoves`) into the pawn moves the page animates,
// one after another, against the pawn records as they stand.

#include "protocol/records/PawnPositionClass.h"

#include <QList>

#include <array>

namespace lumeno {

class MenschMoveReader
{
public:
    static constexpr int kPlayers = 4;
    static constexpr int kPawns = 3;
    static constexpr int kTrack = 24;

    // Where the page believes a pawn stands: `position` is the track square on level 1 and
    // 0 .. 2 at home (level 0) and on the end squares (level 2).
    struct Record
    {
        int level = 0;
        int position = 0;
        bool operator==(const Record &) const = default;
    };
    using Records = std::array<std::array<Record, kPawns>, kPlayers>;

    // One queued move: `desPos` is the place at level `desLvl` (for level 2 the end square's
    // place 3p + k; for level 0 the home target, whose slot is the pawn's own).
    struct PawnMove
    {
        int player = 0;
        int index = 0;
        int desPos = 0;
        int desLvl = 0;
        bool operator==(const PawnMove &) const = default;
    };

    static Records startRecords();

    // The list starts with the mover's pawn where it stands. A pawn leaving home is followed by
    // its entry square, or by the other player's pawn on it and that pawn's home target. A pawn
    // on the board is followed by every square it passes and the last one; a repeated square is
    // skipped; another player's pawn is a capture and is followed by its home target and the
    // mover's landing square. After a capture the reading goes on after the landing square.
    // A list shorter than 2 gives nothing; a capture without two following entries ends it.
    static QList<PawnMove> read(const Records &records, const QList<PawnPositionClass> &moves);

    // The record a move leaves behind when its animation arrives.
    static Record recordAfter(const PawnMove &move);
};

} // namespace lumeno
