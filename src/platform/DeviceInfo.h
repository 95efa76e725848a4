#pragma once
// Device and build information as this platform can tell it.

#include <QString>

namespace lumeno::platform {

struct DeviceInfo
{
    QString model;           // the machine's product name, or its CPU architecture
    QString operatingSystem; // e.g. "Debian GNU/Linux 12 (bookworm)"
    QString applicationId;   // the installed package's id
    bool debugBuild = false;

    static DeviceInfo current();
};

} // namespace lumeno::platform
