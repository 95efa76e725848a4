#pragma once
// The shell's chat component: hears the pipeline's connecting and connected events and notes
// them in the debug log, joins the chat room, and keeps the room's messages in the chat room's
// store (ChatRoomStore, installed at start) while the main menu is on screen. It plays no part
// in a match.

#include "protocol/records/MessageClass.h"

#include <QByteArray>
#include <QList>

namespace lumeno {

class GameChatLink;

// The chat room's message store, kept for the whole run (the social chat room installs it).
class ChatRoomStore
{
public:
    static constexpr const char *kServiceName = "ChatRoomStore";
    virtual ~ChatRoomStore() = default;
    virtual void addMessage(const MessageClass &message) = 0;
    virtual void addMessages(const QList<MessageClass> &messages) = 0;
    virtual void resetMessages() = 0;
    // The room's pipeline is gone: whatever shows the room closes.
    virtual void roomLost() = 0;
};

class GameChat
{
public:
    static void OnConnectingPipeline();
    static void OnPipelineConnected();
    // Joins the chat room, only when the player is signed in: closes the pipeline and, once it
    // is closed, opens the room's (prepare code 1022, noted as the lobby request so that the
    // server's first OK is answered with the game-ready message). True when it joined.
    static bool StartChatRoom();
    // One chat-room message from the pipeline (raw bytes); what does not decode is dropped.
    static void HandleRequest(const QByteArray &message);
    // The room's pipeline was lost: the store empties.
    static void OnPipelineDisconnected();
    // The router's GameChatLink service, which forwards to the three above.
    static GameChatLink &link();
};

} // namespace lumeno
