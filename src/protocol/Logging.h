#pragma once
// Logging category of the protocol layer, and how much the programs log.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcProtocol)

namespace lumeno {

// Quiet by default: warnings and worse from every category. With `debug`, every lumeno
// category and the default one log down to debugging lines. QT_LOGGING_RULES still wins.
void setLogVerbosity(bool debug);

} // namespace lumeno
