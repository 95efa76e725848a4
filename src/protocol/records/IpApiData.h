#pragma once
// Reply of the public geo-IP lookup.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct IpApiData
{
    QString countryCode;

    LUMENO_RECORD(IpApiData, countryCode)
};

} // namespace lumeno
