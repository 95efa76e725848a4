#pragma once
// The player's lotteries for the recycling list: each row view gets its index bound through
// the list's binding rule (UserLotteriesListController) whenever the list asks for it.

#include "LotteryListItem.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class LotteryRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the lotteries list")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        TitleRole,
        DateRole,
        ParticipantsRole,
        TicketsRole,
        ButtonTextRole,
        ButtonImageRole,
        FrameRole,
    };
    using Binder = std::function<LotteryListItem(int index)>;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(int count, Binder binder);
    LotteryListItem bind(int index) const;

private:
    int m_count = 0;
    Binder m_binder;
};

} // namespace lumeno
