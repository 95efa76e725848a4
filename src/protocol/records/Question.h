/*
 * Holds one quiz question as plain data: its text, four options, the answer and provider details.
 * LUMENO_RECORD names the fields a second time, so both lists must stay in step.
 */
#pragma once
// A question of Battle Brains or Quiz Wars.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Question
{
    int id = 0;
    QString questionText;
    int rightOption = 0;
    int leftOption = 0;
    int answer = 0;
    int index = 0;
    int providerID = 0;
    QString providerName;
    QString option1;
    QString option2;
    QString option3;
    QString option4;
    int status = 0;

    LUMENO_RECORD(Question, id, questionText, rightOption, leftOption, answer, index, providerID, providerName, option1, option2, option3, option4, status)
};

} // namespace lumeno
