#include "DotsAndBoxesBot.h"

#include <QtGlobal>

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

bool chance(double p, const DotsAndBoxesBot::Random &random)
{
    return p >= 1.0 || (p > 0.0 && int(random(1000)) < int(p * 1000));
}

bool givesThird(const DotsAndBoxesRules &rules, const Cell &line)
{
    for (const Cell &b : rules.boxesBeside(line.row, line.column)) {
        if (rules.owner(b.row, b.column) < 0 && rules.sidesFilled(b.row, b.column) == 2)
            return true;
    }
    return false;
}

int openBoxes(const DotsAndBoxesRules &rules)
{
    int n = 0;
    for (int r = 1; r < rules.dimension(); r += 2) {
        for (int c = 1; c < rules.dimension(); c += 2)
            n += rules.owner(r, c) < 0 ? 1 : 0;
    }
    return n;
}

} // namespace

Cell DotsAndBoxesBot::allButTwo(const DotsAndBoxesRules &rules)
{
    // Exactly one box can be taken now (A, three sides), its missing side borders an open box
    // B of two sides, and B's other missing side leads off the board or to a box that taking
    // B would not open. Drawing that other side of B takes nothing and leaves A and B to be
    // taken with one line.
    QList<Cell> ready;
    for (int r = 1; r < rules.dimension(); r += 2) {
        for (int c = 1; c < rules.dimension(); c += 2) {
            if (rules.owner(r, c) < 0 && rules.sidesFilled(r, c) == 3)
                ready.append({ r, c });
        }
    }
    if (ready.size() != 1)
        return { -1, -1 };
    const Cell a = ready.first();
    Cell shared { -1, -1 };
    for (const Cell &side : DotsAndBoxesRules::sidesOf(a.row, a.column)) {
        if (!rules.filled(side.row, side.column))
            shared = side;
    }
    Cell b { -1, -1 };
    for (const Cell &box : rules.boxesBeside(shared.row, shared.column)) {
        if (!(box == a))
            b = box;
    }
    if (b.row < 0 || rules.owner(b.row, b.column) >= 0 || rules.sidesFilled(b.row, b.column) != 2)
        return { -1, -1 };
    for (const Cell &side : DotsAndBoxesRules::sidesOf(b.row, b.column)) {
        if (rules.filled(side.row, side.column) || side == shared)
            continue;
        for (const Cell &box : rules.boxesBeside(side.row, side.column)) {
            if (!(box == b) && rules.owner(box.row, box.column) < 0 && rules.sidesFilled(box.row, box.column) == 2)
                return { -1, -1 }; // the chain goes on past B
        }
        return side;
    }
    return { -1, -1 };
}

Cell DotsAndBoxesBot::chooseLine(const DotsAndBoxesRules &rules, double strength, const Random &random)
{
    const double s = qBound(0.0, strength, 1.0);
    const QList<Cell> free = rules.freeLines();
    if (free.isEmpty())
        return { -1, -1 };

    QList<Cell> closing, safe;
    for (const Cell &l : free) {
        if (closes(rules, l) > 0)
            closing.append(l);
        else if (!givesThird(rules, l))
            safe.append(l);
    }

    // Control of the long chains: only once no safe line is left, and only when what remains
    // after these two boxes is worth more than the two given.
    if (!closing.isEmpty() && safe.isEmpty() && chance(2.0 * s - 1.0, random)) {
        const Cell decline = allButTwo(rules);
        if (decline.row >= 0 && openBoxes(rules) - 2 >= 3 && boxesGivenAway(rules, decline) == 2) {
            // Taking both would hand over the turn with long chains left: the rest must hold
            // a chain of three or more for the sacrifice to pay.
            DotsAndBoxesRules after = rules;
            after.fillLine(after.currentTurn(), decline.row, decline.column);
            for (bool took = true; took && !after.finished();) {
                took = false;
                for (const Cell &l : after.freeLines()) {
                    if (closes(after, l) > 0) {
                        after.fillLine(after.currentTurn(), l.row, l.column);
                        took = true;
                        break;
                    }
                }
            }
            int longest = 0;
            for (const Cell &l : after.freeLines()) {
                if (closes(after, l) == 0)
                    longest = qMax(longest, boxesGivenAway(after, l));
            }
            if (longest >= 3)
                return decline;
        }
    }
    // A box to take it sees nearly always; a beginner now and then looks elsewhere.
    if (!closing.isEmpty() && chance(0.6 + 0.4 * s, random))
        return chooseLine(rules, random);
    // A safe line, when it notices the third sides it would draw.
    if (!safe.isEmpty() && chance(0.3 + 0.7 * s, random))
        return pick(safe, random);
    if (safe.isEmpty() && chance(s, random))
        return chooseLine(rules, random); // gives the least
    return pick(free, random);
}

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

Cell DotsAndBoxesBot::chooseLine(const DotsAndBoxesRules &rules, const Random &random)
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
