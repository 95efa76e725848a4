/*
 * Extends GameData with the fields of Quiz Wars.
 */
#pragma once
// A Quiz Wars message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameData.h"
#include "protocol/records/Question.h"
#include "protocol/records/QW_Choice.h"

namespace lumeno {

struct QW_Data : GameData
{
    Box<Question> question;
    int subRequest = 0;
    // Hides GameData::gameRequest; the other four base members are still reached directly.
    int gameRequest = 0;
    List<int> scores;
    List<int> removeOptions;
    int response = 0;
    List<QW_Choice> choices;

    // Twelve entries result, GameData's five and then these seven, with the key gameRequest in
    // both parts.
    LUMENO_RECORD_DERIVED(QW_Data, GameData, question, subRequest, gameRequest, scores, removeOptions, response, choices)
};

} // namespace lumeno
