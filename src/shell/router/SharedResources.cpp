/*
 * Carries a page selection through to a visible scene and works out what the back key does. A
 * selection is only recorded at first; a later check notices that it differs from the page last
 * loaded and asks the scene host, by signal, to load its scene. The host's reports set flags, and
 * a step run on each frame turns them into phases: fade in, wait, allow activation, fade out.
 * Start-up pages skip the fades and also advance through queued calls between frames. The back key
 * is likewise stored and handled on the next frame, before the page check.
 */
#include "shell/router/SharedResources.h"

#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/GameCatalogue.h"
#include "protocol/Service.h"
#include "protocol/StartupTrace.h"
#include "shell/audio/Audio.h"
#include "shell/router/SceneRegistry.h"
#include "shell/router/ShellServices.h"
#include "startup/Config.h"

#include <QPointer>
#include <QQmlEngine>

#include <cmath>
#include <optional>
#include <vector>

namespace lumeno {

namespace {

// Lobby states that show the lobby page; every game's playing state shows its own page.
constexpr int kLobbyStates[] = {
    Codes::LOBBY_STATE_GB_MATCH_MAKING,
    Codes::LOBBY_STATE_GB_LOADING,
    Codes::LOBBY_STATE_GB_SHOW_WINNER,
};

// What the back key does on a page when no dialog took it.
enum class BackAction { Disconnect, QuitGameDialog, Nothing, ToMainMenu, MainMenu, Quit };
struct PageBack
{
    const char *page;
    BackAction action;
};
// The pages that are not a game's; a game's page does what its catalogue row says.
constexpr PageBack kPageBack[] = {
    { "matchmaking", BackAction::Disconnect },
    { "AboutUs", BackAction::ToMainMenu },
    { "leaderboard", BackAction::ToMainMenu },
    { "friends", BackAction::ToMainMenu },
    { "store", BackAction::ToMainMenu },
    { "lotteries", BackAction::ToMainMenu },
    { "profile", BackAction::ToMainMenu },
    { "settings", BackAction::ToMainMenu },
    { "main_menu", BackAction::MainMenu },
    { "splash_screen", BackAction::Quit },
};

// The catalogue is asked first, so a game's row wins over an entry of the same name in the table.
// A page found in neither gives no value, which handleBackKey treats as a key already dealt with.
std::optional<BackAction> backActionFor(const QString &page)
{
    if (const GameInfo *game = GameCatalogue::byPage(page))
        return game->back == GameBackAction::QuitGameDialog ? BackAction::QuitGameDialog
                                                            : BackAction::Nothing;
    for (const PageBack &entry : kPageBack)
        if (page == QLatin1StringView(entry.page))
            return entry.action;
    return std::nullopt;
}

// The start-up's phases on its two pages: the splash and the main menu it hands over to.
enum class Phase { LoadStarted, Loaded, Made, Live, Uncovered };
// The phase's number is the index into both name arrays, so their order and length must follow the
// enum: Live is 3 and picks "splash_live" or "main_menu_live". Other scenes leave no mark.
void markPhase(const QString &scene, Phase phase)
{
    static constexpr const char *kSplash[]
        = { "splash_load_started", "splash_loaded", "splash_made", "splash_live", "splash_uncovered" };
    static constexpr const char *kMenu[] = { "main_menu_load_started", "main_menu_loaded", "main_menu_made",
        "main_menu_live", "main_menu_uncovered" };
    if (scene == Config::PAGE_SPLASH_SCREEN)
        StartupTrace::mark(kSplash[int(phase)]);
    else if (scene == Config::PAGE_MAIN_MENU)
        StartupTrace::mark(kMenu[int(phase)]);
}

} // namespace

SharedResources::SharedResources()
{
    connect(&FrameClock::instance(), &FrameClock::frame, this, &SharedResources::onFrame);
}

SharedResources *SharedResources::instance()
{
    if (!sharedResources)
        sharedResources = new SharedResources();
    return sharedResources;
}

SharedResources *SharedResources::create(QQmlEngine *, QJSEngine *)
{
    SharedResources *shell = instance();
    // The static pointer keeps this object for C++ callers, so the QML engine must not delete it
    // as its own.
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

namespace {
struct BackOverlay
{
    QPointer<QObject> owner;
    std::function<bool()> close;
};

std::vector<BackOverlay> &backOverlays()
{
    static std::vector<BackOverlay> overlays;
    return overlays;
}

// The newest living overlay that closes something; false when none did.
bool closeBackOverlay()
{
    std::vector<BackOverlay> &overlays = backOverlays();
    // Overlays are not removed when their owner dies; dead ones are dropped here, at the next back
    // key that gets this far.
    std::erase_if(overlays, [](const BackOverlay &o) { return !o.owner; });
    const std::vector<BackOverlay> asked = overlays; // a close may add or remove overlays
    // The owner is tested again for each entry, because a close that returned false may still have
    // destroyed the owner of an older overlay.
    for (auto it = asked.rbegin(); it != asked.rend(); ++it)
        if (it->owner && it->close())
            return true;
    return false;
}
} // namespace

void SharedResources::AddBackOverlay(QObject *owner, std::function<bool()> close)
{
    // A null owner counts as a dead one: the entry is dropped before its close could run.
    backOverlays().push_back({ QPointer<QObject>(owner), std::move(close) });
}

void SharedResources::SetBackHandler(BackSlot slot, std::function<bool()> close)
{
    // Each slot holds one handler, so a second call replaces the first and an empty function
    // clears the slot.
    instance()->m_backHandlers[static_cast<std::size_t>(slot)] = std::move(close);
}

QString SharedResources::GetPageForState(int state)
{
    for (int lobbyState : kLobbyStates)
        if (lobbyState == state)
            return Config::PAGE_MATCHMAKING;
    if (const GameInfo *game = GameCatalogue::byPlayingState(state))
        return game->pageString();
    // A state without a page of its own keeps the current one, and selecting that again does
    // nothing.
    return CURRENT_PAGE;
}

void SharedResources::OnPageSelected(const QString &page)
{
    if (page == CURRENT_PAGE)
        return;
    const QString from = CURRENT_PAGE;
    // Set before the signals, so that their handlers already read the new page.
    CURRENT_PAGE = page;
    // Without the object the page is just recorded; once it exists, its frame check finds the
    // difference and loads the page.
    if (sharedResources) {
        SharedResources *shell = sharedResources;
        emit shell->pageSelected(from, page);
        emit shell->currentPageChanged();
        // A start-up page starts loading once this event is handled rather than at the next
        // frame; a later selection in the same event still replaces it.
        const bool startup
            = shell->m_startupPages || (!shell->m_anyLoad && page == Config::PAGE_SPLASH_SCREEN);
        if (startup && !shell->m_loadCheckPosted) {
            shell->m_loadCheckPosted = true;
            QMetaObject::invokeMethod(
                shell,
                [shell] {
                    if (!shell->m_loadCheckPosted)
                        return; // forgotten by resetForTests
                    shell->m_loadCheckPosted = false;
                    // Withdraws an advance posted for the previous scene, so that a scene started
                    // below can post its own when it is ready.
                    shell->m_advancePosted = false;
                    shell->pageLoadCheck();
                },
                Qt::QueuedConnection);
        }
    }
}

void SharedResources::backKeyPressed()
{
    // Several presses before the next frame count as one.
    m_backPending = true;
}

void SharedResources::onFrame(double)
{
    bool goOn = true;
    if (m_backPending) {
        m_backPending = false;
        goOn = handleBackKey();
    }
    // After a back key that returned false the check waits one frame. Nothing is lost, since the
    // selected page stays in CURRENT_PAGE.
    if (goOn)
        pageLoadCheck();
    stepSceneLoad();
}

// Offers the key to the slot handlers in slot order, then to the overlays, then to the page's own
// action; the first close that returns true ends the search. The result tells onFrame whether the
// page check may still run in this frame.
bool SharedResources::handleBackKey()
{
    Audio::PlayTabButtonSound();
    for (const auto &close : m_backHandlers)
        if (close && close())
            return true;
    if (closeBackOverlay())
        return true;

    const std::optional<BackAction> action = backActionFor(CURRENT_PAGE);
    if (!action)
        return true;
    switch (*action) {
    case BackAction::Disconnect:
        if (PipelineControl *pipeline = Service<PipelineControl>::get())
            pipeline->disconnectPipeline();
        return true;
    case BackAction::QuitGameDialog:
        if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
            dialogs->showQuitGameDialog();
        return true;
    case BackAction::Nothing:
        return true;
    case BackAction::ToMainMenu:
        OnPageSelected(Config::PAGE_MAIN_MENU);
        return false;
    case BackAction::MainMenu:
        if (MainMenuPanel *panel = Service<MainMenuPanel>::get(); panel && panel->isOpen()) {
            panel->close();
        } else if (ShellDialogs *dialogs = Service<ShellDialogs>::get()) {
            dialogs->askToQuit();
        }
        return false;
    case BackAction::Quit:
        if (AppControl *app = Service<AppControl>::get())
            app->quitApplication();
        return true;
    }
    return true;
}

void SharedResources::pageLoadCheck()
{
    // Compares with the page last handed to the loader, so going from A to B and back to A between
    // two checks loads nothing.
    if (CURRENT_PAGE.isEmpty() || CURRENT_PAGE == m_lastVisiblePage)
        return;
    m_lastVisiblePage = CURRENT_PAGE;
    SceneLoader::AsynchronousLoad(CURRENT_PAGE);
}

void SharedResources::SceneLoader::AsynchronousLoad(const QString &sceneName)
{
    // A page selected while the previous one still loads replaces it: only the newest scene
    // is shown, and the fade goes on from where it is.
    SharedResources *shell = instance();
    const QString scene = SceneRegistry::sceneForPage(sceneName);
    // The very first load decides the mode: if it is the splash, loads go without fades until
    // another scene has replaced it.
    if (!shell->m_anyLoad) {
        shell->m_anyLoad = true;
        shell->m_startupPages = scene == Config::PAGE_SPLASH_SCREEN;
    }
    shell->m_loadingScene = scene;
    shell->m_progress = 0.0;
    shell->m_ready = false;
    // Until permission is given again, a late activation report from the replaced scene is
    // ignored.
    shell->m_activationAllowed = false;
    shell->m_activated = false;
    shell->m_phaseStart = FrameClock::instance().time();
    markPhase(scene, Phase::LoadStarted);
    if (shell->m_startupPages) {
        // The state is complete before the signal goes out, so a host that reports ready from
        // inside its handler finds the phase that reportSceneReady expects.
        shell->m_phase = LoadPhase::WaitingForLoad;
        shell->setFader(false, 0.0);
        emit shell->sceneLoadRequested(SceneRegistry::url(scene), scene);
        return;
    }
    const double alpha = shell->m_faderColor.alphaF();
    // At alpha 0.5 the start moves back by half the fade time, so the next step computes 0.5 again
    // and goes on from there. At full alpha the fade-in counts as finished at once.
    if (shell->m_phase != LoadPhase::Idle && alpha > 0.0)
        shell->m_phaseStart -= kFadeInSeconds * alpha; // continue the fade-in from the current alpha
    shell->m_phase = LoadPhase::FadingIn;
    shell->setFader(true, alpha);
    emit shell->sceneLoadRequested(SceneRegistry::url(scene), scene);
}

double SharedResources::SceneLoader::SmoothStep(double from, double to, double t)
{
    // The clamp makes a late frame land exactly on the end value. From 0 to 1, t = 0.25 gives
    // 0.1875 - 0.03125, about 0.156, and t = 0.5 gives 0.5.
    t = std::clamp(t, 0.0, 1.0);
    const double u = 3 * t * t - 2 * t * t * t;
    return from + (to - from) * u;
}

void SharedResources::setFader(bool visible, double alpha)
{
    QColor c = m_faderColor;
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    // Only the alpha of the colour ever changes here, and an unchanged fader sends no signal.
    if (visible == m_faderVisible && c == m_faderColor)
        return;
    m_faderVisible = visible;
    m_faderColor = c;
    emit faderChanged();
}

void SharedResources::reportSceneProgress(double progress)
{
    m_progress = progress;
    if (progress >= SceneLoader::kActivateAt)
        markPhase(m_loadingScene, Phase::Loaded);
}

void SharedResources::reportSceneReady()
{
    // Being ready implies full progress, so the faded path, which looks only at progress, can go
    // on even if no report reached its threshold.
    m_progress = 1.0;
    m_ready = true;
    markPhase(m_loadingScene, Phase::Loaded);
    markPhase(m_loadingScene, Phase::Made);
    if (!m_startupPages || m_phase != LoadPhase::WaitingForLoad || m_advancePosted)
        return;
    // Out of the scene host's handler that reported it, but before the next frame.
    m_advancePosted = true;
    QMetaObject::invokeMethod(this, &SharedResources::advanceStartupLoad, Qt::QueuedConnection);
}

void SharedResources::advanceStartupLoad()
{
    if (!m_advancePosted)
        return; // forgotten by resetForTests
    m_advancePosted = false;
    stepSceneLoad();
}

void SharedResources::reportSceneActivated()
{
    // Counts the first report after permission, so sceneShown is sent once for each load.
    if (!m_activationAllowed || m_activated)
        return;
    m_activated = true;
    markPhase(m_loadingScene, Phase::Live);
    emit sceneShown(m_loadingScene);
}

// Phases fall through, so one call can pass several of them when their conditions already hold.
void SharedResources::stepSceneLoad()
{
    const double now = FrameClock::instance().time();
    switch (m_phase) {
    case LoadPhase::Idle:
        return;
    case LoadPhase::FadingIn:
        // The alpha is tested before it is moved, so the step that makes the fader opaque returns
        // and activation waits for a later one.
        if (std::abs(m_faderColor.alphaF() - 1.0) > 0.01) {
            setFader(true, SceneLoader::SmoothStep(0, 1, (now - m_phaseStart) / SceneLoader::kFadeInSeconds));
            return;
        }
        m_phase = LoadPhase::WaitingForLoad;
        [[fallthrough]];
    case LoadPhase::WaitingForLoad:
        if (!m_activated) {
            // A start-up page has no fader over it: it replaces the page on screen only once
            // its objects are all made, so no empty frame shows in between.
            const bool loaded = m_startupPages ? m_ready : m_progress >= SceneLoader::kActivateAt;
            if (loaded && !m_activationAllowed) {
                // Announced while activation reports are still refused; the flag is set before the
                // second signal, so a host that activates inside that handler is accepted and the
                // check below goes straight on.
                emit sceneActivating(m_loadingScene);
                m_activationAllowed = true;
                emit sceneActivationAllowed();
            }
            if (!m_activated)
                return;
        }
        if (m_startupPages && m_loadingScene != Config::PAGE_SPLASH_SCREEN)
            m_startupPages = false; // the start-up is over: later switches fade
        m_phase = LoadPhase::FadingOut;
        m_phaseStart = now;
        [[fallthrough]];
    case LoadPhase::FadingOut:
        // A start-up page comes here with alpha 0 and so finishes in the same call.
        if (std::abs(m_faderColor.alphaF()) > 0.01) {
            setFader(
                true, SceneLoader::SmoothStep(1, 0, (now - m_phaseStart) / SceneLoader::kFadeOutSeconds));
            return;
        }
        m_phase = LoadPhase::Idle;
        // The fade ends with up to 0.01 of alpha left, which this clears.
        setFader(false, 0.0);
        markPhase(m_loadingScene, Phase::Uncovered);
        emit sceneUncovered(m_loadingScene);
        return;
    }
}

void SharedResources::resetForTests()
{
    CURRENT_PAGE.clear();
    // Creates the object if there is none. Clearing its posted flags turns calls still in the
    // queue into no-ops, and the next load counts as the first again.
    SharedResources *shell = instance();
    shell->m_lastVisiblePage.clear();
    shell->m_backPending = false;
    shell->m_phase = LoadPhase::Idle;
    shell->m_progress = 0.0;
    shell->m_ready = false;
    shell->m_anyLoad = false;
    shell->m_startupPages = false;
    shell->m_loadCheckPosted = false;
    shell->m_advancePosted = false;
    shell->m_activationAllowed = false;
    shell->m_activated = false;
    shell->setFader(false, 0.0);
    shell->m_backHandlers = {};
}

} // namespace lumeno
