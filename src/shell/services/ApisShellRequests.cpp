/*
 * Sends the shell's requests through the request catalogue, returning each task as it comes, so a
 * caller that awaits one gets the catalogue's own reply or empty value. Nothing is retried,
 * checked or stored on the way.
 */
#include "shell/services/ApisShellRequests.h"

#include "net/APIs.h"
#include "net/DataTransportDriver.h"

namespace lumeno {

QCoro::Task<ShellRequests::Reply> ApisShellRequests::GetEntrancePermission()
{
    return APIs::GetEntrancePermission();
}

QCoro::Task<ShellRequests::Reply> ApisShellRequests::GetLatestUpdateInfo()
{
    return APIs::GetLatestUpdateInfo();
}

QCoro::Task<ShellRequests::Reply> ApisShellRequests::AuthenticateUser(QString gamerTag, QString password)
{
    return APIs::AuthenticateUser(gamerTag, password);
}

QCoro::Task<ShellRequests::Reply> ApisShellRequests::registerGuestUser()
{
    return APIs::registerGuestUser();
}

QCoro::Task<ShellRequests::Reply> ApisShellRequests::AuthenticateSession()
{
    return APIs::AuthenticateSession();
}

QCoro::Task<ShellRequests::Reply> ApisShellRequests::SetPassword(QString password)
{
    return APIs::SetPassword(password);
}

QCoro::Task<ShellRequests::Reply> ApisShellRequests::getLotteryPrizes(int lotteryId)
{
    return APIs::getLotteryPrizes(lotteryId);
}

void ApisShellRequests::DisconnectPipeline()
{
    // Leaving comes before the pipeline is closed. Nothing here awaits an outcome: Disconnect
    // follows as soon as this call returns.
    APIs::leaveMatch();
    DataTransportDriver::Disconnect();
}

} // namespace lumeno
