#pragma once
// The account's facts on this device: kept in the persistent preferences and mirrored in
// SharedData::UserData (user id, gamer tag, coins, cups, profile texts, permissions, settings
// flags), refreshed from the server, and cleared on sign-out. The full table of preference keys
// is here. Main thread only.

#include "protocol/WireTypes.h"

#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace lumeno {

class AccountManager
{
public:
    // Preference keys (booleans are integers: 1 on, 2 off, 0 or absent not yet set).
    struct Keys
    {
        static inline const QString UserID = QStringLiteral("UserID");
        static inline const QString GamerTag = QStringLiteral("GamerTag");
        static inline const QString InstantLoginMode = QStringLiteral("InstantLoginMode");
        static inline const QString Age = QStringLiteral("Age");
        static inline const QString Sex = QStringLiteral("Sex");
        static inline const QString PhoneNumber = QStringLiteral("PhoneNumber");
        static inline const QString PhoneNumberAsTyped = QStringLiteral("PhoneNumberAsTyped");
        static inline const QString Email = QStringLiteral("Email");
        static inline const QString Bio = QStringLiteral("Bio");
        static inline const QString AccountCoins = QStringLiteral("AccountCoins");
        static inline const QString Tickets = QStringLiteral("Tickets");
        static inline const QString LastCoinChargeAmount = QStringLiteral("LastCoinChargeAmount");
        static inline const QString LastCoinSpentAmount = QStringLiteral("LastCoinSpentAmount");
        static inline const QString LastTicketChargeAmount = QStringLiteral("LastTicketChargeAmount");
        static inline const QString Permissions = QStringLiteral("Permissions");
        static inline const QString UUID = QStringLiteral("UUID");
        static inline const QString RulesAgree = QStringLiteral("RulesAgree");
        static inline const QString OpenHintC4 = QStringLiteral("OpenHintC4");
        static inline const QString OpenHintQW = QStringLiteral("OpenHintQW");
        static inline const QString OpenHintMch = QStringLiteral("OpenHintMch");
        static inline const QString OpenHintTF = QStringLiteral("OpenHintTF");
        static inline const QString OpenHintDB = QStringLiteral("OpenHintDB");
        static inline const QString OpenHintBW = QStringLiteral("OpenHintBW");
        static inline const QString CanPlaySound = QStringLiteral("canPlaySound");
        static inline const QString CanPlayMusic = QStringLiteral("canPlayMusic");
        static inline const QString Language = QStringLiteral("Language");
        static inline const QString LastAssetsCheckTime = QStringLiteral("LastAssetsCheckTime");
        // The three friendship notification switches use Config::TAG_FRIENDSHIP_* as keys.
    };

    // (old cups, new cups, old coins, new coins)
    using PointsChangeListener = std::function<void(int, int, int, int)>;

    static int GetUserId();
    static void SetUserId(int id);
    static QString GetGamerTag();
    static void SetGamerTag(const QString &tag);
    // A non-zero user id and an existing credential file.
    static bool IsLoggedIn();
    // Deletes every preference, the own picture and the credential file; the in-memory values stay.
    static void Logout();

    static bool GetInstantLoginMode();
    static void SetInstantLoginMode(bool enabled);
    static int GetAge();
    static void SetAge(int age);
    static int GetSex();
    static void SetSex(int sex);
    // The number as the player typed it ("09121234567", Persian digits) while it is the number
    // the server holds; the server's own form ("9121234567") once it holds another.
    static QString GetPhoneNumber();
    static void SetPhoneNumber(qint64 phoneNumber);
    // After the player's own save: the number and the text it was typed as.
    static void SetPhoneNumber(qint64 phoneNumber, const QString &typed);
    static QString GetEmail();
    static void SetEmail(const QString &email);
    static QString GetBio();
    static void SetBio(const QString &bio);

    static int GetCoins();
    // Stores the coins and reports the growth of the server's running totals as resource events.
    static void SetCoins(int coins, int coinChargeAmount, int coinSpentAmount);
    static int GetTickets();
    static void SetTickets(int newTickets, int ticketChargeAmount);

    static QSet<QString> GetPermissions();
    static void SetPermissions(const StringSet &permissions);
    static void SetUuid(const QString &uuid);

    static bool GetRulesAgree();
    static void SetRulesAgree();
    static bool GetOpenHintC4();
    static bool GetOpenHintQw();
    static bool GetOpenHintMch();
    static bool GetOpenHintTf();
    static bool GetOpenHintDb();
    static bool GetOpenHintBw();
    static void SetOpenHintC4();
    static void SetOpenHintQw();
    static void SetOpenHintMch();
    static void SetOpenHintTf();
    static void SetOpenHintDb();
    static void SetOpenHintBw();

    static void SetCanPlaySound(int value);
    static void SetCanPlayMusic(int value);
    static QString GetLanguage();
    static void SetLanguage(const QString &language);
    static void SetNotificationSubscription(const QString &tag, int value);
    static bool GetBoolPrefs(const QString &key);

    static QString GetLastAssetsCheckTime();
    // Stores now (epoch milliseconds); the in-memory value is left as it is.
    static void SetLastAssetsCheckTime();

    // Returns a handle for removal; an empty listener is ignored (handle 0).
    static int AddOnPointsChangeListener(PointsChangeListener listener);
    static void RemoveOnPointsChangeListener(int handle);

    // Re-reads the account from the server under the stored credential and takes over what it
    // says; signs out when the credential has expired. Never faults.
    static QCoro::Task<> RefreshAccountInfo();
    // Sends the device description until a reply arrives (not awaited).
    static void SendClientInfo();
};

// Where a signed-out player is sent: the page router, installed at start
// (Service<PageSelector>).
class PageSelector
{
public:
    static constexpr const char *kServiceName = "PageSelector";
    virtual ~PageSelector() = default;
    virtual void selectPage(const QString &page) = 0;
};

} // namespace lumeno
