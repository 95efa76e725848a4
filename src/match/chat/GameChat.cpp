/*
 * Joins the chat room and moves its messages from the pipeline into the ChatRoomStore.
 * StartChatRoom marks the join in SharedData::LOBBY_REQUEST_ID, HandleRequest checks that mark
 * before answering an OK, and OnPipelineDisconnected clears it. HandleRequest posts its store
 * changes through the Dispatcher, while the disconnect handler changes the store directly.
 */
#include "GameChat.h"

#include "net/APIs.h"
#include "net/DataTransportDriver.h"
#include "protocol/Codes.h"
#include "protocol/Dispatcher.h"
#include "protocol/Events.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "protocol/records/ChatRoomClass.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QDebug>

namespace lumeno {

void GameChat::OnConnectingPipeline()
{
    if (SharedData::Debug)
        qDebug() << "onConnectingPipeline";
}

void GameChat::OnPipelineConnected()
{
    if (SharedData::Debug)
        qDebug() << "onPipelineConnected";
}

bool GameChat::StartChatRoom()
{
    if (!AccountManager::IsLoggedIn())
        return false;
    DataTransportDriver::Disconnect();
    // A pipeline still connected after Disconnect ends the join here, before the request id is
    // changed.
    if (DataTransportDriver::IsConnected())
        return false;
    // Set before the room is started, so that the first reply already finds the id HandleRequest
    // compares with.
    SharedData::LOBBY_REQUEST_ID = Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER;
    APIs::startChatRoom();
    return true;
}

void GameChat::HandleRequest(const QByteArray &message)
{
    try {
        const std::optional<ChatRoomClass> chat = JsonHelper::GetObject<ChatRoomClass>(message);
        if (!chat)
            return;
        if (chat->response == Codes::RESPONSE_OK
            && SharedData::LOBBY_REQUEST_ID == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)
            APIs::BroadcastGameReadyMessage();
        // A new message that arrives on another page is dropped, whereas the list of last messages
        // below is taken on any page.
        if (chat->gameRequest == Codes::GAME_REQUEST_GB_SEND_MESSAGE && chat->newMessage
            && SharedResources::CURRENT_PAGE == Config::PAGE_MAIN_MENU) {
            // The lambda holds its own copy because chat is gone once this method returns; the
            // store is looked up only when the posted work runs.
            Dispatcher::Post([m = *chat->newMessage] {
                if (ChatRoomStore *store = Service<ChatRoomStore>::get())
                    store->addMessage(m);
            });
        }
        // The room's recent messages fill the store afresh, so that joining again shows each
        // message once.
        if (chat->gameRequest == Codes::GAME_REQUEST_CR_SET_LAST_MESSAGES) {
            // A missing list counts as empty, so the store is still cleared. Reset and refill
            // share one posted call to stay together.
            Dispatcher::Post([last = chat->lastMessages.value_or(QList<MessageClass>())] {
                if (ChatRoomStore *store = Service<ChatRoomStore>::get()) {
                    store->resetMessages();
                    store->addMessages(last);
                }
            });
        }
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void GameChat::OnPipelineDisconnected()
{
    // Only the chat room's own mark is cleared; an id set for another request stays.
    if (SharedData::LOBBY_REQUEST_ID == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER)
        SharedData::LOBBY_REQUEST_ID = 0;
    if (ChatRoomStore *store = Service<ChatRoomStore>::get()) {
        store->resetMessages();
        store->roomLost();
    }
}

GameChatLink &GameChat::link()
{
    class Link : public GameChatLink
    {
    public:
        void pipelineConnecting() override { GameChat::OnConnectingPipeline(); }
        void pipelineConnected() override { GameChat::OnPipelineConnected(); }
        void pipelineLost() override { GameChat::OnPipelineDisconnected(); }
    };
    static Link link;
    return link;
}

} // namespace lumeno
