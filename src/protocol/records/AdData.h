/*
 * Carries one advertisement; a null string means absent, but a reward of 0 looks the same as an
 * unset one.
 */
#pragma once
// A video advertisement.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct AdData
{
    QString provider;
    QString id;
    QString link;
    int reward = 0;

    LUMENO_RECORD(AdData, provider, id, link, reward)
};

} // namespace lumeno
