/*
 * Gates error logging behind one atomic flag, which is off until setDebug(true), so one thread can
 * switch it while others report.
 */
#include "protocol/Events.h"

#include "protocol/Logging.h"

#include <atomic>

namespace lumeno {

namespace {
std::atomic<bool> g_debug{false};
}

void Events::Error(const std::exception &error)
{
    if (g_debug.load())
        qCWarning(lcProtocol, "%s", error.what());
}

void Events::Error(const QString &error)
{
    if (g_debug.load())
        qCWarning(lcProtocol, "%s", qUtf8Printable(error));
}

void Events::setDebug(bool debug)
{
    g_debug.store(debug);
}

bool Events::debug()
{
    return g_debug.load();
}

} // namespace lumeno
