/*
 * Runs the player card from Show to Hide. Show gives each opening a new number, clears the card
 * and starts two independent coroutines, one for the account and one for the picture. After each
 * wait they compare their number with m_showing through current(), and stop if the card was hidden
 * or shown again. The account reply fills the texts and picks the buttons from kStates, while
 * onFrame moves the level bar towards its target. A button press sends its request, and a
 * successful friendship change fetches the account again instead of editing the card locally.
 */
#include "ProfileDialog.h"

#include "PlayerRequests.h"

#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "protocol/records/Friend.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/FrameSleep.h"
#include "shell/router/SharedResources.h"
#include "startup/AccountManager.h"
#include "startup/Config.h"

#include <QQmlEngine>

#include <algorithm>
#include <array>
#include <cmath>

namespace lumeno {

using L = LocalizationManager;
using S = SharedResources;

namespace {

QString localized(const char *key)
{
    return L::GetLocalizedValue(QString::fromLatin1(key));
}

// Takes a localization key, not finished text; messages from the server go to S::Toast::Show
// directly.
void toast(const char *key)
{
    S::Toast::Show(localized(key), ProfileDialog::kToastSeconds);
}

// What the card offers in each friendship state.
struct StateRow
{
    // The columns are read by ProfileDialog::Button value, so both orders must change together.
    std::array<bool, ProfileDialog::ButtonCount> buttons; // Add, Remove, Block, Accept, Reject, UnBlock
    const char *icon;
    bool bio;
    bool blockPanel;
    bool blockedNotice;
};

// Indexed by the friendship status number, so the row order is part of the contract: status 3
// picks the fourth row, which offers Remove and Block.
constexpr std::array<StateRow, 6> kStates { {
    { { true, false, true, false, false, false }, "", true, false, false }, // stranger
    { { false, true, false, false, false, false }, "pending", true, false, false }, // request sent
    { { false, false, true, true, true, false }, "pending", true, false, false }, // request received
    { { false, true, true, false, false, false }, "friends", true, false, false }, // friends
    { { false, false, false, false, false, true }, "blocked", false, true, false }, // I blocked
    { { false, false, true, false, false, false }, "blocked", false, true, true }, // I am blocked
} };

} // namespace

ProfileDialog::ProfileDialog()
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, &ProfileDialog::onFrame);
}

ProfileDialog *ProfileDialog::instance()
{
    // Never deleted, so the raw pointers kept by the service registry, the back handler and QML
    // stay valid for the whole run.
    static ProfileDialog *card = new ProfileDialog();
    return card;
}

ProfileDialog *ProfileDialog::create(QQmlEngine *, QJSEngine *)
{
    ProfileDialog *card = instance();
    // Without this the QML engine would take ownership of the singleton and delete it together
    // with the engine, while C++ still uses it.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    return card;
}

void ProfileDialog::install()
{
    ProfileDialog *card = instance();
    Service<PlayerCardDialog>::install(card);
    S::SetBackHandler(S::BackSlot::PlayerCard, [card] { return card->Close(); });
}

// With level bounds 100 and 300, a score of 150 gives 50 / 200 = 0.25. A score below 100 gives 0
// and one above 300 gives 1.
double ProfileDialog::LevelTarget(const AccountData &a)
{
    const int span = a.nextLevelScore - a.currentLevelScore;
    // Equal bounds would divide by zero.
    if (span == 0)
        return 1.0;
    return std::clamp(double(a.score - a.currentLevelScore) / double(span), 0.0, 1.0);
}

void ProfileDialog::Show(int playerId, std::function<void()> closeDialogAction)
{
    // Makes work left over from earlier showings stale. If player 7 was showing 1 and player 9 is
    // showing 2, a late reply for 7 still carries 1 and is dropped; reopening the same player
    // counts as a new showing too.
    const quint64 showing = ++m_showing;
    Open();
    m_playerId = playerId;
    m_closeAction = std::move(closeDialogAction);

    // Moderation: never on the own card; an admin may warn, kick and mute, a moderator warn and mute.
    m_warn = m_kick = m_mute = false;
    if (playerId != AccountManager::GetUserId()) {
        const QSet<QString> permissions = AccountManager::GetPermissions();
        // Admin is tested first, so an account with both permissions also gets the kick button.
        if (permissions.contains(Config::PERMISSION_ADMIN)) {
            m_warn = m_kick = m_mute = true;
        } else if (permissions.contains(Config::PERMISSION_MODERATOR)) {
            m_warn = m_mute = true;
        }
    }

    m_progress = 0.0;
    m_barMoving = false;
    m_slidingArea = false;
    m_bio.clear();
    // Also sends buttonsChanged, the signal the moderation flags depend on, so those flags have to
    // be set before this call.
    resetDisplay();
    m_bio.clear();
    m_avatar = QImage();
    emit progressChanged();
    emit avatarChanged();
    emit cardChanged();

    GetAccountDetails(showing);
    SetAvatarPicture(showing);
}

// Leaves the picture, the bar and the moderation flags alone, because GetAccountDetails also calls
// this when it refreshes an open card after a friendship change.
void ProfileDialog::resetDisplay()
{
    const QString dots = L::MissingTextString;
    m_statusIcon.clear();
    m_gamerTag = dots;
    m_scoreText = dots;
    m_levelText = dots;
    m_bio = dots;
    m_bioVisible = true;
    hideFriendshipButtons();
    emit cardChanged();
}

void ProfileDialog::hideFriendshipButtons()
{
    std::fill(std::begin(m_buttons), std::end(m_buttons), false);
    m_blockPanel = false;
    m_blockedNotice = false;
    emit buttonsChanged();
}

// Asks until an account arrives, pausing kRetrySeconds after each empty reply; hiding the card or
// showing it again ends the loop. Callers start it without awaiting it, so exceptions are caught
// and reported here.
QCoro::Task<> ProfileDialog::GetAccountDetails(quint64 showing)
{
    try {
        PlayerRequests *server = Service<PlayerRequests>::get();
        if (!server)
            co_return;
        while (current(showing)) {
            resetDisplay();
            const std::optional<AccountData> account = co_await server->getProfileData(m_playerId);
            if (!current(showing))
                co_return; // closed, or another player is shown now
            if (account) {
                applyAccount(*account);
                co_return;
            }
            co_await FrameSleep { kRetrySeconds };
        }
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void ProfileDialog::applyAccount(const AccountData &a)
{
    m_slidingArea = true;
    UpdateLevelProgress(LevelTarget(a));
    m_gamerTag = a.gamerTag;
    m_scoreText = L::GetLocalizedNumber(a.score) + QLatin1Char(' ') + localized("Score");
    const QString level = L::GetLocalizedNumber(a.level);
    // Persian puts the number first: level 5 reads "5 : Level" there and "Level : 5" in other
    // languages, with both parts localized.
    m_levelText = L::LoadedLanguage() == QLatin1String("FA")
        ? level + QStringLiteral(" : ") + localized("Level")
        : localized("Level") + QStringLiteral(" : ") + level;
    // An empty bio keeps the placeholder that resetDisplay put there.
    if (!a.bio.isEmpty())
        m_bio = a.bio;

    // A missing friendship record and a status outside the table, such as -1 or 6, both count as
    // stranger, which keeps the index below in range.
    int state = a.friendship ? a.friendship->status : Config::FRIENDSHIP_STATE_STRANGER;
    if (state < 0 || state >= int(kStates.size()))
        state = Config::FRIENDSHIP_STATE_STRANGER;
    const StateRow &row = kStates[state];
    const bool own = m_playerId == AccountManager::GetUserId();
    // On the player's own card every friendship button stays hidden, whatever the row says.
    for (int b = 0; b < ButtonCount; ++b)
        m_buttons[b] = row.buttons[b] && !own;
    m_blockPanel = row.blockPanel;
    m_blockedNotice = row.blockedNotice;
    m_statusIcon = QString::fromLatin1(row.icon);
    m_bioVisible = row.bio;
    emit buttonsChanged();
    emit cardChanged();
}

// Restarts the bar from empty each time, so a refresh after a friendship change plays the movement
// again.
void ProfileDialog::UpdateLevelProgress(double targetValue)
{
    m_target = std::clamp(targetValue, 0.0, 1.0);
    m_progress = 0.0;
    m_barMoving = true;
    emit progressChanged();
}

// Moves at most kBarStep per frame, so a target of 0.25 takes about 25 frames. The last stretch is
// cut to the remaining difference, and within kBarTolerance the bar snaps to the exact target and
// stops, so rounding errors cannot keep it moving.
void ProfileDialog::onFrame()
{
    if (!m_barMoving)
        return;
    const double diff = m_target - m_progress;
    if (std::abs(diff) <= kBarTolerance) {
        m_progress = m_target;
        m_barMoving = false;
    } else {
        m_progress += std::clamp(diff, -kBarStep, kBarStep);
    }
    emit progressChanged();
}

// Shows the cached picture first, then has it checked against the server. A fresh download runs
// this method again, provided the same showing is still open. Empty or undecodable bytes leave the
// current picture in place, and the check still runs.
QCoro::Task<> ProfileDialog::SetAvatarPicture(quint64 showing)
{
    try {
        const int id = m_playerId;
        PlayerRequests *server = Service<PlayerRequests>::get();
        if (!server)
            co_return;
        const PlayerRequests::Bytes bytes = co_await server->GetAvatar(id);
        if (!current(showing))
            co_return;
        if (bytes && !bytes->isEmpty()) {
            const QImage image = QImage::fromData(*bytes);
            if (!image.isNull()) {
                m_avatar = image;
                emit avatarChanged();
            }
        }
        server->CheckAvatarHash(this, id, bytes, [this, showing] {
            if (current(showing))
                SetAvatarPicture(showing);
        });
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void ProfileDialog::pressBack()
{
    if (!IsShowing())
        return;
    // Calls a copy, so the function stays alive even if the callback causes m_closeAction to be
    // replaced while it runs.
    const auto action = m_closeAction;
    if (action)
        action();
    S::Audio::PlayTabButtonSound();
    Hide();
}

void ProfileDialog::pressAdd()
{
    S::Audio::PlayTabButtonSound();
    runFriendship(Action::Add, m_playerId, m_showing);
}

void ProfileDialog::pressRemove()
{
    S::Audio::PlayTabButtonSound();
    // Player and showing are fixed at the press, so the confirmed request goes to the player the
    // question was about even if the card has changed since.
    const int id = m_playerId;
    const quint64 showing = m_showing;
    S::yesOrNoDialog->Show([this, id, showing] { runFriendship(Action::Remove, id, showing); }, {},
        localized("ConfirmRemoveFriend"));
}

void ProfileDialog::pressAccept()
{
    S::Audio::PlayTabButtonSound();
    runFriendship(Action::Accept, m_playerId, m_showing);
}

void ProfileDialog::pressReject()
{
    S::Audio::PlayTabButtonSound();
    runFriendship(Action::Reject, m_playerId, m_showing);
}

void ProfileDialog::pressBlock()
{
    S::Audio::PlayTabButtonSound();
    const int id = m_playerId;
    const quint64 showing = m_showing;
    S::yesOrNoDialog->Show([this, id, showing] { runFriendship(Action::Block, id, showing); }, {},
        localized("ConfirmBlockFriend"));
}

void ProfileDialog::pressUnblock()
{
    S::Audio::PlayTabButtonSound();
    runFriendship(Action::Unblock, m_playerId, m_showing);
}

// Shared path of the six friendship buttons. The request always goes to friendId; `showing`
// decides only whether the card is refreshed afterwards.
QCoro::Task<> ProfileDialog::runFriendship(Action action, int friendId, quint64 showing)
{
    try {
        PlayerRequests *r = Service<PlayerRequests>::get();
        if (!r)
            co_return;
        S::waitingDialog->Show({}, false);
        PlayerRequests::Reply reply;
        switch (action) {
        case Action::Add:
            reply = co_await r->addFriendship(friendId);
            break;
        case Action::Remove:
            reply = co_await r->removeFriendship(friendId);
            break;
        case Action::Accept:
            reply = co_await r->acceptFriendship(friendId);
            break;
        case Action::Reject:
            reply = co_await r->rejectFriendship(friendId);
            break;
        case Action::Block:
            reply = co_await r->blockUser(friendId);
            break;
        case Action::Unblock:
            reply = co_await r->unblockUser(friendId);
            break;
        }
        S::waitingDialog->Dismiss();
        // No reply at all means the request did not get through, unlike a reply with an error
        // code, which is handled below.
        if (!reply) {
            toast("NoConnectionPleaseTryAgain");
            co_return;
        }
        if (reply->response == Codes::RESPONSE_OK) {
            toast(action == Action::Add ? "SentFriendRequest" : "ChangesWereSavedSuccessfully");
            if (current(showing))
                GetAccountDetails(showing);
        }
        // Reached by OK replies as well, so a server message is shown in addition to the success
        // toast. The general error text appears only for a NOK reply without a message.
        if (!reply->message.isEmpty())
            S::Toast::Show(reply->message, kToastSeconds);
        else if (reply->response == Codes::RESPONSE_NOK)
            toast("SomethingWrongHappened");
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void ProfileDialog::pressWarn()
{
    askModeration(Moderation::Warn);
}

void ProfileDialog::pressKick()
{
    askModeration(Moderation::Kick);
}

void ProfileDialog::pressMute()
{
    askModeration(Moderation::Mute);
}

// Keeps the player id but no showing number, because the result is only a toast and never touches
// the card.
void ProfileDialog::askModeration(Moderation kind)
{
    S::Audio::PlayTabButtonSound();
    const int id = m_playerId;
    S::yesOrNoDialog->Show([this, kind, id] { runModeration(kind, id); }, {}, localized("AreYouSure"));
}

QCoro::Task<> ProfileDialog::runModeration(Moderation kind, int userId)
{
    try {
        PlayerRequests *r = Service<PlayerRequests>::get();
        if (!r)
            co_return;
        bool done = false;
        const char *success = "";
        switch (kind) {
        case Moderation::Warn:
            done = co_await r->warnUser(userId, QString());
            success = "WarningSuccessfullySent";
            break;
        case Moderation::Kick:
            done = co_await r->kickUser(userId, QString());
            success = "UserWasKicked";
            break;
        case Moderation::Mute:
            done = co_await r->muteUser(userId, QString());
            success = "UserWasTurnedToGhost";
            break;
        }
        toast(done ? success : "SomethingWrongHappened");
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void ProfileDialog::resetForTests()
{
    // Turns requests still waiting from an earlier test stale, so their replies cannot fill the
    // emptied card.
    ++m_showing;
    Hide();
    m_closeAction = {};
    m_playerId = 0;
    m_barMoving = false;
    m_progress = 0.0;
    m_avatar = QImage();
    m_warn = m_kick = m_mute = false;
    resetDisplay();
}

} // namespace lumeno
