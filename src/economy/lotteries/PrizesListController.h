#pragma once
// A list of prizes with their winners: one row per prize, named by its index, a row kept when a
// new list has a prize at its index (bound again, with the template its prize needs) and no row
// left over from a longer list. A prize the signed-in player won carries the claim button.

#include "protocol/records/Prize.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace lumeno {

// What one prize row shows.
struct PrizeRowView
{
    bool winnerTemplate = false; // the player's own prize, with "Button Claim"
    QString title;
    QString winner;

    bool operator==(const PrizeRowView &) const = default;
};

class PrizesListController : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the lotteries page")
    Q_PROPERTY(QString claimCaption READ claimCaption CONSTANT)
public:
    enum Role { NameRole = Qt::UserRole + 1, WinnerTemplateRole, TitleRole, WinnerRole };

    explicit PrizesListController(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void SetCollection(const QList<Prize> &list);
    const QList<Prize> &collection() const { return m_list; }

    // The claim button of row `index`: only the notice that claiming goes through support.
    Q_INVOKABLE void claim(int index);

    static PrizeRowView BindPrize(const Prize &prize, int ownId);
    QString claimCaption() const { return m_claimCaption; }

private:
    QList<Prize> m_list;
    QString m_claimCaption;
};

} // namespace lumeno
