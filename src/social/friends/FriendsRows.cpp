/*
 * Serves the bound friends rows to QML as a flat list model. setRows swaps the whole list, and
 * setAvatar adds pictures afterwards; these are kept by player id apart from the rows, so data
 * joins the two when AvatarRole is read.
 */
#include "FriendsRows.h"

namespace lumeno {

int FriendsRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FriendsRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const FriendsListItem &item = m_rows[index.row()];
    switch (role) {
    case NameRole:
        return QStringLiteral("friend-%1").arg(index.row());
    case PlayerIdRole:
        return item.playerId();
    case GamerTagRole:
        return item.gamerTag();
    case ActivityRole:
        return item.activity();
    case DotColorRole:
        return item.dotColor();
    case ButtonsVisibleRole:
        return item.buttonsVisible();
    case AvatarRole:
        return m_avatars.value(item.playerId());
    }
    return {};
}

QHash<int, QByteArray> FriendsRows::roleNames() const
{
    return { { NameRole, "rowName" }, { PlayerIdRole, "playerId" }, { GamerTagRole, "gamerTag" },
        { ActivityRole, "activity" }, { DotColorRole, "dotColor" }, { ButtonsVisibleRole, "buttonsVisible" },
        { AvatarRole, "avatar" } };
}

void FriendsRows::setRows(QList<FriendsListItem> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // Goes with the reset, so every row has an empty avatar URL until setAvatar is called for its
    // player again.
    m_avatars.clear();
    endResetModel();
}

void FriendsRows::setAvatar(int playerId, const QUrl &picture)
{
    m_avatars.insert(playerId, picture);
    // A player listed twice gets the signal on both rows; one not listed gets none.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].playerId() == playerId)
            emit dataChanged(index(i), index(i), { AvatarRole });
}

} // namespace lumeno
