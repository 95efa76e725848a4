#pragma once
// Glicko-2 (Mark Glickman, "Example of the Glicko-2 system", 2013): a player's strength as a
// rating, how sure the system is of it (the deviation, which shrinks with every rated match and
// grows back with surprising results through the volatility), and the volatility itself. Each
// finished match is one rating period. Pure arithmetic, no I/O.

#include <QList>

namespace lumeno::server::glicko2 {

// The system's standard constants: a new player's rating, deviation and volatility, the
// constraint on the volatility's change, and the scale between the Glicko and Glicko-2 units.
constexpr double kInitialRating = 1500.0;
constexpr double kInitialDeviation = 350.0;
constexpr double kInitialVolatility = 0.06;
constexpr double kTau = 0.5;
constexpr double kScale = 173.7178;
constexpr double kConvergence = 0.000001;

struct Rating
{
    double rating = kInitialRating;
    double deviation = kInitialDeviation;
    double volatility = kInitialVolatility;
};

// One game of the period: the opponent as rated before it, and the score (1 win, 0.5 draw,
// 0 loss).
struct Result
{
    Rating opponent;
    double score = 0.0;
};

// The expected score of `player` against `opponent`.
double expectedScore(const Rating &player, const Rating &opponent);

// The rating after a period with `results`; a period without results only widens the deviation.
// The deviation never passes the initial one.
Rating update(const Rating &player, const QList<Result> &results, double tau = kTau);

} // namespace lumeno::server::glicko2
