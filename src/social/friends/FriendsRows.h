#pragma once
// The friends list's rows for the recycling list: one row per entry of the last list received,
// in the server's order, each shown through its binding (FriendsListItem) and its avatar.

#include "FriendsListItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

class FriendsRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the friends list controller")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        PlayerIdRole,
        GamerTagRole,
        ActivityRole,
        DotColorRole,
        ButtonsVisibleRole,
        AvatarRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every row (the rows' avatars are forgotten with them).
    void setRows(QList<FriendsListItem> rows);
    const QList<FriendsListItem> &rows() const { return m_rows; }
    // Shows a decoded avatar on every row of that player.
    void setAvatar(int playerId, const QUrl &picture);
    QUrl avatar(int playerId) const { return m_avatars.value(playerId); }

private:
    QList<FriendsListItem> m_rows;
    QHash<int, QUrl> m_avatars;
};

} // namespace lumeno
