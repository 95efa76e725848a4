/*
 * Turns random draws into a bot's skill, choice and delay: drawPersona() fixes an accuracy and a
 * mean delay, and choose() and delayMs() then draw around them for a question.
 */
#include "QuizWarsBot.h"

#include <QtGlobal>

namespace lumeno::server {

namespace {

int between(int low, int high, const QuizWarsBot::Random &random)
{
    if (high <= low)
        return low;
    return low + int(random(quint32(high - low + 1)));
}

} // namespace

QuizWarsBot::Persona QuizWarsBot::drawPersona(const QuizWarsBotStyle &style, const Random &random)
{
    Persona p;
    p.accuracyPermille = between(style.minAccuracyPermille, style.maxAccuracyPermille, random);
    p.meanDelayMs = between(style.minDelayMs, style.maxDelayMs, random);
    return p;
}

int QuizWarsBot::choose(const Persona &persona, int right, const Random &random)
{
    if (right < 1 || right > 4)
        return 1 + int(random(4));
    if (int(random(1000)) < persona.accuracyPermille)
        return right;
    // One of the three wrong options.
    const int wrong = 1 + int(random(3));
    // Steps over the right option: with right = 2 the draws 1, 2, 3 become 1, 3, 4.
    return wrong >= right ? wrong + 1 : wrong;
}

int QuizWarsBot::delayMs(const QuizWarsBotStyle &style, const Persona &persona, const Random &draw)
{
    // A mean of 3000 spreads over 2000 to 4000 before the style's bounds apply.
    const int third = qMax(1, persona.meanDelayMs / 3);
    const int ms = persona.meanDelayMs - third + int(draw(quint32(2 * third + 1)));
    return qBound(qMax(1, style.minDelayMs), ms, qMax(1, style.maxDelayMs));
}

} // namespace lumeno::server
