/*
 * Puts the store's and lotteries' request interface over the static request functions and the
 * account manager. Each asynchronous method awaits the matching call and returns its reply
 * unchanged, so failures reach the page as they came.
 */
#include "EconomyRequests.h"

#include "net/APIs.h"
#include "startup/AccountManager.h"

namespace lumeno {

namespace {

class CatalogueRequests : public EconomyRequests
{
public:
    // The strings are taken by value so that the coroutine keeps its own copies while it is
    // suspended, even if the caller's are gone.
    QCoro::Task<Reply> PurchaseWithCoins(QString sku) override
    {
        co_return co_await APIs::PurchaseWithCoins(sku);
    }
    QCoro::Task<Reply> getVideoAdAvailability() override
    {
        co_return co_await APIs::getVideoAdAvailability();
    }
    QCoro::Task<Reply> GetInternalVideoAd() override { co_return co_await APIs::GetInternalVideoAd(); }
    QCoro::Task<Reply> reportVideoAd(QString provider, QString adID) override
    {
        co_return co_await APIs::reportVideoAd(provider, adID);
    }
    // Finishes only when the refresh has, so a page that awaits it after a purchase can then read
    // the new balance.
    QCoro::Task<> RefreshAccountInfo() override { co_await AccountManager::RefreshAccountInfo(); }
    QCoro::Task<Reply> getStoreProducts() override { co_return co_await APIs::getStoreProducts(); }
    bool IsLoggedIn() override { return AccountManager::IsLoggedIn(); }
    QCoro::Task<Reply> getCurrentRunningLottery() override
    {
        co_return co_await APIs::getCurrentRunningLottery();
    }
    QCoro::Task<Reply> getUserTickets(int lotteryId) override
    {
        co_return co_await APIs::getUserTickets(lotteryId);
    }
    QCoro::Task<Reply> getUserLotteries() override { co_return co_await APIs::getUserLotteries(); }
};


} // namespace

// Made on the first call and kept until the program ends, so the address given to Service stays
// valid.
EconomyRequests &EconomyRequests::catalogue()
{
    static CatalogueRequests catalogue;
    return catalogue;
}

} // namespace lumeno
