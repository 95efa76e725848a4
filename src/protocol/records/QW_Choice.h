#pragma once
// A Quiz Wars choice: who chose which option, and where it is shown.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct QW_Choice
{
    int player = 0;
    int option = 0;
    int spot = 0;

    LUMENO_RECORD(QW_Choice, player, option, spot)
};

} // namespace lumeno
