// Friendships, blocks, the score events behind the leaderboards, and the chat room.

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

// A friendship is one row per pair, keyed by the lower and the higher account id.

std::optional<Store::FriendshipRow> Store::friendship(int a, int b)
{
    // The pair is sorted before it is bound, so friendship(7, 3) and friendship(3, 7) both look
    // for low 3 and high 7. Every friendship query here must sort the same way, or it misses the
    // row.
    const auto r = row(
        QStringLiteral("SELECT requester_id, accepted FROM friendships WHERE low_id = ? AND high_id = ?"),
        qMin(a, b), qMax(a, b));
    // Having no row is a different answer from a row whose accepted flag is 0, so callers must
    // test the optional before reading it.
    if (!r)
        return std::nullopt;
    return FriendshipRow { r->value(0).toInt(), r->value(1).toInt() != 0 };
}

bool Store::putFriendship(int a, int b, int requester, bool accepted)
{
    // A second write for the same pair replaces the requester and the flag in place, whichever way
    // round the two ids are passed.
    return exec(QStringLiteral(
                    "INSERT INTO friendships (low_id, high_id, requester_id, accepted) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (low_id, high_id) DO UPDATE SET requester_id = excluded.requester_id, "
                    "accepted = excluded.accepted"),
        qMin(a, b), qMax(a, b), requester, accepted ? 1 : 0);
}

bool Store::deleteFriendship(int a, int b)
{
    return exec(
        QStringLiteral("DELETE FROM friendships WHERE low_id = ? AND high_id = ?"), qMin(a, b), qMax(a, b));
}

bool Store::blocked(int blocker, int blockedId)
{
    // Blocks have a direction and their ids are not sorted: blocked(3, 7) says nothing about
    // blocked(7, 3).
    return row(
        QStringLiteral("SELECT 1 FROM blocks WHERE blocker_id = ? AND blocked_id = ?"), blocker, blockedId)
        .has_value();
}

bool Store::putBlock(int blocker, int blockedId)
{
    return exec(
        QStringLiteral("INSERT INTO blocks (blocker_id, blocked_id) VALUES (?, ?) ON CONFLICT DO NOTHING"),
        blocker, blockedId);
}

bool Store::deleteBlock(int blocker, int blockedId)
{
    return exec(
        QStringLiteral("DELETE FROM blocks WHERE blocker_id = ? AND blocked_id = ?"), blocker, blockedId);
}

QList<Store::Relation> Store::relations(int id)
{
    QList<Relation> out;
    // The id is bound three times: once to choose the other side of the pair, and twice to match
    // it on either side. Accepted rows come first.
    auto q
        = query(QStringLiteral(
                    "SELECT CASE WHEN low_id = ? THEN high_id ELSE low_id END, requester_id, accepted FROM "
                    "friendships WHERE low_id = ? OR high_id = ? ORDER BY accepted DESC, requester_id"),
            id, id, id);
    if (!q)
        return out;
    // Read every row before looking the accounts up: each lookup finishes this statement.
    QList<QPair<int, FriendshipRow>> rows;
    while (q->next())
        rows.append({ q->value(0).toInt(), FriendshipRow { q->value(1).toInt(), q->value(2).toInt() != 0 } });
    for (const auto &[other, friendshipRow] : rows) {
        // A row whose account cannot be loaded is left out, so the list may be shorter than the
        // number of rows.
        if (auto acc = account(other))
            out.append(Relation { *acc, friendshipRow });
    }
    return out;
}

bool Store::addScoreEvent(int accountId, int points, qint64 at)
{
    return exec(QStringLiteral("INSERT INTO score_events (account_id, at, points) VALUES (?, ?, ?)"),
        accountId, at, points);
}

bool Store::pruneScoreEvents(qint64 before)
{
    // An event exactly at the limit stays. As ranking() counts from its own limit inclusive,
    // pruning with the same time takes nothing from that ranking.
    return exec(QStringLiteral("DELETE FROM score_events WHERE at < ?"), before);
}

QList<RankRow> Store::ranking(qint64 since)
{
    QList<RankRow> out;
    // The inner join leaves out accounts with no event in the window, and equal totals are ordered
    // by the lower id.
    auto q = query(QStringLiteral("SELECT a.id, a.gamer_tag, SUM(e.points) AS total FROM score_events e JOIN "
                                  "accounts a ON a.id = e.account_id WHERE e.at >= ? AND a.bot = 0 "
                                  "GROUP BY a.id, a.gamer_tag ORDER BY total DESC, a.id ASC"),
        since);
    if (!q)
        return out;
    while (q->next())
        out.append(RankRow { q->value(0).toInt(), q->value(1).toString(), q->value(2).toInt() });
    return out;
}

bool Store::addChat(const ChatRow &chat, int keep)
{
    // With keep 3 and ids 1 to 5 stored, the subquery skips 5, 4 and 3 and yields 2, so 1 and 2
    // are deleted. A keep of zero or less deletes nothing.
    if (!exec(QStringLiteral(
                  "INSERT INTO chat_messages (owner_id, owner_name, message, at) VALUES (?, ?, ?, ?)"),
            chat.ownerId, chat.ownerName, chat.message, chat.at))
        return false;
    // The oldest line beyond the kept ones and every line before it go (none while fewer are
    // stored: the comparison with no row is never true).
    return keep <= 0
        || exec(QStringLiteral("DELETE FROM chat_messages WHERE id <= (SELECT id FROM chat_messages "
                               "ORDER BY id DESC LIMIT 1 OFFSET ?)"),
            keep);
}

QList<ChatRow> Store::recentChat(int count)
{
    QList<ChatRow> out;
    auto q
        = query(QStringLiteral(
                    "SELECT owner_id, owner_name, message, at FROM chat_messages ORDER BY id DESC LIMIT ?"),
            count);
    if (!q)
        return out;
    // Rows arrive newest first, as the limit needs; prepending turns them into reading order, so
    // ids 3, 2 come out as 2, 3.
    while (q->next())
        out.prepend(ChatRow {
            q->value(0).toInt(), q->value(1).toString(), q->value(2).toString(), q->value(3).toLongLong() });
    return out;
}

} // namespace lumeno::server
