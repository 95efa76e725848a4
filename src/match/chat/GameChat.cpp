#include "GameChat.h"

#include "shell/router/ShellServices.h"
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

GameChatLink &GameChat::link()
{
    class Link : public GameChatLink
    {
    public:
        void pipelineConnecting() override { GameChat::OnConnectingPipeline(); }
        void pipelineConnected() override { GameChat::OnPipelineConnected(); }
    };
    static Link link;
    return link;
}

} // namespace lumeno
