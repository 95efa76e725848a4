#include "TapFastBot.h"

#include <QtGlobal>

#include <cmath>

namespace lumeno::server {

namespace {

// A standard normal draw (Box-Muller) from two uniform ones.
double normal(const TapFastBot::Random &random)
{
    constexpr quint32 kSteps = 1u << 24;
    const double u1 = (double(random(kSteps)) + 0.5) / kSteps;
    const double u2 = (double(random(kSteps)) + 0.5) / kSteps;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

} // namespace

TapFastBot::Pace TapFastBot::paceFor(const TapFastBotStyle &style, double strength)
{
    const double s = qBound(0.0, strength, 1.0);
    Pace p;
    // Log-linear between the ends: each step of the dial takes the same share off the time.
    p.findMs = int(std::lround(style.weakestFindMs * std::pow(double(style.strongestFindMs) / style.weakestFindMs, s)));
    p.mistakePermille = int(std::lround(
        style.weakestMistakePermille + s * (style.strongestMistakePermille - style.weakestMistakePermille)));
    return p;
}

int TapFastBot::chooseNumber(const TapFastRules &rules, int seat, const Pace &pace, const Random &random)
{
    const int next = rules.next(seat);
    if (rules.count() < 2 || int(random(1000)) >= pace.mistakePermille)
        return next;
    // A wrong tap lands on any other number of the board.
    const int other = 1 + int(random(quint32(rules.count() - 1)));
    // Steps over the right number: with 25 numbers and 7 next, a draw of 6 stays 6, 7 becomes 8
    // and 24 becomes 25.
    return other >= next ? other + 1 : other;
}

int TapFastBot::delayMs(const TapFastBotStyle &style, const Pace &pace, const Random &random, bool known, bool first)
{
    double ms = pace.findMs * std::exp(style.spread * normal(random));
    if (known)
        ms = ms * style.recallPercent / 100.0;
    if (first)
        ms += style.firstLookMs;
    return qMax(1, int(std::lround(ms)));
}

} // namespace lumeno::server
