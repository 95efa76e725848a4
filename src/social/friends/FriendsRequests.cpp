/*
 * Forwards the friends page's list, accept and reject requests to APIs and its avatar work to
 * AssetsManager, through one shared object.
 */
#include "FriendsRequests.h"

#include "net/APIs.h"
#include "startup/AssetsManager.h"

namespace lumeno {

namespace {

class CatalogueRequests : public FriendsRequests
{
public:
    QCoro::Task<Reply> GetFriendsList() override { co_return co_await APIs::GetFriendsList(); }
    QCoro::Task<Reply> acceptFriendship(int friendId) override
    {
        co_return co_await APIs::acceptFriendship(friendId);
    }
    QCoro::Task<Reply> rejectFriendship(int friendId) override
    {
        co_return co_await APIs::rejectFriendship(friendId);
    }
    QCoro::Task<Bytes> GetAvatar(int userId) override { co_return co_await AssetsManager::GetAvatar(userId); }
    void CheckAvatarHash(
        QObject *context, int userId, Bytes cached, std::function<void()> downloaded) override
    {
        // The asset store takes its arguments in another order: callback first, context last.
        AssetsManager::CheckAvatarHash(std::move(downloaded), userId, std::move(cached), context);
    }
};


} // namespace

FriendsRequests &FriendsRequests::catalogue()
{
    // Made on the first call and shared by later ones; it holds no state of its own.
    static CatalogueRequests catalogue;
    return catalogue;
}

} // namespace lumeno
