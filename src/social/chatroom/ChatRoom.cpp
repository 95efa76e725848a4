#include "ChatRoom.h"

#include "shell/audio/Audio.h"
#include "shell/router/SharedResources.h"
#include "startup/Config.h"

#include <QQmlEngine>

namespace lumeno {

ChatRoom::ChatRoom()
{
    // Any page switch (another tab, a lost session) leaves the room first.
    connect(SharedResources::instance(), &SharedResources::pageSelected, this,
        [this](const QString &, const QString &to) {
            if (to != Config::PAGE_MAIN_MENU)
                close();
        });
}

ChatRoom *ChatRoom::instance()
{
    static ChatRoom *room = new ChatRoom;
    return room;
}

ChatRoom *ChatRoom::create(QQmlEngine *, QJSEngine *)
{
    ChatRoom *room = instance();
    QQmlEngine::setObjectOwnership(room, QQmlEngine::CppOwnership);
    return room;
}

void ChatRoom::open()
{
    SharedResources::Audio::PlayTabButtonSound();
    if (m_panelOpen || SharedResources::CURRENT_PAGE != Config::PAGE_MAIN_MENU)
        return;
    // The messages come afresh from the room (its recent messages first).
    resetMessages();
    DataTransportDriver::SetSecondaryMessageListener(this);
    if (!GameChat::StartChatRoom()) {
        DataTransportDriver::SetSecondaryMessageListener(nullptr);
        return;
    }
    m_panelOpen = true;
    emit panelChanged();
}

void ChatRoom::close()
{
    if (!m_panelOpen)
        return;
    m_panelOpen = false;
    if (DataTransportDriver::SecondaryMessageListener() == this)
        DataTransportDriver::SetSecondaryMessageListener(nullptr);
    // The room's pipeline goes; its loss report empties the store and refreshes the account.
    DataTransportDriver::Disconnect();
    resetMessages();
    emit panelChanged();
}

void ChatRoom::closeButton()
{
    SharedResources::Audio::PlayTabButtonSound();
    close();
}

void ChatRoom::OnMessageReceived(const QByteArray &message)
{
    if (m_panelOpen)
        GameChat::HandleRequest(message);
}

} // namespace lumeno
