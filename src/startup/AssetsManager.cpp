/*
 * Coroutines that keep a disk cache of catalogue files and player pictures in step with the
 * server. Each operation takes its cache directory before its own first wait, sends file work to
 * the thread pool with copies of what it needs, and picks up the result through co_await.
 * SynchronizeAssets compares digests entry by entry and gathers the downloads it starts, while
 * CheckAvatarHash compares one digest and leaves the fetching to DownloadAvatar. An empty
 * directory string means there is no cache yet and ends as no value or false.
 */
#include "startup/AssetsManager.h"

#include "net/APIs.h"
#include "protocol/FrameClock.h"
#include "protocol/Timings.h"
#include "startup/AssetFiles.h"
#include "startup/AssetsLogging.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QDir>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <coroutine>
#include <vector>

Q_LOGGING_CATEGORY(lcAssets, "lumeno.startup.assets")

namespace lumeno {

namespace {

const QString kStringFormat = QStringLiteral("String");

// What is awaited is made a named local first, never a temporary inside the co_await
// expression: GCC 12 can destroy such temporaries (lambdas, strings) twice.

// Resumes the awaiting coroutine on the first frame `seconds` of frame time from now.
struct FrameDelay
{
    double seconds;

    // Even a delay of zero suspends and goes through the frame clock.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        // The handle does not own the coroutine, so the coroutine's frame has to exist still when
        // the clock calls back.
        FrameClock::instance().after(seconds, nullptr, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept { }
};

// The cache directory, taken on the main thread; empty while no data directory is known, so
// nothing is ever read from or written to the file-system root.
QString cacheDirectory(const Config::Directory &directory)
{
    if (SharedData::ApplicationPersistentDataPath.isEmpty()) {
        qCWarning(lcAssets) << "no data directory yet";
        return {};
    }
    return directory.Path();
}

QString avatarFileName(int userId)
{
    return QString::number(userId) + QStringLiteral(".jpg");
}

// The strings are taken by value because a coroutine keeps its parameters in its frame; references
// could dangle once it is suspended.
QCoro::Task<std::optional<QByteArray>> readInBackground(QString directory, QString fileName)
{
    if (directory.isEmpty())
        co_return std::nullopt;
    const QString path = QDir(directory).filePath(fileName);
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run([path] { return AssetFiles::Read(path); });
    co_return co_await reading;
}

QCoro::Task<bool> writeInBackground(QString directory, QString fileName, QByteArray bytes)
{
    if (directory.isEmpty())
        co_return false;
    // QByteArray is implicitly shared, so capturing it for the worker copies a reference and not
    // the content.
    QFuture<bool> writing = QtConcurrent::run(
        [directory, fileName, bytes] { return AssetFiles::Write(directory, fileName, bytes); });
    co_return co_await writing;
}

QCoro::Task<bool> downloadAssetFile(QString directory, QString fileName)
{
    // The cache file name is also the name the server is asked for, so the two have to stay the
    // same.
    const std::optional<QByteArray> content = co_await APIs::downloadAsset(fileName);
    if (!content) {
        qCWarning(lcAssets) << "no content for" << fileName;
        co_return false;
    }
    QCoro::Task<bool> writing = writeInBackground(directory, fileName, *content);
    co_return co_await writing;
}

// Whether the cached copy of a catalogue entry must be fetched again.
QCoro::Task<bool> needsDownload(QString directory, QString fileName, QByteArray expectedMd5)
{
    // The caller has to rule out an empty directory first, as SynchronizeAssets does: QDir would
    // take it for the current directory.
    const QString path = QDir(directory).filePath(fileName);
    QFuture<std::optional<QByteArray>> hashing
        = QtConcurrent::run([path] { return AssetFiles::Md5OfFile(path); });
    // The digest is the raw 16 bytes, and the expected one has to be in that form too. A
    // 32-character hex text would never match, and the file would be fetched on every run.
    const std::optional<QByteArray> digest = co_await hashing;
    // A missing file and an unreadable one look the same here, and both are fetched.
    if (!digest)
        co_return true;
    // A file whose entry carries no digest is kept as it is.
    co_return !expectedMd5.isEmpty() && expectedMd5 != *digest;
}

QCoro::Task<List<Asset>> catalogueWhenItArrives()
{
    for (;;) {
        List<Asset> catalogue = co_await APIs::getAssetsCatalog();
        if (catalogue)
            co_return catalogue;
        // Read again on each round, so a changed setting counts from the next wait. Dividing by
        // 1000.0 keeps fractions: 1500 ms gives 1.5 s, where integer division would give 1.
        const FrameDelay delay { Timings::current().assetCatalogueRetryMs / 1000.0 };
        co_await delay;
    }
}

} // namespace

QString AssetsManager::AssetFileName(const Asset &entry)
{
    // The parts are checked one by one because joining hides an empty one: no type with "star" and
    // "png" would give "-star.png", which passes as a file name. With type "icon" the result is
    // "icon-star.png".
    for (const QString *part : { &entry.type, &entry.name, &entry.format }) {
        if (!AssetFiles::IsSafeFileName(*part))
            return {};
    }
    return entry.type + QLatin1Char('-') + entry.name + QLatin1Char('.') + entry.format;
}

QCoro::Task<std::optional<QByteArray>> AssetsManager::GetAvatar(int userId)
{
    // The name is built from a number, so it needs no name check. This is a plain function that
    // passes on the inner task.
    return readInBackground(cacheDirectory(Config::Directories::AVATARS()), avatarFileName(userId));
}

QCoro::Task<std::optional<QByteArray>> AssetsManager::GetAsset(QString name)
{
    if (!AssetFiles::IsSafeFileName(name)) {
        qCWarning(lcAssets) << "refused an unsafe asset name";
        co_return std::nullopt;
    }
    const QString directory = cacheDirectory(Config::Directories::ASSETS());
    QCoro::Task<std::optional<QByteArray>> reading = readInBackground(directory, name);
    co_return co_await reading;
}

QCoro::Task<bool> AssetsManager::CheckAvatarHash(std::function<void()> onDownloadSuccessListener, int userId,
    std::optional<QByteArray> fileBytes, QObject *context)
{
    // Tracks the object's lifetime across the waits below; the raw pointer is afterwards only
    // compared with null, never followed.
    const QPointer<QObject> guard(context);
    if (fileBytes) {
        const QByteArray cached = *std::move(fileBytes);
        QFuture<QByteArray> hashing = QtConcurrent::run([cached] { return AssetFiles::Md5(cached); });
        const QByteArray cachedMd5 = co_await hashing;
        const std::optional<QByteArray> serverMd5 = co_await APIs::getProfilePictureHash(userId);
        // Without a server digest there is nothing to compare, so the cached picture stays.
        if (!serverMd5 || *serverMd5 == cachedMd5)
            co_return false;
    }
    if (!co_await DownloadAvatar(userId))
        co_return false;
    // A null context also leaves the guard null, so both are tested to tell "none given" from
    // "given and destroyed". The new picture is already stored at this point; only the listener is
    // skipped.
    if (context && !guard)
        co_return false;
    if (onDownloadSuccessListener)
        onDownloadSuccessListener();
    co_return true;
}

QCoro::Task<bool> AssetsManager::DownloadAvatar(int userId)
{
    const QString directory = cacheDirectory(Config::Directories::AVATARS());
    // Checked before the request, so no picture is fetched that could not be stored.
    if (directory.isEmpty())
        co_return false;
    const std::optional<QByteArray> picture = co_await APIs::getProfilePictureBytes(userId);
    if (!picture)
        co_return false;
    QCoro::Task<bool> writing = writeInBackground(directory, avatarFileName(userId), *picture);
    co_return co_await writing;
}

QCoro::Task<bool> AssetsManager::SynchronizeAssets()
{
    const QString directory = cacheDirectory(Config::Directories::ASSETS());
    if (directory.isEmpty())
        co_return false;
    const List<Asset> catalogue = co_await catalogueWhenItArrives();

    std::vector<QCoro::Task<bool>> downloads;
    for (const Asset &entry : *catalogue) {
        // Entries of this format get no cache file and do not affect the result.
        if (entry.format == kStringFormat)
            continue;
        const QString fileName = AssetFileName(entry);
        // An entry skipped here does not turn the result to false either; only started downloads
        // count.
        if (fileName.isEmpty()) {
            qCWarning(lcAssets) << "skipped a catalogue entry with an unsafe name";
            continue;
        }
        QCoro::Task<bool> checking = needsDownload(directory, fileName, entry.md5);
        if (co_await checking)
            downloads.push_back(downloadAssetFile(directory, fileName)); // starts at once
    }

    bool allStored = true;
    // The co_await stands left of && so that every download is waited for. The other way round,
    // the first failure would short-circuit the rest and the function would return while they were
    // still running.
    for (QCoro::Task<bool> &download : downloads)
        allStored = (co_await download) && allStored;
    co_return allStored;
}

} // namespace lumeno
