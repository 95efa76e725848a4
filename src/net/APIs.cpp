/*
 * Builds the envelope for each server operation and hands it to one of two transports. Requests go
 * through TransportDriver and yield a reply; pipeline messages and openers go through
 * DataTransportDriver and return nothing, so their outcome shows up only at its listeners. The
 * small helpers at the top set the request codes and the record that carries the arguments, and
 * the public methods mostly combine them. Whether an envelope starts from plain() or credential()
 * decides which helpers may follow, because some replace a whole record and others must keep what
 * the credential store put there.
 */
#include "net/APIs.h"

#include "net/CredentialSource.h"
#include "net/DataTransportDriver.h"
#include "net/DeviceDescription.h"
#include "net/NetLogging.h"
#include "net/TransportDriver.h"
#include "protocol/Base64Helper.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "protocol/records/ChatRoomClass.h"

namespace lumeno {

namespace {

using Reply = APIs::Reply;
using ReplyTask = APIs::ReplyTask;

const QString kEntrancePlatform = QStringLiteral("Android");

DataClass plain(int request)
{
    DataClass d;
    d.request = request;
    return d;
}

// The operation's own code goes into subRequest, since request is taken by the session code.
// Everything else the store loaded stays in the envelope, so later steps must add to it and not
// rebuild it.
DataClass credential(int subRequest)
{
    DataClass d = CredentialSource::Load();
    d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    d.subRequest = subRequest;
    return d;
}

ReplyTask send(DataClass d)
{
    return TransportDriver::GetData(std::move(d));
}

// Reduces a reply to yes or no: false stands both for no reply at all and for a reply with another
// response code, so callers cannot tell these apart. The envelope is taken by value because a
// coroutine keeps its own copy of such a parameter, which a reference to the caller's temporary
// would not give.
QCoro::Task<bool> succeeded(DataClass d)
{
    const Reply reply = co_await TransportDriver::GetData(std::move(d));
    co_return reply && reply->response == Codes::RESPONSE_OK;
}

// Replaces the whole account record, so it is used on plain() envelopes only. On a credential
// envelope it would wipe the stored id and credential.
DataClass withAccount(DataClass d, AccountData account)
{
    d.account = std::move(account);
    return d;
}

AccountData accountWithId(int id)
{
    AccountData a;
    a.id = id;
    return a;
}

DataClass withFriend(int subRequest, int friendID)
{
    DataClass d = credential(subRequest);
    // The friend's id has a record of its own, which leaves the account record to the player who
    // is asking.
    d.friend_.emplace().id = friendID;
    return d;
}

DataClass withReport(int subRequest, int userID, const QString &payload)
{
    DataClass d = credential(subRequest);
    ReportClass &report = d.report.emplace();
    report.userID = userID;
    report.payload = payload;
    return d;
}

// Takes the finished envelope as an argument so that both forms can use it: prizes are asked for
// with plain(), tickets with credential().
DataClass withLottery(DataClass d, int id)
{
    d.lottery.emplace().id = id;
    return d;
}

DataClass withLeague(DataClass d, int id)
{
    d.league.emplace().id = id;
    return d;
}

// A message that cannot be turned into JSON is dropped here without a report to the caller.
// Writing on a closed pipeline is different: the driver then reports a loss.
void write(const DataClass &message)
{
    if (const std::optional<QByteArray> bytes = JsonHelper::GetUtf8(message))
        DataTransportDriver::WriteMessage(*bytes);
}

// Pipeline messages are told apart by gameRequest; request keeps its default value.
DataClass gameRequest(int code)
{
    DataClass d;
    d.gameRequest = code;
    return d;
}

std::optional<QByteArray> decodedBase64(const QString &text)
{
    // Null means that the reply carried no text and gives no value. Text that is empty but not
    // null still goes to the decoder.
    if (text.isNull())
        return std::nullopt;
    return Base64Helper::decode(text);
}

} // namespace

// Start-up and sign-in.

ReplyTask APIs::GetEntrancePermission()
{
    const DeviceDescription device = DeviceDescription::current();
    // Starts from the stored envelope but puts its own code in request, so this is neither the
    // plain nor the session form: whatever the store holds travels along, and subRequest is left
    // as loaded.
    DataClass d = CredentialSource::Load();
    d.request = Codes::REQUEST_GET_ENTRANCE_PERMISSION;
    ClientClass &client = d.client.emplace();
    client.packageName = device.applicationId;
    client.appName = device.appName;
    client.platform = kEntrancePlatform;
    client.market = device.market;
    client.language = device.language;
    client.appVersion = device.appVersion;
    client.sdk = device.sdk;
    // The device model travels as brand here, while sendClientInfo puts it in model; the platform
    // also differs, being a fixed text here and the operating system there.
    client.brand = device.model;
    client.uuid = device.uuid;
    return send(std::move(d));
}

ReplyTask APIs::GetLatestUpdateInfo()
{
    return send(plain(Codes::REQUEST_GET_LATEST_UPDATE_INFO));
}

ReplyTask APIs::AuthenticateUser(const QString &gamerTag, const QString &password)
{
    // Sign-in carries a new account record with just the tag and password, and nothing from the
    // credential store.
    AccountData account;
    account.gamerTag = gamerTag;
    account.password = password;
    return send(withAccount(plain(Codes::REQUEST_AUTHENTICATE_USER), std::move(account)));
}

ReplyTask APIs::registerGuestUser()
{
    return send(plain(Codes::REQUEST_REGISTER_GUEST_USER));
}

ReplyTask APIs::AuthenticateSession()
{
    // The same request code as credential(), but subRequest is left as the store gave it, so no
    // further operation is named.
    DataClass d = CredentialSource::Load();
    d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    return send(std::move(d));
}

ReplyTask APIs::sendClientInfo()
{
    const DeviceDescription device = DeviceDescription::current();
    DataClass d = credential(Codes::REQUEST_SYNCHRONIZE_USER_INFO);
    ClientClass &client = d.client.emplace();
    client.appName = device.appName;
    client.platform = device.operatingSystem;
    client.market = device.market;
    client.language = device.language;
    client.appVersion = device.appVersion;
    client.sdk = device.sdk;
    client.model = device.model;
    client.uuid = device.uuid;
    return send(std::move(d));
}

// Account changes.

ReplyTask APIs::SetPassword(const QString &password)
{
    DataClass d = credential(Codes::REQUEST_SET_PASSWORD);
    // The new value joins the stored account through ensure(), because emplace() would discard the
    // id and credential that identify the player. The other account setters below depend on this
    // too.
    d.account.ensure().password = password;
    return send(std::move(d));
}

ReplyTask APIs::SetPhoneNumber(qint64 phoneNumber)
{
    DataClass d = credential(Codes::REQUEST_SET_PHONE_NUMBER);
    d.account.ensure().phoneNumber = phoneNumber;
    return send(std::move(d));
}

ReplyTask APIs::SetEmail(const QString &email)
{
    DataClass d = credential(Codes::REQUEST_SET_EMAIL);
    d.account.ensure().email = email;
    return send(std::move(d));
}

ReplyTask APIs::setBio(const QString &bio)
{
    DataClass d = credential(Codes::REQUEST_SET_BIO);
    d.account.ensure().bio = bio;
    return send(std::move(d));
}

ReplyTask APIs::completeProfileInfo(const QString &gamerTag, const QString &password, int age, int sex)
{
    DataClass d = credential(Codes::REQUEST_COMPLETE_ACCOUNT_INFO);
    AccountData &account = d.account.ensure();
    account.gamerTag = gamerTag;
    account.password = password;
    // The age and sex the player gave travel in `profile`, the record the session reply uses.
    if (age > 0 || sex > 0) {
        // One given value is enough to send both: age 0 with sex 2 sends the profile with age 0,
        // which stands for not given. With both at 0 the profile stays as the store loaded it.
        ProfileData &profile = d.profile.ensure();
        profile.age = age;
        profile.sex = sex;
    }
    return send(std::move(d));
}

// Profiles and pictures.

QCoro::Task<std::optional<AccountData>> APIs::getProfileData(int userID)
{
    DataClass d = credential(Codes::REQUEST_GET_PLAYER_PROFILE);
    d.lowerSubRequest = Codes::REQUEST_BASIC_DATA;
    // The account record already identifies the asking player, so the wanted player's id goes in
    // player. The operation needs a third code level, because request and subRequest are both
    // taken by the credential form.
    d.player = accountWithId(userID);
    const Reply reply = co_await send(std::move(d));
    // A failed exchange and a reply without a player both end as no value.
    if (!reply || !reply->player)
        co_return std::nullopt;
    co_return *reply->player;
}

QCoro::Task<std::optional<QByteArray>> APIs::getProfilePictureHash(int userID)
{
    // The id travels in account here, while getProfileHash sends the same two codes with the id in
    // player and yields the whole reply. Changing one does not change the other.
    DataClass d = withAccount(plain(Codes::REQUEST_GET_PLAYER_PROFILE), accountWithId(userID));
    d.subRequest = Codes::REQUEST_FILE_HASH;
    const Reply reply = co_await send(std::move(d));
    if (!reply || !reply->file)
        co_return std::nullopt;
    co_return reply->file->md5;
}

QCoro::Task<std::optional<QByteArray>> APIs::getProfilePictureBytes(int userID)
{
    DataClass d = withAccount(plain(Codes::REQUEST_GET_PLAYER_PROFILE), accountWithId(userID));
    d.subRequest = Codes::REQUEST_FILE_BYTES;
    const Reply reply = co_await send(std::move(d));
    if (!reply || !reply->file)
        co_return std::nullopt;
    // No value can mean three things here: no reply, a reply without a file, or a file whose text
    // is null.
    co_return decodedBase64(reply->file->base64);
}

// Only builds the envelope, so a caller can obtain it without sending it; uploadProfilePicture is
// the sending form. Base64 makes the picture about a third larger: 3000 bytes become 4000
// characters.
DataClass APIs::profilePictureUpload(const QByteArray &fileBytes)
{
    DataClass d = credential(Codes::REQUEST_UPDATE_MY_PROFILE);
    d.lowerSubRequest = Codes::REQUEST_FILE_BYTES;
    d.file.emplace().base64 = Base64Helper::encode(fileBytes);
    return d;
}

ReplyTask APIs::uploadProfilePicture(const QByteArray &fileBytes)
{
    return send(profilePictureUpload(fileBytes));
}

ReplyTask APIs::processInstantLogin(const QString &gamerTag)
{
    // Built like AuthenticateUser, but with the register code and no password set.
    AccountData account;
    account.gamerTag = gamerTag;
    return send(withAccount(plain(Codes::REQUEST_REGISTER_USER), std::move(account)));
}

QCoro::Task<bool> APIs::setName(const QString &name)
{
    DataClass d = credential(Codes::REQUEST_SET_NAME);
    d.account.ensure().name = name;
    return succeeded(std::move(d));
}

ReplyTask APIs::getProfilePicture(int id)
{
    DataClass d = plain(Codes::REQUEST_GET_PLAYER_PROFILE);
    d.subRequest = Codes::REQUEST_FILE_BYTES;
    d.player = accountWithId(id);
    return send(std::move(d));
}

ReplyTask APIs::getProfileHash(int id)
{
    DataClass d = plain(Codes::REQUEST_GET_PLAYER_PROFILE);
    d.subRequest = Codes::REQUEST_FILE_HASH;
    d.player = accountWithId(id);
    return send(std::move(d));
}

// Pipeline messages.

void APIs::BroadcastGameReadyMessage()
{
    write(gameRequest(Codes::GAME_REQUEST_GB_GAME_READY_MESSAGE));
}

void APIs::BroadcastLobbyReadyMessage()
{
    write(gameRequest(Codes::GAME_REQUEST_GB_LOBBY_READY_MESSAGE));
}

void APIs::leaveMatch()
{
    // Writing on a closed pipeline would make the driver report a loss to the main listener, so
    // leaving a match whose pipeline is already gone sends nothing.
    if (DataTransportDriver::IsConnected())
        write(gameRequest(Codes::GAME_REQUEST_GB_REMOVE_PLAYER));
}

void APIs::broadcastChatMessage(const QString &message)
{
    DataClass d = gameRequest(Codes::GAME_REQUEST_GB_SEND_MESSAGE);
    d.message = message;
    write(d);
}

void APIs::broadcastMessage(const QString &message)
{
    // Chat rooms use a message type of their own, which write() does not accept, so the encoding
    // step is repeated here. The text is placed twice, at the top level and inside newMessage.
    ChatRoomClass chat;
    chat.gameRequest = Codes::GAME_REQUEST_GB_SEND_MESSAGE;
    chat.message = message;
    chat.newMessage.emplace().message = message;
    if (const std::optional<QByteArray> bytes = JsonHelper::GetUtf8(chat))
        DataTransportDriver::WriteMessage(*bytes);
}

void APIs::broadcastPellian()
{
    write(gameRequest(Codes::GAME_REQUEST_GB_PELLIAN));
}

// Pipeline openers.

void APIs::startChatRoom()
{
    // The envelope is the handshake, the first frame on the new connection. The driver shuts down
    // a pipeline that is still open, so none has to be closed here first.
    DataTransportDriver::SetupNetwork(credential(Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER));
}

void APIs::playInLeague()
{
    // Disconnect marks the old pipeline as closed by the client and clears the connected flag
    // before it returns. The check below therefore holds only if another thread has opened a
    // pipeline in the meantime, and that one is then left alone.
    DataTransportDriver::Disconnect();
    if (DataTransportDriver::IsConnected())
        return;
    DataTransportDriver::SetupNetwork(credential(Codes::REQUEST_PLAY_IN_LEAGUE));
}

// Plain requests.

ReplyTask APIs::getGamesEntryFee(const QString &gameName)
{
    DataClass d = plain(Codes::REQUEST_GET_GAME_ENTRY_FEE);
    d.gameName = gameName;
    return send(std::move(d));
}

ReplyTask APIs::getActivePlayers()
{
    return send(plain(Codes::REQUEST_GET_ACTIVE_PLAYERS));
}

ReplyTask APIs::GetDailyLeaderBoard()
{
    return send(plain(Codes::REQUEST_GET_DAILY_TOP_PLAYERS_2));
}

ReplyTask APIs::GetWeeklyLeaderBoard()
{
    return send(plain(Codes::REQUEST_GET_WEEKLY_TOP_PLAYERS_2));
}

ReplyTask APIs::getCurrentRunningLottery()
{
    return send(plain(Codes::REQUEST_GET_ACTIVE_LOTTERY));
}

ReplyTask APIs::getLotteryPrizes(int id)
{
    return send(withLottery(plain(Codes::REQUEST_GET_LOTTERY_PRIZES), id));
}

ReplyTask APIs::getStoreProducts()
{
    // Under a credential the catalogue marks the premium pass the player holds; before the
    // player has an account it goes out plain.
    DataClass d;
    try {
        d = CredentialSource::Load();
    } catch (const std::exception &) {
        d = DataClass {}; // an unreadable credential store: the plain catalogue still comes
    }
    // All three parts are needed for the credential form. An account with id 42 but an empty
    // credential still gets the plain catalogue, as does the blank envelope left by the catch.
    if (!d.account || d.account->id == 0 || d.account->credential.isEmpty())
        return send(plain(Codes::REQUEST_GET_STORE_PRODUCTS));
    d.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    d.subRequest = Codes::REQUEST_GET_STORE_PRODUCTS;
    return send(std::move(d));
}

QCoro::Task<List<Asset>> APIs::getAssetsCatalog()
{
    const Reply reply = co_await send(plain(Codes::REQUEST_GET_ASSETS_DATA));
    // Without a reply the list is built from nullopt; otherwise the reply's list is passed on as
    // it came.
    if (!reply)
        co_return std::nullopt;
    co_return reply->assets;
}

QCoro::Task<std::optional<QByteArray>> APIs::downloadAsset(const QString &assetName)
{
    DataClass d = plain(Codes::REQUEST_DOWNLOAD_ASSET);
    d.asset.emplace().name = assetName;
    const Reply reply = co_await send(std::move(d));
    if (!reply || !reply->asset)
        co_return std::nullopt;
    // As with profile pictures, an asset whose text is null gives no value.
    co_return decodedBase64(reply->asset->base64);
}

ReplyTask APIs::getGameStatistics(const QString &gameName)
{
    DataClass d = plain(Codes::REQUEST_GET_GAME_STATISTICS);
    d.gameName = gameName;
    return send(std::move(d));
}

ReplyTask APIs::getCoinChargeSettings()
{
    return send(plain(Codes::REQUEST_GET_COIN_CHARGE_SETTINGS));
}

ReplyTask APIs::getLeaguePrizes(int id)
{
    return send(withLeague(plain(Codes::REQUEST_GET_LEAGUE_PRIZES), id));
}

// Credential-form requests.

ReplyTask APIs::GetFriendsList()
{
    return send(credential(Codes::REQUEST_GET_FRIENDS_LIST));
}

ReplyTask APIs::addFriendship(int friendID)
{
    return send(withFriend(Codes::REQUEST_ADD_FRIEND, friendID));
}

ReplyTask APIs::acceptFriendship(int friendID)
{
    return send(withFriend(Codes::REQUEST_ACCEPT_FRIEND, friendID));
}

ReplyTask APIs::removeFriendship(int friendID)
{
    return send(withFriend(Codes::REQUEST_REMOVE_FRIEND, friendID));
}

ReplyTask APIs::blockUser(int friendID)
{
    return send(withFriend(Codes::REQUEST_BLOCK_FRIEND, friendID));
}

ReplyTask APIs::unblockUser(int friendID)
{
    return send(withFriend(Codes::REQUEST_UNBLOCK_FRIEND, friendID));
}

ReplyTask APIs::rejectFriendship(int friendID)
{
    return send(withFriend(Codes::REQUEST_REJECT_FRIEND, friendID));
}

QCoro::Task<bool> APIs::warnUser(int userID, const QString &payload)
{
    // The three moderation calls differ only in their code; each yields true only for an OK
    // response.
    return succeeded(withReport(Codes::REQUEST_WARN_PLAYER, userID, payload));
}

QCoro::Task<bool> APIs::kickUser(int userID, const QString &payload)
{
    return succeeded(withReport(Codes::REQUEST_REMOVE_PLAYER, userID, payload));
}

QCoro::Task<bool> APIs::muteUser(int userID, const QString &payload)
{
    return succeeded(withReport(Codes::REQUEST_MUTE_PLAYER, userID, payload));
}

ReplyTask APIs::getChatRoomCustomizations()
{
    return send(credential(Codes::REQUEST_GET_CHATROOM_CUSTOMIZATIONS));
}

ReplyTask APIs::PurchaseWithCoins(const QString &sku)
{
    DataClass d = credential(Codes::REQUEST_PURCHASE_WITH_COINS);
    d.product.emplace().sku = sku;
    return send(std::move(d));
}

ReplyTask APIs::getUserLotteries()
{
    return send(credential(Codes::REQUEST_GET_MY_LOTTERIES));
}

ReplyTask APIs::getUserTickets(int id)
{
    // The id is the lottery's, and the stored credential tells whose tickets are meant.
    return send(withLottery(credential(Codes::REQUEST_GET_MY_PURCHASED_TICKETS), id));
}

ReplyTask APIs::reportVideoAd(const QString &provider, const QString &adID)
{
    DataClass d = credential(Codes::REQUEST_ADD_VIDEO_AD);
    AdData &ad = d.ad.emplace();
    ad.provider = provider;
    ad.id = adID;
    return send(std::move(d));
}

ReplyTask APIs::GetInternalVideoAd()
{
    return send(credential(Codes::REQUEST_GET_INTERNAL_VIDEO_AD));
}

ReplyTask APIs::getVideoAdAvailability()
{
    return send(credential(Codes::REQUEST_GET_VIDEO_AD_AVAILABILITY));
}

ReplyTask APIs::buyTicket(int id)
{
    return send(withLottery(credential(Codes::REQUEST_PURCHASE_TICKET), id));
}

ReplyTask APIs::claimPrize(int id)
{
    DataClass d = credential(Codes::REQUEST_GET_MY_PRIZE_INFO);
    // The id is the prize's, not the lottery's: it sits in a prize record inside a new lottery
    // record whose own id keeps its default. setPrizeContactInfo nests its data the same way.
    d.lottery.emplace().prize.emplace().id = id;
    return send(std::move(d));
}

ReplyTask APIs::setPrizeContactInfo(int prizeID, const QString &payload, const QString &description)
{
    DataClass d = credential(Codes::REQUEST_SET_MY_PRIZE_PAYLOAD);
    Prize &prize = d.lottery.emplace().prize.emplace();
    prize.id = prizeID;
    prize.payload = payload;
    prize.description = description;
    return send(std::move(d));
}

ReplyTask APIs::buyLeagueTicket(int id)
{
    // The league id travels as in getLeaguePrizes, but the purchase needs the player's credential.
    return send(withLeague(credential(Codes::REQUEST_PURCHASE_LEAGUE_TICKET), id));
}

ReplyTask APIs::getWheelOfFortune()
{
    return send(credential(Codes::REQUEST_GET_WHEEL_OF_FORTUNE));
}

ReplyTask APIs::getAngleFortune()
{
    return send(credential(Codes::REQUEST_SPIN_WHEEL_OF_FORTUNE));
}

} // namespace lumeno
