/*
 * Fills a DeviceInfo from the kernel's DMI data, QSysInfo and the build type, afresh on each call.
 */
#include "platform/DeviceInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

namespace lumeno::platform {

namespace {
QString readFirstLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readLine()).trimmed();
}
} // namespace

DeviceInfo DeviceInfo::current()
{
    DeviceInfo info;
    info.model = readFirstLine(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    // Machines without DMI data give an empty line here, so the CPU architecture stands in for the
    // model.
    if (info.model.isEmpty())
        info.model = QSysInfo::currentCpuArchitecture();
    info.operatingSystem = QSysInfo::prettyProductName();
    info.applicationId = QStringLiteral("com.lumeno.game");
#ifdef QT_DEBUG
    info.debugBuild = true;
#endif
    return info;
}

} // namespace lumeno::platform
