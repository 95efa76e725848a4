/*
 * Turns a bot style into behaviour: a pace drawn from the style's ranges, then an answer and a
 * delay for each question based on that pace. Nothing is stored here; the caller keeps the pace
 * and supplies the randomness.
 */
#include "BattleBrainsBot.h"

#include <QtGlobal>

namespace lumeno::server {

namespace {

// Both ends can come up; a reversed range gives low without a draw.
int between(int low, int high, const BattleBrainsBot::Random &random)
{
    return high <= low ? low : low + int(random(quint32(high - low + 1)));
}

} // namespace

BattleBrainsBot::Pace BattleBrainsBot::drawPace(const BattleBrainsBotStyle &style, const Random &random)
{
    Pace p;
    p.thinkMs = between(style.minThinkMs, style.maxThinkMs, random);
    p.mistakePermille = between(style.minMistakePermille, style.maxMistakePermille, random);
    return p;
}

int BattleBrainsBot::chooseAnswer(
    const BattleBrainsQuestions::Problem &problem, const Pace &pace, const Random &random)
{
    return int(random(1000)) < pace.mistakePermille ? problem.wrong : problem.right;
}

int BattleBrainsBot::delayMs(const BattleBrainsBotStyle &style, const Pace &pace,
    const BattleBrainsQuestions::Problem &problem, const Random &random, bool first)
{
    const int quarter = qMax(1, pace.thinkMs / 4);
    // For thinkMs 2400 the quarter is 600, so this gives 1800 plus 0 to 1200, that is 1800 to 3000
    // ms.
    int ms = pace.thinkMs - quarter + int(random(quint32(2 * quarter + 1)));
    if (problem.operation == BattleBrainsQuestions::Operation::Multiply
        || problem.operation == BattleBrainsQuestions::Operation::Divide)
        ms += style.harderMs;
    if (first)
        ms += between(style.firstLookMs / 2, style.firstLookMs * 3 / 2, random);
    return qMax(1, ms);
}

} // namespace lumeno::server
