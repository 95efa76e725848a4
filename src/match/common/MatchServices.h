#pragma once
// What the lobby, the result screens and the game pages ask of the layers around them: the
// pipeline, the request catalogue, the shell's toast and quit dialog, the account refresh and
// the asset store's avatar cache. One interface, Service<MatchServices>, installed once at
// start (LiveMatchServices, by the app's wiring; tests install a recording fake). A page that
// asks for it before anything was installed is reported (fatal in debug builds).

#include "net/DataTransportDriver.h"
#include "protocol/records/AccountData.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace lumeno {

class MatchServices
{
public:
    static constexpr const char *kServiceName = "MatchServices";

    // A page or the lobby taking the pipeline's messages.
    using Listener = DataTransportDriver::IMessageReceivedListener;
    using Bytes = std::optional<QByteArray>;
    using BytesCallback = std::function<void(Bytes)>;
    using ProfileCallback = std::function<void(std::optional<AccountData>)>;

    virtual ~MatchServices() = default;

    // Pipeline. The page becomes the secondary listener; clearListener stops a page's
    // listening only while it is still the listener (the next page is made before the old one
    // goes, and has made itself the listener by then).
    virtual void setListener(Listener *listener) = 0;
    virtual void clearListener(Listener *listener) = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual void disconnect() = 0;
    virtual void lobbyReady() = 0; // APIs.BroadcastLobbyReadyMessage
    virtual void gameReady() = 0; // APIs.BroadcastGameReadyMessage
    virtual void sendChat(const QString &text) = 0; // APIs.broadcastChatMessage

    // Shell.
    virtual void toast(const QString &text, double seconds) = 0;
    virtual void refreshAccount() = 0;
    // False while there is no shared quit-game dialog, and the page asks itself.
    virtual bool hasSharedQuitDialog() = 0;
    virtual void showQuitGame() = 0;
    // Whether a match pipeline is open (or opening); a page reached without one leaves
    // straight to the main menu.
    virtual bool matchConnected() { return true; }
    virtual void toMainMenu() { }

    // Asset store: the cached avatar of a user (<data>/Avatars/<id>.jpg) and the check that
    // downloads it again when the server's digest differs, calling back after a new picture.
    // Requests: a player's picture digest and bytes, the public profile. Callbacks run on the
    // main thread, with no value when the exchange failed.
    virtual void getAvatar(int userId, BytesCallback done) = 0;
    virtual void checkAvatarHash(int userId, Bytes cached, std::function<void()> downloaded) = 0;
    virtual void pictureHash(int userId, BytesCallback done) = 0;
    virtual void pictureBytes(int userId, BytesCallback done) = 0;
    virtual void profileData(int userId, ProfileCallback done) = 0;
};

// The real layers: the pipeline, the request catalogue, the asset store, and the shell's
// dialogs and account through its services.
class LiveMatchServices : public MatchServices
{
public:
    void setListener(MatchServices::Listener *listener) override;
    void clearListener(MatchServices::Listener *listener) override;
    void write(const QByteArray &bytes) override;
    void disconnect() override;
    void lobbyReady() override;
    void gameReady() override;
    void sendChat(const QString &text) override;
    void toast(const QString &text, double seconds) override;
    void refreshAccount() override;
    bool hasSharedQuitDialog() override;
    void showQuitGame() override;
    bool matchConnected() override;
    void toMainMenu() override;
    void getAvatar(int userId, MatchServices::BytesCallback done) override;
    void checkAvatarHash(int userId, MatchServices::Bytes cached, std::function<void()> downloaded) override;
    void pictureHash(int userId, MatchServices::BytesCallback done) override;
    void pictureBytes(int userId, MatchServices::BytesCallback done) override;
    void profileData(int userId, MatchServices::ProfileCallback done) override;
};

} // namespace lumeno
