/*
 * Rates a finished match pair by pair and saves the outcome. All stored ratings are read before
 * any is computed or written, so nobody is rated against an opponent's already updated rating.
 */
#include "rating/MatchRatings.h"

#include "store/Store.h"

#include <QHash>

namespace lumeno::server {

QList<NewRating> rateMatch(const QList<RatedSeat> &seats)
{
    QList<NewRating> out;
    for (int i = 0; i < seats.size(); ++i) {
        // Bots get no new rating but still count as opponents in the inner loop.
        if (seats[i].accountId <= 0)
            continue;
        QList<glicko2::Result> results;
        for (int j = 0; j < seats.size(); ++j) {
            if (j == i)
                continue;
            // With ranks 0, 1, 1 the second seat scores 0 against the first and 0.5 against the
            // third.
            const double score = seats[i].rank < seats[j].rank ? 1.0 : seats[i].rank == seats[j].rank ? 0.5 : 0.0;
            results.append({ seats[j].rating, score });
        }
        out.append({ seats[i].accountId, glicko2::update(seats[i].rating, results) });
    }
    return out;
}

bool storeMatchRatings(Store &store, const QString &gameKey, QList<RatedSeat> seats)
{
    // Match counts by account, kept from the read because a seat has no field for them.
    QHash<int, int> matches;
    for (RatedSeat &s : seats) {
        if (s.accountId <= 0)
            continue;
        RatingRow row;
        if (!store.readRating(s.accountId, gameKey, row))
            return false;
        s.rating = { row.rating, row.deviation, row.volatility };
        matches.insert(s.accountId, row.matches);
    }
    for (const NewRating &n : rateMatch(seats)) {
        RatingRow row;
        row.accountId = n.accountId;
        row.gameKey = gameKey;
        row.rating = n.rating.rating;
        row.deviation = n.rating.deviation;
        row.volatility = n.rating.volatility;
        row.matches = matches.value(n.accountId) + 1;
        // Earlier rows may already be written when this fails, so the caller must roll back on
        // false.
        if (!store.putRating(row))
            return false;
    }
    return true;
}

} // namespace lumeno::server
