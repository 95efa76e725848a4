/*
 * Serves one leaderboard tab to QML as a list model whose row contents come from a binding
 * function, not from the model itself. setRows swaps in the rows, the binder and the separator
 * text together; after that, data turns each role request into a bind call and picks one field
 * from the result. Nothing bound is cached, so a row shows what the binder returns at the moment
 * of asking.
 */
#include "LeaderboardRows.h"

namespace lumeno {

int LeaderboardRows::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent reports 0 rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

LeaderBoardListItem LeaderboardRows::bind(int index) const
{
    // An empty item stands in both before the first setRows, when there is no binder to call, and
    // for an index outside the rows.
    return m_binder && index >= 0 && index < m_rows.size() ? m_binder(index) : LeaderBoardListItem {};
}

QVariant LeaderboardRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == NameRole)
        return QStringLiteral("leaderboard-%1").arg(index.row());
    // The same text goes out for every row, whether or not it is a separator, so neither this role
    // nor the name needs a bind.
    if (role == SeparatorTextRole)
        return m_separatorText;
    const LeaderBoardListItem item = bind(index.row());
    switch (role) {
    case IsItemRole:
        return item.isItem();
    case GamerTagRole:
        return item.gamerTag();
    case RankRole:
        return item.rank();
    case ScoreRole:
        return item.score();
    case BackgroundColorRole:
        return item.backgroundColor();
    case BackgroundRole:
        // The enum is passed to QML as a word; a row without a background gives an empty string.
        switch (item.background()) {
        case LeaderBoardListItem::Background::Dark:
            return QStringLiteral("dark");
        case LeaderBoardListItem::Background::Light:
            return QStringLiteral("light");
        case LeaderBoardListItem::Background::Own:
            return QStringLiteral("own");
        case LeaderBoardListItem::Background::None:
            return QString();
        }
        return QString();
    case TrophyColorRole:
        return item.trophyColor();
    case ClickableRole:
        // A player id of -1 marks a row that can't be tapped.
        return item.clickPlayer() != -1;
    }
    return {};
}

QHash<int, QByteArray> LeaderboardRows::roleNames() const
{
    return { { NameRole, "rowName" }, { IsItemRole, "isItem" }, { GamerTagRole, "gamerTag" },
        { RankRole, "rank" }, { ScoreRole, "score" }, { BackgroundColorRole, "backgroundColor" },
        { BackgroundRole, "backgroundPicture" }, { TrophyColorRole, "trophyColor" },
        { ClickableRole, "clickable" }, { SeparatorTextRole, "separatorText" } };
}

void LeaderboardRows::setRows(QList<AccountData> rows, Binder binder, QString separatorText)
{
    // A full reset makes views drop their rows and ask again, so the three members must change
    // between begin and end to be seen as one set.
    beginResetModel();
    m_rows = std::move(rows);
    m_binder = std::move(binder);
    m_separatorText = std::move(separatorText);
    endResetModel();
}

} // namespace lumeno
