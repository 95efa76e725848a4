#pragma once
// Fake services for the menu and the bar: in-memory preferences, requests that wait until the
// test answers them, and a record of the dialogs, links and pipeline calls.

#include "RecordingCuePlayer.h"

#include "protocol/FrameClock.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace lumeno::test {

inline void frames(int count, double dt)
{
    for (int i = 0; i < count; ++i)
        FrameClock::instance().step(dt);
}

struct MenuFixture
{
    RecordingCues cues;
    int cups = 5;
    int coins = 120;
    QStringList calls; // "goToStore", "waiting", "disconnect", "reset", "setup", "url:<link>"
    std::vector<DataClass> handshakes;
    QString message;
    std::function<void()> messageOk;
    std::vector<MenuServices::ActivePlayersDone> activeRequests;
    std::vector<MenuServices::ProfileDone> profileRequests;
    int avatarReads = 0;
    std::optional<QByteArray> storedAvatar;
    std::vector<std::optional<QByteArray>> hashChecks;
    std::function<void()> downloaded;

    MenuFixture()
    {
        MenuServices::resetToDefaults();
        SharedResources::resetForTests();
        SharedData::CanPlaySound = false;
        SharedData::CanPlayMusic = false;
        SharedData::AvailableGames.clear();
        SharedData::UserData::GamerTag = QStringLiteral("player");
        SharedData::UserData::Language = QStringLiteral("EN");
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
        SharedResources::Audio::SetPreferenceReader(
            [](const QString &key) { return MenuServices::GetBoolPrefs(key); });

        MenuServices &s = MenuServices::current();
        s.tickets = [this] { return cups; };
        s.coins = [this] { return coins; };
        s.showGoToStore = [this] { calls << QStringLiteral("goToStore"); };
        s.showWaiting = [this] { calls << QStringLiteral("waiting"); };
        s.showMessage = [this](const QString &text, std::function<void()> ok) {
            message = text;
            messageOk = std::move(ok);
        };
        s.resetMatch = [this] { calls << QStringLiteral("reset"); };
        s.disconnectPipeline = [this] { calls << QStringLiteral("disconnect"); };
        s.setupNetwork = [this](const DataClass &d) {
            calls << QStringLiteral("setup");
            handshakes.push_back(d);
        };
        s.openUrl = [this](const QString &url) { calls << QStringLiteral("url:") + url; };
        s.getActivePlayers = [this](QObject *ctx, MenuServices::ActivePlayersDone done) {
            QPointer<QObject> guard(ctx);
            activeRequests.push_back([guard, done](std::optional<QMap<QString, int>> r) {
                if (guard)
                    done(r);
            });
        };
        s.getProfileData = [this](QObject *ctx, int, MenuServices::ProfileDone done) {
            QPointer<QObject> guard(ctx);
            profileRequests.push_back([guard, done](std::optional<AccountData> r) {
                if (guard)
                    done(r);
            });
        };
        s.getAvatar = [this](QObject *, int, MenuServices::BytesDone done) {
            ++avatarReads;
            done(storedAvatar);
        };
        s.checkAvatarHash = [this](QObject *, int, std::optional<QByteArray> bytes, std::function<void()> d) {
            hashChecks.push_back(bytes);
            downloaded = std::move(d);
        };
    }

    ~MenuFixture()
    {
        MenuServices::resetToDefaults();
        SharedResources::resetForTests();
    }

    static void setPref(const QString &key, int value) { MenuServices::current().setIntPref(key, value); }
    static int pref(const QString &key) { return MenuServices::current().intPref(key); }
};

} // namespace lumeno::test
