/*
 * Fetches the signed-in player's lotteries when the page is ready and turns each into the texts
 * and pictures of one row. The reply is kept in m_lotteries, and the row model calls back into it
 * by index whenever a view needs a row, so list and row count have to change together. A tap goes
 * the other way: the index is bound again to obtain the lottery id, and the shared prizes dialog
 * reports its progress and prizes back through callbacks.
 */
#include "UserLotteriesListController.h"

#include "economy/common/EconomyRequests.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogPrizes.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/utilities/Utilities.h"

#include <QPointer>

namespace lumeno {

using L = LocalizationManager;

UserLotteriesListController::UserLotteriesListController(QObject *parent)
    : QObject(parent)
    , m_dialogPrizes(this)
{
}

void UserLotteriesListController::componentComplete()
{
    // QML calls this once the component's properties are set, so the request does not start on a
    // half-built object.
    getUserLotteries();
}

void UserLotteriesListController::getUserLotteries()
{
    fetch();
}

QCoro::Task<> UserLotteriesListController::fetch()
{
    try {
        // Guards the time between request and reply: a page closed meanwhile leaves this null and
        // the reply is dropped.
        QPointer<UserLotteriesListController> list(this);
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        const EconomyRequests::Reply reply = co_await server->getUserLotteries();
        if (list)
            list->SetUserLotteries(reply);
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

void UserLotteriesListController::SetUserLotteries(const std::optional<DataClass> &reply)
{
    // A failed exchange shows loading again but leaves the rows and both visibility flags alone.
    if (!reply || reply->response == Codes::RESPONSE_NOK) {
        m_loading = true;
        emit changed();
        return;
    }
    // Any other code, or an OK without a list, changes nothing and emits nothing.
    if (reply->response != Codes::RESPONSE_OK || !reply->lotteries)
        return;
    m_loading = false;
    // Replaced before setRows, because the binder below reads m_lotteries at the time of each call
    // and has to find the list its row count was taken from.
    m_lotteries = *reply->lotteries;
    // An OK reply with an empty list is a valid answer: it ends the loading state and shows the
    // empty notice instead of the list.
    m_listVisible = !m_lotteries.isEmpty();
    m_emptyVisible = m_lotteries.isEmpty();
    m_rows.setRows(int(m_lotteries.size()), [this](int index) {
        // An index outside the current list binds to a blank item whose lottery id is 0.
        return index >= 0 && index < m_lotteries.size() ? BindRow(m_lotteries[index]) : LotteryListItem {};
    });
    emit changed();
}

LotteryListItem UserLotteriesListController::BindRow(const Lottery &lottery)
{
    LotteryListItem item;
    item.setTitle(lottery.title.isNull() ? QString(QLatin1String("")) : lottery.title);
    // One flag decides both picture and caption, so an active lottery offers its prizes and a
    // finished one its winners. The frame depends on hasWon alone.
    item.setButtonImage(
        lottery.isActive ? QStringLiteral("activeLotterySprite") : QStringLiteral("inactiveLotterySprite"));
    item.setButtonText(
        L::GetLocalizedValue(lottery.isActive ? QStringLiteral("Prizes") : QStringLiteral("Winners")));
    item.setFrameBackground(
        lottery.hasWon ? QStringLiteral("winnerLotteryBackground") : QStringLiteral("lotteryBackground"));
    item.setTicketsCount(L::GetLocalizedValue(QStringLiteral("Tickets")) + QLatin1Char(' ')
        + L::GetLocalizedNumber(lottery.soldTickets));
    item.setParticipantCount(L::GetLocalizedValue(QStringLiteral("Participant")) + QLatin1Char(' ')
        + L::GetLocalizedNumber(lottery.participants));
    item.setDate(Utilities::GetIranianDate(lottery.finishTime));
    // This id is what tapRow reads back from the bound item to tell the dialog which lottery to
    // show.
    item.setOnClickListener(lottery.id);
    return item;
}

LotteryListItem UserLotteriesListController::HandleOnItemLoadedHandler(int index) const
{
    return m_rows.bind(index);
}

void UserLotteriesListController::tapRow(int index)
{
    if (index < 0 || index >= m_lotteries.size())
        return;
    // Played before the dialog is looked for, so a tap on a valid row is heard even when there is
    // no dialog to open.
    SharedResources::Audio::PlayTabButtonSound();
    if (!Dialogs::dialogPrizes)
        return;
    // The dialog can call back after this page has gone, so both callbacks hold a guarded pointer
    // instead of this.
    QPointer<UserLotteriesListController> list(this);
    Dialogs::dialogPrizes->Show(
        HandleOnItemLoadedHandler(index).lotteryId(),
        [list](bool visible) {
            // The dialog's flag drives the page's own loading state, and changed is emitted only
            // when the value differs.
            if (list && list->m_loading != visible) {
                list->m_loading = visible;
                emit list->changed();
            }
        },
        [list](const QList<Prize> &prizes) {
            // The prizes go into a list of their own, separate from the rows of the page.
            if (list)
                list->m_dialogPrizes.SetCollection(prizes);
        });
}

} // namespace lumeno
