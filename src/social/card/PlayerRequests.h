#pragma once
// The server requests and cached pictures of the player card and the own profile page. The app
// runs the request catalogue and the asset store behind it; tests install a scripted server in
// its place. Every task resumes on the main thread.

#include "protocol/DataClass.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumeno {

class PlayerRequests
{
public:
    static constexpr const char *kServiceName = "PlayerRequests";
    using Reply = std::optional<DataClass>;
    using Bytes = std::optional<QByteArray>;

    virtual ~PlayerRequests() = default;

    // Another player's public profile with the friendship as the signed-in player sees it.
    virtual QCoro::Task<std::optional<AccountData>> getProfileData(int playerId) = 0;
    virtual QCoro::Task<Reply> addFriendship(int friendId) = 0;
    virtual QCoro::Task<Reply> removeFriendship(int friendId) = 0;
    virtual QCoro::Task<Reply> acceptFriendship(int friendId) = 0;
    virtual QCoro::Task<Reply> rejectFriendship(int friendId) = 0;
    virtual QCoro::Task<Reply> blockUser(int friendId) = 0;
    virtual QCoro::Task<Reply> unblockUser(int friendId) = 0;
    virtual QCoro::Task<bool> warnUser(int userId, QString payload) = 0;
    virtual QCoro::Task<bool> kickUser(int userId, QString payload) = 0;
    virtual QCoro::Task<bool> muteUser(int userId, QString payload) = 0;

    // The own account.
    virtual QCoro::Task<Reply> completeProfileInfo(QString gamerTag, QString password, int age, int sex) = 0;
    virtual QCoro::Task<Reply> setBio(QString bio) = 0;
    virtual QCoro::Task<Reply> SetEmail(QString email) = 0;
    virtual QCoro::Task<Reply> SetPhoneNumber(qint64 phoneNumber) = 0;
    virtual QCoro::Task<Reply> getChatRoomCustomizations() = 0;
    virtual QCoro::Task<Reply> uploadProfilePicture(QByteArray fileBytes) = 0;
    virtual QCoro::Task<> RefreshAccountInfo() = 0;

    // Cached pictures: a player's avatar, a downloaded asset by file name, and the check that
    // downloads the avatar again when the server's digest differs (`downloaded` runs after a
    // new picture arrived, while `context` lives).
    virtual QCoro::Task<Bytes> GetAvatar(int userId) = 0;
    virtual QCoro::Task<Bytes> GetAsset(QString fileName) = 0;
    virtual void CheckAvatarHash(QObject *context, int userId, Bytes cached, std::function<void()> downloaded)
        = 0;

    // The request catalogue and the asset store, which the app's wiring installs.
    static PlayerRequests &catalogue();
};

} // namespace lumeno
