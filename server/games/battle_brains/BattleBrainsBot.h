#pragma once
// The Battle Brains bot: answers like a person of its strength. The dial sets how long it thinks
// about a question (from the weakest's pace to the strongest's, longer for products and
// quotients) and how often it is wrong; each bot differs a little from others of its dial,
// every answer comes a little early or late, and the first question takes a moment more.

#include "BattleBrainsQuestions.h"

#include <functional>

namespace lumeno::server {

struct BattleBrainsBotStyle
{
    int minThinkMs = 1500; // the strongest's pace
    int maxThinkMs = 5500; // the weakest's
    int minMistakePermille = 10; // the strongest's mistakes per thousand answers
    int maxMistakePermille = 200; // the weakest's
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

    // The pace of a bot at `strength` (0 beginner .. 1 strong): the dial's value, a tenth of the
    // range either way, within the style's ends.
    static Pace drawPace(const BattleBrainsBotStyle &style, double strength, const Random &random);
    // The number the bot answers: the right one, or now and then the other option.
    static int chooseAnswer(
        const BattleBrainsQuestions::Problem &problem, const Pace &pace, const Random &random);
    // How long the bot thinks about `problem`: its pace give or take a quarter, more for a
    // harder operation and for the first question.
    static int delayMs(const BattleBrainsBotStyle &style, const Pace &pace,
        const BattleBrainsQuestions::Problem &problem, const Random &random, bool first);
};

} // namespace lumeno::server
