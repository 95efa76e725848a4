#pragma once
// Carries one request envelope to the game server and brings back one reply: over a fresh TCP
// connection with one length-framed request and one framed reply (the socket link), or as one
// HTTP POST to the HTTP API (the HTTP link). The socket link is the normal one; HTTP is the
// fallback inside an exchange and, after repeated socket failures, the link tried first.
//
// Exchanges run on worker threads with blocking I/O; GetData is awaited on the main thread and
// resumes there. The five link-state fields are shared by every exchange and are atomics.

#include "protocol/DataClass.h"
#include "protocol/EnvelopeDefaults.h"
#include "protocol/Timings.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <optional>
#include <stdexcept>

class QIODevice;

namespace lumeno {

// A failed step of an exchange; what() is the reason that is logged ("EOF", "DamagedData", ...).
class TransportError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Everything a worker needs for one exchange, captured on the thread that starts it.
struct ExchangeContext
{
    QString serverAddress;
    int serverPort = 0;
    QString serverLink;
    bool debug = false;
    Timings timings;
    EnvelopeDefaults defaults;

    static ExchangeContext capture();
};

class TransportDriver
{
public:
    static constexpr int INSECURE_PREFIX_DATA_LENGTH = 10;
    static constexpr int LINK_SOCKET = 1;
    static constexpr int LINK_HTTP = 2;

    // Process-wide link state (monotonic milliseconds of Clock for the two stamps).
    static inline std::atomic<int> socketTimeouts { 0 };
    static inline std::atomic<int> httpTimeouts { 0 };
    static inline std::atomic<qint64> lastSocketTimeout { 0 };
    static inline std::atomic<qint64> lastHttpTimeout { 0 };
    static inline std::atomic<int> DEFAULT_LINK { LINK_SOCKET };

    // One exchange: the socket link first (always in a debug build, otherwise when findBestLink
    // says so), then HTTP; with no reply from either, completes with no value after the failed
    // exchange wait. Faults only on an unexpected error.
    template <class T = DataClass> static QCoro::Task<std::optional<T>> GetData(DataClass request);

    // The blocking exchanges, for worker threads.
    template <class T = DataClass>
    static std::optional<T> GetDataBySocket(const DataClass &request, const ExchangeContext &context);
    template <class T = DataClass>
    static std::optional<T> GetDataByHttp(
        const QString &url, const DataClass &request, const Timings &timings);

    // Writes one frame carrying the text's UTF-8 bytes and flushes; raises TransportError.
    static void SocketWriteInsecure(QIODevice &stream, const QString &text, int timeoutMs);
    // Reads one frame and returns its body as text; raises TransportError ("EOF", "DamagedData",
    // or a read timeout when no byte arrives within timeoutMs).
    static QString SocketReadInsecure(QIODevice &stream, int timeoutMs);

    // The reply text, or no value when the HTTP exchange failed (the failure is counted).
    static std::optional<QString> HttpPost(
        const QString &url, const QString &payload, const Timings &timings);
    static std::optional<QString> ConnectHttp(
        const QString &url, const QString &method, const QString &payload, const Timings &timings);

    // The link for the next exchange, from the current link and the failure counters.
    static int findBestLink();

    // Back to the state of a new process (tests).
    static void resetLinkState();
};

extern template QCoro::Task<std::optional<DataClass>> TransportDriver::GetData<DataClass>(DataClass);
extern template std::optional<DataClass> TransportDriver::GetDataBySocket<DataClass>(
    const DataClass &, const ExchangeContext &);
extern template std::optional<DataClass> TransportDriver::GetDataByHttp<DataClass>(
    const QString &, const DataClass &, const Timings &);

} // namespace lumeno
