/*
 * Exchanges one request for one reply, over a framed TCP socket or an HTTP POST. GetData snapshots
 * the settings on the caller's thread, picks a link and runs the blocking exchange on the network
 * pool; when the socket link yields nothing, the same request goes out over HTTP. Link failures
 * raise shared counters and timestamps, which findBestLink reads to choose the link of a later
 * request. Socket helpers throw TransportError, which GetDataBySocket turns into an empty result,
 * while the HTTP path returns empty results directly.
 */
#include "net/TransportDriver.h"

#include "net/NetEnvironment.h"
#include "net/NetLogging.h"
#include "net/NetThreads.h"
#include "protocol/Clock.h"
#include "protocol/Frame.h"
#include "protocol/JsonHelper.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace lumeno {

namespace {

// Compared with >, so a link counts as quiet from 300000 ms, five minutes, after its last failure.
constexpr qint64 kQuietSpellMs = 299999;
constexpr int kFailuresBeforeSwitch = 5; // a link is left once more than this many failures piled up
constexpr qint64 kHttpReadChunk = 4096;

void countSocketFailure()
{
    ++TransportDriver::socketTimeouts;
    TransportDriver::lastSocketTimeout.store(Clock::instance().monotonicMs());
}

void countHttpFailure()
{
    ++TransportDriver::httpTimeouts;
    TransportDriver::lastHttpTimeout.store(Clock::instance().monotonicMs());
}

// Waits for more bytes; a wait that ends without any means the peer closed ("EOF") or, on a
// socket, that the read timeout passed.
void waitForBytes(QIODevice &stream, int timeoutMs)
{
    if (stream.bytesAvailable() > 0 || stream.waitForReadyRead(timeoutMs))
        return;
    auto *socket = qobject_cast<QAbstractSocket *>(&stream);
    if (socket && socket->error() == QAbstractSocket::SocketTimeoutError)
        throw TransportError("read timeout");
    throw TransportError("EOF");
}

// The timeout applies to each wait, so a slow stream may take longer in total; a count of 0
// returns without waiting.
void readExactly(QIODevice &stream, char *out, qint64 count, int timeoutMs)
{
    qint64 done = 0;
    while (done < count) {
        waitForBytes(stream, timeoutMs);
        const qint64 n = stream.read(out + done, count - done);
        if (n < 0)
            throw TransportError("EOF");
        done += n;
    }
}

} // namespace

ExchangeContext ExchangeContext::capture()
{
    const NetEnvironment env = NetEnvironment::current();
    ExchangeContext context;
    context.serverAddress = env.serverAddress;
    context.serverPort = env.serverPort;
    context.serverLink = env.serverLink;
    context.debug = env.debug;
    context.timings = Timings::current();
    context.defaults = EnvelopeDefaults::current();
    return context;
}

// The request is taken by value because the coroutine can outlive the call that started it. QCoro
// tasks start at once, so everything up to the first co_await runs on the caller's thread.
template <class T> QCoro::Task<std::optional<T>> TransportDriver::GetData(DataClass request)
{
    const ExchangeContext context = ExchangeContext::capture();
    const int link = context.debug ? LINK_SOCKET : findBestLink();
    // Remembered as the starting point of the next findBestLink, also when debug forced the
    // socket.
    DEFAULT_LINK.store(link);

    QFuture<std::optional<T>> exchange = QtConcurrent::run(
        &net::blockingPool(), [context, link, request = std::move(request)]() -> std::optional<T> {
            EnvelopeDefaultsScope scope(context.defaults);
            std::optional<T> reply;
            if (link == LINK_SOCKET)
                reply = GetDataBySocket<T>(request, context);
            if (!reply)
                reply = GetDataByHttp<T>(context.serverLink, request, context.timings);
            return reply;
        });
    std::optional<T> reply = co_await exchange;
    // Holds back a failed result, which slows down a caller that retries at once; the sleep
    // suspends the coroutine without blocking its thread.
    if (!reply && context.timings.failedExchangeWaitMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(context.timings.failedExchangeWaitMs));
    co_return reply;
}

// One connection serves one exchange. A TransportError from connecting, writing or reading ends
// here as a counted failure and an empty result, which sends GetData on to HTTP.
template <class T>
std::optional<T> TransportDriver::GetDataBySocket(const DataClass &request, const ExchangeContext &context)
{
    QTcpSocket socket;
    try {
        socket.connectToHost(context.serverAddress, static_cast<quint16>(context.serverPort));
        if (!socket.waitForConnected(context.timings.socketConnectTimeoutMs))
            throw TransportError("Failed to connect.");
        const std::optional<QString> text = JsonHelper::GetString(request);
        if (!text)
            throw TransportError("Cannot parse sending data");
        SocketWriteInsecure(socket, *text, context.timings.socketIoTimeoutMs);
        const QString replyText = SocketReadInsecure(socket, context.timings.socketIoTimeoutMs);
        socket.abort();
        return JsonHelper::GetObject<T>(replyText);
    } catch (const TransportError &e) {
        countSocketFailure();
        qCWarning(lcNet, "socket link: %s", e.what());
        socket.abort();
        return std::nullopt;
    }
}

void TransportDriver::SocketWriteInsecure(QIODevice &stream, const QString &text, int timeoutMs)
{
    const QByteArray bytes = frame::encode(text.toUtf8());
    if (stream.write(bytes) != bytes.size())
        throw TransportError("write failed");
    // A socket buffers what is written, and no event loop runs on the worker to flush it, so the
    // bytes are pushed out here; other devices skip this.
    if (auto *socket = qobject_cast<QAbstractSocket *>(&stream)) {
        while (socket->bytesToWrite() > 0) {
            if (!socket->waitForBytesWritten(timeoutMs))
                throw TransportError(socket->error() == QAbstractSocket::SocketTimeoutError ? "write timeout"
                                                                                            : "write failed");
        }
    }
}

// A frame is a fixed-size prefix holding the body length, then the body. The prefix is checked
// before the body is allocated; a length of 12 then means exactly 12 more bytes, and 0 gives an
// empty text without another read.
QString TransportDriver::SocketReadInsecure(QIODevice &stream, int timeoutMs)
{
    char prefix[frame::kPrefixSize];
    readExactly(stream, prefix, frame::kPrefixSize, timeoutMs);
    const std::optional<std::uint32_t> length = frame::decodePrefix(prefix);
    if (!length)
        throw TransportError("DamagedData");
    QByteArray body(static_cast<qsizetype>(*length), Qt::Uninitialized);
    readExactly(stream, body.data(), body.size(), timeoutMs);
    return QString::fromUtf8(body);
}

template <class T>
std::optional<T> TransportDriver::GetDataByHttp(
    const QString &url, const DataClass &request, const Timings &timings)
{
    const std::optional<QString> text = JsonHelper::GetString(request);
    if (!text) {
        qCWarning(lcNet, "HTTP link: Cannot parse sending data");
        return std::nullopt;
    }
    const std::optional<QString> replyText = HttpPost(url, *text, timings);
    if (!replyText)
        return std::nullopt;
    return JsonHelper::GetObject<T>(*replyText);
}

std::optional<QString> TransportDriver::HttpPost(
    const QString &url, const QString &payload, const Timings &timings)
{
    return ConnectHttp(url, QStringLiteral("POST"), payload, timings);
}

// Turns Qt's asynchronous request into a blocking call by running a local event loop until the
// reply finishes.
std::optional<QString> TransportDriver::ConnectHttp(
    const QString &url, const QString &method, const QString &payload, const Timings &timings)
{
    // Runs on a worker: the manager and its reply live on this thread for this one request, so
    // nothing is pooled or kept alive between exchanges.
    QNetworkAccessManager manager;
    QNetworkRequest httpRequest { QUrl(url) };
    httpRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    httpRequest.setTransferTimeout(timings.httpIoTimeoutMs);
    httpRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    const QByteArray body = QByteArrayLiteral("json=") + payload.toUtf8();

    QNetworkReply *reply = manager.sendCustomRequest(httpRequest, method.toLatin1(), body);
    QByteArray received;
    bool overallTimedOut = false;
    QEventLoop loop;
    QTimer overall;
    overall.setSingleShot(true);
    auto drain = [&] {
        while (reply->bytesAvailable() > 0)
            received.append(reply->read(kHttpReadChunk));
    };
    // abort makes the reply finish, which quits the loop; the flag lets the code after it tell
    // this limit from other errors.
    QObject::connect(&overall, &QTimer::timeout, &loop, [&] {
        overallTimedOut = true;
        reply->abort();
    });
    // The overall limit covers the time until the response starts; the transfer timeout then
    // bounds every stalled read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &overall, &QTimer::stop);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    overall.start(timings.httpOverallTimeoutMs);
    // A reply that has already finished may have no finished signal left to emit, and the loop
    // would then never quit.
    if (!reply->isFinished())
        loop.exec();
    drain();

    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    delete reply;
    // Qt reports HTTP statuses such as 404 as errors too, so they count as failures and the body
    // is dropped.
    if (overallTimedOut || error != QNetworkReply::NoError) {
        countHttpFailure();
        qCWarning(lcNet, "HTTP link: %s", overallTimedOut ? "timeout" : qUtf8Printable(errorText));
        return std::nullopt;
    }
    // Decoded once the whole body is in, so a letter split between two reads stays whole.
    return QString::fromUtf8(received);
}

// Judges the link in use by its own counter. Six socket failures, the last 10 s ago, give HTTP;
// five stay on the socket; six with the last 300000 ms ago are forgotten and the socket is kept. A
// successful exchange does not lower a counter.
int TransportDriver::findBestLink()
{
    const qint64 now = Clock::instance().monotonicMs();
    switch (DEFAULT_LINK.load()) {
    case LINK_SOCKET:
        if (now - lastSocketTimeout.load() > kQuietSpellMs) {
            socketTimeouts.store(0);
            return LINK_SOCKET;
        }
        if (socketTimeouts.load() > kFailuresBeforeSwitch) {
            // HTTP failures also pile up while HTTP is only the fallback; uncleared, they could
            // make the next call leave HTTP at once.
            httpTimeouts.store(0);
            return LINK_HTTP;
        }
        return LINK_SOCKET;
    case LINK_HTTP:
        if (now - lastHttpTimeout.load() > kQuietSpellMs) {
            httpTimeouts.store(0);
            return LINK_HTTP;
        }
        if (httpTimeouts.load() <= kFailuresBeforeSwitch)
            return LINK_HTTP;
        // The socket count may still be above the limit from when that link was left; without the
        // reset a recent failure could send the next call straight back.
        socketTimeouts.store(0);
        return LINK_SOCKET;
    default:
        return LINK_SOCKET;
    }
}

void TransportDriver::resetLinkState()
{
    socketTimeouts.store(0);
    httpTimeouts.store(0);
    lastSocketTimeout.store(0);
    lastHttpTimeout.store(0);
    DEFAULT_LINK.store(LINK_SOCKET);
}

// The template bodies are visible only in this source file, so another reply type needs its own
// instantiations here, or linking fails.
template QCoro::Task<std::optional<DataClass>> TransportDriver::GetData<DataClass>(DataClass);
template std::optional<DataClass> TransportDriver::GetDataBySocket<DataClass>(
    const DataClass &, const ExchangeContext &);
template std::optional<DataClass> TransportDriver::GetDataByHttp<DataClass>(
    const QString &, const DataClass &, const Timings &);

} // namespace lumeno
