#include "shell/router/SharedResources.h"

#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "shell/audio/Audio.h"
#include "shell/menu/BottomNavEventManager.h"
#include "shell/router/SceneRegistry.h"
#include "startup/Config.h"

#include <QQmlEngine>

#include <cmath>

namespace lumeno {

namespace {

// Pages on which the bottom bar is shown once their scene has loaded.
const QStringList kScenesWithBottomBar
    = { "main_menu", "friends", "profile", "lotteries", "leaderboard", "store" };

// The tab that is not clickable while a page is open.
struct TabLock
{
    const char *page;
    const char *tab;
};
constexpr TabLock kTabLocks[] = {
    { "profile", "Profile" },
    { "main_menu", "Lumeno" },
    { "friends", "Friends" },
    { "store", "Store" },
    { "leaderboard", "Prizes" },
};
const QStringList kTabs = { "Friends", "Store", "Profile", "Lumeno", "Prizes" };

struct StatePage
{
    int state;
    const QString *page;
};
const StatePage kStatePages[] = {
    { Codes::LOBBY_STATE_GB_MATCH_MAKING, &Config::PAGE_MATCHMAKING },
    { Codes::LOBBY_STATE_GB_LOADING, &Config::PAGE_MATCHMAKING },
    { Codes::LOBBY_STATE_GB_SHOW_WINNER, &Config::PAGE_MATCHMAKING },
    { Codes::LOBBY_STATE_DB_PLAYING, &Config::PAGE_PLAYGROUND_DOTS_AND_BOXES },
    { Codes::LOBBY_STATE_C4_PLAYING, &Config::PAGE_PLAYGROUND_CONNECT_4 },
    { Codes::LOBBY_STATE_TF_PLAYING, &Config::PAGE_PLAYGROUND_TAP_FAST },
    { Codes::LOBBY_STATE_MCH_PLAYING, &Config::PAGE_PLAYGROUND_MENSCH },
    { Codes::LOBBY_STATE_HR_PLAYING, &Config::PAGE_PLAYGROUND_BATTLE_BRAINS },
    { Codes::LOBBY_STATE_QW_PLAYING, &Config::PAGE_PLAYGROUND_QUIZ_WARS },
    { Codes::LOBBY_STATE_WE_PLAYING, &Config::PAGE_PLAYGROUND_WORD_EATER },
};

// What the back key does on a page when no dialog took it.
enum class BackAction { Disconnect, QuitGameDialog, Nothing, ToMainMenu, MainMenu, Quit };
struct PageBack
{
    const char *page;
    BackAction action;
};
constexpr PageBack kPageBack[] = {
    { "matchmaking", BackAction::Disconnect },
    { "playground_battle_brains", BackAction::QuitGameDialog },
    { "playground_dots_and_boxes", BackAction::QuitGameDialog },
    { "playground_quiz_wars", BackAction::QuitGameDialog },
    { "playground_tap_fast", BackAction::QuitGameDialog },
    { "connect_four", BackAction::Nothing },
    { "playground_mensch", BackAction::Nothing },
    { "playground_word_eater", BackAction::Nothing },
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

void playMusicFor(const QString &page)
{
    using A = SharedResources::Audio;
    if (page == Config::PAGE_MAIN_MENU) {
        if (!A::IsMainMenuMusicPlaying())
            A::PlayBackGroundMainMenuMusic();
    } else if (page == Config::PAGE_PLAYGROUND_BATTLE_BRAINS) {
        A::PlayBackGroundBb();
    } else if (page == Config::PAGE_PLAYGROUND_TAP_FAST) {
        A::PlayBackGroundTf();
    } else if (page == Config::PAGE_PLAYGROUND_QUIZ_WARS) {
        A::PlayBackGroundQw();
    } else if (page == Config::PAGE_PLAYGROUND_DOTS_AND_BOXES) {
        A::PlayBackGroundDb();
    } else if (page == Config::PAGE_MATCHMAKING) {
        A::PauseBackgroundMainMenuMusic();
    }
}

void stopSoundsOf(const QString &page)
{
    using A = SharedResources::Audio;
    if (page == Config::PAGE_MATCHMAKING) {
        A::stopWinnerSound();
        A::stopLoserSound();
    } else if (page == Config::PAGE_PLAYGROUND_QUIZ_WARS) {
        A::StopBackGroundQw();
    } else if (page == Config::PAGE_PLAYGROUND_DOTS_AND_BOXES) {
        A::StopBackGroundDb();
    } else if (page == Config::PAGE_PLAYGROUND_BATTLE_BRAINS) {
        A::StopBackGroundBb();
    } else if (page == Config::PAGE_PLAYGROUND_TAP_FAST) {
        A::StopBackGroundTf();
    }
}

void lockTabFor(const QString &page)
{
    BottomNavEventManager *bar = SharedResources::SceneLoader::bottomNav;
    if (!bar || !bar->isActive())
        return;
    for (const TabLock &lock : kTabLocks) {
        if (page != QLatin1StringView(lock.page))
            continue;
        for (const QString &tab : kTabs)
            bar->SetTabClickable(tab, tab != QLatin1StringView(lock.tab));
        return;
    }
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
    QQmlEngine::setObjectOwnership(shell, QQmlEngine::CppOwnership);
    return shell;
}

SharedResources::Hooks &SharedResources::hooks()
{
    static Hooks h;
    return h;
}

void SharedResources::SetBackHandler(BackSlot slot, std::function<bool()> close)
{
    instance()->m_backHandlers[static_cast<std::size_t>(slot)] = std::move(close);
}

QString SharedResources::GetPageForState(int state)
{
    for (const StatePage &entry : kStatePages)
        if (entry.state == state)
            return *entry.page;
    return CURRENT_PAGE;
}

void SharedResources::OnPageSelected(const QString &page)
{
    if (page == CURRENT_PAGE)
        return;
    playMusicFor(page);
    stopSoundsOf(CURRENT_PAGE);
    lockTabFor(page);
    CURRENT_PAGE = page;
    if (sharedResources)
        emit sharedResources->currentPageChanged();
}

void SharedResources::backKeyPressed()
{
    m_backPending = true;
}

void SharedResources::onFrame(double)
{
    bool goOn = true;
    if (m_backPending) {
        m_backPending = false;
        goOn = handleBackKey();
    }
    if (goOn)
        pageLoadCheck();
    stepSceneLoad();
}

bool SharedResources::handleBackKey()
{
    Audio::PlayTabButtonSound();
    for (const auto &close : m_backHandlers)
        if (close && close())
            return true;

    const Hooks &h = hooks();
    for (const PageBack &entry : kPageBack) {
        if (CURRENT_PAGE != QLatin1StringView(entry.page))
            continue;
        switch (entry.action) {
        case BackAction::Disconnect:
            if (h.disconnectPipeline)
                h.disconnectPipeline();
            return true;
        case BackAction::QuitGameDialog:
            if (h.showQuitGameDialog)
                h.showQuitGameDialog();
            return true;
        case BackAction::Nothing:
            return true;
        case BackAction::ToMainMenu:
            OnPageSelected(Config::PAGE_MAIN_MENU);
            return false;
        case BackAction::MainMenu:
            if (h.mainMenuPanelOpen && h.mainMenuPanelOpen()) {
                if (h.setMainMenuPanel)
                    h.setMainMenuPanel(false);
            } else if (h.askToQuit) {
                h.askToQuit();
            }
            return false;
        case BackAction::Quit:
            if (h.quitApplication)
                h.quitApplication();
            return true;
        }
    }
    return true;
}

void SharedResources::pageLoadCheck()
{
    if (CURRENT_PAGE.isEmpty() || CURRENT_PAGE == m_lastVisiblePage)
        return;
    m_lastVisiblePage = CURRENT_PAGE;
    SceneLoader::AsynchronousLoad(CURRENT_PAGE, SceneLoader::bottomNav);
}

void SharedResources::SceneLoader::AsynchronousLoad(const QString &sceneName, BottomNavEventManager *bar)
{
    // A page selected while the previous one still loads replaces it: only the newest scene
    // is shown, and the fade goes on from where it is.
    SharedResources *shell = instance();
    const QString scene = SceneRegistry::sceneForPage(sceneName);
    shell->m_loadingScene = scene;
    shell->m_loadingBar = bar;
    shell->m_progress = 0.0;
    shell->m_activationAllowed = false;
    shell->m_activated = false;
    shell->m_phaseStart = FrameClock::instance().time();
    const double alpha = shell->m_faderColor.alphaF();
    if (shell->m_phase != LoadPhase::Idle && alpha > 0.0)
        shell->m_phaseStart -= kFadeInSeconds * alpha; // continue the fade-in from the current alpha
    shell->m_phase = LoadPhase::FadingIn;
    shell->setFader(true, alpha);
    emit shell->sceneLoadRequested(SceneRegistry::url(scene), scene);
}

double SharedResources::SceneLoader::SmoothStep(double from, double to, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    const double u = 3 * t * t - 2 * t * t * t;
    return from + (to - from) * u;
}

void SharedResources::setFader(bool visible, double alpha)
{
    QColor c = m_faderColor;
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    if (visible == m_faderVisible && c == m_faderColor)
        return;
    m_faderVisible = visible;
    m_faderColor = c;
    emit faderChanged();
}

void SharedResources::reportSceneProgress(double progress)
{
    m_progress = progress;
}

void SharedResources::reportSceneActivated()
{
    if (!m_activationAllowed || m_activated)
        return;
    m_activated = true;
    emit sceneShown(m_loadingScene);
}

void SharedResources::stepSceneLoad()
{
    const double now = FrameClock::instance().time();
    switch (m_phase) {
    case LoadPhase::Idle:
        return;
    case LoadPhase::FadingIn:
        if (std::abs(m_faderColor.alphaF() - 1.0) > 0.01) {
            setFader(true, SceneLoader::SmoothStep(0, 1, (now - m_phaseStart) / SceneLoader::kFadeInSeconds));
            return;
        }
        m_phase = LoadPhase::WaitingForLoad;
        [[fallthrough]];
    case LoadPhase::WaitingForLoad:
        if (!m_activated) {
            if (m_progress >= SceneLoader::kActivateAt && !m_activationAllowed) {
                if (m_loadingBar)
                    m_loadingBar->SetActive(kScenesWithBottomBar.contains(m_loadingScene));
                m_activationAllowed = true;
                emit sceneActivationAllowed();
            }
            return;
        }
        m_phase = LoadPhase::FadingOut;
        m_phaseStart = now;
        [[fallthrough]];
    case LoadPhase::FadingOut:
        if (std::abs(m_faderColor.alphaF()) > 0.01) {
            setFader(
                true, SceneLoader::SmoothStep(1, 0, (now - m_phaseStart) / SceneLoader::kFadeOutSeconds));
            return;
        }
        m_phase = LoadPhase::Idle;
        setFader(false, 0.0);
        return;
    }
}

void SharedResources::resetForTests()
{
    CURRENT_PAGE.clear();
    SharedResources *shell = instance();
    shell->m_lastVisiblePage.clear();
    shell->m_backPending = false;
    shell->m_phase = LoadPhase::Idle;
    shell->m_progress = 0.0;
    shell->m_activationAllowed = false;
    shell->m_activated = false;
    shell->setFader(false, 0.0);
    shell->m_backHandlers = {};
    hooks() = Hooks {};
    SceneLoader::bottomNav = nullptr;
}

} // namespace lumeno
