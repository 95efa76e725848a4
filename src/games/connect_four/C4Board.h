#pragma once
// The Connect Four board as a list model: the 36 cells in column-major order (cell (column c,
// row r) is entry 6c + r), each with its place on the board, its landing hint and its disc
// (seat, how far it has fallen, whether it is part of the winning line).

#include <QAbstractListModel>
#include <QPointF>
#include <QVector>

namespace lumeno {

class C4Board : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(double cellSize READ cellSize NOTIFY geometryChanged)
public:
    static constexpr int kColumns = 6;
    static constexpr int kRows = 6;

    enum Role {
        NameRole = Qt::UserRole + 1,
        ColumnRole,
        RowRole,
        XRole,
        YRole,
        SizeRole,
        HintVisibleRole,
        HintPictureRole,
        DiscRole,
        DiscYRole,
        GreenRole,
    };

    struct Cell
    {
        QPointF position; // top-left corner on the board
        bool hintVisible = false;
        QString hintPicture;
        int disc = -1; // the seat whose disc lies here, -1 for none
        double discY = 0.0; // the disc's top edge while it falls, then the cell's
        bool green = false;
    };

    explicit C4Board(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_cells.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static int indexOf(int column, int row) { return column * kRows + row; }
    static bool inside(int column, int row)
    {
        return column >= 0 && column < kColumns && row >= 0 && row < kRows;
    }

    // Lays the cells out on a square board `width` wide; discs keep their share of the fall.
    void layout(double width);
    double cellSize() const { return m_size; }
    double width() const { return m_size * kColumns; }
    // positionCells[column, row]: the cell's top-left corner.
    QPointF positionOf(int column, int row) const { return m_cells[indexOf(column, row)].position; }

    const Cell &cell(int column, int row) const { return m_cells[indexOf(column, row)]; }
    void setHint(int column, int row, bool visible, const QString &picture = {});
    void hideHints();
    void putDisc(int column, int row, int seat, double y);
    void moveDisc(int column, int row, double y);
    void setGreen(int column, int row);

signals:
    void geometryChanged();

private:
    void changed(int column, int row, const QList<int> &roles);

    double m_size = 0.0;
    QVector<Cell> m_cells;
};

} // namespace lumeno
