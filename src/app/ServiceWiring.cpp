#include "ServiceWiring.h"

#include "match/common/MatchServices.h"
#include "platform/Analytics.h"
#include "platform/LinkOpener.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/dialogs/DialogQuitGame.h"
#include "shell/dialogs/Dialogs.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "startup/AccountManager.h"
#include "startup/AssetsManager.h"
#include "startup/SharedPreferences.h"

#include <QHash>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace lumeno {

namespace {

platform::ResourceEvent event(
    const QString &flow, const QString &currency, int amount, const QString &type, const QString &id)
{
    platform::ResourceEvent e;
    e.flow = flow == QLatin1String("sink") ? platform::ResourceFlow::Sink : platform::ResourceFlow::Source;
    e.currency = currency;
    e.amount = amount;
    e.itemType = type;
    e.itemId = id;
    return e;
}

// Runs a task and hands its result to `done` on the main thread, unless `context` is gone.
template <class T, class F> void whenDone(QCoro::Task<T> task, QObject *context, F done)
{
    QCoro::connect(std::move(task), context, std::move(done));
}

} // namespace

void ServiceWiring::install()
{
    AccountManager::SetPageSelector([](const QString &page) { SharedResources::OnPageSelected(page); });
    SharedResources::Audio::SetPreferenceReader(
        [](const QString &key) { return AccountManager::GetBoolPrefs(key); });

    auto &hooks = SharedResources::hooks();
    hooks.logout = [] { AccountManager::Logout(); };
    hooks.refreshAccountInfo = [] { return AccountManager::RefreshAccountInfo(); };
    hooks.resourceEvent = [](const QString &flow, const QString &currency, int amount, const QString &type,
                              const QString &id) {
        platform::Analytics::instance().AddResourceEvent(event(flow, currency, amount, type, id));
    };

    MenuServices &menu = MenuServices::current();
    menu.tickets = [] { return AccountManager::GetTickets(); };
    menu.coins = [] { return AccountManager::GetCoins(); };
    menu.language = [] { return AccountManager::GetLanguage(); };
    menu.intPref = [](const QString &key) { return SharedPreferences::GetInt(key); };
    menu.setIntPref = [](const QString &key, int value) { SharedPreferences::SetInt(key, value); };
    menu.refreshAccount = [] { AccountManager::RefreshAccountInfo(); };
    static QHash<QObject *, int> pointListeners;
    menu.addPointsListener = [](QObject *listenerOwner, MenuServices::PointsListener listener) {
        pointListeners.insert(listenerOwner, AccountManager::AddOnPointsChangeListener(std::move(listener)));
    };
    menu.removePointsListener = [](QObject *listenerOwner) {
        AccountManager::RemoveOnPointsChangeListener(pointListeners.take(listenerOwner));
    };
    menu.getAvatar = [](QObject *context, int userId, MenuServices::BytesDone done) {
        whenDone(AssetsManager::GetAvatar(userId), context, std::move(done));
    };
    menu.checkAvatarHash = [](QObject *context, int userId, std::optional<QByteArray> bytes,
                               std::function<void()> downloaded) {
        AssetsManager::CheckAvatarHash(std::move(downloaded), userId, std::move(bytes), context);
    };
    menu.showGoToStore = [] {
        if (Dialogs::dialogGoToStore)
            Dialogs::dialogGoToStore->Show();
    };
    menu.showMessage = [](const QString &message, std::function<void()> onOk) {
        if (SharedResources::messageDialog)
            SharedResources::messageDialog->Show(message, std::move(onOk));
    };
    menu.showWaiting = [] {
        if (SharedResources::waitingDialog)
            SharedResources::waitingDialog->Show({}, false);
    };
    menu.showMainMenuDialog = [] {
        if (Dialogs::dialogMainMenu)
            Dialogs::dialogMainMenu->Show();
    };
    menu.openUrl = [](const QString &url) { platform::LinkOpener::instance().open(url); };

    MatchServices::toast
        = [](const QString &text, double seconds) { SharedResources::Toast::Show(text, seconds); };
    MatchServices::refreshAccount = [] { AccountManager::RefreshAccountInfo(); };
    MatchServices::showQuitGame = [] {
        if (Dialogs::dialogQuitGame)
            Dialogs::dialogQuitGame->Show();
    };
    MatchServices::ensure();
}

} // namespace lumeno
