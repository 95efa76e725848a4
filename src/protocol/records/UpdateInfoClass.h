#pragma once
// The newest build's version, change log and whether updating is required.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct UpdateInfoClass
{
    int version = 0;
    QString changes;
    bool isForce = false;

    LUMENO_RECORD(UpdateInfoClass, version, changes, isForce)
};

} // namespace lumeno
