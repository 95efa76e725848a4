#pragma once
// The server requests that the start-up, the sign-in dialogs and the account dialogs make, and
// the pipeline close of the quit-game dialog. The app installs the request catalogue
// (ApisShellRequests) as Service<ShellRequests>; tests install a scripted server in its place. Every task yields the reply envelope, or no
// value when the exchange failed, and resumes on the main thread.

#include "protocol/DataClass.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumeno {

class ShellRequests
{
public:
    static constexpr const char *kServiceName = "ShellRequests";
    using Reply = std::optional<DataClass>;

    virtual ~ShellRequests() = default;

    virtual QCoro::Task<Reply> GetEntrancePermission() = 0;
    virtual QCoro::Task<Reply> GetLatestUpdateInfo() = 0;
    virtual QCoro::Task<Reply> AuthenticateUser(QString gamerTag, QString password) = 0;
    virtual QCoro::Task<Reply> registerGuestUser() = 0;
    virtual QCoro::Task<Reply> AuthenticateSession() = 0;
    virtual QCoro::Task<Reply> SetPassword(QString password) = 0;
    virtual QCoro::Task<Reply> getLotteryPrizes(int lotteryId) = 0;
    virtual void DisconnectPipeline() = 0;

};

} // namespace lumeno
