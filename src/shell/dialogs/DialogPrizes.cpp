/*
 * Loads the prizes of one lottery and turns them into the rows that QML shows. Show opens an empty
 * window and starts the load, which reports both to the dialog's own properties and to the
 * caller's indicator and list. Each Show takes a new binding number, and a load whose number is no
 * longer current drops its answer.
 */
#include "shell/dialogs/DialogPrizes.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/dialogs/Toast.h"
#include "shell/services/ShellRequests.h"
#include "startup/SharedData.h"

#include <QVariantMap>

namespace lumeno {

using L = LocalizationManager;

void Dialogs::DialogPrizes::Show(int lotteryId, LoadingIndicator loading, PrizesList list)
{
    Open();
    m_title = text(L::Keys::Prizes);
    m_claimCaption = text(L::Keys::ClaimPrize);
    emit textsChanged();
    // The view starts empty; the caller's own indicator and list are left as they are.
    m_loading = true;
    m_prizes.clear();
    emit prizesChanged();
    // If the first Show gets number 1 and a second gets 2 before the first reply arrives, that
    // reply finds 2 as the current number and is dropped.
    load(lotteryId, bind(), std::move(loading), std::move(list));
}

void Dialogs::DialogPrizes::pressClose()
{
    if (!IsShowing())
        return;
    tabCue();
    Hide();
}

void Dialogs::DialogPrizes::pressClaim(int index)
{
    // The index comes from QML, so its range is checked before the row is read; then the row must
    // be one that load() marked as the player's own.
    if (!IsShowing() || index < 0 || index >= m_prizes.size()
        || !m_prizes[index].toMap().value(QStringLiteral("mine")).toBool())
        return;
    tabCue();
    SharedResources::Toast::Show(text(L::Keys::ToClaimPrizeContactSupport), kClaimToastSeconds);
}

void Dialogs::DialogPrizes::setLoading(bool visible, const LoadingIndicator &loading)
{
    // The caller's indicator is told each time, even when the dialog's own state does not change.
    // After Show the state is already true, so a failed load informs only the caller.
    if (loading)
        loading(visible);
    if (m_loading == visible)
        return;
    m_loading = visible;
    emit prizesChanged();
}

QCoro::Task<> Dialogs::DialogPrizes::load(
    int lotteryId, quint64 binding, LoadingIndicator loading, PrizesList list)
{
    try {
        ShellRequests *server = Service<ShellRequests>::get();
        if (!server)
            co_return;
        const ShellRequests::Reply reply = co_await server->getLotteryPrizes(lotteryId);
        // A later Show asked for another lottery; this answer is out of date.
        if (!stillBound(binding))
            co_return;
        // A missing or refused answer keeps the loading state on, and the caller's list is not
        // run.
        if (!reply || reply->response == Codes::RESPONSE_NOK) {
            setLoading(true, loading);
            co_return;
        }
        if (reply->response != Codes::RESPONSE_OK || !reply->lottery || !reply->lottery->prizes)
            co_return;
        // Refers into the reply, which the coroutine keeps until it ends, so the list can still be
        // handed to the caller below.
        const QList<Prize> &prizes = *reply->lottery->prizes;
        setLoading(false, loading);
        m_prizes.clear();
        const int me = SharedData::UserData::UserId;
        // An owner with id 0 counts as no winner; without that test, a user id of 0 would make
        // such prizes the player's own. With user id 7, owner 7 gives mine = true, and owner 9
        // gives false and shows that owner's tag. A winner without a tag gets the placeholder.
        for (const Prize &p : prizes)
            m_prizes.append(QVariantMap { { QStringLiteral("name"), p.name },
                { QStringLiteral("mine"), p.owner && p.owner->id != 0 && p.owner->id == me },
                { QStringLiteral("description"), p.description }, { QStringLiteral("status"), p.status },
                { QStringLiteral("statusColor"), p.statusColor },
                { QStringLiteral("winner"),
                    p.owner && p.owner->id != 0 && !p.owner->gamerTag.isEmpty()
                        ? p.owner->gamerTag
                        : QStringLiteral("  ???  ") } });
        emit prizesChanged();
        if (list)
            list(prizes);
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

} // namespace lumeno
