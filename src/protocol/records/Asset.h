#pragma once
// A downloadable asset of the catalogue.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/FileClass.h"

namespace lumeno {

struct Asset : FileClass
{
    QString permission;
    QString format;
    int price = 0;
    bool owned = false;

    LUMENO_RECORD_DERIVED(Asset, FileClass, permission, format, price, owned)
};

} // namespace lumeno
