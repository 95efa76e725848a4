/*
 * Drives start-up as a chain of asynchronous replies: entrance permission, account refresh, then
 * either the main menu or the rules and sign-in dialogs, which lead back to the refresh. The asset
 * and update checks are sent first and run beside that chain without holding it up. Entrance and
 * account replies are tied to this object and are dropped with it, while the two side checks are
 * tied to the shared shell object and can finish after the page is gone. Dialog callbacks may also
 * outlive the page, so they hold a guarded pointer to it.
 */
#include "shell/splash/Scene.h"

#include "platform/LinkOpener.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "protocol/StartupTrace.h"
#include "protocol/Timings.h"
#include "shell/dialogs/DialogAuthentication.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/UpdateDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/BottomNavEventManager.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "shell/services/AccountAccess.h"
#include "shell/services/AppData.h"
#include "shell/services/AssetCheck.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QPointer>

namespace lumeno {

using L = LocalizationManager;

namespace {

QString text(QLatin1String key)
{
    return L::GetLocalizedValue(key);
}

void openLink(const QString &url)
{
    if (platform::LinkOpener *opener = Service<platform::LinkOpener>::get())
        opener->open(url);
}

void quitApplication()
{
    if (AppControl *app = Service<AppControl>::get())
        app->quitApplication();
}

} // namespace

Scene::Scene(QObject *parent)
    : QObject(parent)
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, &Scene::onFrame);
}

void Scene::start()
{
    if (BottomNavEventManager *bar = BottomNavEventManager::bottomNavEventManager)
        bar->SetActive(false);
    AppData::Reload();
    statusTextString = text(L::Keys::Loading);
    checkAssets();
    checkUpdate();
    StartupTrace::mark("splash_requests_sent");
    requestEntrance();
}

// Code sets statusTextString freely and the view is told here, so two changes within one frame
// cause a single signal carrying the later text.
void Scene::onFrame()
{
    if (statusTextString == currentStatusTextString)
        return;
    currentStatusTextString = statusTextString;
    emit statusChanged();
}

void Scene::requestEntrance()
{
    ShellRequests *server = Service<ShellRequests>::get();
    if (!server)
        return;
    // With this object as context, a reply that arrives after the page is destroyed is not
    // delivered.
    QCoro::connect(server->GetEntrancePermission(), this,
        [this](ShellRequests::Reply reply) { onEntrance(std::move(reply)); });
}

void Scene::onEntrance(ShellRequests::Reply reply)
{
    StartupTrace::mark("entrance_reply");
    // An empty reply means that the request got no answer, so it is repeated after a pause.
    // Dividing by 1000.0 turns milliseconds into seconds and keeps fractions: 1500 would become
    // 1.5. The timer is bound to this object, so the retries end with the page.
    if (!reply) {
        statusTextString = text(L::Keys::NO_CONNECTION_STILL_TRYING);
        FrameClock::instance().after(
            Timings::current().entranceRetryMs / 1000.0, this, [this] { requestEntrance(); });
        return;
    }
    const QPointer<Scene> self(this);
    switch (reply->response) {
    case Codes::RESPONSE_OK:
        // The account chain starts before the settings are examined, so a reply lacking
        // coinChargeSettings is reported as an error but does not stop sign-in. In that case both
        // shared values below keep what they had; a reply lacking only the game list stores an
        // empty one.
        authenticate();
        if (!reply->coinChargeSettings) {
            Events::Error(QStringLiteral("entrance reply without coinChargeSettings"));
            return;
        }
        SharedData::TicketTimeCharge = reply->coinChargeSettings->ticketChargeTime;
        SharedData::AvailableGames = reply->gameSettings && reply->gameSettings->availableGames
            ? QStringList(*reply->gameSettings->availableGames)
            : QStringList();
        return;
    case Codes::RESPONSE_OK_CHANGE_UUID:
        authenticate();
        return;
    case Codes::RESPONSE_NOK_INVALID_APPLICATION_ID:
        if (!reply->message.isEmpty())
            SharedResources::messageDialog->Show(reply->message, &quitApplication);
        return;
    case Codes::RESPONSE_NOK_SERVER_IS_DOWN:
        // Here the user paces the retry: the request is sent again from the dialog's callback, not
        // by the timer used when no reply came.
        if (!reply->message.isEmpty())
            SharedResources::messageDialog->Show(reply->message, [self] {
                if (self)
                    self->requestEntrance();
            });
        return;
    default:
        return;
    }
}

// Reached from both accepting entrance codes and again after registration, so a fresh registration
// passes through the same refresh and login test as a returning account.
void Scene::authenticate()
{
    if (AccountAccess *account = Service<AccountAccess>::get())
        QCoro::connect(account->RefreshAccountInfo(), this, [this] { afterRefresh(); });
}

void Scene::afterRefresh()
{
    StartupTrace::mark("account_refreshed");
    AccountAccess *account = Service<AccountAccess>::get();
    if (!account)
        return;
    if (account->IsLoggedIn()) {
        SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
        return;
    }
    // A stored value of 0 means the rules have not been accepted yet; any other value goes
    // straight to sign-in.
    if (account->GetRulesAgree() == 0)
        askRules();
    else
        openSignIn();
}

void Scene::askRules()
{
    const QPointer<Scene> self(this);
    SharedResources::YesOrNoDialog *rules = SharedResources::yesOrNoDialog;
    // Accepting stores the agreement and dismisses the dialog even if the page has gone; only the
    // step to sign-in needs the page. The second callback just opens the licence link and does not
    // dismiss the dialog.
    rules->Show(
        [self, rules] {
            if (AccountAccess *account = Service<AccountAccess>::get())
                account->SetRulesAgree();
            if (self)
                self->openSignIn();
            rules->Dismiss();
        },
        [] { openLink(Config::EULA_LINK + Config::DEFAULT_LANGUAGE_CODE.toLower()); }, text(L::Keys::EULA),
        text(L::Keys::LETS_PLAY), text(L::Keys::RULES), true);
}

void Scene::openSignIn()
{
    const QPointer<Scene> self(this);
    Dialogs::dialogAuthentication->ShowRegister([self] {
        if (self)
            self->authenticate();
    });
}

void Scene::checkUpdate()
{
    // The dialog may come after the splash page is gone, so the shell carries the answer.
    ShellRequests *server = Service<ShellRequests>::get();
    if (!server)
        return;
    QCoro::connect(server->GetLatestUpdateInfo(), SharedResources::instance(),
        [](ShellRequests::Reply reply) {
            // A failed or incomplete answer is dropped silently, because entering the app does not
            // wait for this check.
            if (!reply || reply->response != Codes::RESPONSE_OK || !reply->updateInfo)
                return;
            const UpdateInfoClass &info = *reply->updateInfo;
            // The comparison is strict, so a server version equal to this build's shows no dialog.
            if (!(Config::APP_VERSION < info.version))
                return;
            SharedResources::UpdateDialog *dialog = SharedResources::updateDialog;
            if (!info.changes.isNull())
                dialog->SetChangeLog(info.changes);
            // The dialog lives for the run: a forced update seen by an earlier start-up must not
            // keep this one from being dismissed.
            dialog->SetCancelable(!info.isForce);
            if (!info.isForce)
                dialog->CloseButton();
            dialog->SetOnUpdateListener([dialog] {
                dialog->Dismiss();
                openLink(Config::MARKET_INTENT_URI_PAGE + Config::APPLICATION_ID);
            });
            dialog->Show();
        });
}

void Scene::checkAssets()
{
    AccountAccess *account = Service<AccountAccess>::get();
    if (!account)
        return;
    // A stored time that is empty or not a number converts to 0, which makes the check due.
    const qint64 last = account->GetLastAssetsCheckTime().toLongLong();
    // With a period of 3,600,000 ms, a check made 50 minutes ago (3,000,000) is skipped, and so is
    // one exactly an hour old; one millisecond more lets it run. Debug runs ignore the period.
    if (Clock::instance().epochMs() - last <= kAssetCheckPeriodMs && !SharedData::Debug)
        return;
    AssetCheck *assets = Service<AssetCheck>::get();
    if (!assets)
        return;
    // The account service is looked up again because this runs later. The time is stored only when
    // everything was downloaded, so after a partial download the next splash page tries again
    // without waiting out the period.
    QCoro::connect(assets->SynchronizeCatalog(), SharedResources::instance(), [](bool allDownloaded) {
        AccountAccess *account = Service<AccountAccess>::get();
        if (allDownloaded && account)
            account->SetLastAssetsCheckTime();
    });
}

void Scene::OpenMarketPage()
{
    openLink(Config::MARKET_INTENT_URI_PAGE + Config::APPLICATION_ID);
}

// The id is appended as given, so callers pass the bare id without any part of the page address.
void Scene::OpenAppStorePage(const QString &applicationId)
{
    openLink(Config::APP_STORE_PAGE + applicationId);
}

} // namespace lumeno
