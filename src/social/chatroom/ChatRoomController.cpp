/*
 * Keeps the room's messages in one list and serves them to QML as model rows. Incoming messages go
 * through addMessage or addMessages, which append them and announce the new rows; resetMessages
 * empties the list. data() reads a row by role: row name, side and time are worked out directly,
 * and the other roles come from a ChatRoomListItem that BindRow fills afresh. A tap comes back by
 * row number through tapLine, which finds the sender in the same list.
 */
#include "ChatRoomController.h"

#include "ChatBox.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/router/ShellServices.h"
#include "startup/AccountManager.h"

namespace lumeno {

// The id is looked up at each call rather than stored, so later reads use whatever id the account
// manager then reports.
ChatRoomController::ChatRoomController(QObject *parent)
    : QAbstractListModel(parent)
    , m_ownId([] { return AccountManager::GetUserId(); })
{
}

int ChatRoomController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(messageList.size());
}

ChatRoomListItem ChatRoomController::BindRow(const MessageClass &message)
{
    // Starting from a new item matters: a text colour that cannot be read then falls back to the
    // template's colour, not to one left by another sender.
    ChatRoomListItem item;
    item.SetGamerTag(message.ownerName);
    item.SetTitle(message.title);
    item.SetMessage(message.message);
    item.SetTime(message.time);
    item.SetBackgroundResources(message.backgroundColor);
    item.SetTxtBadge(message.badge);
    item.SetNameColor(message.ownerNameColor);
    item.SetTitleColor(message.titleColor);
    item.SetMessageColor(message.messageColor);
    item.SetBadgeColor(message.badgeColor);
    item.setOnClickListener(message.ownerID);
    return item;
}

QVariant ChatRoomController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= messageList.size())
        return {};
    const MessageClass &m = messageList[index.row()];
    if (role == NameRole)
        return QStringLiteral("chat-%1").arg(index.row());
    if (role == OwnRole)
        return ChatBox::IsRightHand(m.ownerID, m.ownerID, m_ownId());
    // BindRow's time is the bare number, so this role is answered before binding, with ChatBox's
    // text instead.
    if (role == TimeRole)
        return ChatBox::TimeText(m.time);
    const ChatRoomListItem item = BindRow(m);
    switch (role) {
    case GamerTagRole:
        return item.gamerTag();
    case TitleRole:
        return item.title();
    case MessageRole:
        return item.message();
    case BackgroundColorRole:
        return item.backgroundColor();
    case NameColorRole:
        return item.nameColor();
    case TitleColorRole:
        return item.titleColor();
    case MessageColorRole:
        return item.messageColor();
    case BadgeRole:
        return item.badge();
    case BadgeColorRole:
        return item.badgeColor();
    }
    return {};
}

QHash<int, QByteArray> ChatRoomController::roleNames() const
{
    return { { NameRole, "rowName" }, { OwnRole, "own" }, { GamerTagRole, "gamerTag" },
        { TitleRole, "title" }, { MessageRole, "message" }, { TimeRole, "time" },
        { BackgroundColorRole, "backgroundColor" }, { NameColorRole, "nameColor" },
        { TitleColorRole, "titleColor" }, { MessageColorRole, "messageColor" }, { BadgeRole, "badge" },
        { BadgeColorRole, "badgeColor" } };
}

void ChatRoomController::addMessage(const MessageClass &message)
{
    const int row = int(messageList.size());
    beginInsertRows({}, row, row);
    messageList.append(message);
    endInsertRows();
}

void ChatRoomController::addMessages(const QList<MessageClass> &messages)
{
    // An empty batch would announce a last row before the first. With 3 messages stored and 2
    // arriving, first is 3 and the announced range is 3 to 4.
    if (messages.isEmpty())
        return;
    const int first = int(messageList.size());
    beginInsertRows({}, first, first + int(messages.size()) - 1);
    messageList.append(messages);
    endInsertRows();
}

void ChatRoomController::resetMessages()
{
    if (messageList.isEmpty())
        return;
    beginResetModel();
    messageList.clear();
    endResetModel();
}

void ChatRoomController::tapLine(int row)
{
    if (row < 0 || row >= messageList.size())
        return;
    const int owner = messageList[row].ownerID;
    // Checked before the sound, so a line that opens no card is also silent.
    if (owner == 0 || (m_ownId && owner == m_ownId()) || !Service<PlayerCardDialog>::installed())
        return;
    SharedResources::Audio::PlayTabButtonSound();
    Service<PlayerCardDialog>::get()->Show(owner, {});
}

} // namespace lumeno
