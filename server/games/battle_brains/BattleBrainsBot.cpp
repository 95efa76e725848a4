/*
 * Works out a bot's answers and their timing from a style, a strength and the caller's random
 * source. drawPace fixes a pace, which chooseAnswer and delayMs then apply to each question.
 */
#include "BattleBrainsBot.h"

#include <QtGlobal>

namespace lumeno::server {

namespace {

int between(int low, int high, const BattleBrainsBot::Random &random)
{
    return high <= low ? low : low + int(random(quint32(high - low + 1)));
}

} // namespace

BattleBrainsBot::Pace BattleBrainsBot::drawPace(const BattleBrainsBotStyle &style, double strength, const Random &random)
{
    const double s = qBound(0.0, strength, 1.0);
    // With the default think times and strength 0.5, at(5500, 1500) has middle 3500 and jitter
    // 400, so it draws 3100 to 3900; the outer bound matters near the ends.
    const auto at = [&](int weakest, int strongest) {
        const int span = qAbs(weakest - strongest);
        const int middle = int(weakest + s * (strongest - weakest));
        const int jitter = span / 10;
        return qBound(qMin(weakest, strongest), middle - jitter + int(random(quint32(2 * jitter + 1))),
            qMax(weakest, strongest));
    };
    Pace p;
    p.thinkMs = at(style.maxThinkMs, style.minThinkMs);
    p.mistakePermille = at(style.maxMistakePermille, style.minMistakePermille);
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
    // A pace of 3500 gives a quarter of 875, so 2625 to 4375 ms before extras; the floor of 1
    // keeps a tiny pace varying.
    const int quarter = qMax(1, pace.thinkMs / 4);
    int ms = pace.thinkMs - quarter + int(random(quint32(2 * quarter + 1)));
    if (problem.operation == BattleBrainsQuestions::Operation::Multiply
        || problem.operation == BattleBrainsQuestions::Operation::Divide)
        ms += style.harderMs;
    if (first)
        ms += between(style.firstLookMs / 2, style.firstLookMs * 3 / 2, random);
    return qMax(1, ms);
}

} // namespace lumeno::server
