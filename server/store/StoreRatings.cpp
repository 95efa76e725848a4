// Ratings per player and game.

#include "store/Store.h"

namespace lumeno::server {

// Reads and writes one rating per player and game. A player without a stored rating is no failure:
// readRating returns true and leaves RatingRow's defaults in place, and false means the query
// failed.
bool Store::readRating(int accountId, const QString &gameKey, RatingRow &out)
{
    out = RatingRow {};
    out.accountId = accountId;
    out.gameKey = gameKey;
    auto q = query(QStringLiteral("SELECT rating, deviation, volatility, matches FROM ratings WHERE account_id = ? "
                                  "AND game_key = ?"),
        accountId, gameKey);
    if (!q)
        return false;
    if (q->next()) {
        out.rating = q->value(0).toDouble();
        out.deviation = q->value(1).toDouble();
        out.volatility = q->value(2).toDouble();
        out.matches = q->value(3).toInt();
    }
    return true;
}

// Replaces the stored values and adds nothing up, so `matches` must be the new total. The usual
// order is readRating, change, then putRating.
bool Store::putRating(const RatingRow &row)
{
    return exec(QStringLiteral("INSERT INTO ratings (account_id, game_key, rating, deviation, volatility, matches) "
                               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, game_key) DO UPDATE SET "
                               "rating = excluded.rating, deviation = excluded.deviation, "
                               "volatility = excluded.volatility, matches = excluded.matches"),
        row.accountId, row.gameKey, row.rating, row.deviation, row.volatility, row.matches);
}

} // namespace lumeno::server
