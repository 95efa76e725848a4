#pragma once
// The controller of the "main_menu" page: coins and cups, the game panel with one card per
// game, the live count of active players, the first-time hint of each game, the start of a
// match over the pipeline, and the links of the page. Created by the page's QML, it lives and
// dies with the page.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace lumeno {

struct GameInfo;
class MainMenuPanel;

class MainMenuEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString coinsText READ coinsText NOTIFY pointsChanged)
    Q_PROPERTY(QString cupsText READ cupsText NOTIFY pointsChanged)
    Q_PROPERTY(bool panelOpen READ check NOTIFY panelChanged)
    Q_PROPERTY(bool dialogMenuOpen READ dialogMenuOpen NOTIFY dialogMenuChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // Game key ("Total", "BattleBrains", …) → the count on screen as a localized number.
    Q_PROPERTY(QVariantMap activeTexts READ activeTexts NOTIFY activeTextsChanged)

public:
    // The game cards in panel order: the catalogue's games, then the two free cards.
    static const QStringList kCardKeys;
    // The active-player keys of the server's reply, total first.
    static const QStringList kActiveKeys;

    explicit MainMenuEventManager(QObject *parent = nullptr);
    ~MainMenuEventManager() override;

    // The page on screen now, if any.
    static MainMenuEventManager *current() { return s_current; }
    // The router's MainMenuPanel service: the game panel of the menu on screen.
    static MainMenuPanel &panel();

    QString coinsText() const { return m_coinsText; }
    QString cupsText() const { return m_cupsText; }
    bool dialogMenuOpen() const { return m_dialogMenuOpen; }
    QVariantList cards() const { return m_cards; }
    QVariantMap activeTexts() const { return m_activeTexts; }
    int activeCount(const QString &key) const;

    // The coins as the menu shows them: localized below 1000, the short form from 1000 on.
    static QString CoinsText(int coins);

    // The game buttons.
    Q_INVOKABLE void openDotsAndBoxes();
    Q_INVOKABLE void openConnectFour();
    Q_INVOKABLE void openTapFast();
    Q_INVOKABLE void openBrainWars();
    Q_INVOKABLE void openQuizwars();
    Q_INVOKABLE void openMensch();
    // The handler of a card by its key (the six games; others do nothing).
    Q_INVOKABLE void openGame(const QString &key);

    // Links.
    Q_INVOKABLE void openLeaderboard();
    Q_INVOKABLE void openSetting();
    Q_INVOKABLE void openAboutUs();
    Q_INVOKABLE void sendEmail();
    Q_INVOKABLE void openTelegramSupport();
    Q_INVOKABLE void openLumenoNews();
    Q_INVOKABLE void openDialogMenu();
    Q_INVOKABLE void closeButton();
    // The chat-room button: the room's panel over this page.
    Q_INVOKABLE void openChatRoom();

    // PlayButton, homeButton, menuButton.
    Q_INVOKABLE void playPressed();
    Q_INVOKABLE void homePressed();
    Q_INVOKABLE void menuPressed();

    // For the back key: whether the game panel is shown, and showing or hiding it.
    Q_INVOKABLE bool check() const { return m_panelOpen; }
    Q_INVOKABLE void Close(bool open);

    // The refresh of the active players (also run by the page's timer).
    void refreshActivePlayers();

    static constexpr double kPanelDelaySeconds = 0.2;
    static constexpr double kFirstRefreshSeconds = 1.0;
    static constexpr double kRefreshSeconds = 10.0;

signals:
    void pointsChanged();
    void panelChanged();
    void dialogMenuChanged();
    void cardsChanged();
    void activeTextsChanged();

private:
    void applySoundSettings();
    void start();
    void buildCards();
    void scheduleRefresh(double seconds);
    void onFrame();
    void startGame(const GameInfo &game);
    // After a pipeline lost mid-match: asks whether to go back to it.
    void offerReturn();
    QString m_returnQuestion; // the question to go back, while it may be on screen
    static void connectWith(int prepareCode);
    void selectPage(const QString &page);

    static inline MainMenuEventManager *s_current = nullptr;

    QString m_coinsText;
    QString m_cupsText;
    bool m_panelOpen = false;
    bool m_dialogMenuOpen = false;
    QVariantList m_cards;
    QVariantMap m_activeTexts;
    QList<int> m_latest = QList<int>(kActiveKeys.size(), 0);
    QList<std::optional<int>> m_shown = QList<std::optional<int>>(kActiveKeys.size());
};

} // namespace lumeno
