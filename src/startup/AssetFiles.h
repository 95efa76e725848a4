#pragma once
// Blocking file work of the asset store: name checks, whole-file reads, digests and atomic
// writes. Safe on any thread; the asset store runs these on worker threads.

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumeno {

class AssetFiles
{
public:
    // True when `name` can only ever name a file directly inside a directory: not empty, no
    // path separator, no NUL, not "." or "..". Names from the server pass this before use.
    static bool IsSafeFileName(const QString &name);

    // The whole file, or no value when it does not exist or cannot be read (logged).
    static std::optional<QByteArray> Read(const QString &path);
    // MD5 of the whole file, or no value when it does not exist or cannot be read.
    static std::optional<QByteArray> Md5OfFile(const QString &path);
    static QByteArray Md5(const QByteArray &bytes);
    // Replaces `directory/fileName` whole (temporary file, then rename), creating the directory
    // when needed. False (logged) when the name is unsafe or any step fails.
    static bool Write(const QString &directory, const QString &fileName, const QByteArray &bytes);
};

} // namespace lumeno
