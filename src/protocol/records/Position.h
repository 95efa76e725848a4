#pragma once
// A point on screen (floats).

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Position
{
    float x = 0.0f;
    float y = 0.0f;

    LUMENO_RECORD(Position, x, y)
};

} // namespace lumeno
