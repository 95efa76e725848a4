/*
 * Stores lines, boxes and dots in one square grid, flattened row by row, and tells them apart by
 * whether row and column are odd or even. During play the board changes through fillLine and
 * explode; both check the turn first and keep the scores and the count of owned boxes in step with
 * the owners. The end of the match is read from that count, not from the lines.
 */
#include "DotsAndBoxesRules.h"

namespace lumeno::server {

// The side must be odd and at least 3 so that every box is enclosed by lines: 1 becomes 3 and 8
// becomes 9. A side of 9 holds 4 by 4 boxes.
DotsAndBoxesRules::DotsAndBoxesRules(int dimension, int seats)
    : m_dimension(dimension < 3 ? 3 : (dimension % 2 == 0 ? dimension + 1 : dimension))
    , m_seats(qMax(1, seats))
{
    m_lines.fill(0, m_dimension * m_dimension);
    m_owners.fill(-1, m_dimension * m_dimension);
    m_scores.fill(0, m_seats);
}

bool DotsAndBoxesRules::inside(int row, int column) const
{
    return row >= 0 && column >= 0 && row < m_dimension && column < m_dimension;
}

bool DotsAndBoxesRules::isLine(int row, int column) const
{
    return inside(row, column) && (row % 2) != (column % 2);
}

bool DotsAndBoxesRules::isBox(int row, int column) const
{
    return inside(row, column) && row % 2 == 1 && column % 2 == 1;
}

bool DotsAndBoxesRules::filled(int row, int column) const
{
    return isLine(row, column) && m_lines[index(row, column)];
}

int DotsAndBoxesRules::owner(int row, int column) const
{
    return isBox(row, column) ? m_owners[index(row, column)] : -1;
}

QList<Cell> DotsAndBoxesRules::sidesOf(int boxRow, int boxColumn)
{
    return { { boxRow - 1, boxColumn }, { boxRow + 1, boxColumn }, { boxRow, boxColumn - 1 },
        { boxRow, boxColumn + 1 } };
}

int DotsAndBoxesRules::sidesFilled(int boxRow, int boxColumn) const
{
    int n = 0;
    for (const Cell &s : sidesOf(boxRow, boxColumn))
        n += filled(s.row, s.column) ? 1 : 0;
    return n;
}

QList<Cell> DotsAndBoxesRules::boxesBeside(int row, int column) const
{
    QList<Cell> out;
    if (!isLine(row, column))
        return out;
    // An even row means a horizontal line, with boxes above and below; otherwise they lie left and
    // right. At the top border (0, 1) keeps only (1, 1), while (2, 1) yields (1, 1) and (3, 1), in
    // that order.
    const QList<Cell> candidates = row % 2 == 0 ? QList<Cell> { { row - 1, column }, { row + 1, column } }
                                                : QList<Cell> { { row, column - 1 }, { row, column + 1 } };
    for (const Cell &c : candidates) {
        if (isBox(c.row, c.column))
            out.append(c);
    }
    return out;
}

QList<Cell> DotsAndBoxesRules::freeLines() const
{
    QList<Cell> out;
    for (int r = 0; r < m_dimension; ++r) {
        for (int c = 0; c < m_dimension; ++c) {
            if (isLine(r, c) && !m_lines[index(r, c)])
                out.append({ r, c });
        }
    }
    return out;
}

int DotsAndBoxesRules::score(int seat) const
{
    return seat >= 0 && seat < m_seats ? m_scores[seat] : 0;
}

// A higher score clears an earlier tie, so only a tie for the top counts: two seats at 8 each give
// -1.
int DotsAndBoxesRules::winner() const
{
    int best = -1;
    int bestScore = -1;
    bool tie = false;
    for (int s = 0; s < m_seats; ++s) {
        if (m_scores[s] > bestScore) {
            best = s;
            bestScore = m_scores[s];
            tie = false;
        } else if (m_scores[s] == bestScore) {
            tie = true;
        }
    }
    return tie ? -1 : best;
}

DotsAndBoxesRules::Move DotsAndBoxesRules::fillLine(int seat, int row, int column)
{
    Move move;
    if (seat != m_turn || !isLine(row, column) || m_lines[index(row, column)])
        return move;
    move.accepted = true;
    m_lines[index(row, column)] = 1;
    // The line is marked before the sides are counted, so a box it completes shows 4. One line can
    // close two boxes. A box that kept its owner after a bomb next to it is not scored again.
    for (const Cell &b : boxesBeside(row, column)) {
        if (m_owners[index(b.row, b.column)] < 0 && sidesFilled(b.row, b.column) == 4) {
            m_owners[index(b.row, b.column)] = seat;
            ++m_scores[seat];
            ++m_owned;
            move.boxes.append(b);
        }
    }
    move.playsAgain = !move.boxes.isEmpty();
    if (!move.playsAgain)
        passTurn();
    return move;
}

bool DotsAndBoxesRules::targetBox(int row, int column, Cell &box) const
{
    if (isBox(row, column)) {
        box = { row, column };
        return true;
    }
    if (!isLine(row, column))
        return false;
    const QList<Cell> beside = boxesBeside(row, column);
    if (beside.isEmpty())
        return false;
    // boxesBeside lists the lower or right box last, so (2, 1) hits (3, 1), while (8, 1) on a side
    // of 9 has only (7, 1).
    box = beside.size() == 2 ? beside[1] : beside[0];
    return true;
}

DotsAndBoxesRules::Blast DotsAndBoxesRules::explode(int seat, int row, int column)
{
    Blast blast;
    if (seat != m_turn || !targetBox(row, column, blast.box))
        return blast;
    blast.accepted = true;
    // A box lies at odd coordinates in a grid of odd side, so all four sides exist and need no
    // bounds check. Lines shared with neighbours are cleared too.
    for (const Cell &s : sidesOf(blast.box.row, blast.box.column)) {
        m_lines[index(s.row, s.column)] = 0;
        blast.cleared.append(s);
    }
    blast.cleared.append(blast.box);
    int &own = m_owners[index(blast.box.row, blast.box.column)];
    blast.previousOwner = own;
    if (own >= 0) {
        --m_scores[own];
        --m_owned;
        own = -1;
    }
    passTurn();
    return blast;
}

} // namespace lumeno::server
