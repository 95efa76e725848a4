#pragma once
// The server requests of the store and the lotteries page, and the account refresh that follows
// a purchase. The app runs the request catalogue and the account manager behind it; tests
// install a scripted server in its place. Every task resumes on the main thread.

#include "protocol/DataClass.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumeno {

class EconomyRequests
{
public:
    static constexpr const char *kServiceName = "EconomyRequests";
    using Reply = std::optional<DataClass>;

    virtual ~EconomyRequests() = default;

    virtual QCoro::Task<Reply> PurchaseWithCoins(QString sku) = 0;
    virtual QCoro::Task<Reply> getVideoAdAvailability() = 0;
    virtual QCoro::Task<Reply> GetInternalVideoAd() = 0;
    virtual QCoro::Task<Reply> reportVideoAd(QString provider, QString adID) = 0;
    virtual QCoro::Task<> RefreshAccountInfo() = 0;
    // The catalogue, under the player's credential when signed in (it then marks what the
    // player holds).
    virtual QCoro::Task<Reply> getStoreProducts() = 0;
    virtual bool IsLoggedIn() = 0;

    virtual QCoro::Task<Reply> getCurrentRunningLottery() = 0;
    virtual QCoro::Task<Reply> getUserTickets(int lotteryId) = 0;
    virtual QCoro::Task<Reply> getUserLotteries() = 0;

    // The request catalogue and the account manager, which the app's wiring installs.
    static EconomyRequests &catalogue();
};

} // namespace lumeno
