/*
 * Adds seven fields to GameData's five with no name in common, so lumenoFields() gives twelve
 * distinct keys.
 */
#pragma once
// A Connect Four message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameData.h"
#include "protocol/records/Point.h"

namespace lumeno {

struct C4_data : GameData
{
    int gameState = 0;
    int state = 0;
    int fillColumn = 0;
    int fillRow = 0;
    int fillWith = 0;
    // Integer cells, unlike the float Positions under the same key in GameSettings.
    List<Point> winningPoints;
    int winner = 0;

    LUMENO_RECORD_DERIVED(C4_data, GameData, gameState, state, fillColumn, fillRow, fillWith, winningPoints, winner)
};

} // namespace lumeno
