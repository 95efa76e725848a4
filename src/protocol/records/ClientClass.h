/*
 * Describes the client in one flat record, where a null string marks a value that is absent.
 */
#pragma once
// Description of the device and build.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"

namespace lumeno {

struct ClientClass
{
    QString firebaseID;
    QString appName;
    int appVersion = 0;
    QString platform;
    QString language;
    QString market;
    QString address;
    // Being a float, a whole value gets a fraction from JsonWriter::number: 33 becomes 33.0.
    float sdk = 0.0f;
    QString brand;
    QString manufacturer;
    QString model;
    QString product;
    QString uuid;
    QString packageName;

    LUMENO_RECORD(ClientClass, firebaseID, appName, appVersion, platform, language, market, address, sdk, brand, manufacturer, model, product, uuid, packageName)
};

} // namespace lumeno
