#pragma once
// What the start-up, the sign-in and password dialogs and the settings page need of the account
// manager, the credential store and the stored preferences: by default those themselves; tests
// install an account kept in memory. Main thread only.

#include <QString>

#include <qcoro/qcorotask.h>

namespace lumeno {

class AccountAccess
{
public:
    static constexpr const char *kServiceName = "AccountAccess";
    virtual ~AccountAccess() = default;

    // Refreshes the account from the server under the stored credential.
    virtual QCoro::Task<> RefreshAccountInfo() = 0;
    // A user id and a stored credential.
    virtual bool IsLoggedIn() = 0;

    // "RulesAgree": 0 never accepted, 1 accepted.
    virtual int GetRulesAgree() = 0;
    virtual void SetRulesAgree() = 0;
    // "LastAssetsCheckTime": Unix epoch milliseconds as decimal text, "0" when never.
    virtual QString GetLastAssetsCheckTime() = 0;
    // Stores the current time; the value in memory is not changed.
    virtual void SetLastAssetsCheckTime() = 0;

    virtual void SetUserId(int userId) = 0;
    virtual void SetGamerTag(const QString &gamerTag) = 0;
    virtual void SetInstantLoginMode(bool enabled) = 0;
    // Writes the credential file: a new envelope whose account holds only the id and credential.
    virtual void SaveCredential(int userId, const QString &credential) = 0;

    virtual void SetLanguage(const QString &language) = 0;
    virtual void SetCanPlaySound(int value) = 0;
    virtual void SetCanPlayMusic(int value) = 0;
    virtual void SetNotificationSubscription(const QString &tag, int value) = 0;
    // Deletes every stored preference.
    virtual void DeleteAllPreferences() = 0;

    // The account manager, the credential store and the preferences, which the app's wiring installs.
    static AccountAccess &accountManager();
};

} // namespace lumeno
