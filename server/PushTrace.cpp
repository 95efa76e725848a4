#include "PushTrace.h"

#include "protocol/Frame.h"

#include <ctime>

namespace lumeno::server::PushTrace {

qint64 nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

QByteArray head(int lobby, const QString &game, const char *phase, qint64 receivedNs, qint64 queuedNs)
{
    // The game key and phase are our own identifiers: letters, digits and underscores only.
    return "{\"serverTrace\":{\"lobby\":" + QByteArray::number(lobby) + ",\"game\":\"" + game.toLatin1()
        + "\",\"phase\":\"" + phase + "\",\"in\":" + QByteArray::number(receivedNs)
        + ",\"queued\":" + QByteArray::number(queuedNs) + ",\"out\":";
}

QByteArray frame(const QByteArray &head, qint64 writtenNs)
{
    return frame::encode(head + QByteArray::number(writtenNs) + "}}");
}

} // namespace lumeno::server::PushTrace
