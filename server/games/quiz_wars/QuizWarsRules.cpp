/*
 * Keeps the choices and running totals of one match by seat. beginQuestion clears the choices,
 * choose records or replaces them, and close turns the last ones into points that winner compares
 * at the end. The choices stay in place after close, so a question needs one beginQuestion before
 * it and a single close, or its points would be added twice.
 */
#include "QuizWarsRules.h"

#include <algorithm>

namespace lumeno::server {

QuizWarsRules::QuizWarsRules(int seats)
    : m_choices(qMax(1, seats))
    , m_scores(qMax(1, seats), 0)
    , m_right(qMax(1, seats), 0)
    , m_rightMs(qMax(1, seats), 0)
{
}

void QuizWarsRules::beginQuestion()
{
    m_choices.fill(Choice {});
    m_order = 0;
}

QuizWarsRules::Choose QuizWarsRules::choose(int seat, int option, qint64 atMs)
{
    if (!validSeat(seat) || option < 1 || option > kOptions)
        return Choose::Refused;
    Choice &c = m_choices[seat];
    // Repeating a choice keeps its order and time; a real change takes a new order number and so
    // falls behind everyone who has already chosen.
    if (c.option == option)
        return Choose::Unchanged;
    // The first spot on the option that nobody else holds.
    std::array<bool, kSpots> taken {};
    for (int s = 0; s < seats(); ++s) {
        if (s != seat && m_choices[s].option == option && m_choices[s].spot >= 0
            && m_choices[s].spot < kSpots)
            taken[m_choices[s].spot] = true;
    }
    const auto free = std::find(taken.begin(), taken.end(), false);
    if (free == taken.end())
        return Choose::Refused; // more players than spots
    c.option = option;
    c.spot = int(free - taken.begin());
    c.order = ++m_order;
    c.atMs = qMax<qint64>(0, atMs);
    return Choose::Placed;
}

bool QuizWarsRules::everyoneChose() const
{
    return std::all_of(m_choices.begin(), m_choices.end(), [](const Choice &c) { return c.option > 0; });
}

QList<int> QuizWarsRules::choosers() const
{
    QList<int> out;
    for (int s = 0; s < seats(); ++s) {
        if (m_choices[s].option > 0)
            out.append(s);
    }
    std::sort(
        out.begin(), out.end(), [this](int a, int b) { return m_choices[a].order < m_choices[b].order; });
    return out;
}

QVector<int> QuizWarsRules::close(const QVector<int> &rightOption)
{
    QVector<int> won(seats(), 0);
    int place = 0;
    for (int s : choosers()) {
        // Wrong choices use up no place: if seats 2, 0 and 3 chose in that order and only seat 0
        // was wrong, seat 2 wins 4 points and seat 3 wins 3.
        if (m_choices[s].option != rightOption.value(s))
            continue;
        won[s] = place < int(kPoints.size()) ? kPoints[place] : 0;
        ++place;
        m_scores[s] += won[s];
        m_right[s] += 1;
        m_rightMs[s] += m_choices[s].atMs;
    }
    return won;
}

int QuizWarsRules::winner() const
{
    const auto better = [this](int a, int b) {
        if (m_scores[a] != m_scores[b])
            return m_scores[a] > m_scores[b];
        if (m_right[a] != m_right[b])
            return m_right[a] > m_right[b];
        return m_rightMs[a] < m_rightMs[b];
    };
    int best = 0;
    for (int s = 1; s < seats(); ++s) {
        if (better(s, best))
            best = s;
    }
    // Nobody beats best, but a seat that best does not beat either is level on all three keys,
    // which makes the match a draw.
    for (int s = 0; s < seats(); ++s) {
        if (s != best && !better(best, s))
            return -1;
    }
    return best;
}

} // namespace lumeno::server
