#pragma once
// A queue of actions for the main thread. Post appends from any thread; once per frame the main
// thread runs the queued actions oldest first. An action that throws is reported through
// Events::Error and the rest still run.

#include <functional>

namespace lumeno {

class Dispatcher
{
public:
    static void Post(std::function<void()> action);
    // Runs every action queued before the call (actions they post wait for the next frame).
    static void RunPending();
    static bool HasPending();
};

} // namespace lumeno
