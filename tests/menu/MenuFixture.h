/*
 * Lets menu tests run without a network, real dialogs or saved settings. MenuFixture is itself a
 * MenuRecord and holds the fake services, which refer back to it, so a test sets answers and reads
 * calls as members of the fixture. The fake answers simple queries at once and keeps callbacks for
 * the test to call later. The fixture changes state shared by the whole process, so it has to
 * exist before the menu code under test runs and has to outlive it.
 */
#pragma once
// Fake services for the menu and the bar: in-memory preferences, requests that wait until the
// test answers them, and a record of the dialogs, links and pipeline calls.

#include "RecordingCuePlayer.h"

#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/MainMenuEventManager.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "startup/SharedData.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace lumeno::test {

// Steps the clock count times instead of once by the total, so work done per frame runs count
// times.
inline void frames(int count, double dt)
{
    for (int i = 0; i < count; ++i)
        FrameClock::instance().step(dt);
}

// What the fake services below answer and record.
struct MenuRecord
{
    RecordingCues cues;
    int cups = 5;
    int coins = 120;
    QString storedLanguage; // what the account manager holds; empty: none stored
    // This is a function, so a test can work out the answer at the moment the credentials are
    // loaded.
    std::function<DataClass()> credentials = [] { return DataClass {}; };
    QStringList calls; // "goToStore", "waiting", "disconnect", "reset", "setup", "url:<link>"
    std::vector<DataClass> handshakes;
    QString message;
    // Kept until the test calls it, which stands for the user pressing OK.
    std::function<void()> messageOk;
    QString question;
    std::function<void()> questionYes;
    std::function<void()> questionNo;
    std::vector<MenuServices::ActivePlayersDone> activeRequests;
    std::vector<MenuServices::ProfileDone> profileRequests;
    int avatarReads = 0;
    std::optional<QByteArray> storedAvatar;
    std::vector<std::optional<QByteArray>> hashChecks;
    std::function<void()> downloaded;
};

// A recording fake of the menu's services over the offline ones; the cues' preferences are read
// from the same in-memory preferences.
struct MenuRecordingServices : OfflineMenuServices, CuePreferences
{
    // The record belongs to the fixture that owns this object, so it outlives the reference.
    MenuRecord &f;
    explicit MenuRecordingServices(MenuRecord &fixture)
        : f(fixture)
    {
    }

    // One override serves callers of both base classes. Naming MenuServices selects its version;
    // an unqualified call would call itself without end.
    bool GetBoolPrefs(const QString &key) override { return MenuServices::GetBoolPrefs(key); }

    int tickets() override { return f.cups; }
    int coins() override { return f.coins; }
    QString language() override { return f.storedLanguage; }
    DataClass loadCredentials() override { return f.credentials(); }
    void showGoToStore() override { f.calls << QStringLiteral("goToStore"); }
    void showWaiting() override { f.calls << QStringLiteral("waiting"); }
    void showMessage(const QString &text, std::function<void()> ok) override
    {
        f.message = text;
        f.messageOk = std::move(ok);
    }
    void askYesNo(const QString &question, std::function<void()> yes, std::function<void()> no) override
    {
        // A newer question replaces the text and both callbacks of the one before.
        f.question = question;
        f.questionYes = std::move(yes);
        f.questionNo = std::move(no);
    }
    void dismissQuestion(const QString &question) override
    {
        // Only the call is noted; the stored question and its callbacks stay usable.
        f.calls << QStringLiteral("dismiss:") + question;
    }
    void resetMatch() override { f.calls << QStringLiteral("reset"); }
    void disconnectPipeline() override { f.calls << QStringLiteral("disconnect"); }
    void setupNetwork(const DataClass &d) override
    {
        f.calls << QStringLiteral("setup");
        f.handshakes.push_back(d);
    }
    void openUrl(const QString &url) override { f.calls << QStringLiteral("url:") + url; }
    void getActivePlayers(QObject *ctx, MenuServices::ActivePlayersDone done) override
    {
        // The guard turns null when the requesting object is destroyed, so a late answer is
        // dropped instead of reaching a dead object. A null ctx means the answer is never passed
        // on.
        QPointer<QObject> guard(ctx);
        f.activeRequests.push_back([guard, done](std::optional<QMap<QString, int>> r) {
            if (guard)
                done(r);
        });
    }
    void getProfileData(QObject *ctx, int, MenuServices::ProfileDone done) override
    {
        QPointer<QObject> guard(ctx);
        f.profileRequests.push_back([guard, done](std::optional<AccountData> r) {
            if (guard)
                done(r);
        });
    }
    void getAvatar(QObject *, int, MenuServices::BytesDone done) override
    {
        ++f.avatarReads;
        // Unlike the requests above, this one is answered before the call returns. An empty
        // optional stands for no stored picture.
        done(f.storedAvatar);
    }
    void checkAvatarHash(QObject *, int, std::optional<QByteArray> bytes, std::function<void()> d) override
    {
        // The bytes of each check are kept, but only the latest download callback.
        f.hashChecks.push_back(bytes);
        f.downloaded = std::move(d);
    }
};

// Installs the recording fake for its lifetime.
struct MenuFixture : MenuRecord
{
    // Passing *this is valid here because the MenuRecord base is built before this member.
    MenuRecordingServices services { *this };

    MenuFixture()
    {
        // Preferences and shared state are cleared before the fake is installed, so nothing from
        // an earlier test shows through.
        MenuServices::clearMemory();
        SharedResources::resetForTests();
        SharedData::CanPlaySound = false;
        SharedData::CanPlayMusic = false;
        SharedData::AvailableGames.clear();
        SharedData::UserData::GamerTag = QStringLiteral("player");
        SharedData::UserData::Language = QStringLiteral("EN");
        // The account starts with the same language as the user data; a test that needs a mismatch
        // changes one of them.
        storedLanguage = SharedData::UserData::Language;
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
        Service<MenuServices>::install(&services);
        Service<CuePreferences>::install(&services);
        Service<MainMenuPanel>::install(&MainMenuEventManager::panel());
    }

    ~MenuFixture()
    {
        // The services are uninstalled before the member they point to is destroyed, in the
        // reverse of the order they were installed.
        Service<MainMenuPanel>::install(nullptr);
        Service<CuePreferences>::install(nullptr);
        Service<MenuServices>::install(nullptr);
        MenuServices::clearMemory();
        SharedResources::resetForTests();
    }

    // Both helpers go through the current service, so they read and write the same preferences as
    // the menu code.
    static void setPref(const QString &key, int value) { MenuServices::current().setIntPref(key, value); }
    static int pref(const QString &key) { return MenuServices::current().intPref(key); }
};

} // namespace lumeno::test
