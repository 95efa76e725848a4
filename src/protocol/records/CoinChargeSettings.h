/*
 * Pairs a 64-bit interval with a float speed, once for normal and once for premium;
 * ticketChargeTime is a plain int.
 */
#pragma once
// Cup recharge settings.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct CoinChargeSettings
{
    qint64 normalInterval = 0;
    float normalSpeed = 0.0f;
    qint64 premiumInterval = 0;
    float premiumSpeed = 0.0f;
    int ticketChargeTime = 0;

    LUMENO_RECORD(CoinChargeSettings, normalInterval, normalSpeed, premiumInterval, premiumSpeed, ticketChargeTime)
};

} // namespace lumeno
