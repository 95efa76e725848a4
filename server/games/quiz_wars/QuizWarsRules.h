#pragma once
// The rules of one Quiz Wars match, with no I/O. Per question every player chooses one of the
// four options and may change their mind until the question closes; each choice takes the
// first free spot on its option, so spots fill in the order players chose. When the question
// closes, the players whose last choice is right score 4, 3, 2 and 1 by the order of those
// choices. The winner has the most points; a tie goes to the player with more right answers,
// then to the one who was quicker over their right answers; a tie on all three is a draw.

#include <QList>
#include <QVector>
#include <QtGlobal>

#include <array>

namespace lumeno::server {

class QuizWarsRules
{
public:
    static constexpr int kOptions = 4;
    static constexpr int kSpots = 4;
    static constexpr std::array<int, 4> kPoints = { 4, 3, 2, 1 };

    struct Choice
    {
        int option = 0; // 1 .. 4; 0 = none yet
        int spot = -1; // 0 .. 3 on that option
        int order = 0; // when it was made, counted over the question
        qint64 atMs = 0; // how long after the question opened
    };
    enum class Choose { Refused, Unchanged, Placed };

    explicit QuizWarsRules(int seats = 4);

    int seats() const { return int(m_choices.size()); }
    bool validSeat(int seat) const { return seat >= 0 && seat < seats(); }

    // A new question: every choice is forgotten.
    void beginQuestion();
    // `seat` chooses `option` (1 .. 4) `atMs` after the question opened.
    Choose choose(int seat, int option, qint64 atMs);
    const Choice &choice(int seat) const { return m_choices[seat]; }
    bool hasChosen(int seat) const { return validSeat(seat) && m_choices[seat].option > 0; }
    bool everyoneChose() const;
    // The seats that hold a choice, in the order of their choices.
    QList<int> choosers() const;

    // Closes the question: `rightOption[seat]` is the right option of the question that seat
    // was asked. Returns the points each seat won.
    QVector<int> close(const QVector<int> &rightOption);

    int score(int seat) const { return m_scores.value(seat); }
    const QVector<int> &scores() const { return m_scores; }
    int rightAnswers(int seat) const { return m_right.value(seat); }
    qint64 rightAnswerMs(int seat) const { return m_rightMs.value(seat); }
    // The winner's seat, or -1 when the best players tie on points, right answers and time.
    int winner() const;

private:
    QVector<Choice> m_choices;
    QVector<int> m_scores;
    QVector<int> m_right;
    QVector<qint64> m_rightMs;
    int m_order = 0;
};

} // namespace lumeno::server
