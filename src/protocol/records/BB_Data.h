/*
 * Extends GameData with the fields of Battle Brains.
 */
#pragma once
// A Battle Brains message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameData.h"
#include "protocol/records/Progresses.h"
#include "protocol/records/Question.h"

namespace lumeno {

struct BB_Data : GameData
{
    QString userID;
    QString token;
    Box<Progresses> progresses;
    Box<Question> question;
    int playersTube = 0;
    QString gamerTag;
    int request = 0;
    int subRequest = 0;
    int response = 0;
    List<int> playerScores;
    // This member, currentTurn and position hide GameData's members of the same names. The storage
    // is separate: setting position through a GameData reference leaves the one here unchanged.
    int gameRequest = 0;
    int currentTurn = 0;
    int position = 0;
    int winner = 0;
    QString language;

    // finishTime and message are not declared again, so they come from GameData's part of the
    // list.
    LUMENO_RECORD_DERIVED(BB_Data, GameData, userID, token, progresses, question, playersTube, gamerTag, request, subRequest, response, playerScores, gameRequest, currentTurn, position, winner, language)
};

} // namespace lumeno
