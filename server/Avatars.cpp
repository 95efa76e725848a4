/*
 * Loads pictures named by a number into memory with their MD5 digests, from the compiled-in
 * resources or from a folder. Both ways go through load(); fromDirectory() then checks the result
 * and explains a refusal in `why`, which must not be null. The lookups return pointers into
 * m_items, so a caller must keep the Avatars object alive while using them.
 */
#include "Avatars.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

// Q_INIT_RESOURCE declares a function of its own and so cannot be used inside a namespace; hence
// this helper at global scope.
static void initAvatarResources()
{
    Q_INIT_RESOURCE(server_avatars);
}

namespace lumeno::server {

Avatars::Avatars()
{
    initAvatarResources();
    load(QStringLiteral(":/lumeno/server/avatars"));
}

std::shared_ptr<const Avatars> Avatars::fromDirectory(const QString &directory, QString *why)
{
    if (!QDir(directory).exists()) {
        *why = QStringLiteral("there is no folder %1").arg(directory);
        return nullptr;
    }
    std::shared_ptr<Avatars> out(new Avatars(Empty {}));
    out->load(directory);
    if (out->m_items.isEmpty()) {
        *why = QStringLiteral("the folder %1 holds no picture named by a number (1.png, 2.png, ...)")
                   .arg(directory);
        return nullptr;
    }
    // The length is explicit and covers all eight signature bytes. One file that fails the check
    // refuses the whole folder.
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    for (const AvatarAsset &a : out->m_items) {
        if (!a.png.startsWith(pngSignature)) {
            *why = QStringLiteral("%1.png in %2 is not a PNG picture").arg(a.name, directory);
            return nullptr;
        }
    }
    return out;
}

void Avatars::load(const QString &directory)
{
    m_items.clear();
    const QDir dir(directory);
    QStringList files;
    for (const QString &f : dir.entryList({ QStringLiteral("*.png") }, QDir::Files)) {
        bool number = false;
        f.section(QLatin1Char('.'), 0, 0).toInt(&number);
        if (number)
            files.append(f);
    }
    // Sorted as numbers, since as text 10.png would come before 2.png. forAccount() picks by
    // position, so this order decides who gets which picture.
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) {
        return a.section(QLatin1Char('.'), 0, 0).toInt() < b.section(QLatin1Char('.'), 0, 0).toInt();
    });
    for (const QString &f : files) {
        QFile file(dir.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        AvatarAsset a;
        a.name = f.section(QLatin1Char('.'), 0, 0);
        a.png = file.readAll();
        a.md5 = QCryptographicHash::hash(a.png, QCryptographicHash::Md5);
        m_items.append(a);
    }
}

const AvatarAsset *Avatars::byFileName(const QString &fileName) const
{
    for (const AvatarAsset &a : m_items) {
        if (a.fileName() == fileName)
            return &a;
    }
    return nullptr;
}

const AvatarAsset *Avatars::forAccount(int id) const
{
    if (m_items.isEmpty())
        return nullptr;
    // With 10 pictures, account 23 gets index 3, the fourth one. The choice is not stored here, so
    // a different number of pictures changes it.
    return &m_items[qAbs(id) % m_items.size()];
}

} // namespace lumeno::server
