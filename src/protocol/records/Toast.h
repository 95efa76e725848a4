#pragma once
// A short notice that the shell shows on screen.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct Toast
{
    QString message;

    LUMENO_RECORD(Toast, message)
};

} // namespace lumeno
