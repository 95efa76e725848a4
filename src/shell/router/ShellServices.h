#pragma once
// What the page router asks of the parts above it and of the platform, as small interfaces
// that the app installs once at start (Service<...>::install in ServiceWiring). The router
// never includes those parts; a service that is missing is reported, never skipped silently.

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace lumeno {

// The application itself: quitting, the analytics and advertising services, the geo-IP lookup.
class AppControl
{
public:
    static constexpr const char *kServiceName = "AppControl";
    virtual ~AppControl() = default;
    virtual void quitApplication() = 0;
    // Starts the analytics and advertising services (a second after the shell starts).
    virtual void initServices() = 0;
    // Calls back with the reply body of the geo-IP lookup, or with no value on an error.
    virtual void fetchCountry(std::function<void(std::optional<QByteArray>)> done) = 0;
};

// The shared dialogs and the toast (the dialog kit).
class ShellDialogs
{
public:
    static constexpr const char *kServiceName = "ShellDialogs";
    virtual ~ShellDialogs() = default;
    // The yes/no question on the main menu; confirming quits the application.
    virtual void askToQuit() = 0;
    virtual void showQuitGameDialog() = 0;
    virtual void dismissWaitingDialog() = 0;
    virtual void showToast(const QString &message, double seconds) = 0;
};

// The main menu's game panel, for the back key.
class MainMenuPanel
{
public:
    static constexpr const char *kServiceName = "MainMenuPanel";
    virtual ~MainMenuPanel() = default;
    // True while the main menu is on screen with its game panel open.
    virtual bool isOpen() = 0;
    virtual void close() = 0;
};

// The signed-in account.
class ShellAccount
{
public:
    static constexpr const char *kServiceName = "ShellAccount";
    virtual ~ShellAccount() = default;
    virtual void logout() = 0;
    virtual QCoro::Task<> refreshAccountInfo() = 0;
};

// Analytics resource events: flow ("source" or "sink"), currency, amount, item type, item id.
class ResourceEvents
{
public:
    static constexpr const char *kServiceName = "ResourceEvents";
    virtual ~ResourceEvents() = default;
    virtual void resourceEvent(
        const QString &flow, const QString &currency, int amount, const QString &type, const QString &id)
        = 0;
};

// Closing the pipeline (the back key on the lobby, the placeholder page's leave button).
class PipelineControl
{
public:
    static constexpr const char *kServiceName = "PipelineControl";
    virtual ~PipelineControl() = default;
    virtual void disconnectPipeline() = 0;
};

// The shell's chat component hears the pipeline's connecting and connected events, and its loss
// (the chat room's store empties then).
class GameChatLink
{
public:
    static constexpr const char *kServiceName = "GameChatLink";
    virtual ~GameChatLink() = default;
    virtual void pipelineConnecting() = 0;
    virtual void pipelineConnected() = 0;
    virtual void pipelineLost() = 0;
};

// The player card: another player's public profile over whatever page is open, with the
// friendship and moderation actions (the social pages' ProfileDialog). The lobby, the games,
// the result screen, the friends list and the leaderboards open it with a player id;
// `closeDialogAction` (may be empty) runs when the card's own back button closes it.
class PlayerCardDialog
{
public:
    static constexpr const char *kServiceName = "PlayerCardDialog";
    virtual ~PlayerCardDialog() = default;
    virtual void Show(int playerId, std::function<void()> closeDialogAction) = 0;
    virtual bool GetVisibility() = 0;
    // Closes the card if it is showing (the page it was opened from has gone).
    virtual void Dismiss() { }
};

} // namespace lumeno
