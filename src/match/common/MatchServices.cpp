#include "MatchServices.h"

#include "MatchListener.h"
#include "net/APIs.h"
#include "net/DataTransportDriver.h"
#include "shell/router/SharedResources.h"
#include "startup/AssetsManager.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace lumeno {

namespace {

QCoro::Task<> runBytes(QCoro::Task<std::optional<QByteArray>> task, MatchServices::BytesCallback done)
{
    std::optional<QByteArray> result = co_await std::move(task);
    done(std::move(result));
}

QCoro::Task<> runProfile(int userId, std::function<void(std::optional<AccountData>)> done)
{
    std::optional<AccountData> result = co_await APIs::getProfileData(userId);
    done(std::move(result));
}

QCoro::Task<> refresh()
{
    if (SharedResources::hooks().refreshAccountInfo)
        co_await SharedResources::hooks().refreshAccountInfo();
}

} // namespace

void MatchServices::useDefaults()
{
    setListener = nullptr;
    clearListener = nullptr;
    write = nullptr;
    disconnect = nullptr;
    lobbyReady = nullptr;
    gameReady = nullptr;
    sendChat = nullptr;
    toast = nullptr;
    refreshAccount = nullptr;
    showQuitGame = nullptr;
    getAvatar = nullptr;
    checkAvatarHash = nullptr;
    pictureHash = nullptr;
    pictureBytes = nullptr;
    profileData = nullptr;
    ensure();
}

void MatchServices::ensure()
{
    if (!setListener)
        setListener = [](MatchListener *l) { DataTransportDriver::SetSecondaryMessageListener(l); };
    if (!clearListener)
        clearListener = [](MatchListener *l) {
            if (DataTransportDriver::SecondaryMessageListener() == l)
                DataTransportDriver::SetSecondaryMessageListener(nullptr);
        };
    if (!write)
        write = [](const QByteArray &bytes) { DataTransportDriver::WriteMessage(bytes); };
    if (!disconnect)
        disconnect = [] { DataTransportDriver::Disconnect(); };
    if (!lobbyReady)
        lobbyReady = [] { APIs::BroadcastLobbyReadyMessage(); };
    if (!gameReady)
        gameReady = [] { APIs::BroadcastGameReadyMessage(); };
    if (!sendChat)
        sendChat = [](const QString &text) { APIs::broadcastChatMessage(text); };
    if (!toast)
        toast = [](const QString &text, double seconds) {
            if (SharedResources::hooks().showToast)
                SharedResources::hooks().showToast(text, seconds);
        };
    if (!refreshAccount)
        refreshAccount = [] { refresh(); };
    if (!showQuitGame)
        showQuitGame = SharedResources::hooks().showQuitGameDialog;
    if (!getAvatar)
        getAvatar = [](int userId, BytesCallback done) {
            runBytes(AssetsManager::GetAvatar(userId), std::move(done));
        };
    if (!checkAvatarHash)
        checkAvatarHash = [](int userId, Bytes cached, std::function<void()> downloaded) {
            AssetsManager::CheckAvatarHash(std::move(downloaded), userId, std::move(cached));
        };
    if (!pictureHash)
        pictureHash = [](int userId, BytesCallback done) {
            runBytes(APIs::getProfilePictureHash(userId), std::move(done));
        };
    if (!pictureBytes)
        pictureBytes = [](int userId, BytesCallback done) {
            runBytes(APIs::getProfilePictureBytes(userId), std::move(done));
        };
    if (!profileData)
        profileData = [](int userId, std::function<void(std::optional<AccountData>)> done) {
            runProfile(userId, std::move(done));
        };
}

} // namespace lumeno
