/*
 * Fetches device facts anew from the installed source on each call, caching nothing here.
 */
#include "net/DeviceDescription.h"

#include "protocol/Service.h"

namespace lumeno {

DeviceDescription DeviceDescription::current()
{
    if (DeviceDescriptionSource *source = Service<DeviceDescriptionSource>::find())
        return source->deviceDescription();
    return {};
}

} // namespace lumeno
