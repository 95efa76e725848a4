/*
 * Carries out the match pages' requests by forwarding each one to the pipeline, the request
 * catalogue, the asset store or the shell, and keeps no state of its own. Requests that produce a
 * value run in small coroutines, which await the result and hand it to the page's callback. The
 * shell's dialogs and account are looked up again on each call, and a request to them is dropped
 * when none is installed.
 */
#include "MatchServices.h"

#include "net/APIs.h"
#include "net/DataTransportDriver.h"
#include "protocol/Service.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "startup/Config.h"
#include "startup/AssetsManager.h"

#include <qcoro/qcorotask.h>

namespace lumeno {

namespace {

// The task and the callback are taken by value so that they live in the coroutine's own frame:
// callers drop the returned task at once, while the request may still be pending. `done` is called
// without a test, so it must not be empty.
QCoro::Task<> runBytes(QCoro::Task<std::optional<QByteArray>> task, MatchServices::BytesCallback done)
{
    std::optional<QByteArray> result = co_await std::move(task);
    done(std::move(result));
}

QCoro::Task<> runProfile(int userId, MatchServices::ProfileCallback done)
{
    std::optional<AccountData> result = co_await APIs::getProfileData(userId);
    done(std::move(result));
}

// A coroutine of its own because refreshAccount() returns void and so cannot co_await.
QCoro::Task<> refresh()
{
    if (ShellAccount *account = Service<ShellAccount>::get())
        co_await account->refreshAccountInfo();
}

} // namespace

void LiveMatchServices::setListener(MatchServices::Listener *listener)
{
    DataTransportDriver::SetSecondaryMessageListener(listener);
}

void LiveMatchServices::clearListener(MatchServices::Listener *listener)
{
    if (DataTransportDriver::SecondaryMessageListener() == listener)
        DataTransportDriver::SetSecondaryMessageListener(nullptr);
}

void LiveMatchServices::write(const QByteArray &bytes)
{
    DataTransportDriver::WriteMessage(bytes);
}

void LiveMatchServices::disconnect()
{
    // The leave call is made first, before Disconnect closes the pipeline.
    APIs::leaveMatch();
    DataTransportDriver::Disconnect();
}

void LiveMatchServices::lobbyReady()
{
    APIs::BroadcastLobbyReadyMessage();
}

void LiveMatchServices::gameReady()
{
    APIs::BroadcastGameReadyMessage();
}

void LiveMatchServices::sendChat(const QString &text)
{
    APIs::broadcastChatMessage(text);
}

void LiveMatchServices::toast(const QString &text, double seconds)
{
    if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
        dialogs->showToast(text, seconds);
}

void LiveMatchServices::refreshAccount()
{
    refresh();
}

bool LiveMatchServices::hasSharedQuitDialog()
{
    // True just when showQuitGame() would find a dialog service to call.
    return Service<ShellDialogs>::installed();
}

void LiveMatchServices::showQuitGame()
{
    if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
        dialogs->showQuitGameDialog();
}

bool LiveMatchServices::matchConnected()
{
    // A connection still being made counts too, so a page opened during that time is not sent back
    // to the main menu.
    return DataTransportDriver::IsConnected() || DataTransportDriver::IsConnecting();
}

void LiveMatchServices::toMainMenu()
{
    SharedResources::OnPageSelected(Config::PAGE_MAIN_MENU);
}

void LiveMatchServices::getAvatar(int userId, MatchServices::BytesCallback done)
{
    runBytes(AssetsManager::GetAvatar(userId), std::move(done));
}

void LiveMatchServices::checkAvatarHash(
    int userId, MatchServices::Bytes cached, std::function<void()> downloaded)
{
    // No coroutine is needed here: AssetsManager takes the callback itself, as its first argument.
    AssetsManager::CheckAvatarHash(std::move(downloaded), userId, std::move(cached));
}

void LiveMatchServices::pictureHash(int userId, MatchServices::BytesCallback done)
{
    runBytes(APIs::getProfilePictureHash(userId), std::move(done));
}

void LiveMatchServices::pictureBytes(int userId, MatchServices::BytesCallback done)
{
    runBytes(APIs::getProfilePictureBytes(userId), std::move(done));
}

void LiveMatchServices::profileData(int userId, MatchServices::ProfileCallback done)
{
    runProfile(userId, std::move(done));
}

} // namespace lumeno
