#pragma once
// The player's age and sex, sent with the session authentication reply.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct ProfileData
{
    int sex = 0;
    int age = 0;

    LUMENO_RECORD(ProfileData, sex, age)
};

} // namespace lumeno
