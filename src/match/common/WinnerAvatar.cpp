/*
 * Gets the winner's picture from the disk cache or the server and hands its bytes to the caller.
 * fetch() starts check(), which compares the cached file's MD5 with the server's digest and falls
 * back to download() when the file is absent, empty or different. Either step schedules itself
 * again after a failed request, with no limit but the owner's life, which each reply tests through
 * a QPointer.
 */
#include "WinnerAvatar.h"

#include "MatchServices.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/utilities/Utilities.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QPointer>

namespace lumeno {

namespace {

using Show = std::function<void(const QByteArray &)>;

void download(QPointer<QObject> owner, int playerId, Show show)
{
    MatchServices *match = Service<MatchServices>::get();
    if (!match)
        return;
    match->pictureBytes(playerId, [owner, playerId, show](MatchServices::Bytes bytes) {
        if (!owner)
            return;
        // An empty picture counts as a failed request, so it neither overwrites the cache nor
        // reaches the page.
        if (!bytes || bytes->isEmpty()) {
            FrameClock::instance().after(WinnerAvatar::kRetrySeconds, owner,
                [owner, playerId, show] { download(owner, playerId, show); });
            return;
        }
        // The file name is built from the numeric id only.
        if (!Utilities::WriteFileBytes(
                WinnerAvatar::cacheDir(), QStringLiteral("%1.jpg").arg(playerId), *bytes))
            Events::Error(QStringLiteral("avatar cache not written"));
        // Reached even when the cache write failed: that is reported, but the picture in hand is
        // still shown.
        show(*bytes);
    });
}

void check(QPointer<QObject> owner, int playerId, Show show)
{
    const QString file = QDir(WinnerAvatar::cacheDir()).filePath(QStringLiteral("%1.jpg").arg(playerId));
    const std::optional<QByteArray> cached = Utilities::ReadFileBytes(file);
    // With nothing to compare, the digest request is skipped.
    if (!cached || cached->isEmpty()) {
        download(owner, playerId, show);
        return;
    }
    const QByteArray bytes = *cached;
    MatchServices *match = Service<MatchServices>::get();
    if (!match)
        return;
    match->pictureHash(playerId, [owner, playerId, show, bytes](MatchServices::Bytes digest) {
        if (!owner)
            return;
        // No digest means the request failed, not that the picture changed, so the whole check is
        // repeated, including the file read.
        if (!digest) {
            FrameClock::instance().after(WinnerAvatar::kRetrySeconds, owner,
                [owner, playerId, show] { check(owner, playerId, show); });
            return;
        }
        const QByteArray mine = Utilities::GetMd5Hash(bytes).value_or(QByteArray());
        const QByteArray theirs = digest->trimmed();
        // The digest is accepted as GetMd5Hash gives it or as its hex digits in either case;
        // toHex() writes lower case, hence toLower().
        if (mine == theirs || mine.toHex() == theirs.toLower())
            show(bytes);
        else
            download(owner, playerId, show);
    });
}

} // namespace

QString WinnerAvatar::cacheDir()
{
    return QDir(SharedData::ApplicationPersistentDataPath).filePath(QStringLiteral("Profiles/Avatars"));
}

void WinnerAvatar::fetch(QObject *owner, int playerId, std::function<void(const QByteArray &)> show)
{
    check(QPointer<QObject>(owner), playerId, std::move(show));
}

} // namespace lumeno
