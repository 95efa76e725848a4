/*
 * Draws arithmetic problems and writes them as question records in a given language. A problem
 * holds plain numbers only, so one drawn list can be rendered for several languages with the same
 * order and options. Randomness comes only from the caller's function: the same values give the
 * same problems.
 */
#include "BattleBrainsQuestions.h"

namespace lumeno::server {

namespace {

int between(int low, int high, const BattleBrainsQuestions::Random &random)
{
    return high <= low ? low : low + int(random(quint32(high - low + 1)));
}

QString sign(BattleBrainsQuestions::Operation operation)
{
    switch (operation) {
    case BattleBrainsQuestions::Operation::Add:
        return QStringLiteral("+");
    case BattleBrainsQuestions::Operation::Subtract:
        return QStringLiteral("-");
    case BattleBrainsQuestions::Operation::Multiply:
        return QStringLiteral("×");
    case BattleBrainsQuestions::Operation::Divide:
        return QStringLiteral("÷");
    }
    return QString();
}

} // namespace

// Operands are picked so that the answer is a whole number above zero. Subtraction keeps b below
// a; division draws the divisor and the quotient and multiplies them, so 7 and 8 become 56 ÷ 7.
BattleBrainsQuestions::Problem BattleBrainsQuestions::draw(const Random &random)
{
    Problem p;
    // Relies on the enum's order, 0 for Add to 3 for Divide; another operation needs a larger
    // bound here and its own case.
    p.operation = Operation(random(4));
    switch (p.operation) {
    case Operation::Add:
        p.a = between(2, 30, random);
        p.b = between(2, 20, random);
        p.right = p.a + p.b;
        break;
    case Operation::Subtract:
        p.a = between(6, 40, random);
        p.b = between(1, p.a - 1, random);
        p.right = p.a - p.b;
        break;
    case Operation::Multiply:
        p.a = between(2, 9, random);
        p.b = between(2, 9, random);
        p.right = p.a * p.b;
        break;
    case Operation::Divide:
        p.b = between(2, 9, random);
        p.right = between(2, 9, random);
        p.a = p.b * p.right;
        break;
    }
    // The other option is close enough to need a thought: one to three off, or ten off for a
    // two-digit answer.
    const int offsets[] = { -3, -2, -1, 1, 2, 3, -10, 10 };
    // Answers below 10 use only the first six offsets, which leaves out the two tens. For 12, the
    // offset -10 gives 2.
    const int choices = p.right >= 10 ? 8 : 6;
    // Draws again when the option would be negative: 1 with offset -3 gives -2.
    do {
        p.wrong = p.right + offsets[random(quint32(choices))];
    } while (p.wrong < 0 || p.wrong == p.right);
    p.rightOnRightButton = random(2) == 1;
    return p;
}

// Only neighbours are compared, so a problem may return later in the list, and 3 + 4 followed by 4
// + 3 counts as different.
QList<BattleBrainsQuestions::Problem> BattleBrainsQuestions::draw(int count, const Random &random)
{
    QList<Problem> out;
    out.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i) {
        Problem p = draw(random);
        // The same question twice in a row reads like a glitch.
        while (!out.isEmpty() && out.last().a == p.a && out.last().b == p.b
            && out.last().operation == p.operation)
            p = draw(random);
        out.append(p);
    }
    return out;
}

bool BattleBrainsQuestions::persian(const QString &language)
{
    return language.compare(QLatin1String("FA"), Qt::CaseInsensitive) == 0;
}

QString BattleBrainsQuestions::digits(int value, const QString &language)
{
    QString text = QString::number(value);
    if (!persian(language))
        return text;
    for (QChar &c : text) {
        // Only digits are shifted, so '7' becomes U+06F7 and a minus sign stays as it is.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(0x06F0 + (c.unicode() - '0'));
    }
    return text;
}

Question BattleBrainsQuestions::render(const Problem &problem, int index, const QString &language)
{
    Question q;
    // The id counts from 1, the index from 0; the index is what the engine sends to name a
    // question.
    q.id = index + 1;
    q.index = index;
    q.questionText
        = QStringLiteral("%1 %2 %3 = %4")
              .arg(digits(problem.a, language), sign(problem.operation), digits(problem.b, language),
                  persian(language) ? QStringLiteral("؟") : QStringLiteral("?"));
    q.rightOption = problem.rightOption();
    q.leftOption = problem.leftOption();
    return q;
}

QList<Question> BattleBrainsQuestions::render(const QList<Problem> &problems, const QString &language)
{
    QList<Question> out;
    out.reserve(problems.size());
    for (int i = 0; i < problems.size(); ++i)
        out.append(render(problems[i], i, language));
    return out;
}

} // namespace lumeno::server
