#pragma once
// The player card: one dialog for the whole run that shows another player's public profile over
// whatever page is open (avatar, gamer tag, score, level and its bar, bio) and the friendship
// between the signed-in player and that player, with the buttons that move it on. Holders of the
// "ADMIN" or "MODERATOR" permission also get the moderation buttons, never on their own card.
// Every Show rebinds the card to the new player, so a fetch, a picture or an action that comes
// back for a player no longer shown is dropped, and a button always acts on the player shown.

#include "shell/dialogs/BaseDialog.h"
#include "shell/router/ShellServices.h"

#include <QImage>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace lumeno {

struct AccountData;

class ProfileDialog : public BaseDialog, public PlayerCardDialog
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int playerId READ playerId NOTIFY cardChanged)
    Q_PROPERTY(QString gamerTag READ gamerTag NOTIFY cardChanged)
    Q_PROPERTY(QString scoreText READ scoreText NOTIFY cardChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY cardChanged)
    Q_PROPERTY(QString bio READ bio NOTIFY cardChanged)
    Q_PROPERTY(bool bioVisible READ bioVisible NOTIFY cardChanged)
    // "" (no icon), "friends", "pending" or "blocked".
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY cardChanged)
    Q_PROPERTY(double levelProgress READ levelProgress NOTIFY progressChanged)
    Q_PROPERTY(bool slidingAreaVisible READ slidingAreaVisible NOTIFY cardChanged)
    Q_PROPERTY(QImage avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(bool avatarVisible READ avatarVisible NOTIFY avatarChanged)
    Q_PROPERTY(bool addVisible READ addVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool removeVisible READ removeVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool blockVisible READ blockVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool acceptVisible READ acceptVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool rejectVisible READ rejectVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool blockPanelVisible READ blockPanelVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool unblockVisible READ unblockVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool blockedNoticeVisible READ blockedNoticeVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool warnVisible READ warnVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool kickVisible READ kickVisible NOTIFY buttonsChanged)
    Q_PROPERTY(bool muteVisible READ muteVisible NOTIFY buttonsChanged)

public:
    static constexpr double kRetrySeconds = 1.0;
    static constexpr double kBarStep = 0.01;
    static constexpr double kBarTolerance = 0.001;
    static constexpr double kToastSeconds = 3.0;

    // The friendship buttons, in the order of the card's layout.
    enum Button { AddFriend, RemoveFriend, BlockFriend, ButtonAccept, ButtonReject, UnBlock, ButtonCount };

    static ProfileDialog *instance();
    static ProfileDialog *create(QQmlEngine *, QJSEngine *);
    // Makes the card, installs it as the PlayerCardDialog service and gives it the back key.
    static void install();

    void Show(int playerId, std::function<void()> closeDialogAction) override;
    bool GetVisibility() override { return IsShowing(); }
    void Dismiss() override { Hide(); }

    // How full the level bar ends: (score − current level score) ÷ (next − current), clamped to
    // 0..1; equal level bounds give a full bar.
    static double LevelTarget(const AccountData &account);

    Q_INVOKABLE void pressBack();
    Q_INVOKABLE void pressAdd();
    Q_INVOKABLE void pressRemove();
    Q_INVOKABLE void pressAccept();
    Q_INVOKABLE void pressReject();
    Q_INVOKABLE void pressBlock();
    Q_INVOKABLE void pressUnblock();
    Q_INVOKABLE void pressWarn();
    Q_INVOKABLE void pressKick();
    Q_INVOKABLE void pressMute();

    int playerId() const { return m_playerId; }
    QString gamerTag() const { return m_gamerTag; }
    QString scoreText() const { return m_scoreText; }
    QString levelText() const { return m_levelText; }
    QString bio() const { return m_bio; }
    bool bioVisible() const { return m_bioVisible; }
    QString statusIcon() const { return m_statusIcon; }
    double levelProgress() const { return m_progress; }
    double levelTarget() const { return m_target; }
    bool barMoving() const { return m_barMoving; }
    bool slidingAreaVisible() const { return m_slidingArea; }
    QImage avatar() const { return m_avatar; }
    bool avatarVisible() const { return !m_avatar.isNull(); }
    bool buttonVisible(Button b) const { return m_buttons[b]; }
    bool addVisible() const { return m_buttons[AddFriend]; }
    bool removeVisible() const { return m_buttons[RemoveFriend]; }
    bool blockVisible() const { return m_buttons[BlockFriend]; }
    bool acceptVisible() const { return m_buttons[ButtonAccept]; }
    bool rejectVisible() const { return m_buttons[ButtonReject]; }
    bool unblockVisible() const { return m_buttons[UnBlock]; }
    bool blockPanelVisible() const { return m_blockPanel; }
    bool blockedNoticeVisible() const { return m_blockedNotice; }
    bool warnVisible() const { return m_warn; }
    bool kickVisible() const { return m_kick; }
    bool muteVisible() const { return m_mute; }

    // Hidden, unbound and empty (tests start from here).
    void resetForTests();

signals:
    void cardChanged();
    void progressChanged();
    void avatarChanged();
    void buttonsChanged();

private:
    enum class Action { Add, Remove, Accept, Reject, Block, Unblock };
    enum class Moderation { Warn, Kick, Mute };

    ProfileDialog();
    bool current(quint64 showing) const { return IsShowing() && showing == m_showing; }
    void resetDisplay();
    void hideFriendshipButtons();
    void applyAccount(const AccountData &account);
    void UpdateLevelProgress(double targetValue);
    void onFrame();

    QCoro::Task<> GetAccountDetails(quint64 showing);
    QCoro::Task<> SetAvatarPicture(quint64 showing);
    QCoro::Task<> runFriendship(Action action, int friendId, quint64 showing);
    QCoro::Task<> runModeration(Moderation kind, int userId);
    void askModeration(Moderation kind);

    quint64 m_showing = 0;
    int m_playerId = 0;
    std::function<void()> m_closeAction;

    QString m_gamerTag;
    QString m_scoreText;
    QString m_levelText;
    QString m_bio;
    bool m_bioVisible = true;
    QString m_statusIcon;
    double m_progress = 0.0;
    double m_target = 0.0;
    bool m_barMoving = false;
    bool m_slidingArea = false;
    QImage m_avatar;
    bool m_buttons[ButtonCount] = {};
    bool m_blockPanel = false;
    bool m_blockedNotice = false;
    bool m_warn = false;
    bool m_kick = false;
    bool m_mute = false;
};

} // namespace lumeno
