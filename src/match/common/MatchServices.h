#pragma once
// What the lobby, the result screens and the game pages ask of the layers around them: the
// pipeline, the request catalogue, the shell's toast and quit dialog, the account refresh and
// the asset store's avatar cache. Each is a replaceable function so that pages run in tests
// against recording fakes; useDefaults() points them at the real layers.

#include "protocol/records/AccountData.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace lumeno {

class MatchListener;

struct MatchServices
{
    using Bytes = std::optional<QByteArray>;
    using BytesCallback = std::function<void(Bytes)>;

    // Pipeline.
    static inline std::function<void(MatchListener *)> setListener; // secondary listener, or none
    // Stops a page's listening, but only while it is still the listener: the next page is
    // made before the old one goes, and has made itself the listener by then.
    static inline std::function<void(MatchListener *)> clearListener;
    static inline std::function<void(const QByteArray &)> write;
    static inline std::function<void()> disconnect;
    static inline std::function<void()> lobbyReady; // APIs.BroadcastLobbyReadyMessage
    static inline std::function<void()> gameReady; // APIs.BroadcastGameReadyMessage
    static inline std::function<void(const QString &)> sendChat; // APIs.broadcastChatMessage

    // Shell.
    static inline std::function<void(const QString &, double)> toast;
    static inline std::function<void()> refreshAccount;
    // The shared quit-game dialog; unset while the dialog kit has none, and the page asks itself.
    static inline std::function<void()> showQuitGame;

    // Asset store: the cached avatar of a user (<data>/Avatars/<id>.jpg) and the check that
    // downloads it again when the server's digest differs, calling back after a new picture.
    static inline std::function<void(int userId, BytesCallback)> getAvatar;
    static inline std::function<void(int userId, Bytes cached, std::function<void()> downloaded)>
        checkAvatarHash;

    // Requests (callbacks run on the main thread; no value when the exchange failed).
    static inline std::function<void(int userId, BytesCallback)> pictureHash;
    static inline std::function<void(int userId, BytesCallback)> pictureBytes;
    static inline std::function<void(int userId, std::function<void(std::optional<AccountData>)>)>
        profileData;

    // Points every function at the real layer.
    static void useDefaults();
    // Fills the functions that nobody set (tests set theirs first).
    static void ensure();
};

} // namespace lumeno
