/*
 * Extends GameData with three fields of its own; the derived record macro takes the base type
 * ahead of them.
 */
#pragma once
// A Tap Fast message.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/GameData.h"
#include "protocol/records/Progresses.h"

namespace lumeno {

struct TF_Data : GameData
{
    int fillWith = 0;
    Box<Progresses> progresses;
    int response = 0;

    LUMENO_RECORD_DERIVED(TF_Data, GameData, fillWith, progresses, response)
};

} // namespace lumeno
