#pragma once
// Decoded avatar pictures for QML: a page puts a picture under a key and shows
// "image://matchavatars/<key>?<revision>". One store for every page of the match.

#include <QHash>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

namespace lumeno {

class AvatarImages : public QQuickImageProvider
{
public:
    AvatarImages();
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // Adds the provider to the engine once.
    static void install(QQmlEngine *engine);
    // Decodes the bytes into the key's picture, cut to a circle; an empty URL when they are not
    // a picture.
    static QUrl put(const QString &key, const QByteArray &bytes);
    // The picture's middle square with everything outside its circle transparent.
    static QImage round(const QImage &picture);
    static void remove(const QString &key);
    static bool contains(const QString &key);
};

} // namespace lumeno
