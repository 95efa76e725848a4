#pragma once
// The rules of one Connect Four board, with no I/O: 6 columns of 6 rows, row 0 at the top; a
// disc dropped into a column lands on the lowest free row; four of one seat in a row
// horizontally, vertically or diagonally win; a full board without a line is a draw.

#include <QList>

#include <array>

namespace lumeno::server {

struct C4Cell
{
    int row = 0;
    int column = 0;
    bool operator==(const C4Cell &o) const { return row == o.row && column == o.column; }
};

class ConnectFourRules
{
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 6;
    static constexpr int kLine = 4;
    static constexpr int kEmpty = -1;

    ConnectFourRules();

    // Seat whose disc lies in the cell, kEmpty for none or off the board.
    int at(int row, int column) const;
    // The row a disc dropped into `column` would land on; -1 for a full column or no column.
    int landingRow(int column) const;
    bool canPlay(int column) const { return landingRow(column) >= 0; }
    QList<int> playableColumns() const;
    int discs() const { return m_discs; }
    bool full() const { return m_discs == kColumns * kRows; }

    int currentTurn() const { return m_turn; }
    void setCurrentTurn(int seat) { m_turn = seat; }
    // The seat with four in a row, -1 while nobody has.
    int winner() const { return m_winner; }
    bool finished() const { return m_winner >= 0 || full(); }
    // Every cell of the lines of four or more that won, each once.
    const QList<C4Cell> &winningLine() const { return m_line; }

    struct Move
    {
        bool accepted = false;
        int row = -1;
        int column = -1;
        bool wins = false;
    };
    // Drops a disc of `seat` into `column`; refused out of turn, after the end, off the board or
    // into a full column. Passes the turn unless the move ended the match.
    Move drop(int seat, int column);

    // Whether a disc of `seat` in `column` would complete a line, whoever is on turn.
    bool wouldWin(int seat, int column) const;
    // The cells of every line of four or more through (row, column) held by `seat`.
    QList<C4Cell> linesThrough(int row, int column, int seat) const;

private:
    std::array<std::array<int, kColumns>, kRows> m_cells; // [row][column]
    int m_turn = 0;
    int m_discs = 0;
    int m_winner = -1;
    QList<C4Cell> m_line;
};

} // namespace lumeno::server
