#pragma once
// Shared set-up of the network tests: short timings, a settable server environment and the
// helpers that wait for work from other threads without sleeping for long.

#include "net/NetEnvironment.h"
#include "protocol/FrameClock.h"
#include "protocol/Timings.h"
#include "protocol/Service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <mutex>

namespace lumeno::test {

// The environment the network layer sees; tests change it before each exchange.
inline NetEnvironment &environment()
{
    static NetEnvironment env;
    return env;
}

inline void installTestEnvironment()
{
    struct TestEnvironment : NetEnvironmentSource
    {
        NetEnvironment netEnvironment() override { return environment(); }
    };
    static TestEnvironment source;
    Service<NetEnvironmentSource>::install(&source);
}

inline void useShortTimings()
{
    Timings &t = Timings::current();
    t = Timings {};
    t.socketConnectTimeoutMs = 2000;
    t.socketIoTimeoutMs = 3000;
    t.httpOverallTimeoutMs = 3000;
    t.httpIoTimeoutMs = 3000;
    t.failedExchangeWaitMs = 0;
    t.pipelineConnectTimeoutMs = 2000;
    t.pipelineSilenceMs = 3000;
    t.pipelineWriteTimeoutMs = 2000;
    t.clientInfoRetryMs = 10;
}

// Steps the frame clock (which runs the dispatcher and the pipeline delivery) and the event loop
// until the condition holds or timeoutMs passes.
inline bool stepFramesUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        FrameClock::instance().step(1.0 / 60);
        QThread::msleep(1);
    }
    return true;
}

// Waits (without stepping frames) until a condition that another thread makes true holds.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

} // namespace lumeno::test
