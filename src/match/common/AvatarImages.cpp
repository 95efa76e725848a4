#include "AvatarImages.h"

#include <QMutex>
#include <QQmlEngine>

namespace lumeno {

namespace {
QMutex g_lock; // the provider is asked from the scene graph's loader threads
QHash<QString, QImage> g_images;
quint64 g_revision = 0;
} // namespace

AvatarImages::AvatarImages()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage AvatarImages::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const QString key = id.section(QLatin1Char('?'), 0, 0);
    QImage image;
    {
        QMutexLocker lock(&g_lock);
        image = g_images.value(key);
    }
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

void AvatarImages::install(QQmlEngine *engine)
{
    if (engine && !engine->imageProvider(QStringLiteral("matchavatars")))
        engine->addImageProvider(QStringLiteral("matchavatars"), new AvatarImages);
}

QUrl AvatarImages::put(const QString &key, const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes))
        return {};
    QMutexLocker lock(&g_lock);
    g_images.insert(key, image);
    return QUrl(QStringLiteral("image://matchavatars/%1?%2").arg(key).arg(++g_revision));
}

void AvatarImages::remove(const QString &key)
{
    QMutexLocker lock(&g_lock);
    g_images.remove(key);
}

bool AvatarImages::contains(const QString &key)
{
    QMutexLocker lock(&g_lock);
    return g_images.contains(key);
}

} // namespace lumeno
