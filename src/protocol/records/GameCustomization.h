#pragma once
// Pawn appearance of a player (carried, not shown).

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct GameCustomization
{
    QString pawnFrame;
    QString pawnEmblem;

    LUMENO_RECORD(GameCustomization, pawnFrame, pawnEmblem)
};

} // namespace lumeno
