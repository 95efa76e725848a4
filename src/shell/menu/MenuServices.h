#pragma once
// What the main menu, the bottom bar and the audio cues need from the account, the requests,
// the pipeline, the avatar cache and the dialogs. Each entry is a plain function so that the
// app wires the real parts (install) and tests put small fakes in their place. The defaults
// work without a network: preferences live in memory, requests yield no value, dialogs and
// links do nothing.

#include "protocol/DataClass.h"
#include "protocol/records/AccountData.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace lumeno {

class MenuServices
{
public:
    // Old cups, new cups, old coins, new coins.
    using PointsListener = std::function<void(int, int, int, int)>;
    using ActivePlayersDone = std::function<void(std::optional<QMap<QString, int>>)>;
    using ProfileDone = std::function<void(std::optional<AccountData>)>;
    using BytesDone = std::function<void(std::optional<QByteArray>)>;

    // Account and preferences (integers; boolean ones are 1 on, 2 off, 0 or absent unset).
    std::function<int()> tickets;
    std::function<int()> coins;
    std::function<QString()> language; // empty when none is stored
    std::function<int(const QString &)> intPref;
    std::function<void(const QString &, int)> setIntPref;
    std::function<void()> refreshAccount;
    std::function<void(QObject *owner, PointsListener)> addPointsListener;
    std::function<void(QObject *owner)> removePointsListener;

    // Requests; `done` runs on the main thread, and not at all once `context` is gone.
    std::function<void(QObject *context, ActivePlayersDone done)> getActivePlayers;
    std::function<void(QObject *context, int userId, ProfileDone done)> getProfileData;

    // The pipeline.
    std::function<DataClass()> loadCredentials;
    std::function<void()> disconnectPipeline;
    std::function<void(const DataClass &handshake)> setupNetwork;
    std::function<void()> resetMatch;

    // Avatar cache: the stored picture of a user, and the check that downloads a newer one
    // (`downloaded` runs after a new picture was stored).
    std::function<void(QObject *context, int userId, BytesDone done)> getAvatar;
    std::function<void(
        QObject *context, int userId, std::optional<QByteArray> bytes, std::function<void()> downloaded)>
        checkAvatarHash;

    // Dialogs and the system.
    std::function<void()> showGoToStore;
    std::function<void(const QString &message, std::function<void()> onOk)> showMessage;
    std::function<void()> showWaiting; // not cancelable, no action
    std::function<void()> showMainMenuDialog; // unset: the page's own menu panel opens
    std::function<void(const QString &url)> openUrl;

    // The services in use.
    static MenuServices &current();
    // Puts the offline defaults back (tests start from them).
    static void resetToDefaults();

    // The default preference store and points-change registry, for parts that have no account
    // manager of their own yet.
    static QHash<QString, int> &memoryPrefs();
    static void notifyPointsChanged(int oldCups, int newCups, int oldCoins, int newCoins);

    // True when the integer preference holds 1.
    static bool GetBoolPrefs(const QString &key);

private:
    struct Listener
    {
        QPointer<QObject> owner;
        PointsListener fn;
    };
    static std::vector<Listener> &listeners();
    static MenuServices defaults();
};

} // namespace lumeno
