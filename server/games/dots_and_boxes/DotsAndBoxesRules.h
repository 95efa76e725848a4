#pragma once
// The rules of one Dots and Boxes board, with no I/O: the index grid of side D where (even, odd)
// cells are horizontal lines, (odd, even) vertical lines and (odd, odd) boxes; whose turn it
// is; who owns which box. A player who closes a box plays again.

#include <QList>
#include <QVector>

namespace lumeno::server {

struct Cell
{
    int row = 0;
    int column = 0;
    bool operator==(const Cell &o) const { return row == o.row && column == o.column; }
};

class DotsAndBoxesRules
{
public:
    explicit DotsAndBoxesRules(int dimension = 9, int seats = 2);

    int dimension() const { return m_dimension; }
    int seats() const { return m_seats; }
    int boxesPerSide() const { return (m_dimension - 1) / 2; }
    int boxCount() const { return boxesPerSide() * boxesPerSide(); }

    bool inside(int row, int column) const;
    bool isLine(int row, int column) const;
    bool isBox(int row, int column) const;
    bool filled(int row, int column) const;
    // Seat that won the box, -1 while it is open.
    int owner(int row, int column) const;
    int sidesFilled(int boxRow, int boxColumn) const;
    // The two boxes (or one, at the border) that a line borders.
    QList<Cell> boxesBeside(int row, int column) const;
    static QList<Cell> sidesOf(int boxRow, int boxColumn);
    QList<Cell> freeLines() const;

    int currentTurn() const { return m_turn; }
    void setCurrentTurn(int seat) { m_turn = seat; }
    int score(int seat) const;
    bool finished() const { return m_owned == boxCount(); }
    // The seat with most boxes; -1 on a tie.
    int winner() const;

    struct Move
    {
        bool accepted = false;
        QList<Cell> boxes; // the boxes this line closed
        bool playsAgain = false;
    };
    // Fills a line for `seat`; refused out of turn, off the board, on a box or dot, or on a
    // line already filled. Passes the turn unless a box was closed.
    Move fillLine(int seat, int row, int column);

    struct Blast
    {
        bool accepted = false;
        Cell box; // the box that was hit
        QList<Cell> cleared; // its four lines, then the box itself
        int previousOwner = -1;
    };
    // Which box an aimed cell hits: a box hits itself, a line the box below or right of it (the
    // one above or left on the last row or column); anything else hits nothing.
    bool targetBox(int row, int column, Cell &box) const;
    // The bomb: clears the hit box's four lines and takes the box from its owner; the boxes
    // around it keep their owners. Uses up the turn.
    Blast explode(int seat, int row, int column);

private:
    int index(int row, int column) const { return row * m_dimension + column; }
    void passTurn() { m_turn = (m_turn + 1) % m_seats; }

    int m_dimension;
    int m_seats;
    int m_turn = 0;
    int m_owned = 0;
    QVector<char> m_lines; // 1 where a line is filled
    QVector<int> m_owners; // box owner by cell, -1 open
    QVector<int> m_scores;
};

} // namespace lumeno::server
