#pragma once
// The Quiz Wars bot: each bot knows answers like a person of its strength and takes its time to
// read. How likely it is to know the answer depends on its dial and on how hard the question is,
// measured by how often people have answered it right (QuestionStats): in the way of an item
// response model, the odds of knowing grow with the dial and with the question's easiness, and
// a bot that does not know guesses. A harder question also takes longer to answer. It chooses
// once per question, after its delay.

#include <QtGlobal>

#include <functional>

namespace lumeno::server {

struct QuizWarsBotStyle
{
    // Odds of the answer against the question's own, in logits, at the dial's ends.
    double weakestLogit = -2.0;
    double strongestLogit = 2.0;
    int slowestDelayMs = 6500; // a beginner's reading and thinking, after the question's text
    int quickestDelayMs = 1800; // the strongest's
};

class QuizWarsBot
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    struct Persona
    {
        double logit = 0.0; // knowledge against an average question
        int meanDelayMs = 3000;
    };

    // The persona of a bot at `strength` (0 beginner .. 1 strong), a little different per bot.
    static Persona personaFor(const QuizWarsBotStyle &style, double strength, const Random &random);
    // How likely the bot answers right a question that people answer right with `easiness`
    // (0 .. 1): it knows it or guesses one of four.
    static double rightChance(const Persona &persona, double easiness);
    // The option (1 .. 4) the bot chooses when `right` is the right one.
    static int choose(const Persona &persona, int right, double easiness, const Random &random);
    // How long after the question's text the bot answers: its mean give or take a third,
    // longer for a harder question.
    static int delayMs(const Persona &persona, double easiness, const Random &random);
};

} // namespace lumeno::server
