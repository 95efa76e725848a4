// The store's part of a hub of several nodes: each node's lease, the claim that lets one live
// node settle a dead one exactly once, and the leases and locks of scheduled jobs.

#include "store/Store.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace lumeno::server {

bool Store::ensureClusterTables()
{
    return runPlain(
               QStringLiteral("CREATE TABLE IF NOT EXISTS cluster_nodes (id TEXT PRIMARY KEY, lease_until "
                              "BIGINT NOT NULL, started_at BIGINT NOT NULL, settled_until BIGINT NOT NULL "
                              "DEFAULT 0)"))
        && runPlain(
            QStringLiteral("CREATE TABLE IF NOT EXISTS cluster_jobs (name TEXT PRIMARY KEY, holder TEXT "
                           "NOT NULL, lease_until BIGINT NOT NULL)"));
}

bool Store::renewNodeLease(const QString &node, qint64 until, qint64 startedAt)
{
    const int n
        = affected(QStringLiteral("UPDATE cluster_nodes SET lease_until = ?, started_at = ? WHERE id = ?"),
            until, startedAt, node);
    if (n != 0)
        return n > 0;
    // A first start; a node starting beside it under the same name loses the insert and renews.
    return exec(
               QStringLiteral("INSERT INTO cluster_nodes (id, lease_until, started_at, settled_until) VALUES "
                              "(?, ?, ?, 0)"),
               node, until, startedAt)
        || affected(QStringLiteral("UPDATE cluster_nodes SET lease_until = ?, started_at = ? WHERE id = ?"),
               until, startedAt, node)
        > 0;
}

QList<NodeLease> Store::nodeLeases()
{
    QList<NodeLease> out;
    auto q = query(QStringLiteral("SELECT id, lease_until, started_at FROM cluster_nodes ORDER BY id"));
    if (!q)
        return out;
    while (q->next())
        out.append(NodeLease { q->value(0).toString(), q->value(1).toLongLong(), q->value(2).toLongLong() });
    return out;
}

bool Store::claimNodeSettlement(const QString &node, qint64 now)
{
    return affected(QStringLiteral("UPDATE cluster_nodes SET settled_until = lease_until WHERE id = ? AND "
                                   "lease_until < ? AND settled_until < lease_until"),
               node, now)
        == 1;
}

bool Store::claimJob(const QString &name, const QString &holder, qint64 now, qint64 until)
{
    if (affected(
            QStringLiteral("UPDATE cluster_jobs SET holder = ?, lease_until = ? WHERE name = ? AND (holder = "
                           "? OR lease_until < ?)"),
            holder, until, name, holder, now)
        == 1)
        return true;
    // No row yet: the first to insert it holds the job. A refused insert is another holder.
    if (row(QStringLiteral("SELECT holder FROM cluster_jobs WHERE name = ?"), name))
        return false;
    return exec(QStringLiteral("INSERT INTO cluster_jobs (name, holder, lease_until) VALUES (?, ?, ?)"), name,
        holder, until);
}

namespace {
qint64 jobKey(const QString &name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    return qFromBigEndian<qint64>(digest.constData());
}
} // namespace

bool Store::lockJob(const QString &name)
{
    return !m_postgres || exec(QStringLiteral("SELECT pg_advisory_lock(?)"), jobKey(name));
}

void Store::unlockJob(const QString &name)
{
    if (m_postgres)
        exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), jobKey(name));
}

} // namespace lumeno::server
