/*
 * Forwards the PlayerRequests interface to the static functions of APIs, AccountManager and
 * AssetsManager. ProfileDialog reaches these through the interface alone, so another
 * implementation can take over without a change there. Each coroutine awaits one call and hands
 * its result on unchanged. Nothing is retried or caught at this level, so an exception from a call
 * reaches whoever awaits the task.
 */
#include "PlayerRequests.h"

#include "net/APIs.h"
#include "startup/AccountManager.h"
#include "startup/AssetsManager.h"

namespace lumeno {

namespace {

// Holds no fields, so one shared instance can serve overlapping requests. Strings and byte arrays
// arrive by value, which keeps them alive in the coroutine frame while a request is suspended.
class CatalogueRequests : public PlayerRequests
{
public:
    QCoro::Task<std::optional<AccountData>> getProfileData(int playerId) override
    {
        co_return co_await APIs::getProfileData(playerId);
    }
    QCoro::Task<Reply> addFriendship(int id) override { co_return co_await APIs::addFriendship(id); }
    QCoro::Task<Reply> removeFriendship(int id) override { co_return co_await APIs::removeFriendship(id); }
    QCoro::Task<Reply> acceptFriendship(int id) override { co_return co_await APIs::acceptFriendship(id); }
    QCoro::Task<Reply> rejectFriendship(int id) override { co_return co_await APIs::rejectFriendship(id); }
    QCoro::Task<Reply> blockUser(int id) override { co_return co_await APIs::blockUser(id); }
    QCoro::Task<Reply> unblockUser(int id) override { co_return co_await APIs::unblockUser(id); }
    QCoro::Task<bool> warnUser(int id, QString payload) override
    {
        co_return co_await APIs::warnUser(id, payload);
    }
    QCoro::Task<bool> kickUser(int id, QString payload) override
    {
        co_return co_await APIs::kickUser(id, payload);
    }
    QCoro::Task<bool> muteUser(int id, QString payload) override
    {
        co_return co_await APIs::muteUser(id, payload);
    }

    QCoro::Task<Reply> completeProfileInfo(QString gamerTag, QString password, int age, int sex) override
    {
        co_return co_await APIs::completeProfileInfo(gamerTag, password, age, sex);
    }
    QCoro::Task<Reply> setBio(QString bio) override { co_return co_await APIs::setBio(bio); }
    QCoro::Task<Reply> SetEmail(QString email) override { co_return co_await APIs::SetEmail(email); }
    QCoro::Task<Reply> SetPhoneNumber(qint64 phone) override
    {
        co_return co_await APIs::SetPhoneNumber(phone);
    }
    QCoro::Task<Reply> getChatRoomCustomizations() override
    {
        co_return co_await APIs::getChatRoomCustomizations();
    }
    QCoro::Task<Reply> uploadProfilePicture(QByteArray bytes) override
    {
        co_return co_await APIs::uploadProfilePicture(bytes);
    }
    QCoro::Task<> RefreshAccountInfo() override { co_await AccountManager::RefreshAccountInfo(); }

    QCoro::Task<Bytes> GetAvatar(int userId) override { co_return co_await AssetsManager::GetAvatar(userId); }
    QCoro::Task<Bytes> GetAsset(QString fileName) override
    {
        co_return co_await AssetsManager::GetAsset(fileName);
    }
    // Not a coroutine: there is no task to await, and a new picture is reported only through
    // `downloaded`.
    void CheckAvatarHash(
        QObject *context, int userId, Bytes cached, std::function<void()> downloaded) override
    {
        // The asset store takes the callback first and the context last, the reverse of this
        // interface.
        AssetsManager::CheckAvatarHash(std::move(downloaded), userId, std::move(cached), context);
    }
};


} // namespace

PlayerRequests &PlayerRequests::catalogue()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static CatalogueRequests catalogue;
    return catalogue;
}

} // namespace lumeno
