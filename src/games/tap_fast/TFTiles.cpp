/*
 * Keeps the tiles in a vector and announces each change to the views: build wraps a full
 * replacement in a model reset, while change and changeAll run a caller's edit and then emit
 * dataChanged. Edits therefore have to go through these methods, or the page would keep showing
 * the old look.
 */
#include "TFTiles.h"

namespace lumeno {

const QStringList &TFTiles::colours()
{
    static const QStringList list = { kPink, kPurple, kYellow, kBlue };
    return list;
}

QVariant TFTiles::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tiles.size())
        return {};
    const Tile &t = m_tiles[index.row()];
    switch (role) {
    case NameRole:
        return QString::number(index.row());
    case NumberRole:
        return t.number;
    case ColourRole:
        return t.colour;
    case PictureRole:
        return t.picture;
    case PressedRole:
        return t.pressed;
    default:
        return {};
    }
}

QHash<int, QByteArray> TFTiles::roleNames() const
{
    return { { NameRole, "tileName" }, { NumberRole, "number" }, { ColourRole, "colour" },
        { PictureRole, "picture" }, { PressedRole, "pressed" } };
}

void TFTiles::build(const QList<int> &numbers, const std::function<int(int)> &draw)
{
    beginResetModel();
    m_tiles.clear();
    for (int n : numbers) {
        Tile t;
        t.number = n;
        // The draw should give 0 .. 3; value() falls back to pink for an index outside the list.
        t.colour = colours().value(draw(4), kPink);
        t.picture = t.colour;
        m_tiles.append(t);
    }
    endResetModel();
}

// With duplicate numbers the first tile wins.
int TFTiles::tileOf(int number) const
{
    for (int k = 0; k < m_tiles.size(); ++k) {
        if (m_tiles[k].number == number)
            return k;
    }
    return -1;
}

// Ignores an index outside the board, so the -1 of tileOf can be passed straight in.
void TFTiles::change(int k, const std::function<void(Tile &)> &edit)
{
    if (k < 0 || k >= m_tiles.size())
        return;
    edit(m_tiles[k]);
    const QModelIndex i = index(k);
    emit dataChanged(i, i);
}

void TFTiles::changeAll(const std::function<void(Tile &)> &edit)
{
    // Without tiles there is no first or last index to report.
    if (m_tiles.isEmpty())
        return;
    for (Tile &t : m_tiles)
        edit(t);
    emit dataChanged(index(0), index(int(m_tiles.size()) - 1));
}

} // namespace lumeno
