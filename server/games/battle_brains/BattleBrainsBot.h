#pragma once
// The Battle Brains bot: answers like a person. Each bot thinks at its own pace (two to three
// seconds a question, longer for products and quotients) and makes mistakes at its own small
// rate; every answer comes a little early or late, and the first question takes a moment more.

#include "BattleBrainsQuestions.h"

#include <functional>

namespace lumeno::server {

struct BattleBrainsBotStyle
{
    int minThinkMs = 2000;
    int maxThinkMs = 3200;
    int minMistakePermille = 15;
    int maxMistakePermille = 70;
    int harderMs = 500; // extra for a product or a quotient
    int firstLookMs = 1200; // reading the first question
};

class BattleBrainsBot
{
public:
    using Random = BattleBrainsQuestions::Random;

    struct Pace
    {
        int thinkMs = 2500;
        int mistakePermille = 40;
    };

    static Pace drawPace(const BattleBrainsBotStyle &style, const Random &random);
    // The number the bot answers: the right one, or now and then the other option.
    static int chooseAnswer(
        const BattleBrainsQuestions::Problem &problem, const Pace &pace, const Random &random);
    // How long the bot thinks about `problem`: its pace give or take a quarter, more for a
    // harder operation and for the first question.
    static int delayMs(const BattleBrainsBotStyle &style, const Pace &pace,
        const BattleBrainsQuestions::Problem &problem, const Random &random, bool first);
};

} // namespace lumeno::server
