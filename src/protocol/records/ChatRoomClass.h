#pragma once
// The message form of the chat rooms.

#include "protocol/Reflect.h"
#include "protocol/WireTypes.h"
#include "protocol/records/MessageClass.h"

namespace lumeno {

struct ChatRoomClass
{
    int gameRequest = 0;
    int response = 0;
    Box<MessageClass> newMessage;
    QString message;
    List<MessageClass> lastMessages;

    LUMENO_RECORD(ChatRoomClass, gameRequest, response, newMessage, message, lastMessages)
};

} // namespace lumeno
