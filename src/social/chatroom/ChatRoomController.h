#pragma once
// The chat room's message store as the recycling list shows it: `messageList` in arrival order,
// each row bound as a bubble (ChatBox's side and time rules, the sender's looks through
// ChatRoomListItem). Lives with the chat room for the whole run.

#include "ChatRoomListItem.h"
#include "protocol/records/MessageClass.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class ChatRoomController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the chat room")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        OwnRole,
        GamerTagRole,
        TitleRole,
        MessageRole,
        TimeRole,
        BackgroundColorRole,
        NameColorRole,
        TitleColorRole,
        MessageColorRole,
        BadgeRole,
        BadgeColorRole,
    };

    explicit ChatRoomController(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void addMessage(const MessageClass &message);
    void addMessages(const QList<MessageClass> &messages);
    void resetMessages();

    // A tap on another player's line opens their player card, from which they can be
    // befriended; the player's own lines and lines without a sender do nothing.
    Q_INVOKABLE void tapLine(int row);

    // The binding of one message's looks and texts.
    static ChatRoomListItem BindRow(const MessageClass &message);

    // The signed-in player, whose messages go on the right (the account by default).
    void setOwnId(std::function<int()> ownId) { m_ownId = std::move(ownId); }

    QList<MessageClass> messageList;

private:
    std::function<int()> m_ownId;
};

} // namespace lumeno
