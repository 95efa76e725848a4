#pragma once
// The asset store: the cache of catalogue files under <data>/Assets/ and of players' pictures
// under <data>/Avatars/, and the work that keeps both current with the server. Every operation
// is started and awaited on the main thread; requests and file work run on worker threads.

#include "protocol/records/Asset.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumeno {

class AssetsManager
{
public:
    // The cached picture <data>/Avatars/<userId>.jpg, or no value when there is none.
    static QCoro::Task<std::optional<QByteArray>> GetAvatar(int userId);
    // The cached asset <data>/Assets/<name>, `name` being the full "<type>-<name>.<format>";
    // no value when there is none or the name could leave the directory.
    static QCoro::Task<std::optional<QByteArray>> GetAsset(QString name);

    // Brings the cached picture of a player up to date: without `fileBytes` it downloads at
    // once, otherwise only when the server's digest came back and differs. After a new picture
    // was stored the listener runs on the main thread, unless `context` was given and is gone.
    // The task yields whether the listener was called; callers may drop it.
    static QCoro::Task<bool> CheckAvatarHash(std::function<void()> onDownloadSuccessListener, int userId,
        std::optional<QByteArray> fileBytes, QObject *context = nullptr);
    // Fetches the server's picture and stores it; true when both succeeded.
    static QCoro::Task<bool> DownloadAvatar(int userId);

    // The catalogue synchronisation: asks for the catalogue until one arrives (a frame-clock
    // wait between tries), then downloads every missing or outdated file side by side. True
    // when every needed download was stored.
    static QCoro::Task<bool> SynchronizeAssets();

    // "<type>-<name>.<format>" of a catalogue entry, or an empty string when any part could
    // make the name leave the assets directory.
    static QString AssetFileName(const Asset &entry);
};

} // namespace lumeno
