/*
 * Opens a player's card through the shell's dialog when that is installed, and otherwise keeps the
 * card's state itself and fills it from the match service. Opening and closing both raise a
 * request number, which tells a late profile answer whether it still belongs to the open card.
 */
#include "MatchPlayerCard.h"

#include "MatchServices.h"

#include "protocol/Service.h"
#include "shell/router/ShellServices.h"

#include "shell/router/SharedResources.h"

#include <QPointer>

#include <utility>

namespace lumeno {

MatchPlayerCard::MatchPlayerCard(QObject *parent)
    : QObject(parent)
{
    SharedResources::AddBackOverlay(this, [this] { return Close(); });
}

void MatchPlayerCard::Show(int playerId, std::function<void()> closeDialogAction)
{
    // The app has the shell's player card; pages run without it in their own tests.
    if (Service<PlayerCardDialog>::installed()) {
        Service<PlayerCardDialog>::get()->Show(playerId, std::move(closeDialogAction));
        // Tells the destructor that the shell's card may have to be dismissed.
        m_shownByShell = true;
        return;
    }
    m_closeAction = std::move(closeDialogAction);
    m_visible = true;
    m_loading = true;
    m_playerId = playerId;
    m_gamerTag.clear();
    m_bio.clear();
    m_level = 0;
    m_score = 0;
    const int request = ++m_request;
    // Sent before the profile is asked for, so the card appears emptied and loading, without the
    // previous player's data.
    emit changed();
    MatchServices *match = Service<MatchServices>::get();
    if (!match)
        return;
    QPointer<MatchPlayerCard> self(this);
    match->profileData(playerId, [self, request](std::optional<AccountData> account) {
        // If a second player is opened while the first is loading, the first answer carries the
        // older number and is dropped.
        if (!self || request != self->m_request)
            return;
        self->m_loading = false;
        if (account) {
            self->m_gamerTag = account->gamerTag;
            self->m_level = account->level;
            self->m_score = account->score;
            self->m_bio = account->bio;
        }
        emit self->changed();
    });
}

MatchPlayerCard::~MatchPlayerCard()
{
    // A card opened from this page (a lobby seat) must not stay over the page that follows
    // (the game's board).
    if (m_shownByShell && Service<PlayerCardDialog>::installed())
        Service<PlayerCardDialog>::get()->Dismiss();
}

// Runs the stored close action and then hides the card; Close() hides it without running the
// action.
void MatchPlayerCard::close()
{
    // Taken out of the member before it runs, so a close() made from inside the action cannot run
    // it twice.
    const auto action = std::exchange(m_closeAction, {});
    if (m_visible && action)
        action();
    Close();
}

bool MatchPlayerCard::Close()
{
    if (!m_visible)
        return false;
    m_visible = false;
    // Makes a profile answer still on its way count as outdated.
    ++m_request;
    emit changed();
    return true;
}

} // namespace lumeno
