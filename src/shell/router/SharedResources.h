#pragma once
// The application shell: one object from the first scene to the end of the run. It owns the
// page router (the current page, page switches, the scene load behind a fade, the back key) and
// is the pipeline's main listener. What follows the page (the music, the bottom bar, the
// dialogs) listens to its signals; what it asks of the layers above it goes through the
// services of ShellServices.h.

#include "net/DataTransportDriver.h"

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

class QQmlEngine;
class QJSEngine;

namespace lumeno {

class SharedResources : public QObject,
                        public DataTransportDriver::IMessageReceivedListener,
                        public DataTransportDriver::IConnectionStateListener
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool faderVisible READ faderVisible NOTIFY faderChanged)
    Q_PROPERTY(QColor faderColor READ faderColor NOTIFY faderChanged)

public:
    class SceneLoader;
    class Audio;
    class Toast;
    // The shared dialogs (shell/dialogs), made once for the run by DialogKit::install.
    class YesOrNoDialog;
    class MessageDialog;
    class WaitingDialog;
    class UpdateDialog;
    static inline YesOrNoDialog *yesOrNoDialog = nullptr;
    static inline UpdateDialog *updateDialog = nullptr;
    static inline WaitingDialog *waitingDialog = nullptr;
    static inline MessageDialog *messageDialog = nullptr;

    // The dialogs that the back key asks, in the order it asks them.
    enum class BackSlot {
        YesOrNo,
        Waiting,
        Update,
        Message,
        PlayerCard,
        GoToStore,
        QuitGame,
        AvatarChooser,
        MainMenuDialog,
        SubmitInfo,
        Password,
        Prizes,
        Authentication,
        Count
    };

    static inline QString CURRENT_PAGE;
    static inline SharedResources *sharedResources = nullptr;

    // The one shell (made on first use).
    static SharedResources *instance();
    static SharedResources *create(QQmlEngine *, QJSEngine *);

    static void OnPageSelected(const QString &page);
    static QString GetPageForState(int state);

    // BaseDialog.Close of the dialog in that slot: true when it was showing.
    static void SetBackHandler(BackSlot slot, std::function<bool()> close);

    // An overlay a page opens over itself (a chat panel, a power-up panel, a help bubble, a
    // player card). While `owner` lives, the back key asks `close` after the shared dialogs and
    // before it acts for the page, the newest overlay first; `close` answers true when it closed
    // something, and the key then does nothing else.
    static void AddBackOverlay(QObject *owner, std::function<bool()> close);

    // The device back key (Escape on the desktop); handled in the next frame.
    Q_INVOKABLE void backKeyPressed();

    // The scene host reports how far the background load of the scene has come (0..1), that
    // the scene's objects are all made, and that the scene it was allowed to activate is now on
    // screen.
    Q_INVOKABLE void reportSceneProgress(double progress);
    Q_INVOKABLE void reportSceneReady();
    Q_INVOKABLE void reportSceneActivated();

    QString currentPage() const { return CURRENT_PAGE; }
    bool faderVisible() const { return m_faderVisible; }
    QColor faderColor() const { return m_faderColor; }

    // For tests: forget the pages and any load in progress.
    static void resetForTests();

    // Starts the shell's work for the run: listeners, and a second later the services and the
    // fetches of entry fees, store products and country. The wait is a frame timer owned by the
    // shell, not a suspended coroutine, so a run that ends within its first second leaves
    // nothing behind.
    void Start();

    // Pipeline listener (the main one).
    void OnMessageReceived(const QByteArray &message) override;
    void OnPipelineConnected() override;
    void OnPipelineDisconnected() override;
    void OnConnectingPipeline() override;
    void OnReconnectingPipeline(int retryNumber) override;

    void HandleMessage(const QByteArray &message);
    void HandleState(int state);
    static void BroadcastAcknowledge();
    QCoro::Task<> GetGamesEntryFee(QString key);
    QCoro::Task<> GetStoreProducts();
    void GetCountryCode();
    void InitLibraries();

    // The seven game keys whose entry fees are fetched, in fetch order.
    QStringList gameItem;

signals:
    void currentPageChanged();
    // A page switch: the page left (empty at the first) and the page entered, emitted after
    // CURRENT_PAGE changed. The music and the bottom bar follow it.
    void pageSelected(const QString &from, const QString &to);
    void faderChanged();
    // Start loading this scene in the background, hidden.
    void sceneLoadRequested(const QUrl &url, const QString &sceneName);
    // The requested scene is about to replace the one on screen (the bottom bar shows or hides
    // itself for it); sceneActivationAllowed follows at once.
    void sceneActivating(const QString &sceneName);
    // The requested scene may now replace the one on screen.
    void sceneActivationAllowed();
    // A page's scene is now on screen.
    void sceneShown(const QString &sceneName);
    // A page's scene is on screen and the fader no longer covers any of it.
    void sceneUncovered(const QString &sceneName);

private:
    friend class SceneLoader;
    SharedResources();
    void onFrame(double dt);
    bool handleBackKey(); // false: the frame's work ends here
    void pageLoadCheck();
    void setFader(bool visible, double alpha);
    void stepSceneLoad();
    // A start-up page whose load is done goes live without waiting for the next frame.
    void advanceStartupLoad();

    enum class LoadPhase { Idle, FadingIn, WaitingForLoad, FadingOut };

    QCoro::Task<> onPipelineLost();

    QString m_lastVisiblePage;
    bool m_backPending = false;
    bool m_faderVisible = false;
    QColor m_faderColor = QColor(0, 0, 0, 0);

    LoadPhase m_phase = LoadPhase::Idle;
    QString m_loadingScene;
    double m_phaseStart = 0.0;
    double m_progress = 0.0;
    bool m_ready = false;
    bool m_activationAllowed = false;
    bool m_activated = false;
    // The pages of the start-up (the splash, when it is the run's first page, and the pages
    // selected until one after it is live) have nothing of the player's to hide: each goes live
    // as soon as its scene is made, with no fade to wait for.
    bool m_anyLoad = false;
    bool m_startupPages = false;
    bool m_advancePosted = false;
    bool m_loadCheckPosted = false;

    std::array<std::function<bool()>, static_cast<std::size_t>(BackSlot::Count)> m_backHandlers;
};

// Loads a page's scene behind the fader.
class SharedResources::SceneLoader
{
public:
    static void AsynchronousLoad(const QString &sceneName);

    // Smooth step(from, to, t): t clamped to 0..1, u = 3t² − 2t³.
    static double SmoothStep(double from, double to, double t);
    static constexpr double kFadeInSeconds = 0.2;
    static constexpr double kFadeOutSeconds = 0.1;
    static constexpr double kActivateAt = 0.9;
};

} // namespace lumeno
