/*
 * Lays out the dots, lines and boxes for a board dimension as one flat list and serves it to the
 * views role by role. build() replaces the list and fills m_place, the lookup from a (row, column)
 * pair to a list index that indexAt(), at() and change() rely on. Later edits go through change(),
 * which tells the views.
 */
#include "DBBoard.h"

namespace lumeno {

QVariant DBBoard::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Element &e = m_items[index.row()];
    switch (role) {
    case NameRole:
        return e.row < 0 ? QString() : QStringLiteral("%1-%2").arg(e.row).arg(e.column);
    case KindRole:
        return int(e.kind);
    case RowRole:
        return e.row;
    case ColumnRole:
        return e.column;
    case XRole:
        return e.rect.x();
    case YRole:
        return e.rect.y();
    case WidthRole:
        return e.rect.width();
    case HeightRole:
        return e.rect.height();
    case PictureRole:
        return e.picture;
    case OpacityRole:
        return e.opacity;
    case MarkerVisibleRole:
        return e.markerVisible;
    case MarkerStripedRole:
        return e.markerStriped;
    }
    return {};
}

QHash<int, QByteArray> DBBoard::roleNames() const
{
    return { { NameRole, "cellName" }, { KindRole, "kind" }, { RowRole, "row" }, { ColumnRole, "column" },
        { XRole, "cellX" }, { YRole, "cellY" }, { WidthRole, "cellWidth" }, { HeightRole, "cellHeight" },
        { PictureRole, "picture" }, { OpacityRole, "cellOpacity" }, { MarkerVisibleRole, "markerVisible" },
        { MarkerStripedRole, "markerStriped" } };
}

// Boxes sit at odd row and odd column, horizontal lines at even row and odd column, vertical lines
// at odd row and even column. D = 5 gives B = 2 boxes and N = 3 dots a side: 4 boxes, 12 lines and
// 9 dots.
void DBBoard::build(int dimension, double width, double height)
{
    beginResetModel();
    m_items.clear();
    m_dimension = qMax(0, dimension);
    const int D = m_dimension;
    m_place.fill(-1, (D + 1) * (D + 1));
    const int B = D > 0 ? (D - 1) / 2 : 0;
    const int N = D - B;
    const double W = width - 150.0;
    const double H = height - 150.0;
    // A side holds N dots of width a and B gaps of 3a, so N + 3B = D + 2B units. With D = 5 and a
    // width of 1050, W is 900 and a is 100.
    const double a = D + 2 * B > 0 ? W / (D + 2 * B) : 0.0;
    // qFuzzyCompare does not work against 0, which the unit is before the first build, so both
    // sides are shifted by 1.
    const bool unitMoved = !qFuzzyCompare(1.0 + m_unit, 1.0 + a);
    m_unit = a;
    // The lattice is laid out around the playground's centre with y up; the views want the
    // top-left corner with y down.
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    auto topLeft = [&](double x, double y, double w, double h) { return QRectF(cx + x, cy - y, w, h); };
    auto centred = [&](double x, double y, double w, double h) {
        return QRectF(cx + x - w / 2, cy - y - h / 2, w, h);
    };
    auto add = [&](Kind kind, int r, int c, QRectF rect) {
        Element e;
        e.kind = kind;
        e.row = r;
        e.column = c;
        e.rect = rect;
        if (kind == Kind::HorizontalLine || kind == Kind::VerticalLine)
            e.markerVisible = true;
        if (kind == Kind::Box)
            e.opacity = 0.0;
        // Runs before the append, so the current size is the index this element gets.
        if (r >= 0)
            m_place[r * (D + 1) + c] = int(m_items.size());
        m_items.append(e);
    };

    if (D > 2) {
        for (int b = 0; b < B; ++b) {
            for (int j = 0; j < B; ++j)
                add(Kind::Box, 2 * b + 1, 2 * j + 1,
                    topLeft(a - W / 2 + 4 * a * j, H / 2 - a - 4 * a * b, 3 * a, 3 * a));
        }
        for (int f = 0; f <= B; ++f) {
            for (int i = 0; i < B; ++i) {
                // With D = 5 the first two dots are centred at -4a and 0, so this line is centred
                // at -2a. Being 3.5a long in a gap of 3a, it reaches 0.25a into both dots.
                add(Kind::HorizontalLine, 2 * f, 2 * i + 1,
                    centred(4 * a * i + a * (3 - D), H / 2 - a / 2 - 4 * a * f, 3.5 * a, 1.5 * a));
                add(Kind::VerticalLine, 2 * i + 1, 2 * f,
                    centred(4 * a * f + a * (1 - D), H / 2 - a / 2 - 4 * a * i - 2 * a, 1.5 * a, 3.5 * a));
            }
        }
    }
    for (int i = 0; i < N; ++i) {
        for (int j = 0; j < N; ++j)
            add(Kind::Dot, -1, -1, topLeft(4 * a * j - W / 2, H / 2 - 4 * a * i, a, a));
    }
    endResetModel();
    if (unitMoved)
        emit unitChanged();
}

int DBBoard::indexAt(int row, int column) const
{
    const int D = m_dimension;
    if (row < 0 || column < 0 || row > D || column > D)
        return -1;
    return m_place.value(row * (D + 1) + column, -1);
}

// The pointer leads into m_items and must not be kept past the next build().
const DBBoard::Element *DBBoard::at(int row, int column) const
{
    const int i = indexAt(row, column);
    return i < 0 ? nullptr : &m_items[i];
}

void DBBoard::change(int row, int column, const std::function<void(Element &)> &edit)
{
    const int i = indexAt(row, column);
    if (i < 0)
        return;
    edit(m_items[i]);
    // No roles are listed, so the views refresh all roles of this entry.
    emit dataChanged(index(i), index(i));
}

int DBBoard::count(Kind kind) const
{
    int n = 0;
    for (const Element &e : m_items)
        n += e.kind == kind ? 1 : 0;
    return n;
}

} // namespace lumeno
