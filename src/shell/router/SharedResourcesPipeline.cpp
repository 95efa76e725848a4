// The shell as the pipeline's main listener, and its fetches for the run.

#include "shell/router/SharedResources.h"

#include "net/APIs.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/GameCatalogue.h"
#include "protocol/JsonHelper.h"
#include "protocol/Service.h"
#include "protocol/Timings.h"
#include "protocol/records/IpApiData.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/FrameSleep.h"
#include "shell/router/ShellServices.h"
#include "shell/utilities/ShellLogging.h"
#include "startup/Config.h"
#include "startup/MatchState.h"
#include "startup/SharedData.h"

namespace lumeno {

namespace {

// The last lobby state of the current pipeline: once the result is on screen (or the lobby has
// finished), the server closing the pipeline is the match's normal end.
int lastLobbyState = 0;

// Does nothing when no analytics service is at hand, so callers need no check of their own.
void resourceEvent(
    const QString &flow, const QString &currency, int amount, const QString &type, const QString &id)
{
    if (ResourceEvents *events = Service<ResourceEvents>::get())
        events->resourceEvent(flow, currency, amount, type, id);
}

} // namespace

void SharedResources::Start()
{
    DataTransportDriver::SetMainConnectionStateListener(this);
    DataTransportDriver::SetMainMessageListener(this);
    FrameClock::instance().after(1.0, this, [this] {
        InitLibraries();
        gameItem = GameCatalogue::keys();
        for (const QString &key : gameItem)
            GetGamesEntryFee(key);
    });
}

void SharedResources::InitLibraries()
{
    GetCountryCode();
    GetStoreProducts();
    if (AppControl *app = Service<AppControl>::get())
        app->initServices();
}

// HandleMessage rethrows after it has reported the pipeline as disconnected; the exception is
// logged as an event and stops here, short of the transport that delivered the message.
void SharedResources::OnMessageReceived(const QByteArray &message)
{
    try {
        HandleMessage(message);
    } catch (const std::exception &e) {
        Events::Error(e);
    }
}

void SharedResources::HandleMessage(const QByteArray &bytes)
{
    try {
        std::optional<DataClass> decoded = JsonHelper::GetObject<DataClass>(bytes);
        if (!decoded)
            return;
        DataClass &data = *decoded;
        if (data.gameRequest == Codes::GAME_REQUEST_GB_SEND_MESSAGE && !data.newMessage)
            return;
        if (data.response == Codes::RESPONSE_CREDENTIAL_EXPIRED) {
            if (ShellAccount *account = Service<ShellAccount>::get())
                account->logout();
            DataTransportDriver::Disconnect();
            qCInfo(lcShell, "CREDENTIAL Is EXPIRED");
            return;
        }
        if (data.response == Codes::RESPONSE_OK || data.response == Codes::RESPONSE_LOW_POINTS) {
            if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
                dialogs->dismissWaitingDialog();
            if (data.response == Codes::RESPONSE_LOW_POINTS)
                return;
        }
        if (data.toast)
            if (ShellDialogs *dialogs = Service<ShellDialogs>::get())
                dialogs->showToast(data.toast->message, 4.0);
        if (data.gameRequest == Codes::GAME_REQUEST_GB_ACKNOWLEDGE)
            BroadcastAcknowledge();
        if (data.request == Codes::REQUEST_SYNC_GAME_SETTINGS && data.gameSettings) {
            data.gameSettings->winner = -1;
            SharedData::SetData(std::move(*data.gameSettings));
            // Settings in a game's playing state answer a pipeline that went back to its match:
            // the page that opens is handed what it missed first.
            if (GameCatalogue::byPlayingState(data.state))
                MatchState::instance().setCatchingUp(true);
        }
        if (data.gameRequest == Codes::GAME_REQUEST_GB_CAUGHT_UP)
            MatchState::instance().setCatchingUp(false);
        if (data.request == Codes::REQUEST_SYNC_GAME_WINNER && data.gameSettings) {
            SharedData::SetResult(
                data.gameSettings->winner, data.gameSettings->givenScore, data.gameSettings->givenCoins);
            if (SharedData::GivenCoins > 0)
                resourceEvent(QStringLiteral("source"), QStringLiteral("Coin"), SharedData::GivenCoins,
                    QStringLiteral("Reward"), QStringLiteral("OnlineGame"));
        }
        HandleState(data.state);
    } catch (const std::exception &e) {
        // A message this shell cannot handle ends the match cleanly instead of leaving the
        // pages in an unknown state.
        DataTransportDriver::NotifyPipelineDisconnected();
        qCWarning(lcShell, "dropped a pipeline message it could not handle");
        throw;
    }
}

void SharedResources::HandleState(int state)
{
    lastLobbyState = state;
    // The server answered a pipeline opened to go back: back in the match, or in a new lobby
    // when that match has ended.
    MatchState &match = MatchState::instance();
    if (state != 0 && match.returnStep() == MatchState::Return::Trying)
        match.setReturn(MatchState::Return::None);
    const QString page = GetPageForState(state);
    if (page != CURRENT_PAGE) {
        // "connect_four" has no "playground_" prefix and so sends no entrance event.
        if (page.contains(QLatin1String("playground"))) {
            QString item = page;
            item.remove(QStringLiteral("playground_"));
            resourceEvent(
                QStringLiteral("sink"), QStringLiteral("Ticket"), 1, QStringLiteral("Entrance"), item);
        }
        // The new page exists only from its first frame on: what the server sends meanwhile
        // (a game's first turn) waits for it instead of reaching the page that leaves.
        if (state != Codes::LOBBY_STATE_GB_FINISHED)
            DataTransportDriver::HoldForNextListener();
        OnPageSelected(page);
    }
    if (state == Codes::LOBBY_STATE_GB_FINISHED)
        DataTransportDriver::Disconnect();
}

void SharedResources::BroadcastAcknowledge()
{
    DataClass ack;
    // Only the code travels: the answer carries no account or device fields.
    ack.account.reset();
    ack.appName = QString();
    ack.appVersion = 0.0f;
    ack.platform = QString();
    ack.language = QString();
    ack.market = QString();
    ack.country = QString();
    ack.apiVersion = 0;
    ack.gameRequest = Codes::GAME_REQUEST_GB_ACKNOWLEDGE;
    // If the envelope cannot be turned into text, nothing is sent.
    if (auto text = JsonHelper::GetUtf8(ack))
        DataTransportDriver::WriteMessage(*text);
}

void SharedResources::OnPipelineConnected()
{
    if (SharedData::Debug)
        qCInfo(lcShell, "you are connected");
    if (GameChatLink *chat = Service<GameChatLink>::get())
        chat->pipelineConnected();
}

void SharedResources::OnConnectingPipeline()
{
    // A new pipeline must not inherit the end of the last match: a stale "finished" would hide the
    // toast if this connection failed.
    lastLobbyState = 0;
    if (SharedData::Debug)
        qCInfo(lcShell, "you are connecting");
    if (GameChatLink *chat = Service<GameChatLink>::get())
        chat->pipelineConnecting();
}

// A retry keeps the page and the last lobby state, since the match may still go on.
void SharedResources::OnReconnectingPipeline(int)
{
}

void SharedResources::OnPipelineDisconnected()
{
    // Not awaited: the listener call returns once the task first suspends, at the latest in the
    // account refresh.
    onPipelineLost();
}

QCoro::Task<> SharedResources::onPipelineLost()
{
    if (GameChatLink *chat = Service<GameChatLink>::get())
        chat->pipelineLost();
    if (CURRENT_PAGE != Config::PAGE_MAIN_MENU && Config::GAME_FRAGMENTS.contains(CURRENT_PAGE))
        OnPageSelected(Config::PAGE_MAIN_MENU);
    // A pipeline the player did not close, lost before its match ended (or that never opened,
    // as for a game card tapped while offline), is worth a word.
    const bool matchOver = lastLobbyState == Codes::LOBBY_STATE_GB_SHOW_WINNER
        || lastLobbyState == Codes::LOBBY_STATE_GB_FINISHED;
    const bool unexpected = !DataTransportDriver::LossWasRequested() && !matchOver;
    // Lost while the match ran: the seat is kept, and the main menu offers to go back. A
    // pipeline opened to go back that never reached the server leaves the offer standing.
    const bool midMatch = lastLobbyState == Codes::LOBBY_STATE_GB_LOADING
        || GameCatalogue::byPlayingState(lastLobbyState) != nullptr;
    MatchState &match = MatchState::instance();
    if (unexpected && midMatch && !match.startedGame().isEmpty())
        match.setReturn(MatchState::Return::Offered, match.startedGame());
    else if (match.returnStep() == MatchState::Return::Trying)
        match.setReturn(
            unexpected && lastLobbyState == 0 ? MatchState::Return::NoConnection : MatchState::Return::None);
    lastLobbyState = 0;
    if (ShellDialogs *dialogs = Service<ShellDialogs>::get()) {
        dialogs->dismissWaitingDialog();
        if (unexpected)
            dialogs->showToast(
                LocalizationManager::GetLocalizedValue(LocalizationManager::Keys::NoConnectionPleaseTryAgain),
                3.0);
    }
    if (ShellAccount *account = Service<ShellAccount>::get())
        co_await account->refreshAccountInfo();
}

// The key is taken by value because the coroutine may outlive the caller's string across its
// retries.
QCoro::Task<> SharedResources::GetGamesEntryFee(QString key)
{
    while (true) {
        std::optional<DataClass> reply = co_await APIs::getGamesEntryFee(key);
        if (reply) {
            // A key without a fee slot gives null; its reply is then discarded and the loop still
            // ends.
            if (int *fee = SharedData::EntryFee::For(key))
                *fee = reply->entryFee;
            co_return;
        }
        // Milliseconds to seconds, keeping the fraction: 2500 gives 2.5.
        co_await FrameSleep { Timings::current().entryFeeRetryMs / 1000.0 };
    }
}

QCoro::Task<> SharedResources::GetStoreProducts()
{
    while (true) {
        std::optional<DataClass> reply = co_await APIs::getStoreProducts();
        if (reply) {
            // An OK reply without a list stores an empty one. Another response leaves the products
            // as they were, and it too ends the loop, as only a missing reply is retried.
            if (reply->response == Codes::RESPONSE_OK)
                SharedData::Store::Products = reply->products.value_or(QList<Product>());
            co_return;
        }
        co_await FrameSleep { Timings::current().storeProductsRetryMs / 1000.0 };
    }
}

void SharedResources::GetCountryCode()
{
    AppControl *app = Service<AppControl>::get();
    // Without the application service there is no lookup and no retry, and the country keeps its
    // value.
    if (!app)
        return;
    app->fetchCountry([this](std::optional<QByteArray> body) {
        std::optional<IpApiData> ip;
        if (body) {
            try {
                ip = JsonHelper::GetObject<IpApiData>(*body);
            } catch (const JsonError &e) {
                // Bad JSON leaves ip empty, so it takes the same retry path as a failed request.
                Events::Error(e);
            }
        }
        if (!ip || ip->countryCode.isNull()) {
            qCWarning(lcShell, "country lookup failed; trying again");
            // Each failure schedules one new lookup, so the chain goes on until a country code
            // arrives.
            FrameClock::instance().after(
                Timings::current().countryRetryMs / 1000.0, this, [this] { GetCountryCode(); });
            return;
        }
        // Stored in capitals, so "de" becomes "DE".
        SharedData::Country = ip->countryCode.toUpper();
        qCInfo(lcShell, "SET COUNTRY TO : %s", qUtf8Printable(SharedData::Country));
    });
}

} // namespace lumeno
