#include "startup/MatchState.h"

namespace lumeno {

MatchState &MatchState::instance()
{
    // Never destroyed: the shared names in SharedData refer to its members for the whole run.
    static MatchState *state = new MatchState();
    return *state;
}

} // namespace lumeno
