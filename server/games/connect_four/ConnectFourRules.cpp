/*
 * Keeps the board, the turn and the result of one match. Every accepted disc goes through drop,
 * which finds the landing row, collects the lines the disc completes and then either records the
 * winner or passes the turn. wouldWin runs the same line search for a disc that is not placed, so
 * bots and hints can ask without changing the board.
 */
#include "ConnectFourRules.h"

namespace lumeno::server {

namespace {
// Horizontal, vertical and the two diagonals; each is walked both ways.
constexpr int kDirections[4][2] = { { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, -1 } };
} // namespace

ConnectFourRules::ConnectFourRules()
{
    for (auto &row : m_cells)
        row.fill(kEmpty);
}

int ConnectFourRules::at(int row, int column) const
{
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns)
        return kEmpty;
    return m_cells[row][column];
}

int ConnectFourRules::landingRow(int column) const
{
    if (column < 0 || column >= kColumns)
        return -1;
    for (int row = kRows - 1; row >= 0; --row) {
        if (m_cells[row][column] == kEmpty)
            return row;
    }
    return -1;
}

QList<int> ConnectFourRules::playableColumns() const
{
    QList<int> out;
    if (finished())
        return out;
    for (int c = 0; c < kColumns; ++c) {
        if (canPlay(c))
            out.append(c);
    }
    return out;
}

// Counts (row, column) as held by `seat` even while it is empty, so a disc can be judged before it
// is written. Each direction is walked backwards and forwards from there: with own discs at
// columns 1, 2 and 4 of a row, asking about column 3 collects 3, 2, 1, 4, which is enough.
QList<C4Cell> ConnectFourRules::linesThrough(int row, int column, int seat) const
{
    QList<C4Cell> out;
    auto holds
        = [&](int r, int c) { return (r == row && c == column) || (at(r, c) == seat && seat != kEmpty); };
    for (const auto &d : kDirections) {
        QList<C4Cell> line { { row, column } };
        for (int sign : { -1, 1 }) {
            int r = row + sign * d[0];
            int c = column + sign * d[1];
            while (r >= 0 && r < kRows && c >= 0 && c < kColumns && holds(r, c)) {
                line.append({ r, c });
                r += sign * d[0];
                c += sign * d[1];
            }
        }
        if (line.size() < kLine)
            continue;
        // Crossing lines share the dropped cell, so cells already collected are skipped.
        for (const C4Cell &cell : std::as_const(line)) {
            if (!out.contains(cell))
                out.append(cell);
        }
    }
    return out;
}

bool ConnectFourRules::wouldWin(int seat, int column) const
{
    const int row = landingRow(column);
    return row >= 0 && !linesThrough(row, column, seat).isEmpty();
}

ConnectFourRules::Move ConnectFourRules::drop(int seat, int column)
{
    Move move;
    if (finished() || seat != m_turn)
        return move;
    const int row = landingRow(column);
    if (row < 0)
        return move;
    move.accepted = true;
    move.row = row;
    move.column = column;
    m_line = linesThrough(row, column, seat);
    m_cells[row][column] = seat;
    ++m_discs;
    if (!m_line.isEmpty()) {
        move.wins = true;
        m_winner = seat;
        return move;
    }
    // After a win or on the last disc the turn stays with the seat that moved.
    if (!full())
        m_turn = 1 - m_turn;
    return move;
}

} // namespace lumeno::server
