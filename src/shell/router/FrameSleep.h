#pragma once
// co_await FrameSleep{seconds}: resumes the coroutine on the first frame at or after that much
// frame time, so retry delays follow the frame clock (and tests can step through them).

#include "protocol/FrameClock.h"

#include <coroutine>

namespace lumeno {

struct FrameSleep
{
    double seconds;

    bool await_ready() const noexcept { return seconds <= 0.0; }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        FrameClock::instance().after(seconds, nullptr, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept { }
};

} // namespace lumeno
