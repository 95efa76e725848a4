/*
 * Extends GameData with the fields of Dots and Boxes.
 */
#pragma once
// A Dots and Boxes message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameData.h"
#include "protocol/records/Point.h"

namespace lumeno {

struct DB_Data : GameData
{
    QString gamerTag;
    int request = 0;
    int subRequest = 0;
    int response = 0;
    QString userID;
    QString token;
    // Hides GameData::message, as currentTurn below hides its namesake; code that holds a GameData
    // reference sees the base copies instead.
    QString message;
    int gameState = 0;
    int state = 0;
    int fillColumn = 0;
    int fillRow = 0;
    int fillWith = 0;
    int winner = 0;
    int currentTurn = 0;
    List<int> playerScores;
    // Independent of the single fillColumn and fillRow; nullopt means absent, an empty list means
    // present with no cells.
    List<Point> fillPoints;
    QString language;

    LUMENO_RECORD_DERIVED(DB_Data, GameData, gamerTag, request, subRequest, response, userID, token, message, gameState, state, fillColumn, fillRow, fillWith, winner, currentTurn, playerScores, fillPoints, language)
};

} // namespace lumeno
