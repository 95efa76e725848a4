#pragma once
// The twelve pawns on screen (player p's pawn k is row 3p + k): where each stands in board
// units, whether it glows and whether a tap moves it.

#include <QAbstractListModel>
#include <QPointF>

#include <array>

namespace lumeno {

class MenschPawnModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int kCount = 12;
    enum Role { PlayerRole = Qt::UserRole + 1, IndexRole, XRole, YRole, GlowRole, TappableRole, MovingRole };

    struct Pawn
    {
        QPointF at;
        bool glow = false;
        bool tappable = false;
        bool moving = false;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : kCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Pawn &at(int i) const { return m_pawns[i]; }
    void setAt(int i, QPointF at);
    void setGlow(int i, bool glow, bool tappable);
    void setMoving(int i, bool moving);

private:
    void changed(int i, const QList<int> &roles);
    std::array<Pawn, kCount> m_pawns;
};

} // namespace lumeno
