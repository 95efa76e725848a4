#pragma once
// The device and build facts that the entrance request and the client information carry. The
// start-up layer installs the provider (it reads the shared state); requests read it on the
// thread that builds them.

#include <QString>

#include <functional>

namespace lumeno {

struct DeviceDescription
{
    QString applicationId;
    QString appName;
    QString model;
    QString operatingSystem;
    QString market;
    QString language;
    QString uuid;
    int appVersion = 0;
    float sdk = 0.0f;

    static DeviceDescription current();
    static void setProvider(std::function<DeviceDescription()> provider);
};

} // namespace lumeno
