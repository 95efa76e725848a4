/*
 * Shows prizes and their winners as a list model and answers the claim button. BindPrize holds the
 * one rule for what a row shows and whether the prize is the player's own; both data and claim go
 * through it with the current user id, so the button and its action agree. SetCollection replaces
 * the list with the smallest row change, not a reset, so views can keep the rows they have.
 */
#include "PrizesListController.h"

#include "shell/dialogs/Toast.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/AccountManager.h"

namespace lumeno {

using L = LocalizationManager;

PrizesListController::PrizesListController(QObject *parent)
    : QAbstractListModel(parent)
    , m_claimCaption(L::GetLocalizedValue(QStringLiteral("ClaimPrize")))
{
}

PrizeRowView PrizesListController::BindPrize(const Prize &prize, int ownId)
{
    PrizeRowView row;
    const AccountData *owner = prize.owner ? &*prize.owner : nullptr;
    // An owner id of 0 never counts as the player's, even when ownId is 0 too. With ownId 7, only
    // an owner with id 7 gets the claim template.
    row.winnerTemplate = owner && owner->id != 0 && owner->id == ownId;
    // Texts are shaped for right-to-left display by the text views themselves.
    row.title = prize.name.isEmpty() ? QStringLiteral("???") : prize.name;
    // A prize with no owner and an owner with an empty tag show the same placeholder.
    row.winner = owner && !owner->gamerTag.isEmpty() ? owner->gamerTag : QStringLiteral("  ???  ");
    return row;
}

int PrizesListController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.size());
}

QVariant PrizesListController::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    if (role == NameRole)
        return QString::number(index.row());
    // The user id is read on each request, so a row bound later follows the account signed in
    // then.
    const PrizeRowView row = BindPrize(m_list[index.row()], AccountManager::GetUserId());
    switch (role) {
    case WinnerTemplateRole:
        return row.winnerTemplate;
    case TitleRole:
        return row.title;
    case WinnerRole:
        return row.winner;
    }
    return {};
}

QHash<int, QByteArray> PrizesListController::roleNames() const
{
    return { { NameRole, "rowName" }, { WinnerTemplateRole, "winnerTemplate" }, { TitleRole, "title" },
        { WinnerRole, "winner" } };
}

void PrizesListController::SetCollection(const QList<Prize> &list)
{
    const int before = int(m_list.size());
    const int after = int(list.size());
    // Rows are added or removed at the end only. Going from 5 prizes to 3 removes rows 2 < i < 5,
    // that is 3 and 4; going from 2 to 5 inserts rows 2 to 4. The list must change between the
    // begin and end calls, as the model contract requires.
    if (after < before) {
        beginRemoveRows({}, after, before - 1);
        m_list = list;
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, before, after - 1);
        m_list = list;
        endInsertRows();
    } else {
        m_list = list;
    }
    // The rows kept are bound again to the prize now at their index.
    if (const int kept = std::min(before, after); kept > 0)
        emit dataChanged(index(0), index(kept - 1));
}

void PrizesListController::claim(int index)
{
    if (index < 0 || index >= m_list.size())
        return;
    // Ownership is checked again here, so a call for a prize the player didn't win shows nothing.
    if (!BindPrize(m_list[index], AccountManager::GetUserId()).winnerTemplate)
        return;
    SharedResources::Toast::Show(L::GetLocalizedValue(QStringLiteral("ToClaimPrizeContactSupport")), 3.0);
}

} // namespace lumeno
