/*
 * Paints the current picture scaled to fill the item and clipped to its ellipse; setting a picture
 * schedules the repaint.
 */
#include "shell/menu/AvatarImage.h"

#include <QPainter>
#include <QPainterPath>

namespace lumeno {

AvatarImage::AvatarImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void AvatarImage::setImage(const QImage &image)
{
    m_image = image;
    emit imageChanged();
    update();
}

void AvatarImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    const QRectF box = boundingRect();
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(circle);
    // Cover the circle with the picture's centre.
    const QSizeF scaled = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    // A 200x100 picture in a 50x50 box is scaled to 100x50 and starts 25 to the left of the box,
    // so the clip cuts 25 from each side.
    const QRectF target(box.center().x() - scaled.width() / 2, box.center().y() - scaled.height() / 2,
        scaled.width(), scaled.height());
    painter->drawImage(target, m_image);
}

} // namespace lumeno
