/*
 * Describes one prize, its owner and its claim state.
 */
#pragma once
// A lottery or league prize.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/AccountData.h"

namespace lumeno {

struct Prize
{
    int id = 0;
    QString name;
    // An AccountData can hold a Friend, itself an AccountData, so the types set no limit on
    // nesting depth.
    Box<AccountData> owner;
    QString payload;
    QString description;
    QString status;
    QString statusColor;
    bool isClaimed = false;

    LUMENO_RECORD(Prize, id, name, owner, payload, description, status, statusColor, isClaimed)
};

} // namespace lumeno
