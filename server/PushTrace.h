#pragma once
// Tracing of what the pipelines are sent, for the load generator (lumeno-server --trace-pushes):
// every frame the hub sends a pipeline is followed on the wire by a trace frame
// {"serverTrace":{"lobby":..,"game":"..","phase":"..","in":..,"queued":..,"out":..}} naming the
// lobby, its game and phase, and three moments on the machine's monotonic clock in nanoseconds
// (the clock a generator on the same machine reads): when the I/O thread read the message the hub
// was handling as it sent the frame (0 when a timer sent it), when the hub handed the frame to the
// pipeline's I/O thread, and when that thread wrote it to the socket. Never on for players.

#include <QByteArray>
#include <QString>

namespace lumeno::server::PushTrace {

qint64 nowNs();
// Everything but the moment of writing, made once for every pipeline the frame goes to.
QByteArray head(int lobby, const QString &game, const char *phase, qint64 receivedNs, qint64 queuedNs);
// The whole trace frame, prefix included.
QByteArray frame(const QByteArray &head, qint64 writtenNs);

} // namespace lumeno::server::PushTrace
