/*
 * Implements the account interface by passing its calls straight to the static functions of the
 * account manager, the credential store and the preferences. The adapter holds no state of its
 * own, so what a caller reads or changes through it is what direct users of those classes see. One
 * shared instance serves all callers.
 */
#include "shell/services/AccountAccess.h"

#include "startup/AccountManager.h"
#include "startup/Crypto.h"
#include "startup/SharedPreferences.h"

namespace lumeno {

namespace {

// The account manager, the credential store and the preferences themselves.
class AccountManagerAccess : public AccountAccess
{
public:
    QCoro::Task<> RefreshAccountInfo() override { return AccountManager::RefreshAccountInfo(); }
    bool IsLoggedIn() override { return AccountManager::IsLoggedIn(); }
    // Turns the manager's yes/no answer into the interface's number: true gives 1, false gives 0.
    int GetRulesAgree() override { return AccountManager::GetRulesAgree() ? 1 : 0; }
    void SetRulesAgree() override { AccountManager::SetRulesAgree(); }
    QString GetLastAssetsCheckTime() override { return AccountManager::GetLastAssetsCheckTime(); }
    void SetLastAssetsCheckTime() override { AccountManager::SetLastAssetsCheckTime(); }
    void SetUserId(int userId) override { AccountManager::SetUserId(userId); }
    void SetGamerTag(const QString &gamerTag) override { AccountManager::SetGamerTag(gamerTag); }
    void SetInstantLoginMode(bool enabled) override { AccountManager::SetInstantLoginMode(enabled); }
    void SaveCredential(int userId, const QString &credential) override
    {
        // The id goes only to the credential store here; SetUserId is a separate call that this
        // one does not make.
        Crypto::SaveCredential(userId, credential);
    }
    void SetLanguage(const QString &language) override { AccountManager::SetLanguage(language); }
    void SetCanPlaySound(int value) override { AccountManager::SetCanPlaySound(value); }
    void SetCanPlayMusic(int value) override { AccountManager::SetCanPlayMusic(value); }
    void SetNotificationSubscription(const QString &tag, int value) override
    {
        AccountManager::SetNotificationSubscription(tag, value);
    }
    void DeleteAllPreferences() override { SharedPreferences::DeleteAll(); }
};


} // namespace

AccountAccess &AccountAccess::accountManager()
{
    // Built on the first call and kept until the program exits; callers borrow the reference and
    // must not delete it.
    static AccountManagerAccess manager;
    return manager;
}

} // namespace lumeno
