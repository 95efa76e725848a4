#include "ConnectFourBot.h"

#include <QtGlobal>

#include <cmath>

namespace lumeno::server {

namespace {

// 0 for the two middle columns, 1 next to them, 2 at the edges.
int distanceFromCentre(int column)
{
    return int(std::abs(2 * column - (ConnectFourRules::kColumns - 1)) / 2);
}

int pick(const QList<int> &columns, const std::function<quint32(quint32)> &random)
{
    if (columns.isEmpty())
        return -1;
    if (columns.size() == 1 || !random)
        return columns.first();
    return columns[int(random(quint32(columns.size())) % quint32(columns.size()))];
}

// The most central of `columns`, any of them when several are as central.
int mostCentral(const QList<int> &columns, const std::function<quint32(quint32)> &random)
{
    int best = ConnectFourRules::kColumns;
    QList<int> ties;
    for (int c : columns) {
        const int d = distanceFromCentre(c);
        if (d < best) {
            best = d;
            ties.clear();
        }
        if (d == best)
            ties.append(c);
    }
    return pick(ties, random);
}

constexpr int kWin = 100000;

// The value of the board for `seat`: every line of four still open to one side counts for
// that side, more the more discs it holds; central discs count a little.
int evaluate(const ConnectFourRules &r, int seat)
{
    static constexpr int kWeight[] = { 0, 1, 6, 30, 0 };
    constexpr int dirs[4][2] = { { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, -1 } };
    int score = 0;
    for (int row = 0; row < ConnectFourRules::kRows; ++row) {
        for (int col = 0; col < ConnectFourRules::kColumns; ++col) {
            const int at = r.at(row, col);
            if (at != ConnectFourRules::kEmpty)
                score += (at == seat ? 1 : -1) * 3 * (2 - distanceFromCentre(col));
            for (const auto &d : dirs) {
                const int endRow = row + 3 * d[0];
                const int endCol = col + 3 * d[1];
                if (endRow < 0 || endRow >= ConnectFourRules::kRows || endCol < 0 || endCol >= ConnectFourRules::kColumns)
                    continue;
                int mine = 0, theirs = 0;
                for (int k = 0; k < 4; ++k) {
                    const int v = r.at(row + k * d[0], col + k * d[1]);
                    mine += v == seat ? 1 : 0;
                    theirs += v == 1 - seat ? 1 : 0;
                }
                if (theirs == 0)
                    score += kWeight[mine];
                else if (mine == 0)
                    score -= kWeight[theirs];
            }
        }
    }
    return score;
}

// The best value `seat` (on turn) can reach in `depth` discs, alpha-beta pruned.
int negamax(const ConnectFourRules &r, int seat, int depth, int alpha, int beta)
{
    if (r.full())
        return 0;
    if (depth == 0)
        return evaluate(r, seat);
    static constexpr int kOrder[] = { 2, 3, 1, 4, 0, 5 };
    int best = -kWin * 2;
    for (int col : kOrder) {
        if (!r.canPlay(col))
            continue;
        if (r.wouldWin(seat, col))
            return kWin + depth; // sooner is better
        ConnectFourRules next = r;
        next.setCurrentTurn(seat);
        next.drop(seat, col);
        const int value = -negamax(next, 1 - seat, depth - 1, -beta, -alpha);
        best = qMax(best, value);
        alpha = qMax(alpha, value);
        if (alpha >= beta)
            break;
    }
    return best;
}

} // namespace

int ConnectFourBot::depthFor(double strength)
{
    return 1 + int(std::lround(qBound(0.0, strength, 1.0) * 6));
}

int ConnectFourBot::missPermilleFor(double strength)
{
    const double weak = 1.0 - qBound(0.0, strength, 1.0);
    return int(std::lround(500 * weak * weak));
}

int ConnectFourBot::chooseColumn(const ConnectFourRules &rules, int seat, double strength, const Random &random)
{
    const QList<int> playable = rules.playableColumns();
    if (playable.isEmpty())
        return -1;
    const int miss = missPermilleFor(strength);
    const auto overlooks = [&] { return miss > 0 && int(random(1000)) < miss; };
    // A beginner now and then drops a disc without a plan at all.
    const double weak = 1.0 - qBound(0.0, strength, 1.0);
    if (int(random(1000)) < int(std::lround(400 * weak * weak * weak)))
        return pick(playable, random);

    // Its own four in a row it sees nearly always; the opponent's less often when weak.
    QList<int> winning, blocking;
    for (int c : playable) {
        if (rules.wouldWin(seat, c))
            winning.append(c);
        if (rules.wouldWin(1 - seat, c))
            blocking.append(c);
    }
    if (!winning.isEmpty() && (miss < 200 || !overlooks()))
        return mostCentral(winning, random);
    const bool sawThreat = !blocking.isEmpty() && !overlooks();
    if (sawThreat)
        return mostCentral(blocking, random);

    // Reading ahead. A threat it overlooked it does not read either: the line of thought
    // starts as if the opponent could not win at once.
    const int depth = depthFor(strength);
    QList<QPair<int, int>> scored;
    int best = -kWin * 4;
    for (int c : playable) {
        ConnectFourRules next = rules;
        next.setCurrentTurn(seat);
        next.drop(seat, c);
        int value;
        if (!blocking.isEmpty() && !blocking.contains(c))
            value = -negamax(next, 1 - seat, 0, -kWin * 2, kWin * 2); // it did not see the loss
        else
            value = -negamax(next, 1 - seat, depth - 1, -kWin * 2, kWin * 2);
        scored.append({ c, value });
        best = qMax(best, value);
    }
    // Moves that look about as good are all candidates; a weaker player tells them apart less.
    const int slack = int(std::lround(12 * weak * weak));
    QList<int> near;
    for (const auto &[c, value] : scored) {
        if (value >= best - slack)
            near.append(c);
    }
    return pick(near, random);
}

bool ConnectFourBot::handsOverAWin(const ConnectFourRules &rules, int seat, int column)
{
    const int row = rules.landingRow(column);
    if (row <= 0)
        return false; // nothing can land on top of the top row
    // The opponent's disc would land right above ours.
    return !rules.linesThrough(row - 1, column, 1 - seat).isEmpty();
}

int ConnectFourBot::chooseColumn(const ConnectFourRules &rules, int seat, const Random &random)
{
    const QList<int> playable = rules.playableColumns();
    if (playable.isEmpty())
        return -1;

    QList<int> winning, blocking, safe;
    for (int c : playable) {
        if (rules.wouldWin(seat, c))
            winning.append(c);
        if (rules.wouldWin(1 - seat, c))
            blocking.append(c);
        if (!handsOverAWin(rules, seat, c))
            safe.append(c);
    }
    if (!winning.isEmpty())
        return mostCentral(winning, random);
    if (!blocking.isEmpty())
        return mostCentral(blocking, random);
    return mostCentral(safe.isEmpty() ? playable : safe, random);
}

} // namespace lumeno::server
