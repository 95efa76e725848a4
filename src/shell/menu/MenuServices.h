#pragma once
// What the main menu and the bottom bar need from the account, the requests, the pipeline, the
// avatar cache and the dialogs: one interface that the app installs once at start
// (Service<MenuServices>, in ServiceWiring) and tests replace with a recording fake.
// OfflineMenuServices works without a network: preferences live in memory, requests yield no
// value, dialogs and links do nothing.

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
    static constexpr const char *kServiceName = "MenuServices";

    // Old cups, new cups, old coins, new coins.
    using PointsListener = std::function<void(int, int, int, int)>;
    using ActivePlayersDone = std::function<void(std::optional<QMap<QString, int>>)>;
    using ProfileDone = std::function<void(std::optional<AccountData>)>;
    using BytesDone = std::function<void(std::optional<QByteArray>)>;

    virtual ~MenuServices() = default;

    // Account and preferences (integers; boolean ones are 1 on, 2 off, 0 or absent unset).
    virtual int tickets() = 0;
    virtual int coins() = 0;
    virtual QString language() = 0; // empty when none is stored
    virtual int intPref(const QString &key) = 0;
    virtual void setIntPref(const QString &key, int value) = 0;
    virtual void refreshAccount() = 0;
    virtual void addPointsListener(QObject *owner, PointsListener listener) = 0;
    virtual void removePointsListener(QObject *owner) = 0;

    // Requests; `done` runs on the main thread, and not at all once `context` is gone.
    virtual void getActivePlayers(QObject *context, ActivePlayersDone done) = 0;
    virtual void getProfileData(QObject *context, int userId, ProfileDone done) = 0;

    // The pipeline.
    virtual DataClass loadCredentials() = 0;
    virtual void disconnectPipeline() = 0;
    virtual void setupNetwork(const DataClass &handshake) = 0;
    virtual void resetMatch() = 0;

    // Avatar cache: the stored picture of a user, and the check that downloads a newer one
    // (`downloaded` runs after a new picture was stored).
    virtual void getAvatar(QObject *context, int userId, BytesDone done) = 0;
    virtual void checkAvatarHash(
        QObject *context, int userId, std::optional<QByteArray> bytes, std::function<void()> downloaded)
        = 0;

    // Dialogs and the system.
    virtual void showGoToStore() = 0;
    virtual void showMessage(const QString &message, std::function<void()> onOk) = 0;
    // The kit's yes-or-no question with its localized labels.
    virtual void askYesNo(const QString &question, std::function<void()> onYes, std::function<void()> onNo)
        = 0;
    // Closes the yes-or-no question if it is still this one.
    virtual void dismissQuestion(const QString &question) = 0;
    virtual void showWaiting() = 0; // not cancelable, no action
    // Shows the shared main-menu dialog; false when there is none and the page's own menu panel
    // opens instead.
    virtual bool showMainMenuDialog() = 0;
    virtual void openUrl(const QString &url) = 0;

    // The chat-room panel over the main menu: joining the room, and leaving it again (the back
    // key closes it before anything else of the page).
    virtual void openChatRoom() = 0;
    virtual bool chatRoomOpen() = 0;
    virtual void closeChatRoom() = 0;

    // The installed services (reported when none is installed; the offline ones stand in).
    static MenuServices &current();

    // True when the integer preference holds 1.
    static bool GetBoolPrefs(const QString &key);

    // The in-memory preference store and points-change registry of OfflineMenuServices.
    static QHash<QString, int> &memoryPrefs();
    static void notifyPointsChanged(int oldCups, int newCups, int oldCoins, int newCoins);
    // Empties both.
    static void clearMemory();

protected:
    struct Listener
    {
        QPointer<QObject> owner;
        PointsListener fn;
    };
    static std::vector<Listener> &listeners();
};

// Services without a network or dialogs, over the shared state and the in-memory stores.
class OfflineMenuServices : public MenuServices
{
public:
    int tickets() override;
    int coins() override;
    QString language() override;
    int intPref(const QString &key) override;
    void setIntPref(const QString &key, int value) override;
    void refreshAccount() override { }
    void addPointsListener(QObject *owner, PointsListener listener) override;
    void removePointsListener(QObject *owner) override;
    void getActivePlayers(QObject *, ActivePlayersDone done) override { done(std::nullopt); }
    void getProfileData(QObject *context, int userId, ProfileDone done) override;
    DataClass loadCredentials() override { return DataClass {}; }
    void disconnectPipeline() override { }
    void setupNetwork(const DataClass &) override { }
    void resetMatch() override;
    void getAvatar(QObject *, int, BytesDone done) override { done(std::nullopt); }
    void checkAvatarHash(QObject *, int, std::optional<QByteArray>, std::function<void()>) override { }
    void showGoToStore() override { }
    void showMessage(const QString &, std::function<void()>) override { }
    void askYesNo(const QString &, std::function<void()>, std::function<void()>) override { }
    void dismissQuestion(const QString &) override { }
    void showWaiting() override { }
    bool showMainMenuDialog() override { return false; }
    void openUrl(const QString &url) override;
    void openChatRoom() override { }
    bool chatRoomOpen() override { return false; }
    void closeChatRoom() override { }
};

} // namespace lumeno
