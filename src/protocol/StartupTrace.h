#pragma once
// Where the start-up's time goes: the moments it passes a phase boundary (the server inside the
// app listening, the root window made, the first page live, the account refreshed, the main menu
// live and uncovered, ...), in milliseconds since main() began. The start-up benchmark reads them
// through the automation bridge, so a slower start shows which phase grew. Each phase keeps the
// first moment it is marked; marking costs a clock read and a short lock, from any thread.

#include <QString>

#include <utility>
#include <vector>

namespace lumeno {

class StartupTrace
{
public:
    // Time zero: called first thing in main().
    static void begin();
    // Notes `phase` now, unless it was noted already.
    static void mark(const char *phase);
    // Milliseconds since begin(), or -1 before it.
    static double sinceBegin();
    // The phases noted so far, in the order they were first noted.
    static std::vector<std::pair<QString, double>> marks();
    // Forgets every mark (tests).
    static void clear();
};

} // namespace lumeno
