/*
 * Serves the player's lotteries to QML while holding only a row count and a binding function. The
 * lotteries themselves stay with whoever called setRows, and data calls the binder for each role
 * it is asked for, apart from the row name. The count given must therefore match the list the
 * binder reads.
 */
#include "LotteryRows.h"

namespace lumeno {

int LotteryRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_count;
}

LotteryListItem LotteryRows::bind(int index) const
{
    // The range check runs before the binder, which is empty until setRows has been called.
    return m_binder && index >= 0 && index < m_count ? m_binder(index) : LotteryListItem {};
}

QVariant LotteryRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    if (role == NameRole)
        return QStringLiteral("lottery-%1").arg(index.row());
    const LotteryListItem item = bind(index.row());
    switch (role) {
    case TitleRole:
        return item.title();
    case DateRole:
        return item.date();
    case ParticipantsRole:
        return item.participantCount();
    case TicketsRole:
        return item.ticketsCount();
    case ButtonTextRole:
        return item.buttonText();
    case ButtonImageRole:
        // The item holds a bare picture name, so "activeLotterySprite" becomes
        // "qrc:/ui/economy/lotteries/activeLotterySprite.svg". The frame below is built the same
        // way.
        return QStringLiteral("qrc:/ui/economy/lotteries/%1.svg").arg(item.buttonImage());
    case FrameRole:
        return QStringLiteral("qrc:/ui/economy/lotteries/%1.svg").arg(item.frameBackground());
    }
    return {};
}

QHash<int, QByteArray> LotteryRows::roleNames() const
{
    return { { NameRole, "rowName" }, { TitleRole, "title" }, { DateRole, "date" },
        { ParticipantsRole, "participantCount" }, { TicketsRole, "ticketsCount" },
        { ButtonTextRole, "buttonText" }, { ButtonImageRole, "buttonImage" },
        { FrameRole, "frameBackground" } };
}

void LotteryRows::setRows(int count, Binder binder)
{
    // Count and binder change inside one reset, so a view can't pair the new count with the old
    // binder.
    beginResetModel();
    m_count = count;
    m_binder = std::move(binder);
    endResetModel();
}

} // namespace lumeno
