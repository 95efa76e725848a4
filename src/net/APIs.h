#pragma once
// The catalogue of server requests: one operation per request. Each builds its envelope on the
// calling thread (plain: a new envelope with `request` set; credential form: the stored
// credential envelope with `request` 1009 and `subRequest` set), runs the exchange on a worker
// and yields the reply, or no value when both links failed. A few operations map the reply to
// the value their callers want. Pipeline messages are written at once; the two openers start a
// pipeline on a thread of their own.

#include "protocol/DataClass.h"
#include "protocol/WireTypes.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace lumeno {

class APIs
{
public:
    using Reply = std::optional<DataClass>;
    using ReplyTask = QCoro::Task<Reply>;

    // Start-up and sign-in.
    static ReplyTask GetEntrancePermission();
    static ReplyTask GetLatestUpdateInfo();
    static ReplyTask AuthenticateUser(const QString &gamerTag, const QString &password);
    static ReplyTask registerGuestUser();
    static ReplyTask AuthenticateSession();
    static ReplyTask sendClientInfo();

    // Account changes.
    static ReplyTask SetPassword(const QString &password);
    static ReplyTask SetPhoneNumber(qint64 phoneNumber);
    static ReplyTask SetEmail(const QString &email);
    static ReplyTask setBio(const QString &bio);
    // Age (1 to 100) and sex (1 male, 2 female) travel in `profile` when given (0: not given).
    static ReplyTask completeProfileInfo(const QString &gamerTag, const QString &password, int age, int sex);

    // Profiles and pictures.
    static QCoro::Task<std::optional<AccountData>> getProfileData(int userID);
    static QCoro::Task<std::optional<QByteArray>> getProfilePictureHash(int userID);
    static QCoro::Task<std::optional<QByteArray>> getProfilePictureBytes(int userID);
    static DataClass profilePictureUpload(const QByteArray &fileBytes);
    static ReplyTask uploadProfilePicture(const QByteArray &fileBytes);
    static ReplyTask processInstantLogin(const QString &gamerTag);
    static QCoro::Task<bool> setName(const QString &name);
    static ReplyTask getProfilePicture(int id);
    static ReplyTask getProfileHash(int id);

    // Pipeline messages.
    static void BroadcastGameReadyMessage();
    static void BroadcastLobbyReadyMessage();
    // The player leaves the match of their own will, just before the pipeline is closed: the
    // server keeps no seat for them to come back to (a lost pipeline leaves the seat theirs).
    static void leaveMatch();
    static void broadcastChatMessage(const QString &message);
    static void broadcastMessage(const QString &message);
    static void broadcastPellian();

    // Pipeline openers.
    static void startChatRoom();
    static void playInLeague();

    // Plain requests of the lobby, competition, store and assets.
    static ReplyTask getGamesEntryFee(const QString &gameName);
    static ReplyTask getActivePlayers();
    static ReplyTask GetDailyLeaderBoard();
    static ReplyTask GetWeeklyLeaderBoard();
    static ReplyTask getCurrentRunningLottery();
    static ReplyTask getLotteryPrizes(int id);
    static ReplyTask getStoreProducts();
    static QCoro::Task<List<Asset>> getAssetsCatalog();
    static QCoro::Task<std::optional<QByteArray>> downloadAsset(const QString &assetName);
    static ReplyTask getGameStatistics(const QString &gameName);
    static ReplyTask getCoinChargeSettings();
    static ReplyTask getLeaguePrizes(int id);

    // Credential-form requests of the social features, moderation, store and lotteries.
    static ReplyTask GetFriendsList();
    static ReplyTask addFriendship(int friendID);
    static ReplyTask acceptFriendship(int friendID);
    static ReplyTask removeFriendship(int friendID);
    static ReplyTask blockUser(int friendID);
    static ReplyTask unblockUser(int friendID);
    static ReplyTask rejectFriendship(int friendID);
    static QCoro::Task<bool> warnUser(int userID, const QString &payload);
    static QCoro::Task<bool> kickUser(int userID, const QString &payload);
    static QCoro::Task<bool> muteUser(int userID, const QString &payload);
    static ReplyTask getChatRoomCustomizations();
    static ReplyTask PurchaseWithCoins(const QString &sku);
    static ReplyTask getUserLotteries();
    static ReplyTask getUserTickets(int id);
    static ReplyTask reportVideoAd(const QString &provider, const QString &adID);
    static ReplyTask GetInternalVideoAd();
    static ReplyTask getVideoAdAvailability();
    static ReplyTask buyTicket(int id);
    static ReplyTask claimPrize(int id);
    static ReplyTask setPrizeContactInfo(int prizeID, const QString &payload, const QString &description);
    static ReplyTask buyLeagueTicket(int id);
    static ReplyTask getWheelOfFortune();
    static ReplyTask getAngleFortune();
};

} // namespace lumeno
