/*
 * Works out a player's new rating, deviation and volatility from one period's results. update()
 * moves the values to a scale centred on 0, sums over the opponents, finds the new volatility by
 * iteration and converts back.
 */
#include "rating/Glicko2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumeno::server::glicko2 {

namespace {

// The weight of an opponent's result: 1 at deviation 0, about 0.67 at a deviation of 350.
double g(double phi)
{
    return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi));
}

double expected(double mu, double muJ, double phiJ)
{
    return 1.0 / (1.0 + std::exp(-g(phiJ) * (mu - muJ)));
}

// The new volatility: the root of f by the Illinois variant of regula falsi (step 5 of the
// system's description).
double newVolatility(double phi, double sigma, double delta, double v, double tau)
{
    // The search runs over the logarithm of the squared volatility, so the halved exponent at the
    // end gives a positive volatility.
    const double a = std::log(sigma * sigma);
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / (tau * tau);
    };
    double A = a;
    double B;
    if (delta * delta > phi * phi + v) {
        B = std::log(delta * delta - phi * phi - v);
    } else {
        // Steps down from the old value by tau until f is no longer negative, so that the two ends
        // enclose the root; the cap bounds the loop.
        int k = 1;
        while (f(a - k * tau) < 0 && k < 1000)
            ++k;
        B = a - k * tau;
    }
    double fA = f(A);
    double fB = f(B);
    for (int i = 0; i < 1000 && std::abs(B - A) > kConvergence; ++i) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        // A change of sign puts the root between B and C, so B becomes the other end. Otherwise A
        // stays and its value is halved, which pulls the next estimate towards A and keeps that
        // end from sticking.
        if (fC * fB <= 0) {
            A = B;
            fA = fB;
        } else {
            fA /= 2.0;
        }
        B = C;
        fB = fC;
    }
    return std::exp(A / 2.0);
}

} // namespace

double expectedScore(const Rating &player, const Rating &opponent)
{
    return expected((player.rating - kInitialRating) / kScale, (opponent.rating - kInitialRating) / kScale,
        opponent.deviation / kScale);
}

Rating update(const Rating &player, const QList<Result> &results, double tau)
{
    const double mu = (player.rating - kInitialRating) / kScale;
    const double phi = player.deviation / kScale;
    const double sigma = player.volatility;
    const double maxPhi = kInitialDeviation / kScale;

    if (results.isEmpty()) {
        Rating out = player;
        // For example, a deviation of 50 with volatility 0.06 grows to about 51.1.
        out.deviation = std::min(maxPhi, std::sqrt(phi * phi + sigma * sigma)) * kScale;
        return out;
    }

    double vInverse = 0.0;
    double sum = 0.0;
    for (const Result &r : results) {
        const double muJ = (r.opponent.rating - kInitialRating) / kScale;
        const double phiJ = r.opponent.deviation / kScale;
        const double gJ = g(phiJ);
        const double e = expected(mu, muJ, phiJ);
        vInverse += gJ * gJ * e * (1.0 - e);
        sum += gJ * (r.score - e);
    }
    const double v = 1.0 / vInverse;
    const double delta = v * sum;

    const double sigmaNew = newVolatility(phi, sigma, delta, v, tau);
    // The deviation first widens by the new volatility, then shrinks by what the results tell, so
    // the volatility has to be found first.
    const double phiStar = std::sqrt(phi * phi + sigmaNew * sigmaNew);
    const double phiNew = std::min(maxPhi, 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v));
    const double muNew = mu + phiNew * phiNew * sum;

    Rating out;
    out.rating = muNew * kScale + kInitialRating;
    out.deviation = phiNew * kScale;
    out.volatility = sigmaNew;
    return out;
}

} // namespace lumeno::server::glicko2
