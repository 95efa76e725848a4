/*
 * Keeps the state of the board's cells and tells the views about each change. The constructor
 * creates all the cells and none is added or removed later, so the model needs no reset or insert
 * signals. layout() sets the size and positions and refreshes the whole list at once, while the
 * setters edit one cell and pass changed() the roles they touched. The setters do not check the
 * range: column and row must be on the board.
 */
#include "C4Board.h"

namespace lumeno {

C4Board::C4Board(QObject *parent)
    : QAbstractListModel(parent)
    , m_cells(kColumns * kRows)
{
}

QVariant C4Board::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_cells.size())
        return {};
    const Cell &c = m_cells[index.row()];
    // Undoes indexOf(): entry 20 is column 20 / 6 = 3, row 20 % 6 = 2.
    const int column = index.row() / kRows;
    const int row = index.row() % kRows;
    switch (role) {
    case NameRole:
        return QStringLiteral("cell-%1-%2").arg(column).arg(row);
    case ColumnRole:
        return column;
    case RowRole:
        return row;
    case XRole:
        return c.position.x();
    case YRole:
        return c.position.y();
    case SizeRole:
        return m_size;
    case HintVisibleRole:
        return c.hintVisible;
    case HintPictureRole:
        return c.hintPicture;
    case DiscRole:
        return c.disc;
    case DiscYRole:
        return c.discY;
    case GreenRole:
        return c.green;
    default:
        return {};
    }
}

QHash<int, QByteArray> C4Board::roleNames() const
{
    return {
        { NameRole, "cellName" },
        { ColumnRole, "column" },
        { RowRole, "row" },
        { XRole, "cellX" },
        { YRole, "cellY" },
        { SizeRole, "cellSize" },
        { HintVisibleRole, "hintVisible" },
        { HintPictureRole, "hintPicture" },
        { DiscRole, "disc" },
        { DiscYRole, "discY" },
        { GreenRole, "green" },
    };
}

void C4Board::layout(double width)
{
    const double size = qMax(0.0, width) / kColumns;
    // qFuzzyCompare is relative and unreliable next to zero, where m_size starts, so both sides
    // are shifted by one.
    if (qFuzzyCompare(size + 1.0, m_size + 1.0))
        return;
    // A falling disc keeps its share of the way: going from cell size 50 to 100, a discY of 75
    // becomes 150. The first layout has no earlier size to scale from.
    const double scale = m_size > 0.0 ? size / m_size : 1.0;
    m_size = size;
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r) {
            Cell &cell = m_cells[indexOf(c, r)];
            cell.position = QPointF(c * size, r * size);
            cell.discY *= scale;
        }
    }
    emit dataChanged(index(0), index(int(m_cells.size()) - 1));
    emit geometryChanged();
}

void C4Board::changed(int column, int row, const QList<int> &roles)
{
    const QModelIndex i = index(indexOf(column, row));
    emit dataChanged(i, i, roles);
}

void C4Board::setHint(int column, int row, bool visible, const QString &picture)
{
    Cell &c = m_cells[indexOf(column, row)];
    // A hidden hint's picture does not count as a difference, so hideHints() can call this for the
    // whole board and only the hints on show send a signal.
    if (c.hintVisible == visible && (!visible || c.hintPicture == picture))
        return;
    c.hintVisible = visible;
    if (visible)
        c.hintPicture = picture;
    changed(column, row, { HintVisibleRole, HintPictureRole });
}

void C4Board::hideHints()
{
    for (int c = 0; c < kColumns; ++c) {
        for (int r = 0; r < kRows; ++r)
            setHint(c, r, false);
    }
}

void C4Board::putDisc(int column, int row, int seat, double y)
{
    Cell &c = m_cells[indexOf(column, row)];
    c.disc = seat;
    c.discY = y;
    c.green = false;
    changed(column, row, { DiscRole, DiscYRole, GreenRole });
}

void C4Board::moveDisc(int column, int row, double y)
{
    Cell &c = m_cells[indexOf(column, row)];
    // An exact comparison is enough: a disc set again to the very same height sends nothing.
    if (c.discY == y)
        return;
    c.discY = y;
    changed(column, row, { DiscYRole });
}

void C4Board::setGreen(int column, int row)
{
    Cell &c = m_cells[indexOf(column, row)];
    if (c.green)
        return;
    c.green = true;
    changed(column, row, { GreenRole });
}

} // namespace lumeno
