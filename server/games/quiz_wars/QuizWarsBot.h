#pragma once
// The Quiz Wars bot: each bot knows the answer with its own probability and takes its own
// time to read a question; it chooses once per question, after a random delay, the right
// option when it knows it and otherwise one of the wrong ones.

#include <QtGlobal>

#include <functional>

namespace lumeno::server {

struct QuizWarsBotStyle
{
    int minAccuracyPermille = 350; // the weakest bot
    int maxAccuracyPermille = 850; // the best
    int minDelayMs = 1500; // the quickest reader, after the question's text
    int maxDelayMs = 6000; // the slowest
};

class QuizWarsBot
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    struct Persona
    {
        int accuracyPermille = 600;
        int meanDelayMs = 3000;
    };

    static Persona drawPersona(const QuizWarsBotStyle &style, const Random &random);
    // The option (1 .. 4) the bot chooses when `right` is the right one.
    static int choose(const Persona &persona, int right, const Random &random);
    // How long after the question's text the bot answers: its mean give or take a third,
    // within the style's bounds.
    static int delayMs(const QuizWarsBotStyle &style, const Persona &persona, const Random &random);
};

} // namespace lumeno::server
