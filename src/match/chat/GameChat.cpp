#include "GameChat.h"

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

} // namespace lumeno
