/*
 * Turns each service call into a call of a replaceable function member, so that a run can record
 * requests and choose the answers. A page's callback is passed on to the function, which may call
 * it at once, keep it for later or drop it. The functions can be replaced at any time, since each
 * call reads the member afresh.
 */
#pragma once
// The match pages' services as plain functions, each doing nothing until a test or benchmark
// sets it: a fake installed as a whole (Service<MatchServices>::install(&services)) for runs that
// script the pipeline themselves.

#include "MatchServices.h"
#include "protocol/Service.h"

namespace lumeno {

// matchConnected() and toMainMenu() are not overridden, so the base class answers: a match counts
// as connected, and going to the main menu does nothing.
class ScriptedMatchServices : public MatchServices
{
public:
    // The defaults are empty lambdas rather than empty std::functions, because the overrides call
    // them without a test and an empty std::function would throw std::bad_function_call. The
    // pointer passed here is what a script needs to feed messages in through OnMessageReceived; it
    // must be dropped at onClearListener, which the lobby triggers from its destructor.
    std::function<void(MatchServices::Listener *)> onSetListener = [](MatchServices::Listener *) {};
    std::function<void(MatchServices::Listener *)> onClearListener = [](MatchServices::Listener *) {};
    std::function<void(const QByteArray &)> onWrite = [](const QByteArray &) {};
    std::function<void()> onDisconnect = [] {};
    std::function<void()> onLobbyReady = [] {};
    std::function<void()> onGameReady = [] {};
    std::function<void(const QString &)> onSendChat = [](const QString &) {};
    std::function<void(const QString &, double)> onToast = [](const QString &, double) {};
    std::function<void()> onRefreshAccount = [] {};
    std::function<void()> onShowQuitGame; // unset: no shared quit-game dialog
    // Unlike the other defaults this one answers, at once and with no picture, so the callback
    // runs before getAvatar() returns and the lobby goes on to checkAvatarHash().
    std::function<void(int, MatchServices::BytesCallback)> onGetAvatar
        = [](int, MatchServices::BytesCallback done) { done(std::nullopt); };
    // Never calling the last argument means that no new picture was downloaded.
    std::function<void(int, MatchServices::Bytes, std::function<void()>)> onCheckAvatarHash
        = [](int, MatchServices::Bytes, std::function<void()>) {};
    // The callback is dropped, so a winner-avatar fetch stops here without a picture or a retry. A
    // function that answers std::nullopt starts the one-second retries instead.
    std::function<void(int, MatchServices::BytesCallback)> onPictureHash
        = [](int, MatchServices::BytesCallback) {};
    std::function<void(int, MatchServices::BytesCallback)> onPictureBytes
        = [](int, MatchServices::BytesCallback) {};
    std::function<void(int, MatchServices::ProfileCallback)> onProfileData
        = [](int, MatchServices::ProfileCallback) {};

    void setListener(MatchServices::Listener *listener) override { onSetListener(listener); }
    void clearListener(MatchServices::Listener *listener) override { onClearListener(listener); }
    void write(const QByteArray &bytes) override { onWrite(bytes); }
    void disconnect() override { onDisconnect(); }
    void lobbyReady() override { onLobbyReady(); }
    void gameReady() override { onGameReady(); }
    void sendChat(const QString &text) override { onSendChat(text); }
    void toast(const QString &text, double seconds) override { onToast(text, seconds); }
    void refreshAccount() override { onRefreshAccount(); }
    bool hasSharedQuitDialog() override { return bool(onShowQuitGame); }
    void showQuitGame() override
    {
        // The test is needed because this member alone starts out empty.
        if (onShowQuitGame)
            onShowQuitGame();
    }
    void getAvatar(int userId, MatchServices::BytesCallback done) override
    {
        onGetAvatar(userId, std::move(done));
    }
    void checkAvatarHash(int userId, MatchServices::Bytes cached, std::function<void()> downloaded) override
    {
        onCheckAvatarHash(userId, std::move(cached), std::move(downloaded));
    }
    void pictureHash(int userId, MatchServices::BytesCallback done) override
    {
        onPictureHash(userId, std::move(done));
    }
    void pictureBytes(int userId, MatchServices::BytesCallback done) override
    {
        onPictureBytes(userId, std::move(done));
    }
    void profileData(int userId, MatchServices::ProfileCallback done) override
    {
        onProfileData(userId, std::move(done));
    }
};

} // namespace lumeno
