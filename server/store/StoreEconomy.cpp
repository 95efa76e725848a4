// Coins, cups, premium time, watched video ads and what a finished match awards.

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

namespace lumeno::server {

// Moves coins and cups with single conditional or relative updates, so that simultaneous changes
// add up instead of overwriting each other. A served video is recorded here first and can later be
// credited once by creditServedVideo. Cups refill lazily: rechargeCups works out what is due from
// the elapsed time when it is called. A finished match goes through applyAwards, which binds
// coins, score, lottery tickets and the entry fees to one commit.
bool Store::addServedVideo(const QString &id, int accountId, qint64 at)
{
    // The player's ids of videos served more than a day ago go: their rewards are no longer due.
    constexpr qint64 kDay = 24LL * 3600 * 1000;
    return exec(QStringLiteral("DELETE FROM served_videos WHERE account_id = ? AND served_at < ?"), accountId,
               at - kDay)
        && exec(QStringLiteral("INSERT INTO served_videos (id, account_id, served_at) VALUES (?, ?, ?)"), id,
            accountId, at);
}

// The test for credited = 0 and the change are one statement, so a second report of the same video
// matches no row and gives false. A reward should follow only on true.
bool Store::creditServedVideo(const QString &id, int accountId)
{
    return affected(
               QStringLiteral("UPDATE served_videos SET credited = 1 WHERE id = ? AND account_id = ? AND "
                              "credited = 0"),
               id, accountId)
        == 1;
}

// Updates both the caller's row and the table, so the row can be used afterwards without reading
// it again. It writes absolute values, so the row passed in has to be fresh.
bool Store::rechargeCups(AccountRow &row, const CupRule &rule, qint64 now)
{
    if (rule.intervalMs <= 0)
        return true;
    if (row.cups >= rule.cap) {
        // A full account starts its next recharge period only when it drops below the cap.
        if (row.cupsChargedAt == now)
            return true;
        row.cupsChargedAt = now;
    } else {
        const qint64 periods = (now - row.cupsChargedAt) / rule.intervalMs;
        if (periods <= 0)
            return true;
        // With a cap of 5, 10-minute periods and 25 minutes gone, two periods are due. An account
        // with 1 cup goes to 3 and its clock moves on by 20 minutes, so the 5 left over still
        // count. An account with 4 gets only 1, is full, and its clock is set to now.
        const int added = int(qMin<qint64>(periods, rule.cap - row.cups));
        row.cups += added;
        row.cupsChargedTotal += added;
        row.cupsChargedAt = row.cups >= rule.cap ? now : row.cupsChargedAt + periods * rule.intervalMs;
    }
    return exec(QStringLiteral(
                    "UPDATE accounts SET cups = ?, cups_charged_total = ?, cups_charged_at = ? WHERE id = ?"),
        row.cups, row.cupsChargedTotal, row.cupsChargedAt, row.id);
}

// The balance is checked in the update itself: spending 60 of 50 coins changes no row and gives
// false, and two simultaneous purchases can't take the balance below zero.
bool Store::spendCoins(int id, int amount)
{
    return affected(QStringLiteral("UPDATE accounts SET coins = coins - ?, coins_spent_total = "
                                   "coins_spent_total + ? WHERE id = ? AND coins >= ?"),
               amount, amount, id, amount)
        == 1;
}

// Reverses spendCoins in both columns. Using creditCoins for a refund would count the coins as
// newly charged and leave them counted as spent.
bool Store::returnCoins(int id, int amount)
{
    return affected(QStringLiteral("UPDATE accounts SET coins = coins + ?, coins_spent_total = "
                                   "coins_spent_total - ? WHERE id = ?"),
               amount, amount, id)
        == 1;
}

bool Store::addCups(int id, int amount)
{
    return affected(QStringLiteral("UPDATE accounts SET cups = cups + ? WHERE id = ?"), amount, id) == 1;
}

bool Store::creditCoins(int id, int amount)
{
    return affected(QStringLiteral("UPDATE accounts SET coins = coins + ?, coins_charged_total = "
                                   "coins_charged_total + ? WHERE id = ?"),
               amount, amount, id)
        == 1;
}

bool Store::setPremiumUntil(int id, qint64 until)
{
    return exec(QStringLiteral("UPDATE accounts SET premium_until = ? WHERE id = ?"), until, id);
}

int Store::adViews(int accountId, qint64 day)
{
    const auto r
        = row(QStringLiteral("SELECT views FROM ad_views WHERE account_id = ? AND day = ?"), accountId, day);
    return r ? r->value(0).toInt() : 0;
}

bool Store::addAdView(int accountId, qint64 day)
{
    return exec(QStringLiteral("INSERT INTO ad_views (account_id, day, views) VALUES (?, ?, 1) "
                               "ON CONFLICT (account_id, day) DO UPDATE SET views = ad_views.views + 1"),
        accountId, day);
}

// Nothing is kept unless every step succeeds, as each failure returns before the commit. The
// callback runs last, inside the same transaction, and can still stop the whole by returning
// false.
bool Store::applyAwards(const QList<Award> &awards, qint64 now, const QList<FeeKey> &fees,
    const std::function<bool(Store &)> &alsoInTransaction)
{
    Transaction tx(*this);
    if (!tx)
        return false;
    const auto running = runningLottery();
    for (const Award &a : awards) {
        if (!exec(QStringLiteral(
                      "UPDATE accounts SET coins = coins + ?, coins_charged_total = coins_charged_total "
                      "+ ?, score = score + ? WHERE id = ?"),
                a.coins, a.coins, a.score, a.accountId))
            return false;
        if (a.score > 0 && !addScoreEvent(a.accountId, a.score, now))
            return false;
        // Without a running lottery the tickets are dropped, and the rest of the award still
        // counts.
        if (a.lotteryTickets > 0 && running && !addTickets(running->id, a.accountId, a.lotteryTickets))
            return false;
    }
    if (!keepEntryFees(fees))
        return false;
    if (alsoInTransaction && !alsoInTransaction(*this))
        return false;
    return tx.commit();
}

} // namespace lumeno::server
