#pragma once
// Every game's bot has a strength dial from 0 (a beginner) to 1 (a strong player). The dial is
// laid on the rating scale, so a bot at a given dial counts in a person's rating as an opponent
// of that rating, and a table's bots are set from the ratings of the people at it.

#include <QList>

namespace lumeno::server::botlevel {

constexpr double kWeakestRating = 900.0; // the dial at 0
constexpr double kStrongestRating = 2100.0; // the dial at 1
// How sure the system is of a bot's rating: its play at a dial does not change.
constexpr double kBotDeviation = 60.0;

double ratingOf(double strength);
double strengthFor(double rating);

// The dial of the bots at a table of `seats` where the people have `ratings`. Against one bot a
// person meets their own rating. Against several the bots are set lower, by 400·log10(bots), so
// that each person is about as likely to win the match as all the bots together (in the
// Bradley-Terry model of the rating scale, a player 400·log10(k) above each of k opponents wins
// half the time); alone at a table of four, a person then wins about every other match.
// `handicap` scales that drop for games whose results among the players are not independent.
double tableStrength(const QList<double> &ratings, int seats, double handicap = 1.0);

} // namespace lumeno::server::botlevel
