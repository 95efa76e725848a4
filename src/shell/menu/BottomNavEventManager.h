#pragma once
// The bottom navigation bar and the information header above the pages: one for the whole run.
// It follows the router: it shows itself on the pages that have it when their scene comes on
// screen, and locks the tab of the page that is selected.
// Showing it refreshes its labels, the header (gamer tag, coins, cups, level, score and the
// level bar) and the avatar, and subscribes it to the account's point changes; hiding it
// unsubscribes.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace lumeno {

class TextValueLerp;
class ValueLerp;

class BottomNavEventManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(bool duplicate READ isDuplicate CONSTANT)
    Q_PROPERTY(QStringList lockedTabs READ lockedTabs NOTIFY tabsChanged)
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY labelsChanged)
    Q_PROPERTY(QString gamerTag READ gamerTag NOTIFY headerChanged)
    Q_PROPERTY(QString coinsText READ coinsText NOTIFY headerChanged)
    Q_PROPERTY(QString ticketsText READ ticketsText NOTIFY headerChanged)
    Q_PROPERTY(QString scoresText READ scoresText NOTIFY headerChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY headerChanged)
    Q_PROPERTY(int sliderScore READ sliderScore NOTIFY headerChanged)
    Q_PROPERTY(bool shadowBack READ shadowBack NOTIFY shadowBackChanged)
    // "" (no bubble), "left", "center" or "right".
    Q_PROPERTY(QString bubble READ bubble NOTIFY bubbleChanged)
    Q_PROPERTY(QString bubbleText READ bubbleText NOTIFY bubbleChanged)
    Q_PROPERTY(bool bubbleAlignRight READ bubbleAlignRight NOTIFY bubbleChanged)
    Q_PROPERTY(QImage avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(bool avatarLoaded READ avatarLoaded NOTIFY avatarChanged)

public:
    explicit BottomNavEventManager(QObject *parent = nullptr);
    ~BottomNavEventManager() override;

    static inline BottomNavEventManager *bottomNavEventManager = nullptr;

    // Shows or hides the bar together with its header.
    Q_INVOKABLE void SetActive(bool state);
    bool isActive() const { return m_active; }
    bool isDuplicate() const { return m_duplicate; }

    Q_INVOKABLE void SetTabClickable(const QString &tab, bool clickable);
    Q_INVOKABLE bool IsTabClickable(const QString &tab) const { return !m_locked.contains(tab); }
    QStringList lockedTabs() const { return QStringList(m_locked.begin(), m_locked.end()); }

    // The five tabs.
    Q_INVOKABLE void OpenLumeno();
    Q_INVOKABLE void OpenFriends();
    Q_INVOKABLE void OpenStore();
    Q_INVOKABLE void OpenProfile();
    Q_INVOKABLE void OpenLottery();
    // A tab by its object name ("Friends", "Store", "Profile", "Lumeno", "Prizes").
    Q_INVOKABLE void OpenTab(const QString &tab);
    void OpenPage(const QString &page);

    // Help buttons of the header; the dimming layer hides the bubble.
    Q_INVOKABLE void ShowCoinHelp();
    Q_INVOKABLE void ShowTicketHelp();
    Q_INVOKABLE void ShowScoreHelp() { }
    Q_INVOKABLE void HideHelp();

    // Reloads the avatar (after the own profile changed it).
    Q_INVOKABLE void RefreshPicture();
    void SetShadowBack(bool shown);

    // Old cups, new cups, old coins, new coins.
    void UpdateTicketsCoins(int oldTickets, int newTickets, int oldCoins, int newCoins);

    QVariantMap labels() const { return m_labels; }
    QString gamerTag() const { return m_gamerTag; }
    QString coinsText() const;
    QString ticketsText() const { return m_ticketsText; }
    QString scoresText() const;
    QString levelText() const { return m_levelText; }
    int sliderScore() const;
    bool shadowBack() const { return m_shadowBack; }
    QString bubble() const { return m_bubble; }
    QString bubbleText() const { return m_bubbleText; }
    bool bubbleAlignRight() const { return m_bubbleAlignRight; }
    QImage avatar() const { return m_avatar; }
    bool avatarLoaded() const { return !m_avatar.isNull(); }

    // The level bar's target: how far the score is between this level and the next, 0..100.
    static int LevelProgress(int score, int currentLevelScore, int nextLevelScore);

    static constexpr double kProfileRetrySeconds = 1.0;

signals:
    void activeChanged();
    void tabsChanged();
    void labelsChanged();
    void headerChanged();
    void shadowBackChanged();
    void bubbleChanged();
    void avatarChanged();

private:
    void onShown();
    void lockTabFor(const QString &page);
    void refreshLevelAndScore();
    void fetchProfile();
    void loadAvatar();
    void showBubble(const QString &which, const QString &text);

    bool m_active = false;
    bool m_duplicate = false;
    QSet<QString> m_locked;
    QVariantMap m_labels;
    QString m_gamerTag;
    QString m_coinsStatic;
    QPointer<TextValueLerp> m_coinsLerp;
    QString m_ticketsText;
    QString m_scoresStatic = QStringLiteral("0");
    QPointer<TextValueLerp> m_scoresLerp;
    QPointer<ValueLerp> m_sliderLerp;
    int m_sliderStatic = 0;
    QString m_levelText;
    bool m_shadowBack = true;
    QString m_bubble;
    QString m_bubbleText;
    bool m_bubbleAlignRight = false;
    QImage m_avatar;
    bool m_hasPictureBuffer = false;
    int m_avatarRequest = 0;
    int m_profileRequest = 0;
};

} // namespace lumeno
