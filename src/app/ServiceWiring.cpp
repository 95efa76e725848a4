/*
 * Connects the abstract service interfaces of the layers to the static managers, request functions
 * and dialogs that do the work. The small adapter classes in the anonymous namespace mostly
 * forward calls; ServiceWiring::install() makes one lasting object of each and registers its
 * address with Service<T>, through which the layers reach it. Settings and dialog pointers are
 * looked up at each call rather than at install, so they may change or appear later. The menu's
 * requests for player counts, profiles and avatars hand their results to callbacks bound to a
 * context object, and such a callback is dropped if that object goes first.
 */
#include "ServiceWiring.h"

#include "economy/common/EconomyRequests.h"
#include "economy/store/InterfaceLayers.h"
#include "match/chat/GameChat.h"
#include "match/common/MatchServices.h"
#include "net/APIs.h"
#include "net/CredentialSource.h"
#include "net/DataTransportDriver.h"
#include "net/NetEnvironment.h"
#include "platform/Analytics.h"
#include "platform/DesktopLinkOpener.h"
#include "platform/InputMethodKeyboardHeight.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/components/Lang.h"
#include "shell/dialogs/DialogKit.h"
#include "shell/dialogs/DialogMainMenu.h"
#include "shell/dialogs/Dialogs.h"
#include "shell/dialogs/GoToStore.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/menu/MainMenuEventManager.h"
#include "shell/menu/MenuServices.h"
#include "shell/router/SharedResources.h"
#include "shell/router/ShellServices.h"
#include "shell/services/AccountAccess.h"
#include "shell/services/ApisShellRequests.h"
#include "shell/services/AppData.h"
#include "shell/services/AssetCheck.h"
#include "social/card/PlayerRequests.h"
#include "social/card/ProfileDialog.h"
#include "social/chatroom/ChatBox.h"
#include "social/chatroom/ChatRoom.h"
#include "social/friends/FriendsRequests.h"
#include "startup/AccountManager.h"
#include "startup/AssetsManager.h"
#include "startup/Config.h"
#include "startup/SharedData.h"
#include "startup/SharedDataSources.h"
#include "startup/SharedPreferences.h"

#include <QGuiApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace lumeno {

namespace {

// Runs a task and hands its result to `done` on the main thread, unless `context` is gone.
template <class T, class F> void whenDone(QCoro::Task<T> task, QObject *context, F done)
{
    QCoro::connect(std::move(task), context, std::move(done));
}

// Holds a reference to the application and a network manager parented to it. The one instance is a
// function static and outlives both, so nothing may call it once main() has returned.
class AppServices : public AppControl
{
public:
    explicit AppServices(QGuiApplication &app)
        : m_app(app)
        , m_network(new QNetworkAccessManager(&app))
    {
    }
    void quitApplication() override { m_app.quit(); }
    // Analytics writes from its first event, and no advertising network has an SDK on this
    // platform: nothing to start.
    void initServices() override { }
    // Gives `done` the raw body, or nullopt on a network error; an empty body still arrives as an
    // empty QByteArray, so the caller has to check the content itself. The address is read at each
    // call because LocalServer::finish() can repoint it during start-up.
    void fetchCountry(std::function<void(std::optional<QByteArray>)> done) override
    {
        QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(Config::GEO_IP_LINK)));
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            // Qt leaves finished replies to the caller to delete. The deletion is deferred because
            // this runs inside the reply's own signal and readAll() below still needs it.
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError)
                done(std::nullopt);
            else
                done(reply->readAll());
        });
    }

private:
    QGuiApplication &m_app;
    QNetworkAccessManager *m_network;
};

// One stateless object behind three interfaces. install() registers it once for each, so a new
// base class here also needs its own install line and an entry in the final check.
class AccountServices : public ShellAccount, public CuePreferences, public PageSelector
{
public:
    void logout() override { AccountManager::Logout(); }
    QCoro::Task<> refreshAccountInfo() override { return AccountManager::RefreshAccountInfo(); }
    bool GetBoolPrefs(const QString &key) override { return AccountManager::GetBoolPrefs(key); }
    void selectPage(const QString &page) override { SharedResources::OnPageSelected(page); }
};

class AnalyticsEvents : public ResourceEvents
{
public:
    void resourceEvent(const QString &flow, const QString &currency, int amount, const QString &type,
        const QString &id) override
    {
        platform::ResourceEvent e;
        // Only the exact text "sink" counts as spending; anything else, such as "source", "Sink"
        // or an empty string, is recorded as Source.
        e.flow
            = flow == QLatin1String("sink") ? platform::ResourceFlow::Sink : platform::ResourceFlow::Source;
        e.currency = currency;
        e.amount = amount;
        e.itemType = type;
        e.itemId = id;
        platform::Analytics::instance().AddResourceEvent(e);
    }
};

class Texts : public LocalizedTexts
{
public:
    // The texts are loaded before the signal goes out, since whoever reads them again in answer to
    // it would otherwise still get the old language.
    void load(const QString &language) override
    {
        LocalizationManager::LoadLocalizedText(language);
        Lang::instance()->notifyLanguageChanged();
    }
};

class Pipeline : public PipelineControl
{
public:
    void disconnectPipeline() override { DataTransportDriver::Disconnect(); }
};

// The main menu and the bottom bar over the account manager, the request catalogue, the
// pipeline, the asset store, the dialog kit and the system's links.
class AppMenuServices : public OfflineMenuServices
{
public:
    int tickets() override { return AccountManager::GetTickets(); }
    int coins() override { return AccountManager::GetCoins(); }
    QString language() override { return AccountManager::GetLanguage(); }
    int intPref(const QString &key) override { return SharedPreferences::GetInt(key); }
    void setIntPref(const QString &key, int value) override { SharedPreferences::SetInt(key, value); }
    // The task is dropped, not awaited: the refresh runs on by itself and the caller learns
    // neither when it ends nor whether it worked. AccountServices::refreshAccountInfo() returns
    // the task for those who must wait.
    void refreshAccount() override { AccountManager::RefreshAccountInfo(); }
    // Keeps the number the account manager gives for the listener, filed under its owner. There is
    // room for one per owner: a second insert replaces the first number, so an owner has to remove
    // its listener before adding another.
    void addPointsListener(QObject *owner, PointsListener listener) override
    {
        m_pointListeners.insert(owner, AccountManager::AddOnPointsChangeListener(std::move(listener)));
    }
    void removePointsListener(QObject *owner) override
    {
        // take() fetches the number and erases the entry in one step. For an owner with no entry
        // it yields 0, and that is what is passed on.
        AccountManager::RemoveOnPointsChangeListener(m_pointListeners.take(owner));
    }
    void getActivePlayers(QObject *context, ActivePlayersDone done) override
    {
        QCoro::connect(APIs::getActivePlayers(), context, [done = std::move(done)](const APIs::Reply &reply) {
            // A failed request and a reply without the onlinePlayers field both end as nullopt, so
            // "unknown" stays distinct from a real count of 0.
            done(reply && reply->onlinePlayers ? std::optional(*reply->onlinePlayers) : std::nullopt);
        });
    }
    void getProfileData(QObject *context, int userId, ProfileDone done) override
    {
        QCoro::connect(APIs::getProfileData(userId), context,
            [done = std::move(done)](const std::optional<AccountData> &profile) { done(profile); });
    }
    DataClass loadCredentials() override { return CredentialSource::Load(); }
    void disconnectPipeline() override { DataTransportDriver::Disconnect(); }
    void setupNetwork(const DataClass &handshake) override { DataTransportDriver::SetupNetwork(handshake); }
    void getAvatar(QObject *context, int userId, BytesDone done) override
    {
        whenDone(AssetsManager::GetAvatar(userId), context, std::move(done));
    }
    void checkAvatarHash(QObject *context, int userId, std::optional<QByteArray> bytes,
        std::function<void()> downloaded) override
    {
        AssetsManager::CheckAvatarHash(std::move(downloaded), userId, std::move(bytes), context);
    }
    void showGoToStore() override
    {
        if (Dialogs::dialogGoToStore)
            Dialogs::dialogGoToStore->Show();
    }
    // Without a message dialog the message is dropped and onOk never runs, so nothing essential
    // may depend on that callback alone.
    void showMessage(const QString &message, std::function<void()> onOk) override
    {
        if (SharedResources::messageDialog)
            SharedResources::messageDialog->Show(message, std::move(onOk));
    }
    // The same holds here for both callbacks: with no dialog neither is called. Show() takes the
    // question last, after the callbacks.
    void askYesNo(const QString &question, std::function<void()> onYes, std::function<void()> onNo) override
    {
        if (SharedResources::yesOrNoDialog)
            SharedResources::yesOrNoDialog->Show(std::move(onYes), std::move(onNo), question);
    }
    // All questions share one dialog, so its title is compared first: a different question that
    // has since taken its place stays open. Callers must pass exactly the text they gave
    // askYesNo().
    void dismissQuestion(const QString &question) override
    {
        if (SharedResources::yesOrNoDialog && SharedResources::yesOrNoDialog->title() == question)
            SharedResources::yesOrNoDialog->Dismiss();
    }
    void showWaiting() override
    {
        if (SharedResources::waitingDialog)
            SharedResources::waitingDialog->Show({}, false);
    }
    bool showMainMenuDialog() override
    {
        if (Dialogs::dialogMainMenu)
            Dialogs::dialogMainMenu->Show();
        // The answer is the same with or without a dialog, so callers cannot read from it whether
        // one appeared.
        return true;
    }
    void openUrl(const QString &url) override
    {
        // Looked up on use, which is why install() may register the menu before the link opener.
        // With no opener installed the call does nothing.
        if (platform::LinkOpener *opener = Service<platform::LinkOpener>::get())
            opener->open(url);
    }
    void openChatRoom() override { ChatRoom::instance()->open(); }
    bool chatRoomOpen() override { return ChatRoom::instance()->panelOpen(); }
    void closeChatRoom() override { ChatRoom::instance()->close(); }

private:
    // Listener numbers by owner. The pointers serve only as keys and are never followed, so an
    // entry does not vanish with its owner; the owner has to call removePointsListener() before it
    // goes.
    QHash<QObject *, int> m_pointListeners;
};

// Where the game server and its HTTP API are, from the build's settings.
class AppNetEnvironment : public NetEnvironmentSource
{
public:
    // Builds a fresh copy at each call, so an address or port changed by LocalServer::finish()
    // shows up in the next one. No lock is taken, so these settings must be final before worker
    // threads start asking.
    NetEnvironment netEnvironment() override
    {
        NetEnvironment env;
        env.serverAddress = Config::SERVER_ADDRESS;
        env.serverPort = Config::SERVER_PORT;
        env.serverLink = Config::SERVER_LINK;
        env.debug = SharedData::Debug;
        return env;
    }
};

// Passes chat room text to the request layer; the sender gets no word of whether it went out.
class PipelineChatRoom : public ChatRoomSender
{
public:
    void sendChatRoomMessage(const QString &text) override { APIs::broadcastMessage(text); }
};

} // namespace

// The adapters are function statics because Service<T> is given bare addresses, which must stay
// valid after this returns. They are built on the first call only, so appServices stays bound to
// the application passed then.
void ServiceWiring::install(QGuiApplication &app)
{
    static AppServices appServices(app);
    static AccountServices account;
    static AnalyticsEvents analytics;
    static Pipeline pipeline;
    static Texts texts;
    static AppMenuServices menu;
    static AppNetEnvironment net;
    static PipelineChatRoom chatRoom;
    static ApisShellRequests shellRequests;
    static platform::DesktopLinkOpener links;
    static platform::InputMethodKeyboardHeight keyboard;
    static LiveMatchServices match;

    // The network layer and the envelopes: read on worker threads too, so installed first.
    Service<NetEnvironmentSource>::install(&net);
    // EnvelopeDefaultsSource, DeviceDescriptionSource and CredentialSource are required below but
    // have no install line of their own here; they depend on this call.
    installSharedDataSources();

    Service<AppControl>::install(&appServices);
    Service<ShellAccount>::install(&account);
    Service<CuePreferences>::install(&account);
    Service<PageSelector>::install(&account);
    Service<ResourceEvents>::install(&analytics);
    Service<PipelineControl>::install(&pipeline);
    Service<LocalizedTexts>::install(&texts);
    Service<GameChatLink>::install(&GameChat::link());
    Service<ChatRoomStore>::install(ChatRoom::instance());
    Service<MainMenuPanel>::install(&MainMenuEventManager::panel());
    DialogKit::install(); // ShellDialogs
    Service<MenuServices>::install(&menu);
    ProfileDialog::install(); // PlayerCardDialog
    Service<MatchServices>::install(&match);
    Service<ShellRequests>::install(&shellRequests);
    Service<AccountAccess>::install(&AccountAccess::accountManager());
    Service<AssetCheck>::install(&AssetCheck::assetStore());
    Service<AppData>::install(&AppData::sharedData());
    Service<EconomyRequests>::install(&EconomyRequests::catalogue());
    Service<InterfaceLayers>::install(&InterfaceLayers::bottomBar());
    Service<PlayerRequests>::install(&PlayerRequests::catalogue());
    Service<FriendsRequests>::install(&FriendsRequests::catalogue());
    Service<ChatRoomSender>::install(&chatRoom);
    Service<platform::LinkOpener>::install(&links);
    Service<platform::KeyboardHeight>::install(&keyboard);

    // Has to stay last, since it looks for what the lines above registered. A new service needs an
    // install line and an entry in this list; one left out of the list is not checked.
    requireServices<NetEnvironmentSource, EnvelopeDefaultsSource, DeviceDescriptionSource, CredentialSource,
        AppControl, ShellAccount, CuePreferences, PageSelector, ResourceEvents, PipelineControl, LocalizedTexts,
        GameChatLink, ChatRoomStore, MainMenuPanel, ShellDialogs, MenuServices, MatchServices,
        PlayerCardDialog, ShellRequests, AccountAccess, AssetCheck, AppData, EconomyRequests, InterfaceLayers,
        PlayerRequests, FriendsRequests, ChatRoomSender, platform::LinkOpener, platform::KeyboardHeight>();
}

} // namespace lumeno
