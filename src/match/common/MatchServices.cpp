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

using Seam = Service<MatchServices::Backend>;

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

QCoro::Task<> refresh()
{
    if (ShellAccount *account = Service<ShellAccount>::get())
        co_await account->refreshAccountInfo();
}

} // namespace

void MatchServices::install(Backend *backend)
{
    Seam::install(backend);
}

MatchServices::Backend *MatchServices::installed()
{
    return Seam::installed() ? Seam::get() : nullptr;
}

void MatchServices::useDefaults()
{
    install(&LiveMatchServices::instance());
}

void MatchServices::ensure()
{
    Seam::get();
}

// Each forwards to the installed backend; a missing one is reported by Service::get.
#define LUMENO_FORWARD(call)                                                                                 \
    if (Backend *b = Seam::get())                                                                            \
        b->call;

void MatchServices::setListener(Listener *listener)
{
    LUMENO_FORWARD(setListener(listener))
}
void MatchServices::clearListener(Listener *listener)
{
    LUMENO_FORWARD(clearListener(listener))
}
void MatchServices::write(const QByteArray &bytes)
{
    LUMENO_FORWARD(write(bytes))
}
void MatchServices::disconnect()
{
    LUMENO_FORWARD(disconnect())
}
void MatchServices::lobbyReady()
{
    LUMENO_FORWARD(lobbyReady())
}
void MatchServices::gameReady()
{
    LUMENO_FORWARD(gameReady())
}
void MatchServices::sendChat(const QString &text)
{
    LUMENO_FORWARD(sendChat(text))
}
void MatchServices::toast(const QString &text, double seconds)
{
    LUMENO_FORWARD(toast(text, seconds))
}
void MatchServices::refreshAccount()
{
    LUMENO_FORWARD(refreshAccount())
}
bool MatchServices::matchConnected()
{
    Backend *b = Seam::get();
    return b && b->matchConnected();
}
void MatchServices::toMainMenu()
{
    LUMENO_FORWARD(toMainMenu())
}
void MatchServices::getAvatar(int userId, BytesCallback done)
{
    LUMENO_FORWARD(getAvatar(userId, std::move(done)))
}
void MatchServices::checkAvatarHash(int userId, Bytes cached, std::function<void()> downloaded)
{
    LUMENO_FORWARD(checkAvatarHash(userId, std::move(cached), std::move(downloaded)))
}
void MatchServices::pictureHash(int userId, BytesCallback done)
{
    LUMENO_FORWARD(pictureHash(userId, std::move(done)))
}
void MatchServices::pictureBytes(int userId, BytesCallback done)
{
    LUMENO_FORWARD(pictureBytes(userId, std::move(done)))
}
void MatchServices::profileData(
    int userId, ProfileCallback done) { LUMENO_FORWARD(profileData(userId, std::move(done))) }

#undef LUMENO_FORWARD

MatchServices::SharedQuitDialog::operator bool() const
{
    Backend *b = Seam::get();
    return b && b->hasSharedQuitDialog();
}

void MatchServices::SharedQuitDialog::operator()() const
{
    if (Backend *b = Seam::get())
        b->showQuitGame();
}

LiveMatchServices &LiveMatchServices::instance()
{
    static LiveMatchServices live;
    return live;
}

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
    return Service<ShellDialogs>::installed();
}

void LiveMatchServices::showQuitGame()
{
    if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
        dialogs->showQuitGameDialog();
}

bool LiveMatchServices::matchConnected()
{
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
