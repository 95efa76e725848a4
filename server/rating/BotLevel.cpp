/*
 * Converts between dial and rating along one straight line, and sets a table's bots from its
 * people's mean rating.
 */
#include "rating/BotLevel.h"

#include "rating/Glicko2.h"

#include <QtGlobal>

#include <cmath>

namespace lumeno::server::botlevel {

double ratingOf(double strength)
{
    return kWeakestRating + qBound(0.0, strength, 1.0) * (kStrongestRating - kWeakestRating);
}

double strengthFor(double rating)
{
    return qBound(0.0, (rating - kWeakestRating) / (kStrongestRating - kWeakestRating), 1.0);
}

double tableStrength(const QList<double> &ratings, int seats, double handicap)
{
    double sum = 0.0;
    for (double r : ratings)
        sum += r;
    const double mean = ratings.isEmpty() ? glicko2::kInitialRating : sum / double(ratings.size());
    const int bots = qMax(1, seats - int(ratings.size()));
    // One person at 1500 with four seats meets three bots: the drop is about 191, giving 1309 and
    // a dial of about 0.34. A full table counts as one bot, so nothing is dropped.
    return strengthFor(mean - qMax(0.0, handicap) * 400.0 * std::log10(double(bots)));
}

} // namespace lumeno::server::botlevel
