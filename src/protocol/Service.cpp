/*
 * Reports services that were never installed, ending the program in debug builds and logging a
 * critical message in release builds.
 */
#include "protocol/Service.h"

#include "protocol/Logging.h"

#include <QStringList>

namespace lumeno::ServiceErrors {

void missing(const char *serviceName)
{
#ifdef QT_DEBUG
    qFatal("service %s is not installed; the app's wiring installs every service at start", serviceName);
#else
    qCCritical(lcProtocol, "service %s is not installed; the call is skipped", serviceName);
#endif
}

bool require(std::initializer_list<const char *> missingNames)
{
    QStringList names;
    // Installed services arrive as nullptr and are dropped: { nullptr, "A", "B" } is reported as
    // "A, B".
    for (const char *name : missingNames)
        if (name)
            names << QString::fromLatin1(name);
    if (names.isEmpty())
        return true;
#ifdef QT_DEBUG
    qFatal("services not installed at start: %s", qPrintable(names.join(QStringLiteral(", "))));
#else
    qCCritical(
        lcProtocol, "services not installed at start: %s", qPrintable(names.join(QStringLiteral(", "))));
#endif
    // Reached in release builds only, as qFatal does not return.
    return false;
}

} // namespace lumeno::ServiceErrors
