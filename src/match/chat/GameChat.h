#pragma once
// The shell's chat component: hears the pipeline's connecting and connected events and notes
// them in the debug log. It plays no part in a match.

namespace lumeno {

class GameChatLink;

class GameChat
{
public:
    static void OnConnectingPipeline();
    static void OnPipelineConnected();
    // The router's GameChatLink service, which forwards to the two above.
    static GameChatLink &link();
};

} // namespace lumeno
