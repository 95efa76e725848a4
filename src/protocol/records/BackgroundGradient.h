#pragma once
// Chat bubble gradient (carried, not shown).

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct BackgroundGradient
{
    QString type;
    List<QString> colors;
    QString orientation;

    LUMENO_RECORD(BackgroundGradient, type, colors, orientation)
};

} // namespace lumeno
