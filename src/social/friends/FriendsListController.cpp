/*
 * Fetches the friends list, turns it into bound rows and sends the player's answers to friendship
 * requests. RefreshList starts once the QML component is complete and reschedules itself; a pass
 * goes through RequestFriendsList and RefreshData to fetchList, and a good reply comes back
 * through SetDataToController into m_rows. Rows then load their avatars through rowBound. tapRow
 * opens a player card or answers a request, and either can lead to another RequestFriendsList. The
 * coroutines that touch the page hold it by QPointer, since it can be destroyed while a reply is
 * pending.
 */
#include "FriendsListController.h"

#include "FriendsRequests.h"
#include "match/common/AvatarImages.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "startup/Config.h"

#include <QPointer>
#include <QQmlEngine>

namespace lumeno {

namespace {

using L = LocalizationManager;

void toast(const QString &text)
{
    SharedResources::Toast::Show(text, SharedResources::Toast::kDefaultSeconds);
}

} // namespace

FriendsListController::FriendsListController(QObject *parent)
    : QObject(parent)
{
    connect(&m_card, &MatchPlayerCard::changed, this, &FriendsListController::onCardChanged);
}

void FriendsListController::componentComplete()
{
    if (QQmlEngine *engine = qmlEngine(this))
        AvatarImages::install(engine);
    RefreshList();
}

bool FriendsListController::onPage()
{
    return SharedResources::CURRENT_PAGE == Config::PAGE_FRIENDS;
}

void FriendsListController::RefreshList()
{
    if (!onPage())
        return;
    RequestFriendsList(-1, ClickActions::DEFAULT);
    // Scheduled without waiting for the reply, so the interval counts from the start of the fetch.
    FrameClock::instance().after(kRefreshSeconds, this, [this] { RefreshList(); });
}

void FriendsListController::RequestFriendsList(int item, ClickActions actions)
{
    if (!onPage())
        return;
    RefreshData(
        [this] {
            // The page may have changed while the request was on its way, so it is tested again;
            // _items has the new entries by then, but the view is not rebuilt.
            if (!onPage())
                return;
            SetDataToController(_items);
            m_noticeVisible = _items.isEmpty();
            if (m_noticeVisible)
                m_noticeText = L::GetLocalizedValue(QStringLiteral("NoFriends"));
            // SetDataToController has already signalled, but before the notice was set; this
            // second signal lets QML read the notice.
            emit listChanged();
        },
        [this, item, actions] {
            FrameClock::instance().after(
                kRetrySeconds, this, [this, item, actions] { RequestFriendsList(item, actions); });
        });
}

namespace {
// Runs detached: RefreshData drops the returned task and the coroutine carries on by itself.
// `done` captures the raw controller, so it may run only while `page` is still set.
QCoro::Task<> fetchList(
    QPointer<FriendsListController> page, std::function<void(const FriendsRequests::Reply &)> done)
{
    // A missing service counts as a failed exchange (reported by Service).
    FriendsRequests::Reply reply;
    if (FriendsRequests *server = Service<FriendsRequests>::get())
        reply = co_await server->GetFriendsList();
    if (page)
        done(reply);
}
} // namespace

void FriendsListController::RefreshData(std::function<void()> onJobDone, std::function<void()> onJobFailed)
{
    fetchList(QPointer<FriendsListController>(this),
        [this, onJobDone = std::move(onJobDone), onJobFailed = std::move(onJobFailed)](
            const FriendsRequests::Reply &reply) {
            if (reply && reply->response == Codes::RESPONSE_OK) {
                // A good reply without a friends list counts as an empty list, which brings up the
                // notice; a failed one leaves _items untouched.
                _items = reply->friends.value_or(QList<Friend>());
                onJobDone();
            } else {
                onJobFailed();
            }
        });
}

// Works on a copy of the previous row, because the dot and button setters pass over some values.
// If the row showed its buttons and the new entry's status is one SetStatus ignores, the buttons
// remain.
FriendsListItem FriendsListController::BindRow(const Friend &entry, FriendsListItem previous)
{
    previous.SetGamerTag(entry.gamerTag);
    previous.SetActivity(entry.activity);
    previous.SetOnlineStatus(entry.onlineStatus);
    previous.SetStatus(entry.status);
    previous.SetOnClickListener(entry.id);
    return previous;
}

void FriendsListController::SetDataToController(const QList<Friend> &list)
{
    // Row views are re-used in place: row i starts from what it showed before.
    const QList<FriendsListItem> old = m_rows.rows();
    QList<FriendsListItem> rows;
    // Old and new rows are matched by index, not by player. With 2 old rows and 3 entries, rows 0
    // and 1 start from the old ones and row 2 from a blank item.
    rows.reserve(list.size());
    for (int i = 0; i < list.size(); ++i)
        rows.append(BindRow(list[i], i < old.size() ? old[i] : FriendsListItem {}));
    m_loading = false;
    _items = list;
    m_rows.setRows(std::move(rows));
    emit listChanged();
}

namespace {
// checkHash is true on the first pass and false on the one started after a newer picture was
// stored, so the reload does not ask for another check and cannot go round in a loop.
QCoro::Task<> loadAvatar(QPointer<FriendsListController> page, int index, int playerId, bool checkHash)
{
    FriendsRequests *server = Service<FriendsRequests>::get();
    if (!server)
        co_return;
    const FriendsRequests::Bytes bytes = co_await server->GetAvatar(playerId);
    if (!page)
        co_return;
    if (bytes && !bytes->isEmpty()) {
        const QUrl url = AvatarImages::put(QStringLiteral("friend-%1").arg(playerId), *bytes);
        if (!url.isEmpty())
            page->rows()->setAvatar(playerId, url);
    }
    if (!checkHash)
        co_return;
    server->CheckAvatarHash(page, playerId, bytes, [page, index, playerId] {
        if (page)
            loadAvatar(page, index, playerId, false);
    });
}
} // namespace

void FriendsListController::HandleOnItemLoadedHandler(int item)
{
    if (item < 0 || item >= _items.size())
        return;
    loadAvatar(QPointer<FriendsListController>(this), item, _items[item].id, true);
}

void FriendsListController::tapRow(int index, int action)
{
    if (index < 0 || index >= _items.size())
        return;
    SharedResources::Audio::PlayTabButtonSound();
    const int playerId = _items[index].id;
    QPointer<FriendsListController> self(this);
    const auto refresh = [self, index, action] {
        if (self)
            self->RequestFriendsList(index, static_cast<ClickActions>(action));
    };
    switch (static_cast<ClickActions>(action)) {
    case ClickActions::OPEN_PROFILE:
        // The shell's player card runs the refresh when it closes; a page on its own (tests, a
        // build without the card) falls back to the small card, whose closing refreshes too.
        if (Service<PlayerCardDialog>::installed()) {
            Service<PlayerCardDialog>::get()->Show(playerId, refresh);
            break;
        }
        m_cardRow = index;
        m_card.Show(playerId);
        break;
    case ClickActions::ACCEPT_REQUEST:
        AcceptFriend(playerId, refresh);
        break;
    case ClickActions::REJECT_REQUEST:
        RejectFriend(playerId, refresh);
        break;
    case ClickActions::DEFAULT:
        break;
    }
}

void FriendsListController::onCardChanged()
{
    const bool visible = m_card.visible();
    // The signal does not say what changed, so only the step from visible to hidden counts as a
    // closing. m_cardRow is cleared before the request, which makes one closing fetch once.
    if (m_cardWasVisible && !visible && m_cardRow >= 0) {
        const int row = m_cardRow;
        m_cardRow = -1;
        RequestFriendsList(row, ClickActions::OPEN_PROFILE);
    }
    m_cardWasVisible = visible;
}

void FriendsListController::AcceptFriend(int friendId, std::function<void()> refreshList)
{
    answerFriend(true, friendId, std::move(refreshList));
}

void FriendsListController::RejectFriend(int friendId, std::function<void()> refreshList)
{
    answerFriend(false, friendId, std::move(refreshList));
}

namespace {
QCoro::Task<> answer(bool accept, int friendId, std::function<void()> refreshList)
{
    FriendsRequests *server = Service<FriendsRequests>::get();
    if (!server)
        co_return;
    if (SharedResources::waitingDialog)
        SharedResources::waitingDialog->Show({}, false);
    FriendsRequests::Reply reply;
    if (accept)
        reply = co_await server->acceptFriendship(friendId);
    else
        reply = co_await server->rejectFriendship(friendId);
    // Closed before the reply is examined, so the lost-connection path and the answered path both
    // leave no waiting dialog behind.
    if (SharedResources::waitingDialog)
        SharedResources::waitingDialog->Dismiss();
    if (!reply) {
        toast(L::GetLocalizedValue(QStringLiteral("NoConnectionPleaseTryAgain")));
        co_return;
    }
    if (reply->response == Codes::RESPONSE_OK) {
        toast(L::GetLocalizedValue(QStringLiteral("ChangesWereSavedSuccessfully")));
        refreshList();
    }
    // Also reached after a success, where a server message is shown after the saved notice. A
    // RESPONSE_NOK without text gets the general error; other codes without text show nothing
    // more.
    if (!reply->message.isEmpty())
        toast(reply->message);
    else if (reply->response == Codes::RESPONSE_NOK)
        toast(L::GetLocalizedValue(QStringLiteral("SomethingWrongHappened")));
}
} // namespace

void FriendsListController::answerFriend(bool accept, int friendId, std::function<void()> refreshList)
{
    answer(accept, friendId, std::move(refreshList));
}

} // namespace lumeno
