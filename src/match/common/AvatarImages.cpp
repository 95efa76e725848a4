/*
 * Keeps decoded avatar pictures in one locked, process-wide table and serves them to QML as an
 * image provider. put decodes and rounds a picture, stores it under its key and returns a URL with
 * a fresh revision; requestImage strips that revision to find the picture again. The table belongs
 * to no provider object, so pictures can be stored before install has run.
 */
#include "AvatarImages.h"

#include <QMutex>
#include <QPainter>
#include <QPainterPath>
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
    // An id of "7?3" looks up the key "7".
    const QString key = id.section(QLatin1Char('?'), 0, 0);
    QImage image;
    {
        // The lock covers only the lookup; QImage shares its data implicitly, so the scaling below
        // runs without holding up put.
        QMutexLocker lock(&g_lock);
        image = g_images.value(key);
    }
    // Reports the stored size, before any scaling.
    if (size)
        *size = image.size();
    if (!image.isNull() && requestedSize.isValid())
        image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

void AvatarImages::install(QQmlEngine *engine)
{
    // The engine takes ownership of the provider, so nothing here deletes it.
    if (engine && !engine->imageProvider(QStringLiteral("matchavatars")))
        engine->addImageProvider(QStringLiteral("matchavatars"), new AvatarImages);
}

QImage AvatarImages::round(const QImage &picture)
{
    // The middle square of the picture, cut to a circle, so no corner shows outside a round frame.
    const int side = qMin(picture.width(), picture.height());
    if (side <= 0)
        return {};
    // A 300 by 200 picture gives side 200, cut from x 50, y 0.
    const QImage square
        = picture.copy((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the clipped drawing never reaches the corners.
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, side, side));
    painter.setClipPath(circle);
    painter.drawImage(0, 0, square);
    return out;
}

QUrl AvatarImages::put(const QString &key, const QByteArray &bytes)
{
    QImage picture;
    if (!picture.loadFromData(bytes))
        return {};
    const QImage image = round(picture);
    if (image.isNull())
        return {};
    QMutexLocker lock(&g_lock);
    g_images.insert(key, image);
    // The changed URL makes QML load the new picture rather than reuse the cached one.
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
