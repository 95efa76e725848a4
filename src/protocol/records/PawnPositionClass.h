#pragma once
// A Mensch pawn: its track level, square and owner seat.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct PawnPositionClass
{
    int level = 0;
    int position = 0;
    int player = 0;

    LUMENO_RECORD(PawnPositionClass, level, position, player)
};

} // namespace lumeno
