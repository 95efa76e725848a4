#pragma once
// A board cell.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Point
{
    int x = 0;
    int y = 0;

    LUMENO_RECORD(Point, x, y)
};

} // namespace lumeno
