#pragma once
// A moderation report: the reported player and the reason.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct ReportClass
{
    ReportClass();

    QString appName;
    int userID = 0;
    QString payload;

    LUMENO_RECORD(ReportClass, appName, userID, payload)
};

} // namespace lumeno
