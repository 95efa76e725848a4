#pragma once
// The server requests and cached avatars of the friends page. The app runs the request catalogue
// and the asset store behind it; tests install a scripted server in its place. Every task
// resumes on the main thread.

#include "protocol/DataClass.h"

#include <QByteArray>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumeno {

class FriendsRequests
{
public:
    static constexpr const char *kServiceName = "FriendsRequests";
    using Reply = std::optional<DataClass>;
    using Bytes = std::optional<QByteArray>;

    virtual ~FriendsRequests() = default;

    virtual QCoro::Task<Reply> GetFriendsList() = 0;
    virtual QCoro::Task<Reply> acceptFriendship(int friendId) = 0;
    virtual QCoro::Task<Reply> rejectFriendship(int friendId) = 0;

    // The avatar cached on the device, and the check that downloads a newer one (`downloaded`
    // runs after a new picture was stored, while `context` lives).
    virtual QCoro::Task<Bytes> GetAvatar(int userId) = 0;
    virtual void CheckAvatarHash(QObject *context, int userId, Bytes cached, std::function<void()> downloaded)
        = 0;

    // The request catalogue and the asset store, which the app's wiring installs.
    static FriendsRequests &catalogue();
};

} // namespace lumeno
