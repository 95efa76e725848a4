/*
 * Holds the seats as a flat list and tells the views what changed. reset builds the rows, update
 * edits one seat through a callback, and animate, given the frame time, moves the dots of
 * searching seats.
 */
#include "SeatModel.h"

#include "match/common/StatusDots.h"

#include <QRandomGenerator>

namespace lumeno {

int SeatModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_seats.size());
}

QVariant SeatModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_seats.size())
        return {};
    const Seat &s = m_seats[index.row()];
    switch (role) {
    case NameRole:
        return QString::number(index.row());
    case StatusRole:
        // An animated seat loses its own ellipsis because the dots role supplies one; a player's
        // name is passed on untouched.
        return s.animated ? StatusDots::withoutEllipsis(s.status) : s.status;
    case DotsRole:
        return s.animated ? s.dots : QString();
    case AvatarRole:
        return s.avatar;
    case ClickableRole:
        return s.clickable;
    case OccupiedRole:
        return s.playerId != -1;
    }
    return {};
}

QHash<int, QByteArray> SeatModel::roleNames() const
{
    return { { NameRole, "seatName" }, { StatusRole, "status" }, { DotsRole, "dots" },
        { AvatarRole, "avatar" }, { ClickableRole, "clickable" }, { OccupiedRole, "occupied" } };
}

void SeatModel::reset(int count, const QString &status, double now)
{
    beginResetModel();
    m_seats.clear();
    for (int k = 0; k < count; ++k) {
        Seat s;
        // Until this offset is reached, at() gets a negative time and the label shows no dots.
        s.status = status;
        // Each label starts its dots at its own moment, so a row of seats does not blink as one.
        s.dotsOffset = now + QRandomGenerator::global()->bounded(1.0) + 0.2;
        m_seats.append(s);
    }
    endResetModel();
}

// The callback gets a reference into m_seats, so it must not reset the model. A seat out of range
// is ignored without calling it.
void SeatModel::update(int k, const std::function<void(Seat &)> &change)
{
    if (k < 0 || k >= m_seats.size())
        return;
    change(m_seats[k]);
    // No roles are named, which tells views to reread them all, as the callback may have changed
    // any field.
    emit dataChanged(index(k), index(k));
}

void SeatModel::animate(double time)
{
    for (int k = 0; k < m_seats.size(); ++k) {
        Seat &s = m_seats[k];
        if (!s.animated)
            continue;
        const QString dots = StatusDots::at(time - s.dotsOffset);
        // Signals only on a change: four times per one-second period instead of once per frame.
        if (dots != s.dots) {
            s.dots = dots;
            emit dataChanged(index(k), index(k), { DotsRole });
        }
    }
}

} // namespace lumeno
