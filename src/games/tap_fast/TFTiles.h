#pragma once
// The Tap Fast board as a list model: tile k is named with the decimal text of k and shows the
// k-th number of the match settings, with its own colour and its current look.

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

namespace lumeno {

class TFTiles : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { NameRole = Qt::UserRole + 1, NumberRole, ColourRole, PictureRole, PressedRole };

    // The pictures a tile can show: its colour, the pressed look or the hint's green.
    static inline const QString kPink = QStringLiteral("pink");
    static inline const QString kPurple = QStringLiteral("purple");
    static inline const QString kYellow = QStringLiteral("yellow");
    static inline const QString kBlue = QStringLiteral("blue");
    static inline const QString kPressed = QStringLiteral("pressed");
    static inline const QString kGreen = QStringLiteral("green");
    static const QStringList &colours(); // the four a tile is drawn in

    struct Tile
    {
        int number = 0;
        QString colour; // colors[k], drawn once
        QString picture; // what it shows now
        bool pressed = false; // scaled down and moved down
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_tiles.size());
    }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // One tile per number, each in a colour drawn by `draw(4)`.
    void build(const QList<int> &numbers, const std::function<int(int)> &draw);
    int count() const { return int(m_tiles.size()); }
    const Tile &at(int k) const { return m_tiles[k]; }
    // The tile showing `number`, -1 for none.
    int tileOf(int number) const;
    void change(int k, const std::function<void(Tile &)> &edit);
    void changeAll(const std::function<void(Tile &)> &edit);

private:
    QVector<Tile> m_tiles;
};

} // namespace lumeno
