// Moderators' changes to an account and the log of what they did.

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

// Replaces the whole set rather than adding to it: the list is kept as one comma-joined text, so a
// list of "a" and "b" is stored as "a,b".
bool Store::setPermissions(int id, const QStringList &permissions)
{
    return exec(QStringLiteral("UPDATE accounts SET permissions = ? WHERE id = ?"),
        permissions.join(QLatin1Char(',')), id);
}

// Overwrites the earlier value, so a call can bring the time forward as well as push it back.
bool Store::setMutedUntil(int id, qint64 until)
{
    return exec(QStringLiteral("UPDATE accounts SET muted_until = ? WHERE id = ?"), until, id);
}

bool Store::logModeration(int actor, int target, const QString &action, const QString &payload, qint64 at)
{
    return exec(
        QStringLiteral(
            "INSERT INTO moderation_log (actor_id, target_id, action, payload, at) VALUES (?, ?, ?, ?, ?)"),
        actor, target, action, payload, at);
}

} // namespace lumeno::server
