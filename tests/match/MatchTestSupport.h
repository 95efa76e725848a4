#pragma once
// Shared set-up of the match page tests: recording services in place of the pipeline, shell
// and asset store; recording cue players; English texts; a manual wall clock; messages built the
// way the server builds them.

#include "match/common/MatchServices.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/DataClass.h"
#include "protocol/FrameClock.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/localization/LocalizationManager.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

#include <QList>
#include <QPair>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>

namespace lumeno::test {

class CountingCue : public CuePlayer
{
public:
    int plays = 0;
    int stops = 0;
    bool playing = false;
    void play() override
    {
        ++plays;
        playing = true;
    }
    void stop() override
    {
        ++stops;
        playing = false;
    }
    bool isPlaying() const override { return playing; }
};

// Installs itself as the match pages' services (recording every call) and as the cues'
// preferences (everything on) for its lifetime.
struct MatchFixture : MatchServices, CuePreferences
{
    using A = SharedResources::Audio;

    std::array<CountingCue, A::SlotCount> cues;
    ManualClock clock;
    QTemporaryDir data;

    QList<QByteArray> written;
    QList<QPair<QString, double>> toasts;
    QList<QString> chats;
    QList<int> profiles;
    int disconnects = 0;
    int lobbyReadies = 0;
    int gameReadies = 0;
    int refreshes = 0;
    int quitDialogs = 0;
    bool sharedQuit = false; // whether a shared quit-game dialog exists
    MatchServices::Listener *listener = nullptr;
    // Where the page's writes go besides `written` (a server engine, say); unset: nowhere.
    std::function<void(const QByteArray &)> onWrite;
    // Avatar reads and checks wait here until the test answers them.
    QList<QPair<int, MatchServices::BytesCallback>> avatarReads;
    QList<int> avatarChecks;
    QList<QPair<int, MatchServices::BytesCallback>> byteRequests;
    QList<QPair<int, MatchServices::BytesCallback>> hashRequests;

    explicit MatchFixture(bool sharedQuitDialog = false)
        : sharedQuit(sharedQuitDialog)
        , m_previous(Service<MatchServices>::find())
        , m_previousPreferences(
              Service<CuePreferences>::installed() ? Service<CuePreferences>::get() : nullptr)
    {
        Clock::setInstance(&clock);
        std::array<CuePlayer *, A::SlotCount> players {};
        for (int i = 0; i < A::SlotCount; ++i)
            players[i] = &cues[i];
        A::Bind(players);
        Service<CuePreferences>::install(this);
        SharedData::CanPlaySound = true;
        LocalizationManager::LoadLocalizedText(QStringLiteral("EN"));
        SharedData::ApplicationPersistentDataPath = data.path();
        SharedData::ResetData();
        MatchState::instance().setWinner(-1);
        MatchState::instance().setPosition(0);
        Service<MatchServices>::install(this);
    }

    ~MatchFixture() override
    {
        // A fixture made while another one lives (two pages at once) hands the services back.
        Service<MatchServices>::install(m_previous);
        Service<CuePreferences>::install(m_previousPreferences);
        A::Bind({});
        Clock::setInstance(nullptr);
        SharedData::ResetData();
    }

    // The cues' preferences: sound and music on.
    bool GetBoolPrefs(const QString &) override { return true; }

    // The match pages' services, recorded.
    void setListener(MatchServices::Listener *l) override { listener = l; }
    void clearListener(MatchServices::Listener *l) override
    {
        if (listener == l)
            listener = nullptr;
    }
    void write(const QByteArray &b) override
    {
        written.append(b);
        if (onWrite)
            onWrite(b);
    }
    void disconnect() override { ++disconnects; }
    void lobbyReady() override { ++lobbyReadies; }
    void gameReady() override { ++gameReadies; }
    void sendChat(const QString &t) override { chats.append(t); }
    void toast(const QString &t, double s) override { toasts.append({ t, s }); }
    void refreshAccount() override { ++refreshes; }
    bool hasSharedQuitDialog() override { return sharedQuit; }
    bool connected = true; // a match pipeline is open
    int mainMenus = 0;
    bool matchConnected() override { return connected; }
    void toMainMenu() override { ++mainMenus; }
    void showQuitGame() override { ++quitDialogs; }
    void getAvatar(int id, MatchServices::BytesCallback cb) override { avatarReads.append({ id, cb }); }
    void checkAvatarHash(int id, MatchServices::Bytes, std::function<void()>) override
    {
        avatarChecks.append(id);
    }
    void pictureHash(int id, MatchServices::BytesCallback cb) override { hashRequests.append({ id, cb }); }
    void pictureBytes(int id, MatchServices::BytesCallback cb) override { byteRequests.append({ id, cb }); }
    void profileData(int id, MatchServices::ProfileCallback cb) override
    {
        profiles.append(id);
        AccountData a;
        a.id = id;
        a.gamerTag = QStringLiteral("card%1").arg(id);
        cb(a);
    }

private:
    MatchServices *m_previous;
    CuePreferences *m_previousPreferences;

public:
    int plays(A::Slot slot) const { return cues[slot].plays; }

    static void frames(int n, double dt = 1.0 / 60.0)
    {
        for (int i = 0; i < n; ++i)
            FrameClock::instance().step(dt);
    }

    // A lobby message as the server writes it: state and loadingPercent, no client defaults.
    static DataClass lobby(int loadingPercent = 50)
    {
        DataClass d;
        d.account.reset();
        d.platform.clear();
        d.appName.clear();
        d.language.clear();
        d.market.clear();
        d.country.clear();
        d.apiVersion = 0;
        d.appVersion = 0;
        d.state = Codes::LOBBY_STATE_GB_MATCH_MAKING;
        d.loadingPercent = loadingPercent;
        return d;
    }

    static QByteArray bytes(const DataClass &d) { return *JsonHelper::GetUtf8(d); }

    static DataClass settings(
        const QList<int> &ids, const QList<QString> &tags, int position = 0, int percent = 50)
    {
        DataClass d = lobby(percent);
        d.request = Codes::REQUEST_SYNC_GAME_SETTINGS;
        GameSettings &gs = d.gameSettings.emplace();
        gs.playerIDs = ids;
        gs.gamerTags = tags;
        gs.position = position;
        gs.yourPosition = position;
        gs.lobbyName = QStringLiteral("DotsAndBoxes #7");
        gs.gameDimension = 9;
        return d;
    }

    static DataClass seat(
        int gameRequest, int position, int id = 0, const QString &tag = {}, int percent = 50)
    {
        DataClass d = lobby(percent);
        d.gameRequest = gameRequest;
        AccountData &a = d.account.emplace();
        a.position = position;
        a.id = id;
        if (!tag.isNull())
            a.gamerTag = tag;
        return d;
    }

    // What the shell does with the settings before the page sees them.
    static void shellStores(const DataClass &d)
    {
        if (d.request == Codes::REQUEST_SYNC_GAME_SETTINGS && d.gameSettings) {
            GameSettings gs = *d.gameSettings;
            gs.winner = -1;
            SharedData::SetData(std::move(gs));
        }
    }

    // Hands a message to the shell's storage and then to the page, as the pipeline does.
    void deliver(const DataClass &d)
    {
        shellStores(d);
        Q_ASSERT(listener);
        listener->OnMessageReceived(bytes(d));
    }
};

} // namespace lumeno::test
