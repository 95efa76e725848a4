/*
 * Runs the main menu page: its game cards, the counts of active players, the start of a match and
 * the links to other pages. The constructor fills the header texts and the sound settings, and
 * start() follows a frame later to build the cards and set off the repeating refresh. Player
 * counts arrive asynchronously in m_latest, and onFrame() turns changes into texts. A card or
 * "play again" goes through openGame() and startGame() to connectWith(), which the offer to go
 * back to a match calls directly. The static s_current points at the page in use, so that panel()
 * can serve whichever page exists.
 */
#include "shell/menu/MainMenuEventManager.h"

#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/GameCatalogue.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "shell/utilities/Utilities.h"
#include "startup/Config.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QPointer>

#include <utility>

namespace lumeno {

namespace {
using A = SharedResources::Audio;
using L = LocalizationManager;

// Both settings are stored as numbers: 0 counts as not chosen yet and is turned into 1, 1 is on,
// and any other value is off.
const QString kSound = QStringLiteral("canPlaySound");
const QString kMusic = QStringLiteral("canPlayMusic");
} // namespace

namespace {
// Cards of the panel after the games: free, and shown only when the server offers them.
const QStringList kExtraCards = { QStringLiteral("GhanGhan"), QStringLiteral("Palette") };
// Stands in for the catalogue's cardArt, which these cards have no entry to take it from.
const QHash<QString, QString> kExtraCardArt
    = { { QStringLiteral("GhanGhan"), QStringLiteral("game_ghanghan") },
          { QStringLiteral("Palette"), QStringLiteral("game_palette") } };

// The order here is the order of the cards on the page: catalogue games first, then the extra
// cards.
QStringList cardKeys()
{
    QStringList keys;
    for (const GameInfo *game : GameCatalogue::menuCards())
        keys.append(game->keyString());
    return keys + kExtraCards;
}

// The position in this list is also the index into m_latest and m_shown, so the order has to stay
// fixed for the whole run. Sorting makes it independent of the catalogue's own order.
QStringList activeKeys()
{
    QStringList keys = GameCatalogue::keys();
    keys.sort();
    keys.prepend(QStringLiteral("Total"));
    return keys;
}
} // namespace

// The returned object lives for the whole run and holds no page itself. It looks up s_current on
// each call, so a caller may keep the reference while pages come and go; with no page it reports
// closed and close() does nothing.
MainMenuPanel &MainMenuEventManager::panel()
{
    // The game panel of the main menu on screen, if there is one.
    class Panel : public MainMenuPanel
    {
    public:
        // The chat-room panel counts as the page's panel: the back key closes it first.
        bool isOpen() override
        {
            return s_current && (MenuServices::current().chatRoomOpen() || s_current->check());
        }
        void close() override
        {
            if (!s_current)
                return;
            // One call closes one layer: with the chat room open, a game panel that is also open
            // stays open until the next call.
            if (MenuServices::current().chatRoomOpen())
                MenuServices::current().closeChatRoom();
            else
                s_current->Close(false);
        }
    };
    static Panel panel;
    return panel;
}

// Must stay below kExtraCards: globals of one source file are initialised from top to bottom, and
// cardKeys() reads that list. The catalogue is called during static initialisation too, so it must
// be usable that early.
const QStringList MainMenuEventManager::kCardKeys = cardKeys();

const QStringList MainMenuEventManager::kActiveKeys = activeKeys();

MainMenuEventManager::MainMenuEventManager(QObject *parent)
    : QObject(parent)
{
    // The newest page takes over, even if the previous one has not been destroyed yet.
    s_current = this;

    // When the scene is created.
    MenuServices &s = MenuServices::current();
    m_coinsText = CoinsText(s.coins());
    m_cupsText = L::GetLocalizedNumber(s.tickets());
    applySoundSettings();
    const QString language = s.language();
    SharedData::UserData::Language = language.isEmpty() ? Config::DEFAULT_LANGUAGE_CODE : language;

    connect(&FrameClock::instance(), &FrameClock::frame, this, &MainMenuEventManager::onFrame);
    // The page starts once its QML has been built, in the next frame.
    FrameClock::instance().after(0.0, this, [this] { start(); });
}

MainMenuEventManager::~MainMenuEventManager()
{
    // A page destroyed after its successor was created must not clear the successor's pointer.
    if (s_current == this)
        s_current = nullptr;
}

// Below 1000 the full number is shown in localized digits. From 1000 on, the last character of the
// short form is taken as the unit and only the part before it is localized: a short form "1.5K"
// would be split into 1.5 and "K". If that part does not parse as a number, it is shown unchanged.
QString MainMenuEventManager::CoinsText(int coins)
{
    if (coins < 1000)
        return L::GetLocalizedNumber(coins);
    const QString shortForm = Utilities::SummarizeTheNumber(coins);
    const QString unit = shortForm.right(1);
    bool ok = false;
    const float number = shortForm.chopped(1).toFloat(&ok);
    return (ok ? L::GetLocalizedNumber(number) : shortForm.chopped(1)) + unit;
}

// Writes the defaults first and reads the settings again afterwards, so a first run ends with both
// flags on. The music is started from here only when its setting was still 0.
void MainMenuEventManager::applySoundSettings()
{
    MenuServices &s = MenuServices::current();
    if (s.intPref(kSound) == 0)
        s.setIntPref(kSound, 1);
    SharedData::CanPlaySound = s.intPref(kSound) == 1;
    if (s.intPref(kMusic) == 0) {
        s.setIntPref(kMusic, 1);
        A::PlayBackGroundMainMenuMusic();
    }
    SharedData::CanPlayMusic = s.intPref(kMusic) == 1;
}

void MainMenuEventManager::start()
{
    MenuServices::current().refreshAccount();
    buildCards();
    scheduleRefresh(kFirstRefreshSeconds);
    // "Play again" on the last result: the same game, through the same handler as its card.
    MatchState &match = MatchState::instance();
    // takePlayAgain() stands first so that the request is taken even when no started game is
    // stored.
    if (match.takePlayAgain() && !match.startedGame().isEmpty())
        openGame(match.startedGame());
    // The signal reports later changes only, so offerReturn() is also called once by hand for a
    // return that was already pending when the page was built.
    connect(&match, &MatchState::returnChanged, this, &MainMenuEventManager::offerReturn);
    offerReturn();
}

// Brings the question in line with the return step. Offered and NoConnection ask, with different
// texts; None takes down a question still open; another step, such as Trying, just forgets the
// remembered text. A game the catalogue does not know is never asked about.
void MainMenuEventManager::offerReturn()
{
    MatchState &match = MatchState::instance();
    const MatchState::Return step = match.returnStep();
    const GameInfo *game = GameCatalogue::byKey(match.returnGame());
    if ((step != MatchState::Return::Offered && step != MatchState::Return::NoConnection) || !game) {
        // The match has ended (or the player answered): a question still open goes.
        if (step == MatchState::Return::None && !m_returnQuestion.isEmpty())
            MenuServices::current().dismissQuestion(m_returnQuestion);
        m_returnQuestion.clear();
        return;
    }
    const QString question = L::GetLocalizedValue(
        step == MatchState::Return::Offered ? L::Keys::ReturnToMatch : L::Keys::ReturnToMatchNoConnection);
    // Kept because dismissQuestion() identifies the question by its text.
    m_returnQuestion = question;
    // The dialog is shared and may outlive the page: the answers must not need this object.
    const int prepareCode = game->prepareCode;
    MenuServices::current().askYesNo(
        question,
        [prepareCode] {
            MatchState::instance().setReturn(MatchState::Return::Trying);
            connectWith(prepareCode);
        },
        [] { MatchState::instance().setReturn(MatchState::Return::None); });
}

// Rebuilds the whole list. A key without a catalogue entry makes a free card: its title is looked
// up under the key itself, its picture comes from kExtraCardArt and it has no cup. Hidden cards
// stay in the list with "shown" false. AvailableGames is read here, so a later change to it shows
// only after another build.
void MainMenuEventManager::buildCards()
{
    m_cards.clear();
    for (const QString &key : kCardKeys) {
        const GameInfo *game = GameCatalogue::byKey(key);
        const bool free = !game;
        QVariantMap card;
        card.insert(QStringLiteral("key"), key);
        card.insert(
            QStringLiteral("title"), L::GetLocalizedValue(game ? QString::fromLatin1(game->titleKey) : key));
        card.insert(
            QStringLiteral("picture"), game ? QString::fromLatin1(game->cardArt) : kExtraCardArt.value(key));
        card.insert(QStringLiteral("cupLabel"), L::GetLocalizedValue(QStringLiteral("Cup")));
        card.insert(QStringLiteral("showCup"), !free);
        card.insert(QStringLiteral("fee"),
            free ? L::GetLocalizedValue(QStringLiteral("Free")) : L::GetLocalizedNumber(1));
        card.insert(QStringLiteral("shown"), !free || SharedData::AvailableGames.contains(key));
        m_cards.append(card);
    }
    emit cardsChanged();
}

// Each run schedules the next one, without waiting for the answers to its requests. Call it once
// per page: a second call would start a second chain beside the first.
void MainMenuEventManager::scheduleRefresh(double seconds)
{
    FrameClock::instance().after(seconds, this, [this] {
        refreshActivePlayers();
        // While the question to go back stands, the account says whether the match still runs;
        // once it has ended the question goes and the header shows what the match gave.
        const MatchState::Return step = MatchState::instance().returnStep();
        if (step == MatchState::Return::Offered || step == MatchState::Return::NoConnection)
            MenuServices::current().refreshAccount();
        scheduleRefresh(kRefreshSeconds);
    });
}

void MainMenuEventManager::refreshActivePlayers()
{
    MenuServices::current().getActivePlayers(this, [this](std::optional<QMap<QString, int>> players) {
        // Without an answer the last known counts stay; in an answer, a key that is missing counts
        // as 0.
        if (!players)
            return;
        for (int i = 0; i < kActiveKeys.size(); ++i)
            m_latest[i] = players->value(kActiveKeys[i], 0);
    });
}

// Gives the count already turned into text, not the newest one received. An unknown key, or one
// not shown yet, gives 0.
int MainMenuEventManager::activeCount(const QString &key) const
{
    const qsizetype i = kActiveKeys.indexOf(key);
    return i < 0 || !m_shown[i] ? 0 : *m_shown[i];
}

void MainMenuEventManager::onFrame()
{
    bool changed = false;
    for (int i = 0; i < kActiveKeys.size(); ++i) {
        // m_shown is an optional: while it is empty it differs from any number, so even a count of
        // 0 gets its text the first time. After that, equal counts are skipped and no text is
        // rebuilt.
        if (m_shown[i] == m_latest[i])
            continue;
        m_shown[i] = m_latest[i];
        m_activeTexts.insert(kActiveKeys[i], L::GetLocalizedNumber(m_latest[i]));
        changed = true;
    }
    if (changed)
        emit activeTextsChanged();
}

void MainMenuEventManager::openDotsAndBoxes()
{
    openGame(Config::GAME_NAME_DOTS_AND_BOXES);
}
void MainMenuEventManager::openConnectFour()
{
    openGame(Config::GAME_NAME_CONNECT_4);
}
void MainMenuEventManager::openTapFast()
{
    openGame(Config::GAME_NAME_TAP_FAST);
}
void MainMenuEventManager::openBrainWars()
{
    openGame(Config::GAME_NAME_BATTLE_BRAINS);
}
void MainMenuEventManager::openQuizwars()
{
    openGame(Config::GAME_NAME_QUIZWARS);
}
void MainMenuEventManager::openMensch()
{
    openGame(Config::GAME_NAME_MENSCH);
}

void MainMenuEventManager::openGame(const QString &key)
{
    // Only the games with a card and a prepare code can be started from here.
    const GameInfo *game = GameCatalogue::byKey(key);
    // The hint key is required as well, because startGame() looks up its message with it.
    if (!game || game->menuCard < 0 || game->prepareCode == 0 || !game->hintKey)
        return;
    startGame(*game);
}

void MainMenuEventManager::startGame(const GameInfo &game)
{
    MenuServices &s = MenuServices::current();
    // Checked before anything is recorded, so a player without tickets goes to the store and the
    // previously started game stays as it was.
    if (s.tickets() <= 0) {
        s.showGoToStore();
        return;
    }
    A::PlayTabButtonSound();
    MatchState &match = MatchState::instance();
    // Remembered so that start() can open the same game again when "play again" is chosen on the
    // result.
    match.setStartedGame(game.keyString());
    match.setPlayAgain(false);
    const QString pref = QString::fromLatin1(game.openHintKey);
    const int prepareCode = game.prepareCode;
    // 1 means the hint was already confirmed for this game. It is written in the message's answer
    // below, so the hint keeps coming until it has been confirmed once.
    if (s.intPref(pref) == 1) {
        connectWith(prepareCode);
        return;
    }
    // The dialog is shared and may outlive the page: the answer must not need this object.
    s.showMessage(L::GetLocalizedValue(QString::fromLatin1(game.hintKey)), [pref, prepareCode] {
        connectWith(prepareCode);
        MenuServices::current().setIntPref(pref, 1);
    });
}

// Uses nothing of the page, so dialog answers can call it after the page is gone. The old match
// and connection are cleared first; done after setupNetwork(), the disconnect would hit the new
// connection. The stored credentials form the handshake, and the prepare code tells the server
// which game is wanted.
void MainMenuEventManager::connectWith(int prepareCode)
{
    MenuServices &s = MenuServices::current();
    s.resetMatch();
    s.disconnectPipeline();
    DataClass handshake = s.loadCredentials();
    handshake.request = Codes::REQUEST_AUTHENTICATE_SESSION;
    handshake.subRequest = prepareCode;
    s.showWaiting();
    s.setupNetwork(handshake);
}

void MainMenuEventManager::selectPage(const QString &page)
{
    A::PlayTabButtonSound();
    SharedResources::OnPageSelected(page);
}

void MainMenuEventManager::openLeaderboard()
{
    selectPage(Config::PAGE_LEADER_BOARD);
}
void MainMenuEventManager::openSetting()
{
    selectPage(Config::PAGE_SETTINGS);
}
void MainMenuEventManager::openAboutUs()
{
    selectPage(Config::PAGE_ABOUT_US);
}

void MainMenuEventManager::sendEmail()
{
    A::PlayTabButtonSound();
    MenuServices::current().openUrl(Config::EMAIL_INTENT_URI);
}

void MainMenuEventManager::openTelegramSupport()
{
    A::PlayTabButtonSound();
    MenuServices::current().openUrl(Config::TELEGRAM_SUPPORT_INTENT_URI);
}

void MainMenuEventManager::openLumenoNews()
{
    A::PlayTabButtonSound();
    // The language code is appended in lower case: "FA" ends the address with "fa".
    MenuServices::current().openUrl(Config::EULA_LINK + SharedData::UserData::Language.toLower());
}

void MainMenuEventManager::openDialogMenu()
{
    A::PlayTabButtonSound();
    if (!m_dialogMenuOpen) {
        m_dialogMenuOpen = true;
        emit dialogMenuChanged();
    }
}

void MainMenuEventManager::closeButton()
{
    A::PlayTabButtonSound();
    if (m_dialogMenuOpen) {
        m_dialogMenuOpen = false;
        emit dialogMenuChanged();
    }
}

void MainMenuEventManager::playPressed()
{
    A::PlayTabButtonSound();
    // The press is heard at once and the panel follows after the delay. A second press within it
    // does no harm, since Close() ignores a state already reached.
    FrameClock::instance().after(kPanelDelaySeconds, this, [this] { Close(true); });
}

void MainMenuEventManager::homePressed()
{
    A::PlayTabButtonSound();
    FrameClock::instance().after(kPanelDelaySeconds, this, [this] { Close(false); });
}

void MainMenuEventManager::openChatRoom()
{
    MenuServices::current().openChatRoom();
}

void MainMenuEventManager::menuPressed()
{
    // The shared dialog's buttons run this page's own operations while it is the page on screen.
    if (Dialogs::DialogMainMenu *dialog = Dialogs::dialogMainMenu) {
        using D = Dialogs::DialogMainMenu;
        const std::pair<const QString *, void (MainMenuEventManager::*)()> links[] = {
            { &D::BUTTON_LEADERBOARD, &MainMenuEventManager::openLeaderboard },
            { &D::BUTTON_SETTING, &MainMenuEventManager::openSetting },
            { &D::BUTTON_ABOUT_US, &MainMenuEventManager::openAboutUs },
            { &D::BUTTON_SUPPORT_EMAIL, &MainMenuEventManager::sendEmail },
            { &D::BUTTON_SUPPORT_TELEGRAM, &MainMenuEventManager::openTelegramSupport },
            { &D::BUTTON_NEWS, &MainMenuEventManager::openLumenoNews },
        };
        // Bound anew on each press, so the buttons act on the page that opened the dialog. The
        // dialog can outlive that page; the QPointer then turns null and the button does nothing.
        for (const auto &[button, operation] : links)
            dialog->Bind(*button, [page = QPointer(this), operation] {
                if (page)
                    (page->*operation)();
            });
    }
    // Without the shared main-menu dialog the page's own menu panel stands in for it.
    if (!MenuServices::current().showMainMenuDialog() && !m_dialogMenuOpen) {
        m_dialogMenuOpen = true;
        emit dialogMenuChanged();
    }
    A::PlayTabButtonSound();
}

// Sets the panel to the given state: true opens it, false closes it. The signal is sent on a real
// change only.
void MainMenuEventManager::Close(bool open)
{
    if (m_panelOpen == open)
        return;
    m_panelOpen = open;
    emit panelChanged();
}

} // namespace lumeno
