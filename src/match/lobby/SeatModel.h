#pragma once
// The lobby's seat cells as a list model: per seat its name ("0", "1", …), status text with the
// animated dots, avatar picture and whether a tap opens a player card.

#include <QAbstractListModel>
#include <QUrl>
#include <QVector>

namespace lumeno {

class SeatModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, StatusRole, DotsRole, AvatarRole, ClickableRole, OccupiedRole };

    struct Seat
    {
        QString status;
        bool animated = true;
        QString dots;
        double dotsOffset = 0.0;
        QUrl avatar; // empty: the empty-seat picture
        int playerId = -1;
        bool clickable = false;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // `now`: frame time; each label's dots start up to 1.2 s later.
    void reset(int count, const QString &status, double now);
    int size() const { return int(m_seats.size()); }
    const Seat &at(int k) const { return m_seats[k]; }
    void update(int k, const std::function<void(Seat &)> &change);
    // Advances every animated ellipsis to `time` (frame time in seconds).
    void animate(double time);

private:
    QVector<Seat> m_seats;
};

} // namespace lumeno
