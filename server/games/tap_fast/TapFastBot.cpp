/*
 * Turns a style's ranges and the caller's random source into a bot's pace, its next tap and the
 * wait before it; nothing is stored here, so the caller keeps the Pace and passes it back.
 */
#include "TapFastBot.h"

#include <QtGlobal>

namespace lumeno::server {

namespace {

int between(int low, int high, const TapFastBot::Random &random)
{
    if (high <= low)
        return low;
    return low + int(random(quint32(high - low + 1)));
}

} // namespace

TapFastBot::Pace TapFastBot::drawPace(const TapFastBotStyle &style, const Random &random)
{
    Pace p;
    p.intervalMs = between(style.minIntervalMs, style.maxIntervalMs, random);
    p.mistakePermille = between(style.minMistakePermille, style.maxMistakePermille, random);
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

int TapFastBot::delayMs(
    const TapFastBotStyle &style, const Pace &pace, const Random &random, bool afterReset, bool first)
{
    // An interval of 350 gives a quarter of 87, so the wait is 263 to 437 ms before any pause is
    // added.
    const int quarter = qMax(1, pace.intervalMs / 4);
    int ms = pace.intervalMs - quarter + int(random(quint32(2 * quarter + 1)));
    if (afterReset)
        ms += between(style.resetPauseMs / 2, style.resetPauseMs * 3 / 2, random);
    if (first)
        ms += between(style.firstLookMs / 2, style.firstLookMs * 3 / 2, random);
    return qMax(1, ms);
}

} // namespace lumeno::server
