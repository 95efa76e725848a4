/*
 * Offers the pawns to a view as list rows and reports changes role by role. The setters compare
 * before they write, so setting the same value again on every frame emits nothing, and changed
 * then tells the view which roles to read again. Rows are used as array indexes unchecked outside
 * data, so callers must stay within 0 to kCount - 1.
 */
#include "MenschPawnModel.h"

namespace lumeno {

QVariant MenschPawnModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= kCount)
        return {};
    const Pawn &p = m_pawns[index.row()];
    switch (role) {
    case PlayerRole:
        // Row 7, for example, is player 7 / 3 = 2 and pawn 7 % 3 = 1.
        return index.row() / 3;
    case IndexRole:
        return index.row() % 3;
    case XRole:
        return p.at.x();
    case YRole:
        return p.at.y();
    case GlowRole:
        return p.glow;
    case TappableRole:
        return p.tappable;
    case MovingRole:
        return p.moving;
    default:
        return {};
    }
}

// Delegates bind to these names, so a rename here must be matched in the QML.
QHash<int, QByteArray> MenschPawnModel::roleNames() const
{
    return { { PlayerRole, "player" }, { IndexRole, "pawnIndex" }, { XRole, "pawnX" }, { YRole, "pawnY" },
        { GlowRole, "glow" }, { TappableRole, "tappable" }, { MovingRole, "moving" } };
}

void MenschPawnModel::changed(int i, const QList<int> &roles)
{
    const QModelIndex ix = index(i);
    emit dataChanged(ix, ix, roles);
}

void MenschPawnModel::setAt(int i, QPointF at)
{
    if (m_pawns[i].at == at)
        return;
    m_pawns[i].at = at;
    changed(i, { XRole, YRole });
}

void MenschPawnModel::setGlow(int i, bool glow, bool tappable)
{
    if (m_pawns[i].glow == glow && m_pawns[i].tappable == tappable)
        return;
    m_pawns[i].glow = glow;
    m_pawns[i].tappable = tappable;
    changed(i, { GlowRole, TappableRole });
}

void MenschPawnModel::setMoving(int i, bool moving)
{
    if (m_pawns[i].moving == moving)
        return;
    m_pawns[i].moving = moving;
    changed(i, { MovingRole });
}

} // namespace lumeno
