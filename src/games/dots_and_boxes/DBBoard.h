#pragma once
// The Dots and Boxes board as a list model: every dot, line and box of the index grid with its
// place on the playground and what it shows (picture, opacity, the empty-line marker).

#include <QAbstractListModel>
#include <QRectF>
#include <QVector>

namespace lumeno {

class DBBoard : public QAbstractListModel
{
    Q_OBJECT
    // The board's unit a, which the page's marker and blast are sized by.
    Q_PROPERTY(double unit READ unit NOTIFY unitChanged)
public:
    enum class Kind { Dot, HorizontalLine, VerticalLine, Box };
    Q_ENUM(Kind)
    enum Role {
        NameRole = Qt::UserRole + 1,
        KindRole,
        RowRole,
        ColumnRole,
        XRole,
        YRole,
        WidthRole,
        HeightRole,
        PictureRole,
        OpacityRole,
        MarkerVisibleRole,
        MarkerStripedRole,
    };

    struct Element
    {
        Kind kind = Kind::Dot;
        int row = -1; // -1 for dots: they carry no name
        int column = -1;
        QRectF rect; // in the playground's own coordinates, y down
        QString picture; // "" none; "O_h", "O_v", "B_h", "B_v", "SquareA", "SquareB"
        double opacity = 1.0;
        bool markerVisible = false;
        bool markerStriped = false;
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Builds the elements of dimension D for a playground of width x height (initCells).
    void build(int dimension, double width, double height);
    double unit() const { return m_unit; }
    int dimension() const { return m_dimension; }

    const QVector<Element> &items() const { return m_items; }
    // placeObject: the element index at a cell, -1 where there is none.
    int indexAt(int row, int column) const;
    const Element *at(int row, int column) const;
    void change(int row, int column, const std::function<void(Element &)> &edit);
    int count(Kind kind) const;

signals:
    void unitChanged();

private:
    int m_dimension = 0;
    double m_unit = 0.0;
    QVector<Element> m_items;
    QVector<int> m_place; // (D + 1) x (D + 1)
};

} // namespace lumeno
