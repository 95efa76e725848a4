#pragma once
// The questions of a Battle Brains match: short sums, differences, products and quotients of
// small numbers, each with two candidate answers of which exactly one is right. A match draws
// one list of problems; every player reads it written for their own language (Persian digits
// for Persian players). Which option is right never leaves the server.

#include "protocol/records/Question.h"

#include <QList>
#include <QString>

#include <functional>

namespace lumeno::server {

class BattleBrainsQuestions
{
public:
    using Random = std::function<quint32(quint32)>; // 0 .. bound - 1

    enum class Operation { Add, Subtract, Multiply, Divide };

    struct Problem
    {
        int a = 0;
        Operation operation = Operation::Add;
        int b = 0;
        int right = 0; // the answer
        int wrong = 0; // the other option: near the answer, never equal to it, never negative
        bool rightOnRightButton = false;

        int rightOption() const { return rightOnRightButton ? right : wrong; }
        int leftOption() const { return rightOnRightButton ? wrong : right; }
    };

    static Problem draw(const Random &random);
    static QList<Problem> draw(int count, const Random &random);

    // The question record as a player of `language` reads it: the text with the language's
    // digits, the two options and the question's place in the list. `answer` stays unset.
    static Question render(const Problem &problem, int index, const QString &language);
    static QList<Question> render(const QList<Problem> &problems, const QString &language);

    // The number written with the digits of `language` (Persian: U+06F0 .. U+06F9).
    static QString digits(int value, const QString &language);
    static bool persian(const QString &language);
};

} // namespace lumeno::server
