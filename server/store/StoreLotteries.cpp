// Lotteries, their prizes and the tickets players hold in them.

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

namespace {

// Stores lotteries from creation through ticket sales to the draw. The two SELECT prefixes fix the
// column order that readLottery and readPrize decode by position, and the callers append only a
// WHERE clause. Sold tickets and participants are computed from the ticket rows on every read, so
// no counter has to be kept in step. A lottery counts as running until markDrawn closes it, after
// which runningLottery passes over it.
const char *const kLotterySelect
    = "SELECT l.id, l.title, l.start_time, l.finish_time, l.drawn, "
      "(SELECT COALESCE(SUM(t.tickets), 0) FROM lottery_tickets t WHERE t.lottery_id = l.id), "
      "(SELECT COUNT(*) FROM lottery_tickets t WHERE t.lottery_id = l.id) FROM lotteries l ";

// The LEFT JOIN keeps prizes that have no matching owner account; their owner tag reads as an
// empty string.
const char *const kPrizeSelect
    = "SELECT p.id, p.lottery_id, p.name, p.description, p.owner_id, a.gamer_tag, p.payload, p.claimed "
      "FROM prizes p LEFT JOIN accounts a ON a.id = p.owner_id ";

QString lotterySql(const char *where)
{
    // The prefix ends in a space, so the clause can be appended directly. Only fixed text belongs
    // in `where`; values go through placeholders.
    return QString::fromLatin1(kLotterySelect) + QLatin1String(where);
}

QString prizeSql(const char *where)
{
    return QString::fromLatin1(kPrizeSelect) + QLatin1String(where);
}

PrizeRow readPrize(const QSqlQuery &q)
{
    // Filled by position, so this order must match both kPrizeSelect and the fields of PrizeRow.
    // Unlike readAccount, it does not advance the statement, so the caller must already be on a
    // row.
    return PrizeRow { q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
        q.value(4).toInt(), q.value(5).toString(), q.value(6).toString(), q.value(7).toInt() != 0 };
}

} // namespace

LotteryRow Store::readLottery(QSqlQuery &q)
{
    LotteryRow r;
    r.id = q.value(0).toInt();
    r.title = q.value(1).toString();
    r.startTime = q.value(2).toLongLong();
    r.finishTime = q.value(3).toLongLong();
    r.drawn = q.value(4).toInt() != 0;
    // SUM over no rows is NULL, which the query turns into 0. Participants can be a plain row
    // count because addTickets keeps one row per account and lottery.
    r.soldTickets = q.value(5).toInt();
    r.participants = q.value(6).toInt();
    return r;
}

std::optional<LotteryRow> Store::runningLottery()
{
    // The newest undrawn lottery wins if several exist. Start and finish times are not checked, so
    // one past its finish time is still returned until it is marked drawn.
    auto r = row(lotterySql("WHERE l.drawn = 0 ORDER BY l.id DESC LIMIT 1"));
    if (!r)
        return std::nullopt;
    return readLottery(*r);
}

std::optional<LotteryRow> Store::lottery(int id)
{
    auto r = row(lotterySql("WHERE l.id = ?"), id);
    if (!r)
        return std::nullopt;
    return readLottery(*r);
}

int Store::createLottery(const QString &title, qint64 start, qint64 finish, const QList<PrizeRow> &prizeRows)
{
    // A lottery and its prizes appear together or not at all: each early return below rolls back
    // the rows inserted so far.
    Transaction tx(*this);
    if (!tx)
        return 0;
    const auto r
        = row(QStringLiteral(
                  "INSERT INTO lotteries (title, start_time, finish_time) VALUES (?, ?, ?) RETURNING id"),
            title, start, finish);
    if (!r)
        return 0;
    const int id = r->value(0).toInt();
    for (const PrizeRow &p : prizeRows) {
        // Only name and description are taken from the given rows; their ids, owners and payloads
        // are ignored, and the new lottery's id is used.
        if (!exec(QStringLiteral("INSERT INTO prizes (lottery_id, name, description) VALUES (?, ?, ?)"), id,
                p.name, p.description))
            return 0;
    }
    // The id is handed out only once the commit succeeds, so a nonzero result names a stored
    // lottery.
    return tx.commit() ? id : 0;
}

QList<PrizeRow> Store::prizes(int lotteryId)
{
    QList<PrizeRow> out;
    auto q = query(prizeSql("WHERE p.lottery_id = ? ORDER BY p.id"), lotteryId);
    if (!q)
        return out;
    while (q->next())
        out.append(readPrize(*q));
    return out;
}

std::optional<PrizeRow> Store::prize(int prizeId)
{
    const auto r = row(prizeSql("WHERE p.id = ?"), prizeId);
    if (!r)
        return std::nullopt;
    return readPrize(*r);
}

bool Store::setPrizePayload(int prizeId, const QString &payload, const QString &description)
{
    // Storing the payload also marks the prize claimed, in one statement. An unknown prize id
    // still returns true.
    return exec(QStringLiteral("UPDATE prizes SET payload = ?, description = ?, claimed = 1 WHERE id = ?"),
        payload, description, prizeId);
}

int Store::ticketsOf(int lotteryId, int accountId)
{
    const auto r
        = row(QStringLiteral("SELECT tickets FROM lottery_tickets WHERE lottery_id = ? AND account_id = ?"),
            lotteryId, accountId);
    // Holding no tickets and a failed query both give 0.
    return r ? r->value(0).toInt() : 0;
}

bool Store::addTickets(int lotteryId, int accountId, int tickets)
{
    // Adds to what the account holds: 3 tickets plus 2 more become 5, while a first call inserts
    // the row. It opens no transaction, which lets applyAwards call it within its own.
    return exec(
        QStringLiteral("INSERT INTO lottery_tickets (lottery_id, account_id, tickets) VALUES (?, ?, ?) "
                       "ON CONFLICT (lottery_id, account_id) DO UPDATE SET tickets = "
                       "lottery_tickets.tickets + excluded.tickets"),
        lotteryId, accountId, tickets);
}

QList<LotteryRow> Store::lotteriesOf(int accountId)
{
    QList<LotteryRow> out;
    // The account only selects which lotteries are listed, newest first; their ticket and
    // participant totals still cover all holders.
    auto q = query(lotterySql("WHERE l.id IN (SELECT lottery_id FROM lottery_tickets WHERE account_id = ?) "
                              "ORDER BY l.id DESC"),
        accountId);
    if (!q)
        return out;
    while (q->next())
        out.append(readLottery(*q));
    return out;
}

QList<QPair<int, int>> Store::ticketHolders(int lotteryId)
{
    QList<QPair<int, int>> out;
    // Sorting by account id gives the same order for the same holders on every call.
    auto q = query(
        QStringLiteral(
            "SELECT account_id, tickets FROM lottery_tickets WHERE lottery_id = ? ORDER BY account_id"),
        lotteryId);
    if (!q)
        return out;
    while (q->next())
        out.append({ q->value(0).toInt(), q->value(1).toInt() });
    return out;
}

bool Store::setPrizeOwner(int prizeId, int ownerId)
{
    return exec(QStringLiteral("UPDATE prizes SET owner_id = ? WHERE id = ?"), ownerId, prizeId);
}

bool Store::markDrawn(int lotteryId)
{
    // The drawn = 0 condition lets just one call succeed: a repeat changes no row and returns
    // false, so the result tells a caller whether it was the one that closed the lottery.
    return affected(QStringLiteral("UPDATE lotteries SET drawn = 1 WHERE id = ? AND drawn = 0"), lotteryId)
        == 1;
}

} // namespace lumeno::server
