#pragma once
// The shell's requests as the request catalogue sends them to the game server.

#include "shell/services/ShellRequests.h"

namespace lumeno {

class ApisShellRequests : public ShellRequests
{
public:
    QCoro::Task<Reply> GetEntrancePermission() override;
    QCoro::Task<Reply> GetLatestUpdateInfo() override;
    QCoro::Task<Reply> AuthenticateUser(QString gamerTag, QString password) override;
    QCoro::Task<Reply> registerGuestUser() override;
    QCoro::Task<Reply> AuthenticateSession() override;
    QCoro::Task<Reply> SetPassword(QString password) override;
    QCoro::Task<Reply> getLotteryPrizes(int lotteryId) override;
    void DisconnectPipeline() override;
};

} // namespace lumeno
