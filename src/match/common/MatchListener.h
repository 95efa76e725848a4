#pragma once
// A page that takes pipeline messages while it is on screen (the secondary listener).

#include "net/DataTransportDriver.h"

namespace lumeno {

class MatchListener : public DataTransportDriver::IMessageReceivedListener
{
public:
    ~MatchListener() override = default;
};

} // namespace lumeno
