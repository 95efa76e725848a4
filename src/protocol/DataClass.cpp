/*
 * Stamps an envelope with the process's standard values, at construction with the in-memory user
 * id or in SetData with the stored one. Both then call applyStandardFields.
 */
#include "protocol/DataClass.h"

#include "protocol/EnvelopeDefaults.h"

namespace lumeno {

namespace {
const QString kPlatform = QStringLiteral("Android");
}

DataClass::DataClass()
{
    const EnvelopeDefaults defaults = EnvelopeDefaults::current();
    apiVersion = 1;
    account.emplace().id = defaults.userId;
    applyStandardFields(defaults);
}

void DataClass::SetData()
{
    const EnvelopeDefaults defaults = EnvelopeDefaults::current();
    // The constructor leaves userID at 0; here it and the account take the same id.
    userID = defaults.storedUserId;
    account.ensure().id = userID;
    applyStandardFields(defaults);
}

void DataClass::applyStandardFields(const EnvelopeDefaults &defaults)
{
    language = defaults.language;
    appVersion = defaults.appVersion;
    appName = defaults.appName;
    market = defaults.market;
    country = defaults.country;
    platform = kPlatform;
}

} // namespace lumeno
