#pragma once
// What the server counts for monitoring, written from every thread with relaxed atomics (no
// lock on a hot path) and read as the Prometheus text format by the operator's listener.
// Games are the catalogue's rows and request codes a fixed table, so no label can grow without
// bound whatever the players send.

#include <QByteArray>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace lumeno::server {

// A latency histogram in seconds with fixed buckets.
class Histogram
{
public:
    static constexpr std::array<double, 12> kBounds
        = { 0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1.0, 2.5 };
    void observe(qint64 micros);
    // The sample lines of the histogram `name` with `labels` (`a="b",` or empty) in front.
    void write(QByteArray &out, const char *name, const QByteArray &labels) const;

private:
    std::array<std::atomic<quint64>, kBounds.size() + 1> m_buckets {};
    std::atomic<quint64> m_count { 0 };
    std::atomic<quint64> m_sumMicros { 0 };
};

class Metrics
{
public:
    Metrics();

    enum class Outcome { Won, Draw, Abandoned };
    // A match moved past its gathering, and a match that ended (how).
    void matchStarted(const QString &gameKey);
    void matchEnded(const QString &gameKey, Outcome outcome);
    void botTookOver(const QString &gameKey);
    // A player whose pipeline was lost came back to their seat.
    void playerReturned(const QString &gameKey);
    // A request answered (code: the request's code, or the session request's sub-code).
    void request(int code, qint64 micros);
    void signIn(bool ok) { (ok ? m_signInsOk : m_signInsFailed).fetch_add(1, std::memory_order_relaxed); }
    void signInThrottled() { m_signInsThrottled.fetch_add(1, std::memory_order_relaxed); }
    void pipelineOpened() { m_pipelines.fetch_add(1, std::memory_order_relaxed); }
    void pipelineClosed() { m_pipelines.fetch_sub(1, std::memory_order_relaxed); }
    void storeWrite(qint64 micros) { m_storeWrites.observe(micros); }
    void lotteryDrawn() { m_lotteryDraws.fetch_add(1, std::memory_order_relaxed); }

    // The figures read at the moment of a scrape.
    struct Live
    {
        int connections = 0;
        int writerQueue = 0;
        int playersOnline = 0;
    };
    // The page in the Prometheus text format (version 0.0.4).
    QByteArray page(const Live &live) const;

    // Figures for the console.
    int pipelines() const { return m_pipelines.load(std::memory_order_relaxed); }
    int matchesRunning(const QString &gameKey) const;
    quint64 matchesFinished(const QString &gameKey) const;

private:
    struct PerGame
    {
        std::atomic<int> running { 0 };
        std::array<std::atomic<quint64>, 3> ended {};
        std::atomic<quint64> takeovers { 0 };
        std::atomic<quint64> returns { 0 };
    };
    struct PerCode
    {
        int code = 0;
        Histogram latency;
    };
    int gameIndex(const QString &gameKey) const;
    PerCode *codeSlot(int code);

    std::unique_ptr<PerGame[]> m_games;
    int m_gameCount = 0;
    std::unique_ptr<PerCode[]> m_codes;
    int m_codeCount = 0; // the last slot holds every code not in the table
    std::atomic<int> m_pipelines { 0 };
    std::atomic<quint64> m_signInsOk { 0 }, m_signInsFailed { 0 }, m_signInsThrottled { 0 };
    std::atomic<quint64> m_lotteryDraws { 0 };
    Histogram m_storeWrites;
};

} // namespace lumeno::server
