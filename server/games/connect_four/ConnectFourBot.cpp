#include "ConnectFourBot.h"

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

} // namespace

bool ConnectFourBot::handsOverAWin(const ConnectFourRules &rules, int seat, int column)
{
    const int row = rules.landingRow(column);
    if (row <= 0)
        return false; // nothing can land on top of the top row
    // The opponent's disc would land right above ours.
    return !rules.linesThrough(row - 1, column, 1 - seat).isEmpty();
}

int ConnectFourBot::chooseColumn(
    const ConnectFourRules &rules, int seat, const std::function<quint32(quint32)> &random)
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
