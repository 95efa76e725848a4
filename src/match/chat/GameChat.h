#pragma once
// The shell's chat component: hears the pipeline's connecting and connected events and notes
// them in the debug log. It plays no part in a match.

namespace lumeno {

class GameChat
{
public:
    static void OnConnectingPipeline();
    static void OnPipelineConnected();
};

} // namespace lumeno
