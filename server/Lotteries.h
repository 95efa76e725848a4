#pragma once
// The one running lottery: made at first start, drawn at its finish time among the ticket
// holders (one ticket, one chance), then followed by the next.

#include "ServerOptions.h"

namespace lumeno::server {

class Store;

class Lotteries
{
public:
    // Makes sure a lottery is running; returns its id (0 on a store failure).
    static int ensureRunning(Store &store, const ServerOptions &options, qint64 now);
    // Draws the running lottery if its finish time has come, then starts the next. True when a
    // draw happened.
    static bool drawIfDue(Store &store, const ServerOptions &options, qint64 now);
};

} // namespace lumeno::server
