#pragma once
// The other player of a friendship: an account plus the friendship state.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/AccountData.h"

namespace lumeno {

struct Friend : AccountData
{
    int status = 0;

    LUMENO_RECORD_DERIVED(Friend, AccountData, status)
};

} // namespace lumeno
