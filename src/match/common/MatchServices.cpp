#include "MatchServices.h"

#include "MatchListener.h"
#include "net/APIs.h"
#include "net/DataTransportDriver.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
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

QString avatarCacheFile(int userId)
{
    return QDir(SharedData::ApplicationPersistentDataPath)
        .filePath(QStringLiteral("Avatars/%1.jpg").arg(userId));
}

QCoro::Task<> readCached(int userId, MatchServices::BytesCallback done)
{
    const QString path = avatarCacheFile(userId);
    std::optional<QByteArray> bytes
        = co_await QtConcurrent::run([path] { return Utilities::ReadFileBytes(path); });
    done(std::move(bytes));
}

// The asset store's check, until it has its own: compare the cached picture's digest with the
// server's, download on a difference, store the picture and report it.
QCoro::Task<> checkHash(int userId, std::optional<QByteArray> cached, std::function<void()> downloaded)
{
    std::optional<QByteArray> digest = co_await APIs::getProfilePictureHash(userId);
    if (!digest)
        co_return;
    if (cached && !cached->isEmpty()) {
        const QByteArray mine = Utilities::GetMd5Hash(*cached).value_or(QByteArray());
        const QByteArray theirs = digest->trimmed();
        if (mine == theirs || mine.toHex() == theirs.toLower())
            co_return;
    }
    std::optional<QByteArray> bytes = co_await APIs::getProfilePictureBytes(userId);
    if (!bytes || bytes->isEmpty())
        co_return;
    const QString dir = QDir(SharedData::ApplicationPersistentDataPath).filePath(QStringLiteral("Avatars"));
    Utilities::WriteFileBytes(dir, QStringLiteral("%1.jpg").arg(userId), *bytes);
    downloaded();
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
        getAvatar = [](int userId, BytesCallback done) { readCached(userId, std::move(done)); };
    if (!checkAvatarHash)
        checkAvatarHash = [](int userId, Bytes cached, std::function<void()> downloaded) {
            checkHash(userId, std::move(cached), std::move(downloaded));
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
