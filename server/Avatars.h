#pragma once
// The avatar pictures the server ships (rendered from the project's SVG artwork at build time
// and compiled in), offered as downloadable assets of type "Avatar" in PNG format.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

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
    // The pictures of a folder instead of the shipped ones: every N.png in it (N a number), in
    // the order of N; nothing when the folder holds none or a file is not a PNG picture.
    static std::shared_ptr<const Avatars> fromDirectory(const QString &directory, QString *why);
    const QList<AvatarAsset> &all() const { return m_items; }
    // The avatar whose catalogue file name is `fileName`; exact match only.
    const AvatarAsset *byFileName(const QString &fileName) const;
    // A picture for a new account, chosen by its id.
    const AvatarAsset *forAccount(int id) const;

private:
    struct Empty
    {
    };
    explicit Avatars(Empty) { }
    void load(const QString &directory);
    QList<AvatarAsset> m_items;
};

} // namespace lumeno::server
