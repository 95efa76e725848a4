#pragma once
// Race progress of Tap Fast and Battle Brains.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Progresses
{
    int myValue = 0;
    int mvpValue = 0;
    int mvpPosition = 0;
    int value = 0;
    int index = 0;

    LUMENO_RECORD(Progresses, myValue, mvpValue, mvpPosition, value, index)
};

} // namespace lumeno
