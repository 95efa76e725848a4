#pragma once
// The winner-avatar fetch of the result screens: the cached picture in
// <data>/Profiles/Avatars/<id>.jpg when the server's digest still matches it, otherwise a
// download that rewrites the cache; retried every second while the owner lives.

#include <QByteArray>
#include <QObject>

#include <functional>

namespace lumeno {

struct WinnerAvatar
{
    static constexpr double kRetrySeconds = 1.0;
    static QString cacheDir();
    // Calls `show` with the picture bytes on the main thread, unless `owner` is gone.
    static void fetch(QObject *owner, int playerId, std::function<void(const QByteArray &)> show);
};

} // namespace lumeno
