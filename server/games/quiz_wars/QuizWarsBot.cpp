/*
 * Turns a bot's dial into a logit and a mean delay, then combines these with a question's easiness
 * to pick an option and a waiting time, with all chance drawn from the caller's function.
 */
#include "QuizWarsBot.h"

#include <cmath>

namespace lumeno::server {

QuizWarsBot::Persona QuizWarsBot::personaFor(const QuizWarsBotStyle &style, double strength, const Random &random)
{
    const double s = qBound(0.0, strength, 1.0);
    Persona p;
    // Within a tenth of the dial's span either way, so two bots of one dial differ a little.
    const double jitter = (double(random(201)) - 100.0) / 1000.0;
    p.logit = style.weakestLogit + (s + jitter) * (style.strongestLogit - style.weakestLogit);
    p.meanDelayMs = int(std::lround(style.slowestDelayMs + s * (style.quickestDelayMs - style.slowestDelayMs)));
    return p;
}

double QuizWarsBot::rightChance(const Persona &persona, double easiness)
{
    const double e = qBound(0.02, easiness, 0.98);
    // Log-odds add up: easiness 0.6 with logit 0 gives knows = 0.6, and guessing lifts the
    // returned chance to 0.7.
    const double knows = 1.0 / (1.0 + std::exp(-(std::log(e / (1.0 - e)) + persona.logit)));
    return knows + (1.0 - knows) / 4.0;
}

int QuizWarsBot::choose(const Persona &persona, int right, double easiness, const Random &random)
{
    if (right < 1 || right > 4)
        return 1 + int(random(4));
    if (double(random(10000)) < rightChance(persona, easiness) * 10000.0)
        return right;
    // One of the three wrong options.
    const int wrong = 1 + int(random(3));
    // Steps over the right option: with right = 2, draws 1, 2, 3 become 1, 3, 4.
    return wrong >= right ? wrong + 1 : wrong;
}

int QuizWarsBot::delayMs(const Persona &persona, double easiness, const Random &draw)
{
    const int mean = int(persona.meanDelayMs * (1.5 - qBound(0.0, easiness, 1.0)));
    const int third = qMax(1, mean / 3);
    // A mean of 2700 gives 1800 to 3600 ms.
    return qMax(1, mean - third + int(draw(quint32(2 * third + 1))));
}

} // namespace lumeno::server
