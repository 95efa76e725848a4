#pragma once
// The ratings a finished match changes: every person at the table is rated against every other
// seat by the order the match produced (ahead: a win, level: a draw, behind: a loss), all in
// one rating period. A bot counts at the rating of its dial; a player who left is last.

#include "rating/Glicko2.h"

#include <QList>
#include <QString>

namespace lumeno::server {

class Store;

struct RatedSeat
{
    int accountId = 0; // 0 for a bot
    glicko2::Rating rating; // a bot's: the rating of its dial; a person's is read from the store
    int rank = 0; // 0 first; equal ranks are level
};

struct NewRating
{
    int accountId = 0;
    glicko2::Rating rating;
};

// The new ratings of the people among `seats`, from the ratings given there.
QList<NewRating> rateMatch(const QList<RatedSeat> &seats);

// Reads the people's ratings for `gameKey`, rates the match and writes the new ratings, inside
// the caller's transaction; false when a read or a write failed.
bool storeMatchRatings(Store &store, const QString &gameKey, QList<RatedSeat> seats);

} // namespace lumeno::server
