#pragma once
// Fields shared by every game record.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct GameData
{
    int gameRequest = 0;
    int position = 0;
    qint64 finishTime = 0;
    int currentTurn = 0;
    QString message;

    LUMENO_RECORD(GameData, gameRequest, position, finishTime, currentTurn, message)
};

} // namespace lumeno
