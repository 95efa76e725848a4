/*
 * Loads the compiled-in PNG avatars once, at construction, and the lookups then return pointers
 * into that list, valid only while the Avatars object lives.
 */
#include "Avatars.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

// Stays at global scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void initAvatarResources()
{
    Q_INIT_RESOURCE(server_avatars);
}

namespace lumeno::server {

Avatars::Avatars()
{
    initAvatarResources();
    const QDir dir(QStringLiteral(":/lumeno/server/avatars"));
    QStringList files = dir.entryList({ QStringLiteral("*.png") }, QDir::Files);
    // Sorted by number, since as text "10" would come before "2"; forAccount() indexes into this
    // order.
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
    // With 8 pictures, id 10 gets index 2, and gets it again while the set is unchanged.
    return &m_items[qAbs(id) % m_items.size()];
}

} // namespace lumeno::server
