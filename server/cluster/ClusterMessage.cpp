/*
 * Packs a cluster message into bytes and reads it back. encode and decode must list the same
 * fields in the same order, since the stream carries no field names.
 */
#include "cluster/ClusterMessage.h"

#include <QDataStream>
#include <QIODevice>

namespace lumeno::server {

namespace {
constexpr quint8 kVersion = 1;
}

QByteArray ClusterMessage::encode() const
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds.setVersion(QDataStream::Qt_6_0);
    ds << kVersion << quint8(kind) << from << started << pipes << numbers << texts << body;
    return out;
}

std::optional<ClusterMessage> ClusterMessage::decode(const QByteArray &bytes)
{
    QDataStream ds(bytes);
    ds.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0, kind = 0;
    ClusterMessage m;
    ds >> version >> kind >> m.from >> m.started >> m.pipes >> m.numbers >> m.texts >> m.body;
    // A kind added after Moderation must move this upper bound, or decode rejects its messages.
    if (ds.status() != QDataStream::Ok || version != kVersion || kind < Attach || kind > Moderation)
        return std::nullopt;
    m.kind = Kind(kind);
    return m;
}

} // namespace lumeno::server
