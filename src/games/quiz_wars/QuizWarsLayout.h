#pragma once
// Where everything sits on the Quiz Wars page, in the units of its 360 × 660 canvas: the four
// seat plates with their avatars' home places, the question panel with the countdown, the four
// option plates with their markers and four landing spots each, and the buttons. The page's
// QML places its items from here, and the controller flies the avatars between the same
// points. A mirrored layout (Persian) is the same drawing reflected left to right.

#include <QPointF>
#include <QRectF>

namespace lumeno {

struct QuizWarsLayout
{
    static constexpr double kWidth = 360.0;
    static constexpr double kHeight = 660.0;
    static constexpr double kAvatar = 52.0; // an avatar's diameter at full size
    static constexpr double kSpot = 26.0; // a landing spot's diameter
    static constexpr double kMarker = 26.0;

    bool mirrored = false;

    QRectF plate(int seat) const { return flip(QRectF(6.0 + seat * 88.0, 10.0, 84.0, 104.0)); }
    QPointF home(int seat) const { return flip(QPointF(6.0 + seat * 88.0 + 42.0, 10.0 + 36.0)); }
    QRectF questionPanel() const { return QRectF(12.0, 130.0, 336.0, 120.0); }
    QPointF timer() const { return QPointF(kWidth / 2.0, 130.0); }
    QRectF option(int k) const { return QRectF(12.0, 264.0 + k * 80.0, 336.0, 70.0); }
    QPointF marker(int k) const
    {
        const QRectF o = option(k);
        return flip(QPointF(o.left() + 24.0, o.center().y()));
    }
    // The text between the marker and the spots, before mirroring.
    QRectF optionText(int k) const
    {
        const QRectF o = option(k);
        return flip(QRectF(o.left() + 46.0, o.top() + 4.0, o.width() - 46.0 - 70.0, o.height() - 8.0));
    }
    // Spots 0 .. 3 of option k (0 .. 3) in two rows of two at the plate's far end.
    QPointF spot(int k, int spot) const
    {
        const QRectF o = option(k);
        return flip(QPointF(o.right() - 50.0 + (spot % 2) * 29.0, o.top() + 20.5 + (spot / 2) * 29.0));
    }
    QPointF backButton() const { return flip(QPointF(40.0, 620.0)); }
    QPointF powerUpButton() const { return flip(QPointF(kWidth - 60.0, 620.0)); }

private:
    QPointF flip(QPointF p) const { return mirrored ? QPointF(kWidth - p.x(), p.y()) : p; }
    QRectF flip(QRectF r) const
    {
        return mirrored ? QRectF(kWidth - r.right(), r.top(), r.width(), r.height()) : r;
    }
};

} // namespace lumeno
