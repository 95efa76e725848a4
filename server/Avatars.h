#pragma once
// The avatar pictures the server ships (rendered from the project's SVG artwork at build time
// and compiled in), offered as downloadable assets of type "Avatar" in PNG format.

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumeno::server {

struct AvatarAsset
{
    QString name; // "1", "2", …
    QByteArray png; // the picture
    QByteArray md5; // its MD5 digest
    QString fileName() const { return QStringLiteral("Avatar-%1.png").arg(name); }
};

class Avatars
{
public:
    Avatars();
    const QList<AvatarAsset> &all() const { return m_items; }
    // The avatar whose catalogue file name is `fileName`; exact match only.
    const AvatarAsset *byFileName(const QString &fileName) const;
    // A picture for a new account, chosen by its id.
    const AvatarAsset *forAccount(int id) const;

private:
    QList<AvatarAsset> m_items;
};

} // namespace lumeno::server
