/*
 * Gives the social tests scripted data in place of network calls, plus the globals the shell code
 * reads. A test fills the reply fields, lets the code under test call the overrides, and then
 * compares the log, whose entries are plain text in call order. QCoro tasks start at once, so
 * without a gate a reply is ready when the call returns. The record builders supply what the
 * fields hold, and the fixture sets up preferences and moves the frame clock by hand.
 */
#pragma once
// The server as the player card and the own profile see it: scripted replies, every request
// written down, and profile replies that can be held back until the test releases them.

#include "social/card/PlayerRequests.h"

#include "../menu/RecordingCuePlayer.h"
#include "protocol/Codes.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "protocol/records/Friend.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/Toast.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "startup/SharedData.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace lumeno::test {

// A signal is not remembered: opening the gate before the coroutine waits on it releases nothing,
// so make the request first and emit afterwards.
class Gate : public QObject
{
    Q_OBJECT
signals:
    void opened();
};

class ScriptedPlayers : public PlayerRequests
{
public:
    QStringList log;
    QHash<int, AccountData> profiles; // a missing id: no reply
    QHash<int, Gate *> profileGates; // the profile of that player waits for its gate
    // Shared by the six friendship calls, which differ in the log only by their verb.
    Reply actionReply;
    bool moderationResult = true;
    Reply completeReply;
    // Shared by setBio, SetEmail and SetPhoneNumber.
    Reply saveReply;
    Reply customizationsReply;
    Reply uploadReply;
    QHash<QString, QByteArray> assets;
    QHash<int, QByteArray> avatars;
    int refreshes = 0;

    QCoro::Task<std::optional<AccountData>> getProfileData(int id) override
    {
        // Logged before the gate, so a test can see the request while its reply is still held.
        log << QStringLiteral("profile %1").arg(id);
        // An id without a gate yields a null pointer and goes straight on. The profile is looked
        // up after the wait, so a test may still change it while the gate is closed.
        if (Gate *gate = profileGates.value(id))
            co_await qCoro(gate, &Gate::opened);
        if (!profiles.contains(id))
            co_return std::nullopt;
        co_return profiles.value(id);
    }
    // The name is a reference to the caller's temporary. That works because it is used before any
    // suspension; a co_await placed above the log line would need the name by value.
    QCoro::Task<Reply> action(const QString &name, int id)
    {
        log << QStringLiteral("%1 %2").arg(name).arg(id);
        co_return actionReply;
    }
    QCoro::Task<Reply> addFriendship(int id) override { return action(QStringLiteral("add"), id); }
    QCoro::Task<Reply> removeFriendship(int id) override { return action(QStringLiteral("remove"), id); }
    QCoro::Task<Reply> acceptFriendship(int id) override { return action(QStringLiteral("accept"), id); }
    QCoro::Task<Reply> rejectFriendship(int id) override { return action(QStringLiteral("reject"), id); }
    QCoro::Task<Reply> blockUser(int id) override { return action(QStringLiteral("block"), id); }
    QCoro::Task<Reply> unblockUser(int id) override { return action(QStringLiteral("unblock"), id); }
    // The text argument of the three callers is dropped, so a test can compare only the verb and
    // the id, as in "mute 5".
    QCoro::Task<bool> moderate(const QString &name, int id)
    {
        log << QStringLiteral("%1 %2").arg(name).arg(id);
        co_return moderationResult;
    }
    QCoro::Task<bool> warnUser(int id, QString) override { return moderate(QStringLiteral("warn"), id); }
    QCoro::Task<bool> kickUser(int id, QString) override { return moderate(QStringLiteral("kick"), id); }
    QCoro::Task<bool> muteUser(int id, QString) override { return moderate(QStringLiteral("mute"), id); }

    QCoro::Task<Reply> completeProfileInfo(QString tag, QString password, int age, int sex) override
    {
        // The two-argument form fills %1 and %2 in one pass, then age and sex follow: "neo", "pw",
        // 20, 1 gives "complete neo pw 20 1".
        log << QStringLiteral("complete %1 %2 %3 %4").arg(tag, password).arg(age).arg(sex);
        co_return completeReply;
    }
    QCoro::Task<Reply> setBio(QString bio) override
    {
        log << QStringLiteral("bio ") + bio;
        co_return saveReply;
    }
    QCoro::Task<Reply> SetEmail(QString email) override
    {
        log << QStringLiteral("email ") + email;
        co_return saveReply;
    }
    QCoro::Task<Reply> SetPhoneNumber(qint64 phone) override
    {
        log << QStringLiteral("phone %1").arg(phone);
        co_return saveReply;
    }
    QCoro::Task<Reply> getChatRoomCustomizations() override
    {
        log << QStringLiteral("customizations");
        co_return customizationsReply;
    }
    QCoro::Task<Reply> uploadProfilePicture(QByteArray bytes) override
    {
        log << QStringLiteral("upload %1").arg(bytes.size());
        co_return uploadReply;
    }
    QCoro::Task<> RefreshAccountInfo() override
    {
        ++refreshes;
        co_return;
    }
    QCoro::Task<Bytes> GetAvatar(int id) override
    {
        // Avatar reads stay out of the log, so tests comparing it need not list them.
        if (!avatars.contains(id))
            co_return std::nullopt;
        co_return avatars.value(id);
    }
    QCoro::Task<Bytes> GetAsset(QString name) override
    {
        log << QStringLiteral("asset ") + name;
        // Separates a missing name, which gives no value, from an asset stored with empty bytes.
        if (!assets.contains(name))
            co_return std::nullopt;
        co_return assets.value(name);
    }
    // The callback is dropped, so nothing that depends on it runs in these tests.
    void CheckAvatarHash(QObject *, int, Bytes, std::function<void()>) override { }
};

inline DataClass reply(int response, const QString &message = {})
{
    DataClass d;
    d.response = response;
    d.message = message;
    return d;
}

// State 0 leaves the friendship unset instead of storing a record with status 0. For example,
// player(7, 2) is "player7" at level 3, with progress 0 of 100 and a friendship of status 2.
inline AccountData player(int id, int state, int score = 50, int current = 0, int next = 100)
{
    AccountData a;
    a.id = id;
    a.gamerTag = QStringLiteral("player%1").arg(id);
    a.bio = QStringLiteral("bio of %1").arg(id);
    a.score = score;
    a.level = 3;
    a.currentLevelScore = current;
    a.nextLevelScore = next;
    if (state != 0) {
        Friend &f = a.friendship.ensure();
        f.id = id;
        f.status = state;
    }
    return a;
}

// The preferences in a temporary data directory, English texts, the dialog kit and recording cues.
struct SocialFixture
{
    struct AllOn : CuePreferences
    {
        bool GetBoolPrefs(const QString &) override { return true; }
    };

    static void setUpOnce()
    {
        // Static, because the data path and the installed preferences must stay valid after this
        // function returns. A second call reuses the same objects.
        static QTemporaryDir dir;
        SharedData::ApplicationPersistentDataPath = dir.path();
        static AllOn prefs;
        Service<CuePreferences>::install(&prefs);
        static RecordingCues cues;
    }

    // Steps the clock without real waiting: frames(60) passes one second at the default step.
    static void frames(int n, double dt = 1.0 / 60.0)
    {
        for (int i = 0; i < n; ++i)
            FrameClock::instance().step(dt);
    }

    static QString toastText() { return SharedResources::Toast::dialogGo()->text(); }
};

} // namespace lumeno::test
