/*
 * Holds the one shared Timings, built with its defaults on first use.
 */
#include "protocol/Timings.h"

namespace lumeno {

Timings &Timings::current()
{
    static Timings timings;
    return timings;
}

} // namespace lumeno
