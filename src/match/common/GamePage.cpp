/*
 * Ties a game page to the match while it lives: the constructor hooks it up to the pipeline, the
 * back key, the catch-up state and the frame clock, and the destructor gives the pipeline back.
 * Leaving goes from back() through askToQuit to a dialog, and with the page's own dialog on to
 * confirmQuit and leaveMatch. The helpers that use the match service do nothing when it is not
 * there.
 */
#include "GamePage.h"

#include "match/common/AvatarImages.h"
#include "match/common/WinnerAvatar.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "shell/audio/Audio.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QPointer>

namespace lumeno {

GamePage::GamePage(QObject *parent, Messages messages)
    : QObject(parent)
    , m_messages(messages)
{
    MatchServices *match = Service<MatchServices>::get();
    if (match && m_messages == Messages::Listen)
        match->setListener(this);
    SharedResources::AddBackOverlay(this, [this] { return backKey(); });
    // A page opened on a match it comes back to catches up first (MatchState follows the
    // server's word that it has).
    MatchState &state = MatchState::instance();
    // Read once here, because the signal reports only later changes.
    m_catchingUp = state.catchingUp();
    connect(&state, &MatchState::catchingUpChanged, this,
        [this] { setCatchingUp(MatchState::instance().catchingUp()); });
    // onFrame is virtual, so the frames reach the override of the derived page.
    connect(&FrameClock::instance(), &FrameClock::frame, this, &GamePage::onFrame);
}

GamePage::~GamePage()
{
    // The next page is made before this one goes and has taken the pipeline by then: only a
    // page that is still the listener stops the listening.
    if (m_messages != Messages::Listen)
        return;
    if (MatchServices *match = Service<MatchServices>::get())
        match->clearListener(this);
}

void GamePage::back()
{
    SharedResources::Audio::PlayTabButtonSound();
    askToQuit();
}

void GamePage::askToQuit()
{
    MatchServices *match = Service<MatchServices>::get();
    if (match && match->hasSharedQuitDialog()) {
        match->showQuitGame();
        return;
    }
    // The page's own dialog is the fallback when there is no match service or it has no shared
    // dialog.
    setQuitDialog(true);
}

void GamePage::confirmQuit()
{
    setQuitDialog(false);
    // A virtual call, so a page can replace what a confirmed quit does.
    leaveMatch();
}

void GamePage::cancelQuit()
{
    setQuitDialog(false);
}

void GamePage::leaveMatch()
{
    if (MatchServices *match = Service<MatchServices>::get())
        match->disconnect();
}

void GamePage::toast(const QString &text, double seconds)
{
    if (MatchServices *match = Service<MatchServices>::get())
        match->toast(text, seconds);
}

void GamePage::gameReady()
{
    if (MatchServices *match = Service<MatchServices>::get())
        match->gameReady();
}

void GamePage::setQuitDialog(bool visible)
{
    m_quitDialog = visible;
    emit quitDialogChanged();
}

QString GamePage::gamerTag(int seat)
{
    if (!SharedData::gamerTags || seat < 0 || seat >= SharedData::gamerTags->size())
        return {};
    return SharedData::gamerTags->at(seat);
}

void GamePage::fetchAvatar(int playerId, const QString &imageName, std::function<void(const QUrl &)> shown)
{
    MatchServices *match = Service<MatchServices>::get();
    if (!match)
        return;
    // The bytes may arrive after the page is gone; the guarded pointer then ends the fetch without
    // calling shown.
    QPointer<GamePage> self(this);
    match->pictureBytes(playerId, [self, playerId, imageName, shown](MatchServices::Bytes bytes) {
        if (!self)
            return;
        // No picture yet means another request after 0.4 s, with no limit on the tries while the
        // page lives.
        if (!bytes || bytes->isEmpty()) {
            FrameClock::instance().after(kAvatarRetrySeconds, self, [self, playerId, imageName, shown] {
                if (self)
                    self->fetchAvatar(playerId, imageName, shown);
            });
            return;
        }
        // A failed cache write is logged and the picture is still shown, since it is decoded from
        // the bytes in memory.
        if (!Utilities::WriteFileBytes(
                WinnerAvatar::cacheDir(), QStringLiteral("%1.jpg").arg(playerId), *bytes))
            Events::Error(QStringLiteral("avatar cache not written"));
        const QUrl url = AvatarImages::put(imageName, *bytes);
        // Bytes that do not decode end the fetch: there is no retry and shown is not called.
        if (url.isEmpty()) {
            Events::Error(QStringLiteral("avatar picture not decoded"));
            return;
        }
        shown(url);
    });
}

} // namespace lumeno
