#pragma once
// Fakes for the shell's dialog, start-up and settings tests: a scripted server that answers
// each kind of request from a queue or holds it until the test answers, an account kept in
// memory, cue players that log what they play, and the set-up that puts them in place.

#include "../../router/RouterFakes.h"
#include "platform/RecordingLinkOpener.h"
#include "shell/audio/Audio.h"
#include "shell/services/AccountAccess.h"
#include "shell/services/AppData.h"
#include "shell/services/AssetCheck.h"
#include "shell/services/ShellRequests.h"
#include "startup/SharedData.h"

#include <QHash>
#include <QStringList>

#include <array>
#include <coroutine>
#include <deque>
#include <map>
#include <memory>

namespace lumeno::test {

// The server, one request kind at a time. A scripted answer is taken by the next request of
// its kind; a request without one waits until answer() (no value = the exchange failed).
class ScriptedServer : public ShellRequests
{
public:
    enum Kind { Entrance, Update, Authenticate, Register, Session, Password, Prizes, KindCount };

    void script(Kind kind, Reply reply) { m_script[kind].push_back(std::move(reply)); }
    // Answers the oldest waiting request of that kind; false when none waits.
    bool answer(Kind kind, Reply reply);
    int requests(Kind kind) const { return m_requests[kind]; }
    int waiting(Kind kind) const { return static_cast<int>(m_waiting[kind].size()); }
    // Fails every request still waiting, as the transport fails what is in flight when it
    // closes, so that each coroutine awaiting one runs to its end and frees its frame.
    void failWaiting();
    void reset();

    QStringList sent; // "AuthenticateUser tag password", "SetPassword p", "getLotteryPrizes 7"
    int disconnects = 0;

    QCoro::Task<Reply> GetEntrancePermission() override { return request(Entrance); }
    QCoro::Task<Reply> GetLatestUpdateInfo() override { return request(Update); }
    QCoro::Task<Reply> AuthenticateUser(QString gamerTag, QString password) override;
    QCoro::Task<Reply> registerGuestUser() override { return request(Register); }
    QCoro::Task<Reply> AuthenticateSession() override { return request(Session); }
    QCoro::Task<Reply> SetPassword(QString password) override;
    QCoro::Task<Reply> getLotteryPrizes(int lotteryId) override;
    void DisconnectPipeline() override { ++disconnects; }

private:
    struct Pending
    {
        std::optional<Reply> value;
        std::coroutine_handle<> handle;
    };
    // Holds a plain pointer: the request's frame keeps the Pending alive while it waits.
    struct Wait
    {
        Pending *pending;
        bool await_ready() const noexcept { return pending->value.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { pending->handle = h; }
        Reply await_resume() { return *pending->value; }
    };
    QCoro::Task<Reply> request(Kind kind);

    std::array<std::deque<Reply>, KindCount> m_script;
    std::array<std::deque<std::shared_ptr<Pending>>, KindCount> m_waiting;
    std::array<int, KindCount> m_requests {};
};

// The account in memory. Signed in once a credential was saved for a user id.
class MemoryAccount : public AccountAccess
{
public:
    QCoro::Task<> RefreshAccountInfo() override;
    bool IsLoggedIn() override { return userId != 0 && credentialUserId == userId; }
    int GetRulesAgree() override { return prefs.value(QStringLiteral("RulesAgree"), 0); }
    void SetRulesAgree() override { prefs[QStringLiteral("RulesAgree")] = 1; }
    QString GetLastAssetsCheckTime() override { return lastAssetsCheck; }
    void SetLastAssetsCheckTime() override { ++assetCheckStores; }
    void SetUserId(int id) override { userId = id; }
    void SetGamerTag(const QString &tag) override { gamerTag = tag; }
    void SetInstantLoginMode(bool enabled) override
    {
        prefs[QStringLiteral("InstantLoginMode")] = enabled ? 1 : 0;
    }
    void SaveCredential(int id, const QString &value) override
    {
        credentialUserId = id;
        credential = value;
    }
    void SetLanguage(const QString &value) override { language = value; }
    void SetCanPlaySound(int value) override { prefs[QStringLiteral("canPlaySound")] = value; }
    void SetCanPlayMusic(int value) override { prefs[QStringLiteral("canPlayMusic")] = value; }
    void SetNotificationSubscription(const QString &tag, int value) override { prefs[tag] = value; }
    void DeleteAllPreferences() override
    {
        prefs.clear();
        language.clear();
        ++deletions;
    }

    void signIn(int id)
    {
        userId = id;
        credentialUserId = id;
        credential = QStringLiteral("stored-credential");
    }

    int userId = 0;
    int credentialUserId = 0;
    QString credential;
    QString gamerTag;
    QString language;
    QString lastAssetsCheck = QStringLiteral("0");
    QHash<QString, int> prefs;
    int refreshes = 0;
    int assetCheckStores = 0;
    int deletions = 0;
};

// The cue players, one a slot, logging "play tab", "stop menuMusic"…; the preference reader
// answers from `sound` and `music`.
class CueLog : public CuePreferences
{
public:
    CueLog();
    // Binds the players and installs itself as the cues' preferences.
    void bind();
    bool GetBoolPrefs(const QString &key) override
    {
        return key == QLatin1String("canPlaySound") ? sound : music;
    }
    int count(const QString &entry) const { return static_cast<int>(log.count(entry)); }

    QStringList log;
    bool sound = true;
    bool music = true;

private:
    struct Player : CuePlayer
    {
        QString name;
        QStringList *log = nullptr;
        bool playing = false;
        void play() override;
        void stop() override;
        bool isPlaying() const override { return playing; }
    };
    std::array<Player, SharedResources::Audio::SlotCount> m_players;
};

// Puts the fakes in place for one test: the router reset, the dialogs installed and hidden,
// the English texts loaded, the shared state cleared, the clocks left to the test.
struct ShellUiEnvironment
{
    ScriptedServer server;
    MemoryAccount account;
    platform::RecordingLinkOpener links;
    CueLog cues;
    int quits = 0;
    // The asset synchronisation: counts its runs and reports `downloaded`.
    struct Assets : AssetCheck
    {
        int syncs = 0;
        bool downloaded = true;
        QCoro::Task<bool> SynchronizeCatalog() override
        {
            ++syncs;
            co_return downloaded;
        }
    } assets;
    // The shared state as SharedData::SetAppData fills it from the stored preferences.
    struct Loader : AppData
    {
        ShellUiEnvironment *env = nullptr;
        void reload() override;
    } appData;
    // The router's other services (the real dialog kit is installed).
    std::unique_ptr<RouterFakes> router;
    // The languages whose texts were loaded.
    struct Texts : LocalizedTexts
    {
        QStringList loaded;
        void load(const QString &language) override { loaded << language; }
    } texts;

    void setUp(const QString &language = QStringLiteral("EN"));
    void tearDown();
};

// Steps the frame clock: `frames` frames of `dt` seconds each.
void step(int frames = 1, double dt = 1.0 / 60);
// Steps the frame clock through `seconds` of frame time in 1/60 s frames.
void run(double seconds);

} // namespace lumeno::test
