#pragma once
// The device and build facts that the entrance request and the client information carry. The
// start-up layer's shared state provides them (Service<DeviceDescriptionSource>, installed by the
// app's wiring); requests read them on the thread that builds them.

#include <QString>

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

    // The installed source's facts; empty ones where none is installed (a tool, a test).
    static DeviceDescription current();
};

class DeviceDescriptionSource
{
public:
    static constexpr const char *kServiceName = "DeviceDescriptionSource";
    virtual ~DeviceDescriptionSource() = default;
    virtual DeviceDescription deviceDescription() = 0;
};

} // namespace lumeno
