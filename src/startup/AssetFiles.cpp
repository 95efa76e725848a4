/*
 * Checks file names, reads or hashes whole files and replaces files as a unit, blocking the
 * calling thread meanwhile. Nothing is kept between calls, and failures come back as an empty
 * optional or false, with a warning in the log. A file that is simply missing is an ordinary
 * result for the two readers and is not logged.
 */
#include "startup/AssetFiles.h"

#include "startup/AssetsLogging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace lumeno {

bool AssetFiles::IsSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators are refused on every platform. With them gone, only the two exact dot names
    // could still lead elsewhere, so a name like "..a" passes.
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(u'\0'))
            return false;
    }
    return true;
}

std::optional<QByteArray> AssetFiles::Read(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        // It may have gone between the check and the open.
        qCWarning(lcAssets) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    // readAll has no failure result of its own and returns whatever it got, so only error() tells
    // a cut-short read from a complete one. An empty file yields an empty array, not nullopt.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcAssets) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> AssetFiles::Md5OfFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcAssets) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    QCryptographicHash hash(QCryptographicHash::Md5);
    // The hash pulls the device through in pieces, so a large file is never held in memory whole;
    // false means the end was not reached.
    if (!hash.addData(&file)) {
        qCWarning(lcAssets) << "cannot read" << path << file.errorString();
        return std::nullopt;
    }
    return hash.result();
}

QByteArray AssetFiles::Md5(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5);
}

bool AssetFiles::Write(const QString &directory, const QString &fileName, const QByteArray &bytes)
{
    if (!IsSafeFileName(fileName)) {
        qCWarning(lcAssets) << "refused to write an unsafe file name";
        return false;
    }
    if (!QDir().mkpath(directory)) {
        qCWarning(lcAssets) << "cannot create" << directory;
        return false;
    }
    // Until commit the bytes go to a temporary file, so every early return below leaves an
    // existing file as it was.
    QSaveFile file(QDir(directory).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcAssets) << "cannot write" << file.fileName() << file.errorString();
        return false;
    }
    // Flushed before the commit: QSaveFile's commit does not look at the result of the last
    // buffered write, so on a full disk it would put a cut-off file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        qCWarning(lcAssets) << "cannot write" << file.fileName() << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace lumeno
