#pragma once
// The threads of the network layer: a pool for blocking request exchanges and pipeline opens,
// sized for work that mostly waits on the network rather than for the number of cores.

class QThreadPool;

namespace lumeno::net {

QThreadPool &blockingPool();

} // namespace lumeno::net
