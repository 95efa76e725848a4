// Entry fees between the handshake that takes them and the end of the match that settles them.
// A fee's row is deleted in the same transaction that gives its cups back or keeps them, and
// only the transaction whose delete removed the row acts on it: two settlers of the same fee
// (a restarted node and a live node of the same cluster) never both give it back.

#include "store/Store.h"

#include "Logging.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

bool Store::takeEntryFee(const EntryFee &fee, const CupRule &rule, qint64 now)
{
    Transaction tx(*this);
    if (!tx)
        return false;
    auto acc = account(fee.accountId);
    if (!acc || !rechargeCups(*acc, rule, now) || acc->cups < fee.cups)
        return false;
    if (affected(QStringLiteral("UPDATE accounts SET cups = cups - ? WHERE id = ? AND cups >= ?"), fee.cups,
            fee.accountId, fee.cups)
        != 1)
        return false;
    // Dropping below the cap starts the recharge clock now.
    if (acc->cups >= rule.cap && acc->cups - fee.cups < rule.cap
        && !exec(QStringLiteral("UPDATE accounts SET cups_charged_at = ? WHERE id = ?"), now, fee.accountId))
        return false;
    if (!exec(QStringLiteral("INSERT INTO entry_fees (node, pipe, account_id, cups, game_key, taken_at) "
                             "VALUES (?, ?, ?, ?, ?, ?)"),
            fee.node, qint64(fee.pipe), fee.accountId, fee.cups, fee.gameKey, fee.takenAt))
        return false;
    return tx.commit();
}

int Store::refundEntryFee(const FeeKey &key)
{
    Transaction tx(*this);
    if (!tx)
        return -1;
    auto fee = query(QStringLiteral("SELECT account_id, cups FROM entry_fees WHERE node = ? AND pipe = ?"),
        key.node, qint64(key.pipe));
    if (!fee)
        return -1;
    if (!fee->next())
        return 0; // settled already
    const int accountId = fee->value(0).toInt();
    const int cups = fee->value(1).toInt();
    const int removed = affected(
        QStringLiteral("DELETE FROM entry_fees WHERE node = ? AND pipe = ?"), key.node, qint64(key.pipe));
    if (removed < 0)
        return -1;
    if (removed == 0)
        return 0; // settled by someone else meanwhile
    if (!addCups(accountId, cups) || !tx.commit())
        return -1;
    return cups;
}

bool Store::keepEntryFees(const QList<FeeKey> &keys)
{
    for (const FeeKey &key : keys) {
        if (affected(QStringLiteral("DELETE FROM entry_fees WHERE node = ? AND pipe = ?"), key.node,
                qint64(key.pipe))
            < 0)
            return false;
    }
    return true;
}

int Store::refundUnsettledFees(const QString &node)
{
    Transaction tx(*this);
    if (!tx)
        return -1;
    const int given = giveFeesBack(node);
    return given >= 0 && tx.commit() ? given : -1;
}

std::optional<int> Store::settleLapsedNode(const QString &node, qint64 now)
{
    Transaction tx(*this);
    if (!tx || !claimNodeSettlement(node, now))
        return std::nullopt;
    const int given = giveFeesBack(node);
    if (given < 0 || !tx.commit())
        return -1;
    return given;
}

int Store::giveFeesBack(const QString &node)
{
    const std::optional<QList<EntryFee>> fees = readEntryFees(node);
    if (!fees)
        return -1;
    int given = 0;
    for (const EntryFee &fee : *fees) {
        const int removed = affected(
            QStringLiteral("DELETE FROM entry_fees WHERE node = ? AND pipe = ?"), fee.node, qint64(fee.pipe));
        if (removed < 0)
            return -1;
        if (removed == 0)
            continue; // another settler's
        if (!addCups(fee.accountId, fee.cups))
            return -1;
        ++given;
    }
    return given;
}

QList<EntryFee> Store::entryFees(const QString &node)
{
    return readEntryFees(node).value_or(QList<EntryFee>());
}

std::optional<QList<EntryFee>> Store::readEntryFees(const QString &node)
{
    const QString columns
        = QStringLiteral("SELECT node, pipe, account_id, cups, game_key, taken_at FROM entry_fees ");
    auto q = node.isEmpty() ? query(columns + QStringLiteral("ORDER BY taken_at, node, pipe"))
                            : query(columns + QStringLiteral("WHERE node = ? ORDER BY taken_at, pipe"), node);
    if (!q)
        return std::nullopt;
    QList<EntryFee> fees;
    while (q->next()) {
        EntryFee f;
        f.node = q->value(0).toString();
        f.pipe = quint64(q->value(1).toLongLong());
        f.accountId = q->value(2).toInt();
        f.cups = q->value(3).toInt();
        f.gameKey = q->value(4).toString();
        f.takenAt = q->value(5).toLongLong();
        fees.append(f);
    }
    return fees;
}

} // namespace lumeno::server
