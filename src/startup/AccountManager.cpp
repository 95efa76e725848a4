/*
 * Keeps the player's account in the preferences and brings it up to date from the server. Values
 * that are read often also have a copy in SharedData::UserData; several getters fill that copy on
 * first use, and the matching setters write both places. RefreshAccountInfo authenticates the
 * session, takes over the account in the reply and then tells the registered listeners the old and
 * new points. An expired credential leads to Logout and back to the splash screen instead.
 */
#include "startup/AccountManager.h"

#include "net/APIs.h"
#include "net/DataTransportDriver.h"
#include "platform/Analytics.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "protocol/Timings.h"
#include "startup/Config.h"
#include "startup/Crypto.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"
#include "startup/SharedPreferences.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <limits>
#include <map>

namespace lumeno {

namespace {

using UserData = SharedData::UserData;
using platform::ResourceFlow;

// The map is built on first use, so it exists however early a listener registers. Handles only
// grow and the map is sorted by them, so listeners run in the order they were added.
std::map<int, AccountManager::PointsChangeListener> &listeners()
{
    static std::map<int, AccountManager::PointsChangeListener> all;
    return all;
}
int g_nextListener = 0;

// Listeners may add or remove listeners while they run: call a copy.
void notifyPointsChanged(int oldTickets, int newTickets, int oldCoins, int newCoins)
{
    // Because of the copy, a listener removed during this round may still be called once, and one
    // added during it is first called in the next round.
    const auto current = listeners();
    for (const auto &[handle, listener] : current) {
        // Caught for each listener, so one that throws does not keep the later ones from hearing
        // of the change.
        try {
            listener(oldTickets, newTickets, oldCoins, newCoins);
        } catch (const std::exception &e) {
            Events::Error(e);
        }
    }
}

// Reports how far a running total of the server grew since it was last seen, and keeps it.
void takeRunningTotal(const QString &key, int total, ResourceFlow flow, const QString &currency,
    const QString &itemType, const QString &itemId)
{
    // The server sends lifetime totals, not single events. With 100 seen and a total of 130, an
    // amount of 30 is reported and 130 kept; the same total again reports nothing.
    const int seen = SharedPreferences::GetInt(key);
    if (seen < total)
        platform::Analytics::instance().AddResourceEvent({ flow, currency, total - seen, itemType, itemId });
    // Stored even when the total has fallen, which makes the lower value the new base: after 40, a
    // total of 60 reports 20.
    SharedPreferences::SetInt(key, total);
}

bool flag(const QString &key)
{
    return SharedPreferences::GetInt(key) == 1;
}

// Flags set this way only ever turn on; clearing the preferences, as Logout does, takes them back.
void setFlag(const QString &key)
{
    SharedPreferences::SetInt(key, 1);
}

QCoro::Task<> clientInformationExchange()
{
    try {
        // Repeats until some reply arrives, with a pause between attempts that leaves the event
        // loop running. Any reply ends the loop, and only the change code with client data
        // replaces the UUID.
        for (;;) {
            const std::optional<DataClass> reply = co_await APIs::sendClientInfo();
            if (reply) {
                if (reply->response == Codes::RESPONSE_OK_CHANGE_UUID && reply->client) {
                    UserData::Uuid = reply->client->uuid;
                    AccountManager::SetUuid(reply->client->uuid);
                }
                co_return;
            }
            co_await QCoro::sleepFor(std::chrono::milliseconds(Timings::current().clientInfoRetryMs));
        }
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void takeOverAccount(const DataClass &reply)
{
    // A reply without a profile leaves the stored age and sex alone.
    if (reply.profile) {
        AccountManager::SetAge(reply.profile->age);
        AccountManager::SetSex(reply.profile->sex);
    }
    // Without an account in the reply, the setters below run with the defaults of AccountData.
    const AccountData account = reply.account ? *reply.account : AccountData {};
    AccountManager::SetTickets(account.tickets, account.lastTicketChargeAmount);
    AccountManager::SetCoins(account.coins, account.lastCoinChargeAmount, account.lastCoinSpentAmount);
    AccountManager::SetGamerTag(account.gamerTag);
    // This overload leaves the typed phone text alone; GetPhoneNumber decides whether it still
    // belongs to the new number.
    AccountManager::SetPhoneNumber(account.phoneNumber);
    AccountManager::SetEmail(account.email);
    AccountManager::SetBio(account.bio);
    // Permissions are replaced only when the reply carries them, so an absent list is not taken
    // for an empty one.
    if (account.permissions)
        AccountManager::SetPermissions(*account.permissions);
}

} // namespace

int AccountManager::GetUserId()
{
    // 0 means "not read yet" as well as "no user", so without a user the preferences are asked
    // again on each call.
    if (UserData::UserId == 0)
        UserData::UserId = SharedPreferences::GetInt(Keys::UserID);
    return UserData::UserId;
}

void AccountManager::SetUserId(int id)
{
    SharedPreferences::SetInt(Keys::UserID, id);
    UserData::UserId = id;
}

QString AccountManager::GetGamerTag()
{
    // "..." marks a tag that has not been read yet. An empty stored tag replaces the mark, so the
    // preferences are read only once.
    if (UserData::GamerTag == QLatin1String("..."))
        UserData::GamerTag = SharedPreferences::GetString(Keys::GamerTag, QStringLiteral(""));
    return UserData::GamerTag;
}

void AccountManager::SetGamerTag(const QString &tag)
{
    SharedPreferences::SetString(Keys::GamerTag, tag);
    UserData::GamerTag = tag;
}

bool AccountManager::IsLoggedIn()
{
    // Both halves are needed: a user id without the credential file, or the file without an id,
    // does not count as logged in.
    return GetUserId() != 0 && Crypto::CredentialFileExists();
}

void AccountManager::Logout()
{
    // Clears every preference, so the language, the hint flags and the running totals go together
    // with the account. The own picture and the credential file live outside the preferences and
    // are removed separately.
    SharedPreferences::DeleteAll();
    QFile::remove(
        QDir(SharedData::ApplicationPersistentDataPath)
            .filePath(Config::DIRECTORY_MY_PROFILE + QLatin1Char('/') + Config::PROFILE_NAME_AND_EXTENSION));
    Crypto::DeleteCredentialFile();
}

bool AccountManager::GetInstantLoginMode()
{
    return flag(Keys::InstantLoginMode);
}

void AccountManager::SetInstantLoginMode(bool enabled)
{
    SharedPreferences::SetInt(Keys::InstantLoginMode, enabled ? 1 : 0);
}

int AccountManager::GetAge()
{
    return SharedPreferences::GetInt(Keys::Age);
}

void AccountManager::SetAge(int age)
{
    SharedPreferences::SetInt(Keys::Age, age);
}

int AccountManager::GetSex()
{
    return SharedPreferences::GetInt(Keys::Sex);
}

void AccountManager::SetSex(int sex)
{
    SharedPreferences::SetInt(Keys::Sex, sex);
}

QString AccountManager::GetPhoneNumber()
{
    const QString number = SharedPreferences::GetString(Keys::PhoneNumber, QStringLiteral(""));
    const QString typed = SharedPreferences::GetString(Keys::PhoneNumberAsTyped);
    // With no typed text there is nothing to prefer, and an empty or "0" number means that none is
    // set, so an old typed text must not show.
    if (typed.isEmpty() || number.isEmpty() || number == QLatin1String("0"))
        return number;
    // The wire carries a number, so a leading zero is lost there; the typed text is kept
    // beside it and shown while its digits still make the stored number.
    qint64 value = 0;
    for (const QChar c : typed) {
        const int digit = c.digitValue();
        if (digit < 0 || value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return number;
        value = value * 10 + digit;
    }
    // Typed "0912" reads as 912, so a stored "912" is shown as "0912". If the server later sends
    // 935, the digits no longer agree and "935" is shown.
    return QString::number(value) == number ? typed : number;
}

void AccountManager::SetPhoneNumber(qint64 phoneNumber)
{
    SharedPreferences::SetString(Keys::PhoneNumber, QString::number(phoneNumber));
}

void AccountManager::SetPhoneNumber(qint64 phoneNumber, const QString &typed)
{
    // The number and its typed form are written together, so that they agree when GetPhoneNumber
    // compares them.
    SetPhoneNumber(phoneNumber);
    SharedPreferences::SetString(Keys::PhoneNumberAsTyped, typed);
}

QString AccountManager::GetEmail()
{
    return SharedPreferences::GetString(Keys::Email);
}

void AccountManager::SetEmail(const QString &email)
{
    SharedPreferences::SetString(Keys::Email, email);
}

QString AccountManager::GetBio()
{
    return SharedPreferences::GetString(Keys::Bio, QStringLiteral(""));
}

void AccountManager::SetBio(const QString &bio)
{
    SharedPreferences::SetString(Keys::Bio, bio);
}

int AccountManager::GetCoins()
{
    return SharedPreferences::GetInt(Keys::AccountCoins);
}

void AccountManager::SetCoins(int coins, int coinChargeAmount, int coinSpentAmount)
{
    const QString coin = QStringLiteral("Coin");
    // The charged and spent amounts are running totals, independent of the balance. If they go
    // from 500 to 700 and from 300 to 350, 200 is reported as gained and 50 as used, whatever
    // coins holds.
    takeRunningTotal(Keys::LastCoinChargeAmount, coinChargeAmount, ResourceFlow::Source, coin,
        QStringLiteral("Recharge"), QStringLiteral("Server"));
    takeRunningTotal(Keys::LastCoinSpentAmount, coinSpentAmount, ResourceFlow::Sink, coin,
        QStringLiteral("Consume"), QStringLiteral("WebGame"));
    SharedPreferences::SetInt(Keys::AccountCoins, coins);
    UserData::Coins = coins;
}

int AccountManager::GetTickets()
{
    return SharedPreferences::GetInt(Keys::Tickets);
}

void AccountManager::SetTickets(int newTickets, int ticketChargeAmount)
{
    takeRunningTotal(Keys::LastTicketChargeAmount, ticketChargeAmount, ResourceFlow::Source,
        QStringLiteral("Ticket"), QStringLiteral("Recharge"), QStringLiteral("Server"));
    SharedPreferences::SetInt(Keys::Tickets, newTickets);
    // RefreshAccountInfo reads this copy before and after a refresh to tell listeners the old and
    // new amounts, so it must change with the stored value.
    UserData::Tickets = newTickets;
}

QSet<QString> AccountManager::GetPermissions()
{
    // The default is an empty JSON array, the same format that SetPermissions writes.
    return SharedPreferences::getStringSet(Keys::Permissions, QStringLiteral("[]"));
}

void AccountManager::SetPermissions(const StringSet &permissions)
{
    // A set has no fixed order, so the same permissions may be written in a different order each
    // time.
    const QJsonArray names = QJsonArray::fromStringList(permissions.values());
    SharedPreferences::setStringSet(
        Keys::Permissions, QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)));
}

void AccountManager::SetUuid(const QString &uuid)
{
    SharedPreferences::SetString(Keys::UUID, uuid);
    UserData::Uuid = uuid;
}

bool AccountManager::GetRulesAgree()
{
    return flag(Keys::RulesAgree);
}

void AccountManager::SetRulesAgree()
{
    setFlag(Keys::RulesAgree);
}

bool AccountManager::GetOpenHintC4()
{
    return flag(Keys::OpenHintC4);
}
bool AccountManager::GetOpenHintQw()
{
    return flag(Keys::OpenHintQW);
}
bool AccountManager::GetOpenHintMch()
{
    return flag(Keys::OpenHintMch);
}
bool AccountManager::GetOpenHintTf()
{
    return flag(Keys::OpenHintTF);
}
bool AccountManager::GetOpenHintDb()
{
    return flag(Keys::OpenHintDB);
}
bool AccountManager::GetOpenHintBw()
{
    return flag(Keys::OpenHintBW);
}
void AccountManager::SetOpenHintC4()
{
    setFlag(Keys::OpenHintC4);
}
void AccountManager::SetOpenHintQw()
{
    setFlag(Keys::OpenHintQW);
}
void AccountManager::SetOpenHintMch()
{
    setFlag(Keys::OpenHintMch);
}
void AccountManager::SetOpenHintTf()
{
    setFlag(Keys::OpenHintTF);
}
void AccountManager::SetOpenHintDb()
{
    setFlag(Keys::OpenHintDB);
}
void AccountManager::SetOpenHintBw()
{
    setFlag(Keys::OpenHintBW);
}

void AccountManager::SetCanPlaySound(int value)
{
    SharedPreferences::SetInt(Keys::CanPlaySound, value);
}

void AccountManager::SetCanPlayMusic(int value)
{
    SharedPreferences::SetInt(Keys::CanPlayMusic, value);
}

QString AccountManager::GetLanguage()
{
    // Until the player saves a choice, a Persian or English system speaks its own language;
    // any other system starts in the deployment's default.
    QString fallback = Config::DEFAULT_LANGUAGE_CODE;
    switch (QLocale().language()) {
    case QLocale::Persian:
        fallback = QStringLiteral("FA");
        break;
    case QLocale::English:
        fallback = QStringLiteral("EN");
        break;
    default:
        break;
    }
    // The fallback is not saved, so it is worked out again on each call until SetLanguage stores a
    // choice.
    return SharedPreferences::GetString(Keys::Language, fallback);
}

void AccountManager::SetLanguage(const QString &language)
{
    SharedPreferences::SetString(Keys::Language, language);
}

void AccountManager::SetNotificationSubscription(const QString &tag, int value)
{
    // The tag itself is the preference key, so it must differ from the names in Keys. GetBoolPrefs
    // with the same tag reads it back, and only the value 1 counts as on.
    SharedPreferences::SetInt(tag, value);
}

bool AccountManager::GetBoolPrefs(const QString &key)
{
    return flag(key);
}

QString AccountManager::GetLastAssetsCheckTime()
{
    if (UserData::LastAssetsCheckTime == QLatin1String("0"))
        UserData::LastAssetsCheckTime
            = SharedPreferences::GetString(Keys::LastAssetsCheckTime, QStringLiteral("0"));
    return UserData::LastAssetsCheckTime;
}

void AccountManager::SetLastAssetsCheckTime()
{
    SharedPreferences::SetString(Keys::LastAssetsCheckTime, QString::number(Clock::instance().epochMs()));
}

int AccountManager::AddOnPointsChangeListener(PointsChangeListener listener)
{
    if (!listener)
        return 0;
    // Counting starts at 1, which leaves 0 free as the answer for an empty listener. Removing
    // handle 0, or one already removed, therefore does nothing.
    const int handle = ++g_nextListener;
    listeners().emplace(handle, std::move(listener));
    return handle;
}

void AccountManager::RemoveOnPointsChangeListener(int handle)
{
    listeners().erase(handle);
}

QCoro::Task<> AccountManager::RefreshAccountInfo()
{
    try {
        // The old amounts must be taken before the reply is applied, because takeOverAccount
        // overwrites both.
        const int oldCoins = UserData::Coins;
        const int oldTickets = UserData::Tickets;
        if (!IsLoggedIn()) {
            // With nobody logged in, listeners get zeros so that no earlier player's points stay
            // on display.
            notifyPointsChanged(0, 0, 0, 0);
            co_return;
        }
        const std::optional<DataClass> reply = co_await APIs::AuthenticateSession();
        // No reply leaves the stored account as it is, and listeners are not called.
        if (!reply)
            co_return;
        // What the refresh takes over reaches the preferences file in one write.
        const SharedPreferences::Batch oneWrite;
        // There is no wait from here on, so the batch never stays open across a suspension; it
        // closes on whichever return is taken.
        switch (reply->response) {
        case Codes::RESPONSE_CREDENTIAL_EXPIRED:
            // The login is removed before the splash screen is selected, so that page already
            // finds no credential file.
            Logout();
            DataTransportDriver::Disconnect();
            if (PageSelector *pages = Service<PageSelector>::get())
                pages->selectPage(Config::PAGE_SPLASH_SCREEN);
            notifyPointsChanged(0, 0, 0, 0);
            co_return;
        case Codes::RESPONSE_OK_SYNC_INFO:
            // Starts the exchange without waiting for it; the reply is then handled like a plain
            // OK.
            SendClientInfo();
            [[fallthrough]];
        case Codes::RESPONSE_OK:
            takeOverAccount(*reply);
            MatchState::instance().matchRunning(reply->gameName);
            // Called after every refresh that was taken over, even when the amounts are equal, so
            // listeners must expect old and new to match.
            notifyPointsChanged(oldTickets, UserData::Tickets, oldCoins, UserData::Coins);
            co_return;
        default:
            co_return;
        }
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void AccountManager::SendClientInfo()
{
    // The task is dropped on purpose: a QCoro task starts at once and runs on without its handle.
    // Nobody could receive its exceptions, so the coroutine catches them itself.
    clientInformationExchange();
}

} // namespace lumeno
