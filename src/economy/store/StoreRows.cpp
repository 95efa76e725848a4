/*
 * Answers the grid's requests by running the binder afresh for the row, keeping only the row count
 * and the binder itself.
 */
#include "StoreRows.h"

namespace lumeno {

int StoreRows::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_count;
}

StoreListItem StoreRows::bind(int index) const
{
    // Before the first setRows there is no binder, and calling an empty std::function would throw.
    return m_binder && index >= 0 && index < m_count ? m_binder(index) : StoreListItem {};
}

QString StoreRows::pictureUrl(const QString &picture)
{
    return QStringLiteral("qrc:/ui/economy/store/%1.svg")
        .arg(picture.isEmpty() ? QStringLiteral("itemTemplate") : picture);
}

QVariant StoreRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_count)
        return {};
    // The name needs only the row number, so it is answered without binding.
    if (role == NameRole)
        return QStringLiteral("product-%1").arg(index.row());
    const StoreListItem item = bind(index.row());
    switch (role) {
    case TitleRole:
        return item.title();
    case TitleColorRole:
        // An unset colour goes out as an empty string, which stands for the template's colour.
        return item.titleColor().isValid() ? QVariant(item.titleColor()) : QVariant(QString());
    case PriceRole:
        return item.price();
    case PremiumRole:
        return item.background() == StoreListItem::Background::Premium;
    case PictureRole:
        return pictureUrl(item.picture());
    case TappableRole:
        return item.action() != StoreListItem::Action::None;
    }
    return {};
}

QHash<int, QByteArray> StoreRows::roleNames() const
{
    return { { NameRole, "rowName" }, { TitleRole, "title" }, { TitleColorRole, "titleColor" },
        { PriceRole, "price" }, { PremiumRole, "premium" }, { PictureRole, "picture" },
        { TappableRole, "tappable" } };
}

void StoreRows::setRows(int count, Binder binder)
{
    beginResetModel();
    // Both change inside one reset, so views do not meet a new count with an old binder.
    m_count = count;
    m_binder = std::move(binder);
    endResetModel();
}

} // namespace lumeno
