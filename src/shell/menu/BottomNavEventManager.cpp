#include "shell/menu/BottomNavEventManager.h"

#include "protocol/FrameClock.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/TextValueLerp.h"
#include "shell/utilities/Utilities.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <algorithm>

namespace lumeno {

namespace {
using L = LocalizationManager;
using U = SharedData::UserData;

// Pages on which the bar is shown once their scene has loaded.
const QStringList kScenesWithBottomBar
    = { "main_menu", "friends", "profile", "lotteries", "leaderboard", "store" };

// The tab that is not clickable while a page is open.
struct TabLock
{
    const char *page;
    const char *tab;
};
// Page names belong to the router and tab names to the bar, and they can differ: the leaderboard
// page locks "Prizes". A page without a row, such as "lotteries", leaves the locks as they were.
constexpr TabLock kTabLocks[] = {
    { "profile", "Profile" },
    { "main_menu", "Lumeno" },
    { "friends", "Friends" },
    { "store", "Store" },
    { "leaderboard", "Prizes" },
};
const QStringList kTabs = { "Friends", "Store", "Profile", "Lumeno", "Prizes" };
} // namespace

BottomNavEventManager::BottomNavEventManager(QObject *parent)
    : QObject(parent)
{
    // One bar for the run: a second one stays out of the way and never registers.
    if (bottomNavEventManager) {
        // With this flag set SetActive does nothing, and the early return leaves the duplicate
        // without router connections or a back-key handler.
        m_duplicate = true;
        return;
    }
    bottomNavEventManager = this;
    // The back key closes an open help bubble before it acts for the page.
    SharedResources::AddBackOverlay(this, [this] {
        if (m_bubble.isEmpty())
            return false;
        HideHelp();
        return true;
    });
    SharedResources *shell = SharedResources::instance();
    connect(shell, &SharedResources::pageSelected, this,
        [this](const QString &, const QString &to) { lockTabFor(to); });
    connect(shell, &SharedResources::sceneActivating, this,
        [this](const QString &scene) { SetActive(kScenesWithBottomBar.contains(scene)); });
    DialogKit::instance();
    connect(
        Dialogs::dialogGoToStore, &Dialogs::GoToStore::storeChosen, this, [this] { SetShadowBack(false); });
}

void BottomNavEventManager::lockTabFor(const QString &page)
{
    if (!m_active)
        return;
    for (const TabLock &lock : kTabLocks) {
        if (page != QLatin1StringView(lock.page))
            continue;
        for (const QString &tab : kTabs)
            SetTabClickable(tab, tab != QLatin1StringView(lock.tab));
        return;
    }
    // A page without a tab of its own (the lotteries): every tab leads somewhere, so none stays
    // locked from the page before.
    for (const QString &tab : kTabs)
        SetTabClickable(tab, true);
}

BottomNavEventManager::~BottomNavEventManager()
{
    MenuServices::current().removePointsListener(this);
    // A duplicate must not clear the pointer when it goes, because the pointer belongs to the
    // first bar.
    if (bottomNavEventManager == this)
        bottomNavEventManager = nullptr;
}

void BottomNavEventManager::SetActive(bool state)
{
    // Moving between two pages that both have the bar ends here, so the header is not loaded
    // again.
    if (m_duplicate || m_active == state)
        return;
    // Set before onShown, because refreshLevelAndScore starts its counters only while the bar is
    // active.
    m_active = state;
    if (state) {
        onShown();
    } else {
        MenuServices::current().removePointsListener(this);
        HideHelp();
    }
    emit activeChanged();
}

void BottomNavEventManager::SetTabClickable(const QString &tab, bool clickable)
{
    // True only if the set really changes: remove reports whether the tab was in it, and the comma
    // expression inserts a missing tab and yields true. Repeated calls with the same state
    // therefore emit nothing.
    const bool changed
        = clickable ? m_locked.remove(tab) : (!m_locked.contains(tab) && (m_locked.insert(tab), true));
    if (changed)
        emit tabsChanged();
}

void BottomNavEventManager::onShown()
{
    MenuServices &s = MenuServices::current();
    s.addPointsListener(
        this, [this](int oldT, int newT, int oldC, int newC) { UpdateTicketsCoins(oldT, newT, oldC, newC); });

    m_labels.clear();
    for (const char *key : { "Friends", "Lumeno", "LeaderBoard", "Profile", "Store" })
        m_labels.insert(QLatin1String(key), L::GetLocalizedValue(QLatin1String(key)));
    emit labelsChanged();

    m_gamerTag = U::GamerTag.isEmpty() ? QString() : Utilities::SummarizeTheText(U::GamerTag, 13);
    delete m_coinsLerp.data();
    // In the interface language's digits, as the counting numbers and the game panel show them.
    m_coinsStatic = L::LocalizeCharacters(Utilities::SummarizeTheNumber(s.coins()));
    m_ticketsText = L::GetLocalizedNumber(s.tickets());
    emit headerChanged();
    loadAvatar();

    refreshLevelAndScore();
    // The account's score and level as the server keeps them: the refresh after a match ran
    // while the bar was hidden and no points change reached it, and at start nothing is known.
    fetchProfile();
    // The picture buffer comes after the avatar request, so that first request finds none.
    m_hasPictureBuffer = true;
}

// With a level from 100 to 300, a score of 150 gives 50 / 200, so 25. Scores outside the level are
// held at 0 or 100, and the fraction is cut off. The subtraction runs in 64 bits so that extreme
// scores cannot overflow.
int BottomNavEventManager::LevelProgress(int score, int currentLevelScore, int nextLevelScore)
{
    const qint64 range = qint64(nextLevelScore) - currentLevelScore;
    if (range <= 0)
        return 0; // no next level known yet
    const double progress = double(qint64(score) - currentLevelScore) / double(range) * 100.0;
    return int(std::clamp(progress, 0.0, 100.0));
}

void BottomNavEventManager::refreshLevelAndScore()
{
    m_levelText = L::GetLocalizedNumber(U::Level);
    if (m_active) {
        const int sliderFrom = sliderScore();
        // The count goes on from the number on screen; its text is in the language's digits.
        const int scoreFrom
            = m_scoresLerp ? m_scoresLerp->value() : Utilities::Numbers::ParseNumber(m_scoresStatic);
        delete m_sliderLerp.data();
        delete m_scoresLerp.data();
        m_sliderLerp = Utilities::Lerp::LerpSliderValue(
            this, sliderFrom, LevelProgress(U::Score, U::CurrentLevelScore, U::NextLevelScore));
        m_scoresLerp = Utilities::Lerp::LerpTextValue(this, scoreFrom, U::Score, false);
        connect(m_sliderLerp, &ValueLerp::valueChanged, this, &BottomNavEventManager::headerChanged);
        connect(m_scoresLerp, &TextValueLerp::textChanged, this, &BottomNavEventManager::headerChanged);
    }
    emit headerChanged();
}

QString BottomNavEventManager::coinsText() const
{
    return m_coinsLerp ? m_coinsLerp->text() : m_coinsStatic;
}

QString BottomNavEventManager::scoresText() const
{
    return m_scoresLerp ? m_scoresLerp->text() : m_scoresStatic;
}

int BottomNavEventManager::sliderScore() const
{
    return m_sliderLerp ? m_sliderLerp->value() : m_sliderStatic;
}

// Coins count from the old to the new amount, while the cups change at once. Score and level are
// not part of this notice, so the profile is fetched again.
void BottomNavEventManager::UpdateTicketsCoins(int, int newTickets, int oldCoins, int newCoins)
{
    delete m_coinsLerp.data();
    m_coinsLerp = Utilities::Lerp::LerpTextValue(this, oldCoins, newCoins, false);
    connect(m_coinsLerp, &TextValueLerp::textChanged, this, &BottomNavEventManager::headerChanged);
    m_ticketsText = L::GetLocalizedNumber(newTickets);
    emit headerChanged();
    fetchProfile();
}

void BottomNavEventManager::fetchProfile()
{
    // Only the newest request's answer (or its retries) updates the header.
    const int request = ++m_profileRequest;
    MenuServices::current().getProfileData(
        this, U::UserId, [this, request](std::optional<AccountData> profile) {
            // If request 5 starts while 4 is still out, the answer to 4 no longer matches and is
            // dropped, its retry included.
            if (request != m_profileRequest)
                return;
            if (!profile) {
                // The retry takes a new number of its own, and retries go on for as long as the
                // newest request comes back empty.
                FrameClock::instance().after(kProfileRetrySeconds, this, [this] { fetchProfile(); });
                return;
            }
            // The shared values must be stored first, since refreshLevelAndScore reads its targets
            // from them. With the bar hidden it updates only the level text.
            U::Score = profile->score;
            U::Level = profile->level;
            U::NextLevelScore = profile->nextLevelScore;
            U::CurrentLevelScore = profile->currentLevelScore;
            refreshLevelAndScore();
        });
}

// Shows the stored picture, then passes its bytes to the hash check, which may call back to show
// the stored picture once more. Without a buffer the check runs with no bytes. showStored is
// captured by value, because the answers may arrive after this function has returned.
void BottomNavEventManager::loadAvatar()
{
    const int request = ++m_avatarRequest;
    const int userId = U::UserId;
    // Step 1: the stored picture, when there is a buffer to show it in.
    auto showStored = [this, userId](std::function<void(std::optional<QByteArray>)> then) {
        if (!m_hasPictureBuffer) {
            if (then)
                then(std::nullopt);
            return;
        }
        MenuServices::current().getAvatar(this, userId, [this, then](std::optional<QByteArray> bytes) {
            if (bytes && !bytes->isEmpty()) {
                QImage picture = QImage::fromData(*bytes);
                // Bytes that do not decode leave the present picture in place, but they still go
                // on to the hash check.
                if (!picture.isNull()) {
                    m_avatar = std::move(picture);
                    emit avatarChanged();
                }
            }
            if (then)
                then(bytes);
        });
    };
    // Step 2: the hash check, which shows the picture again after a download.
    showStored([this, request, userId, showStored](std::optional<QByteArray> bytes) {
        if (request != m_avatarRequest)
            return;
        MenuServices::current().checkAvatarHash(this, userId, bytes, [showStored] { showStored(nullptr); });
    });
}

void BottomNavEventManager::RefreshPicture()
{
    loadAvatar();
}

void BottomNavEventManager::SetShadowBack(bool shown)
{
    if (m_shadowBack == shown)
        return;
    m_shadowBack = shown;
    emit shadowBackChanged();
}

// The back shadow belongs to the main menu only, and is set before the router is told of the page.
void BottomNavEventManager::OpenPage(const QString &page)
{
    SetShadowBack(page == Config::PAGE_MAIN_MENU);
    SharedResources::Audio::PlayTabButtonSound();
    SharedResources::OnPageSelected(page);
}

void BottomNavEventManager::OpenLumeno()
{
    OpenPage(Config::PAGE_MAIN_MENU);
}
void BottomNavEventManager::OpenFriends()
{
    OpenPage(Config::PAGE_FRIENDS);
}
void BottomNavEventManager::OpenStore()
{
    OpenPage(Config::PAGE_STORE);
}
void BottomNavEventManager::OpenProfile()
{
    OpenPage(Config::PAGE_PROFILE);
}
void BottomNavEventManager::OpenLottery()
{
    OpenPage(Config::PAGE_LEADER_BOARD);
}

void BottomNavEventManager::OpenTab(const QString &tab)
{
    // The lock is checked here and not in the Open functions, so a direct call to one of those
    // opens its page even when the tab is locked.
    if (!IsTabClickable(tab))
        return;
    if (tab == QLatin1String("Lumeno"))
        OpenLumeno();
    else if (tab == QLatin1String("Friends"))
        OpenFriends();
    else if (tab == QLatin1String("Store"))
        OpenStore();
    else if (tab == QLatin1String("Profile"))
        OpenProfile();
    else if (tab == QLatin1String("Prizes"))
        OpenLottery();
}

void BottomNavEventManager::showBubble(const QString &which, const QString &text)
{
    // Position, text and alignment share one notify signal, so all three are set before it is
    // emitted.
    m_bubble = which;
    m_bubbleText = text;
    m_bubbleAlignRight = SharedData::UserData::Language == QLatin1String("FA");
    emit bubbleChanged();
}

void BottomNavEventManager::ShowCoinHelp()
{
    showBubble(QStringLiteral("right"), L::GetLocalizedValue(QStringLiteral("hintHeaderCoin")));
}

void BottomNavEventManager::ShowTicketHelp()
{
    showBubble(QStringLiteral("center"),
        Utilities::LocalizedFulfill(
            QStringLiteral("hintHeaderTicket"), L::GetLocalizedNumber(SharedData::TicketTimeCharge)));
}

void BottomNavEventManager::HideHelp()
{
    // An empty position means that no bubble is open. The back-key handler relies on this too,
    // which is why closing clears it.
    if (m_bubble.isEmpty())
        return;
    m_bubble.clear();
    emit bubbleChanged();
}

} // namespace lumeno
