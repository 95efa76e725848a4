#pragma once
// One leaderboard tab's rows for the recycling list: each row view gets its index bound through
// the tab's binding rule (LeaderboardListController) whenever the list asks for it.

#include "LeaderBoardListItem.h"
#include "protocol/records/AccountData.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class LeaderboardRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the leaderboard controller")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        IsItemRole,
        GamerTagRole,
        RankRole,
        ScoreRole,
        BackgroundColorRole,
        BackgroundRole,
        TrophyColorRole,
        ClickableRole,
        SeparatorTextRole,
    };
    using Binder = std::function<LeaderBoardListItem(int index)>;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(QList<AccountData> rows, Binder binder, QString separatorText);
    const QList<AccountData> &rows() const { return m_rows; }
    LeaderBoardListItem bind(int index) const;

private:
    QList<AccountData> m_rows;
    Binder m_binder;
    QString m_separatorText;
};

} // namespace lumeno
