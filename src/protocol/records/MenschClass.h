/*
 * Extends GameData with the fields of Mensch and declares all five base members again.
 */
#pragma once
// A Mensch message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameData.h"
#include "protocol/records/PawnPositionClass.h"

namespace lumeno {

struct MenschClass : GameData
{
    int request = 0;
    int subRequest = 0;
    // Hides the base member, as do position, finishTime, currentTurn and message below. An object
    // m thus holds two values of each: m.currentTurn reads the one here, m.GameData::currentTurn
    // the other.
    int gameRequest = 0;
    int diceValue = 0;
    int rollFor = 0;
    List<PawnPositionClass> movablePawns;
    Box<PawnPositionClass> pawn;
    List<PawnPositionClass> pawnsMoves;
    int position = 0;
    qint64 startTime = 0;
    qint64 finishTime = 0;
    int currentTurn = 0;
    int winner = 0;
    QString message;

    LUMENO_RECORD_DERIVED(MenschClass, GameData, request, subRequest, gameRequest, diceValue, rollFor, movablePawns, pawn, pawnsMoves, position, startTime, finishTime, currentTurn, winner, message)
};

} // namespace lumeno
