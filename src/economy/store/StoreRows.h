#pragma once
// The store's rows for the recycling grid: each row view gets its index bound through the
// store's binding rule (StoreListController) whenever the grid asks for it.

#include "StoreListItem.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace lumeno {

class StoreRows : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the store controller")
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        TitleRole,
        TitleColorRole,
        PriceRole,
        PremiumRole,
        PictureRole,
        TappableRole,
    };
    using Binder = std::function<StoreListItem(int index)>;

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRows(int count, Binder binder);
    StoreListItem bind(int index) const;

    // The artwork of a picture name; the template's picture for an empty name.
    static QString pictureUrl(const QString &picture);

private:
    int m_count = 0;
    Binder m_binder;
};

} // namespace lumeno
