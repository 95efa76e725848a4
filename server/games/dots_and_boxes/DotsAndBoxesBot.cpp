/*
 * Chooses a line in three passes, each tried only when the one before finds nothing: lines that
 * close boxes, lines that leave no open box with three sides, and lines ranked by simulated loss.
 * Ties within a pass are broken by the caller's random source. The simulation works on a copy, so
 * the match's board is not touched.
 */
#include "DotsAndBoxesBot.h"

#include <limits>

namespace lumeno::server {

namespace {

// An owned box is skipped even with three sides filled: a bomb on its neighbour can reopen a
// shared line, and refilling that line wins nothing.
int closes(const DotsAndBoxesRules &rules, const Cell &line)
{
    int n = 0;
    for (const Cell &b : rules.boxesBeside(line.row, line.column)) {
        if (rules.owner(b.row, b.column) < 0 && rules.sidesFilled(b.row, b.column) == 3)
            ++n;
    }
    return n;
}

Cell pick(const QList<Cell> &lines, const std::function<quint32(quint32)> &random)
{
    return lines[int(random(quint32(lines.size())))];
}

} // namespace

int DotsAndBoxesBot::boxesGivenAway(const DotsAndBoxesRules &rules, const Cell &line)
{
    // Play the line on a copy, then let the opponent take closing lines greedily.
    DotsAndBoxesRules sim = rules;
    const int me = sim.currentTurn();
    const DotsAndBoxesRules::Move first = sim.fillLine(me, line.row, line.column);
    if (!first.accepted || first.playsAgain)
        return 0;
    const int them = sim.currentTurn();
    const int before = sim.score(them);
    // Each closing line keeps the turn with `them`, so the next fillLine is accepted too. When the
    // last side of one box is also the third side of its neighbour, taking the first box opens the
    // second and the result is 2.
    for (;;) {
        bool took = false;
        for (const Cell &l : sim.freeLines()) {
            if (closes(sim, l) > 0) {
                sim.fillLine(them, l.row, l.column);
                took = true;
                break;
            }
        }
        if (!took || sim.finished())
            break;
    }
    return sim.score(them) - before;
}

Cell DotsAndBoxesBot::chooseLine(
    const DotsAndBoxesRules &rules, const std::function<quint32(quint32)> &random)
{
    const QList<Cell> free = rules.freeLines();
    if (free.isEmpty())
        return { -1, -1 };

    // A line that closes two boxes first, then one that closes one.
    QList<Cell> best;
    int bestClosed = 0;
    for (const Cell &l : free) {
        const int n = closes(rules, l);
        if (n > bestClosed) {
            bestClosed = n;
            best = { l };
        } else if (n == bestClosed && n > 0) {
            best.append(l);
        }
    }
    if (!best.isEmpty())
        return pick(best, random);

    // A line after which no box has three sides gives nothing away.
    QList<Cell> safe;
    // No line closes a box at this point, so no open box has three sides, and only a box going
    // from two to three can be given away.
    for (const Cell &l : free) {
        bool givesThird = false;
        for (const Cell &b : rules.boxesBeside(l.row, l.column)) {
            if (rules.owner(b.row, b.column) < 0 && rules.sidesFilled(b.row, b.column) == 2)
                givesThird = true;
        }
        if (!givesThird)
            safe.append(l);
    }
    if (!safe.isEmpty())
        return pick(safe, random);

    QList<Cell> least;
    int fewest = std::numeric_limits<int>::max();
    for (const Cell &l : free) {
        const int given = boxesGivenAway(rules, l);
        if (given < fewest) {
            fewest = given;
            least = { l };
        } else if (given == fewest) {
            least.append(l);
        }
    }
    return pick(least, random);
}

} // namespace lumeno::server
