/*
 * Runs the store page: it waits for the catalogue, binds each product to a row, and turns taps
 * into coin purchases or rewarded videos. The catalogue lives in SharedData and is read again at
 * each binding, so a refreshed one appears after build() resets the rows. A video request passes
 * through a list of providers one at a time until one can play, and in-house videos come back
 * through the VideoPlayer handlers. Requests are coroutines that may outlive the page, so they
 * reach it through a QPointer. Dialogs, music and the interface layers are shared state that each
 * path has to put back.
 */
#include "StoreListController.h"

#include "InterfaceLayers.h"
#include "economy/common/EconomyRequests.h"
#include "platform/Analytics.h"
#include "platform/RewardedVideo.h"
#include "protocol/Codes.h"
#include "protocol/Events.h"
#include "protocol/FrameClock.h"
#include "protocol/Service.h"
#include "shell/audio/Audio.h"
#include "shell/dialogs/MessageDialog.h"
#include "shell/dialogs/Toast.h"
#include "shell/dialogs/WaitingDialog.h"
#include "shell/dialogs/YesOrNoDialog.h"
#include "shell/localization/LocalizationManager.h"
#include "shell/router/SharedResources.h"
#include "shell/utilities/Utilities.h"
#include "startup/Config.h"
#include "startup/SharedData.h"

#include <charconv>

namespace lumeno {

namespace {

using L = LocalizationManager;
using Audio = SharedResources::Audio;
using platform::ResourceFlow;

// These are compared with Product::category as the server sends it. BindRow gives a category not
// listed here no picture and no action.
const QString kTicket = QStringLiteral("ticket");
const QString kSubscription = QStringLiteral("subscription");
const QString kVideoAd = QStringLiteral("video_ad");
const QString kCoinPack = QStringLiteral("product");
const QString kAdMob = QStringLiteral("AdMob");
const QString kTapsell = QStringLiteral("Tapsell");
const QString kInternal = QStringLiteral("Internal");
// The id the server gave the in-house video being played: its report names it, which is what
// the server pays for (once).
QString g_internalAdId;
const QString kEN = QStringLiteral("EN");
const QString kFA = QStringLiteral("FA");

// Cup packs: tier 1 is the smallest pack.
QString cupPackPicture(int tier)
{
    // Numbering runs opposite to the file names: tier 1 gives coinTire_0_3 and tier 3 gives
    // coinTire_0_1. Other tiers have no picture.
    switch (tier) {
    case 1:
        return QStringLiteral("coinTire_0_3");
    case 2:
        return QStringLiteral("coinTire_0_2");
    case 3:
        return QStringLiteral("coinTire_0_1");
    }
    return {};
}

QString coinPackPicture(int tier)
{
    // Tiers 1 to 10 map straight onto the name, so tier 4 gives coinTire4; anything outside gives
    // an empty name.
    return tier >= 1 && tier <= 10 ? QStringLiteral("coinTire%1").arg(tier) : QString();
}

// "<number> <word>" in English, "<word> <number>" otherwise.
QString amountTitle(const QString &language, int amount, const QString &wordKey)
{
    // The number is localized by the current app language, while the order of the words follows
    // the language passed in.
    const QString number = L::GetLocalizedNumber(amount);
    const QString word = L::GetLocalizedValue(wordKey);
    return language == kEN ? number + QLatin1Char(' ') + word : word + QLatin1Char(' ') + number;
}

void toast(const QString &text, double seconds = SharedResources::Toast::kDefaultSeconds)
{
    SharedResources::Toast::Show(text, seconds);
}

void resourceEvent(
    ResourceFlow flow, const QString &currency, int amount, const QString &type, const QString &id)
{
    platform::Analytics::instance().AddResourceEvent({ flow, currency, amount, type, id });
}

bool waitingShowing()
{
    // A dialog that does not exist counts as not showing, so callers need no null test of their
    // own.
    return SharedResources::waitingDialog && SharedResources::waitingDialog->IsShowing();
}

void dismissWaiting()
{
    if (SharedResources::waitingDialog)
        SharedResources::waitingDialog->Dismiss();
}

void showWaiting(bool cancelable)
{
    if (SharedResources::waitingDialog)
        SharedResources::waitingDialog->Show({}, cancelable);
}

// A link the server gives relative to itself is taken from the HTTP API's address.
QUrl videoUrl(const QString &link)
{
    const QUrl url(link);
    // An absolute link passes through unchanged.
    return url.isRelative() ? QUrl(Config::SERVER_LINK).resolved(url) : url;
}

} // namespace

StoreListController::StoreListController(QObject *parent)
    : QObject(parent)
{
}

// A page left during a video leaves the bar alone: the router sets it for the next page.
StoreListController::~StoreListController() = default;

void StoreListController::componentComplete()
{
    // The catalogue at hand is tried first, so the page can fill without waiting for the network.
    GetStoreProducts();
    // The catalogue the shell loaded may predate the player's account or purchases: a fresh
    // one, asked under the player's credential, replaces it once it comes.
    EconomyRequests *server = Service<EconomyRequests>::get();
    if (server && server->IsLoggedIn())
        refreshCatalogue(this);
}

// Takes the page as a guarded pointer and not as this, so the shared catalogue is still updated
// when the page closes during the request.
QCoro::Task<> StoreListController::refreshCatalogue(QPointer<StoreListController> page)
{
    try {
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        const EconomyRequests::Reply reply = co_await server->getStoreProducts();
        // An empty product list is treated like a failure and the old catalogue stays. poll()
        // waits for a non-empty one, so storing an empty list would keep a page from filling.
        if (!reply || reply->response != Codes::RESPONSE_OK || !reply->products || reply->products->isEmpty())
            co_return;
        SharedData::Store::Products = *reply->products;
        // While the page is still loading, poll() has yet to build and will pick up the new
        // catalogue itself. Once built, the rows have to be reset here, since their count may have
        // changed.
        if (page && !page->m_loading)
            page->build();
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

void StoreListController::GetStoreProducts()
{
    poll();
}

void StoreListController::poll()
{
    // Ends the polling chain, as no further call is scheduled from here.
    if (SharedResources::CURRENT_PAGE != Config::PAGE_STORE)
        return; // the page was left
    // Both are needed before rows can be bound: the products give the rows, and the language
    // decides their wording and word order.
    if (!SharedData::UserData::Language.isEmpty() && !SharedData::Store::Products.isEmpty()) {
        build();
        return;
    }
    // Each call schedules at most one successor, so a single chain runs for each GetStoreProducts
    // call.
    FrameClock::instance().after(kPollSeconds, this, [this] { poll(); });
}

void StoreListController::build()
{
    m_loading = false;
    m_columns = kColumns;
    emit loadingChanged();
    // The binder captures nothing and looks the product up when called. The shared list can be
    // replaced between two bindings, which is why the index is tested against its present size
    // each time.
    m_rows.setRows(int(SharedData::Store::Products.size()), [](int index) {
        const QList<Product> &products = SharedData::Store::Products;
        if (index < 0 || index >= products.size())
            return StoreListItem {};
        return BindRow(products[index], SharedData::UserData::Language, Config::MARKET_NAME);
    });
}

StoreListItem StoreListController::HandleOnItemLoadedHandler(int index) const
{
    return m_rows.bind(index);
}

QString StoreListController::DefaultFloat(float value)
{
    // Fixed notation of the largest float takes 39 digits, so the buffer has room to spare.
    // Without a precision, to_chars writes the fewest digits that still give back the same float:
    // 2.5 becomes 2.5, not 2.500000.
    char buffer[64];
    // Plain digits, never an exponent: a price of 10000000 Toman reads "10000000", not "1e+07".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars writes no terminating zero, so the length has to come from the returned end
    // pointer.
    return result.ec == std::errc() ? QString::fromLatin1(buffer, result.ptr - buffer)
                                    : QString::number(double(value), 'g', 7);
}

// Works in layers: action and a currency price first, then picture and background by category,
// then the title. Later steps overwrite the price for subscriptions, videos and tickets, so the
// order of the calls matters. It takes language and market as arguments and touches no page.
StoreListItem StoreListController::BindRow(const Product &p, const QString &language, const QString &market)
{
    StoreListItem item;
    const bool en = language == kEN;
    const bool fa = language == kFA;
    const QString &c = p.category;
    // Coin packs end up with no action, as does an unknown category, so tapRow does nothing for
    // them.
    item.SetOnClickListener(c == kVideoAd ? StoreListItem::Action::VideoAd
            : c == kTicket                ? StoreListItem::Action::PurchaseTicket
            : c == kSubscription          ? StoreListItem::Action::PurchasePremium
                                          : StoreListItem::Action::None);

    // The market alone decides between dollars and Toman; the language only chooses how Toman is
    // written.
    const bool dollars = market == QLatin1String("GooglePlay") || market == QLatin1String("AppStore");
    const QString currency = dollars ? QStringLiteral("$")
        : en                         ? QStringLiteral("Toman")
                                     : QStringLiteral("تومان");
    item.SetPrice(DefaultFloat(p.price) + QLatin1Char(' ') + currency);

    if (c == kSubscription) {
        // An inactive subscription is priced in coins, so p.coins is the cost here, whereas for
        // packs and videos it is the amount received. With 500 coins in English the text starts
        // with 500 Coins.
        item.SetPrice(p.isActive
                ? L::GetLocalizedValue(QStringLiteral("Unsubscribe"))
                : QString::number(p.coins) + (en ? QStringLiteral(" Coins ") : QStringLiteral(" سکه ")));
        item.SetBackgroundResources(StoreListItem::Background::Premium);
        item.SetItemImageResources(QStringLiteral("premiumSprite"));
    } else {
        item.SetBackgroundResources(StoreListItem::Background::Normal);
        if (c == kVideoAd) {
            item.SetItemImageResources(QStringLiteral("videoAdSprite"));
            // Replaces the currency price set above, since a video costs the player nothing.
            item.SetPrice(L::GetLocalizedValue(QStringLiteral("Free")));
        } else if (c == kTicket) {
            item.SetItemImageResources(cupPackPicture(p.tier));
        } else if (c == kCoinPack) {
            item.SetItemImageResources(coinPackPicture(p.tier));
        }
    }

    // A product without a name keeps the action, picture and price set so far and gets no title.
    if (p.name.isEmpty())
        return item;
    if (c == kCoinPack) {
        item.SetTitle(amountTitle(language, p.coins, QStringLiteral("Coin")));
    } else if (c == kTicket) {
        item.SetTitle(amountTitle(language, p.coins, QStringLiteral("Cups")));
        // Cup packs are paid for in coins, so the currency price from above is replaced. A pack
        // with price 200 and coins 5 is titled with 5 cups and priced at 200 coins.
        item.SetPrice(DefaultFloat(p.price) + QLatin1Char(' ')
            + L::GetLocalizedValue(QStringLiteral("CoinWithoutFaCanvert")));
    } else if (c == kVideoAd) {
        // With a language other than English or Persian, the name sent by the server is shown
        // unchanged.
        item.SetTitle(fa || en ? amountTitle(en ? kEN : kFA, p.coins, QStringLiteral("Coin")) : p.name);
    } else if (c == kSubscription) {
        item.SetTitle(fa ? QStringLiteral("اشتراک ويژه") : en ? QStringLiteral("Premium") : p.name);
        if (fa || en)
            item.SetTitleColor(QColor(QStringLiteral("#784F00")));
    }
    return item;
}

// Puts the server's choice first and the rest after it in fixed order, without repeats. Tapsell
// preferred gives Tapsell, AdMob, Internal; no preference gives AdMob, Tapsell, Internal. An
// unknown name stays in front, followed by all three.
QStringList StoreListController::ProviderList(const QString &preferred)
{
    QStringList providers;
    if (!preferred.isEmpty())
        providers.append(preferred);
    for (const QString &key : { kAdMob, kTapsell, kInternal })
        if (!providers.contains(key))
            providers.append(key);
    return providers;
}

void StoreListController::tapRow(int index)
{
    const QList<Product> &products = SharedData::Store::Products;
    if (index < 0 || index >= products.size())
        return;
    const Product p = products[index];
    // The action is read from a freshly bound row, so what a tap does follows the same rule as
    // what the row shows.
    switch (HandleOnItemLoadedHandler(index).action()) {
    case StoreListItem::Action::VideoAd:
        Audio::PlayTabButtonSound();
        PrepareVideoAd();
        break;
    case StoreListItem::Action::PurchaseTicket:
        Audio::PlayTabButtonSound();
        PurchaseTicket(p);
        break;
    case StoreListItem::Action::PurchasePremium:
        Audio::PlayTabButtonSound();
        PurchasePremium(p);
        break;
    case StoreListItem::Action::None:
        break;
    }
}

void StoreListController::PurchaseTicket(const Product &product)
{
    if (!SharedResources::yesOrNoDialog)
        return;
    QPointer<StoreListController> page(this);
    // The product is captured by value: the dialog can stay open while a refresh replaces the
    // catalogue, and a reference into it would dangle. The question names product.price, which for
    // cups is the cost in coins.
    SharedResources::yesOrNoDialog->Show([product, page] { purchase(product, false, page); }, {},
        Utilities::Fulfill(
            L::GetLocalizedValue(QStringLiteral("PURCHASE_CONFIRM")), L::GetLocalizedNumber(product.price)));
}

void StoreListController::PurchasePremium(const Product &product)
{
    if (!SharedResources::yesOrNoDialog)
        return;
    QPointer<StoreListController> page(this);
    // Same flow as for tickets, but a subscription's cost is in product.coins, so that is the
    // number the player confirms.
    SharedResources::yesOrNoDialog->Show([product, page] { purchase(product, true, page); }, {},
        Utilities::Fulfill(
            L::GetLocalizedValue(QStringLiteral("PURCHASE_CONFIRM")), L::GetLocalizedNumber(product.coins)));
}

// Touches the page after the request only while it lives, so it finishes even when the page
// is gone.
QCoro::Task<> StoreListController::purchase(Product p, bool premium, QPointer<StoreListController> page)
{
    // The parameters are taken by value because they are still used after the co_awaits, when the
    // dialog callback that passed them may be gone.
    try {
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        const EconomyRequests::Reply reply = co_await server->PurchaseWithCoins(p.sku);
        if (!reply)
            co_return;
        if (reply->response == Codes::RESPONSE_OK) {
            // Awaited before the toast, so the account has been asked for anew by the time the
            // player reads that the purchase went through.
            co_await server->RefreshAccountInfo();
            if (premium) {
                toast(L::GetLocalizedValue(QStringLiteral("PURCHASED_PREMIUM")));
                // An exchange is recorded as two events, coins going out and the goods coming in.
                // For premium that is p.coins spent against one Premium.
                resourceEvent(ResourceFlow::Sink, QStringLiteral("Coin"), p.coins, QStringLiteral("Exchange"),
                    QStringLiteral("Premium"));
                resourceEvent(ResourceFlow::Source, QStringLiteral("Premium"), 1, QStringLiteral("Exchange"),
                    QStringLiteral("Coin"));
            } else {
                toast(Utilities::Fulfill(
                          L::GetLocalizedValue(QStringLiteral("buyCups")), QString::number(p.coins)),
                    kCupsToastSeconds);
                // For cups the fields swap roles: the coins spent are p.price and the tickets
                // gained are p.coins, so price 200 and coins 5 record 200 out and 5 in.
                resourceEvent(ResourceFlow::Sink, QStringLiteral("Coin"), int(p.price),
                    QStringLiteral("Exchange"), QStringLiteral("Ticket"));
                resourceEvent(ResourceFlow::Source, QStringLiteral("Ticket"), p.coins,
                    QStringLiteral("Exchange"), QStringLiteral("Coin"));
            }
        }
        // The server's own reason is shown when it gives one; the general words only without.
        if (!reply->message.isEmpty())
            toast(reply->message);
        else if (reply->response == Codes::RESPONSE_NOK)
            toast(L::GetLocalizedValue(QStringLiteral("SomethingWrongHappened")));
        // Only a subscription changes how its own row reads after purchase, so only that case
        // loads the catalogue again.
        if (reply->response == Codes::RESPONSE_OK && premium)
            co_await refreshCatalogue(page); // the pass now reads as held
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

void StoreListController::PrepareVideoAd()
{
    prepareVideoAd();
}

QCoro::Task<> StoreListController::prepareVideoAd()
{
    try {
        // Held across the request: without a page there is nothing to start a video on, although
        // the toasts below are still shown.
        QPointer<StoreListController> page(this);
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        const EconomyRequests::Reply reply = co_await server->getVideoAdAvailability();
        if (!reply) {
            toast(L::GetLocalizedValue(QStringLiteral("NoConnectionPleaseTryAgain")),
                kAvailabilityToastSeconds);
            co_return;
        }
        // The server's message is shown whatever the response code, so an OK may carry one as
        // well.
        if (!reply->message.isEmpty())
            toast(reply->message, kAvailabilityToastSeconds);
        if (reply->response != Codes::RESPONSE_OK || !page)
            co_return;
        // A reply without ad details gives an empty preference, which ProviderList turns into its
        // default order.
        page->ShowVideoAd(ProviderList(reply->ad ? reply->ad->provider : QString()));
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

// Each call tries one provider and hands the shortened list to the next call, so three providers
// mean at most three attempts. An empty list is the end of the chain and brings up the notice that
// no video is available.
void StoreListController::ShowVideoAd(QStringList providers)
{
    if (providers.isEmpty()) {
        if (waitingShowing()) {
            dismissWaiting();
            Audio::PlayBackGroundMainMenuMusic();
        }
        if (SharedResources::messageDialog)
            SharedResources::messageDialog->Show(
                L::GetLocalizedValue(QStringLiteral("NoVideoAdsAvailable")), {});
        return;
    }
    // The dialog cannot be cancelled while providers are tried. It may still be open from the
    // previous attempt, in which case it is left as it is.
    if (!waitingShowing())
        showWaiting(false);
    Audio::PauseBackgroundMainMenuMusic();
    // Taking the entry off the list is what makes the chain end: each later call sees one provider
    // fewer.
    const QString key = providers.takeFirst();
    // The in-house video comes from the server and plays in the page's own player, so it does not
    // go through the provider interface.
    if (key == kInternal) {
        tryInternal(providers);
        return;
    }
    platform::RewardedVideoProvider *provider = platform::RewardedVideoProvider::byKey(key);
    // No provider is registered under this key, so the chain moves on to the next one.
    if (!provider) {
        ShowVideoAd(providers);
        return;
    }
    QPointer<StoreListController> page(this);
    provider->load([page, provider, key, providers](bool loaded) {
        if (!page)
            return;
        if (!loaded) {
            if (key == kAdMob)
                dismissWaiting();
            page->ShowVideoAd(providers);
            return;
        }
        // Closed before the advertisement opens, so the waiting dialog is not on top of it.
        dismissWaiting();
        provider->show([page, key](platform::RewardedVideoProvider::Result result) {
            using R = platform::RewardedVideoProvider::Result;
            if (key == kAdMob) {
                // Network A's report goes while its advertisement is still on screen: silent.
                if (result == R::Completed) {
                    if (EconomyRequests *server = Service<EconomyRequests>::get())
                        server->reportVideoAd(kAdMob, kNoAdId);
                }
                return;
            }
            Audio::PlayBackGroundMainMenuMusic();
            // Called without the page: report works on shared state alone, so the view is reported
            // even when the page closed during the video.
            report(key);
        });
    });
}

QCoro::Task<> StoreListController::tryInternal(QStringList rest)
{
    try {
        QPointer<StoreListController> page(this);
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server) {
            dismissWaiting();
            co_return;
        }
        const EconomyRequests::Reply reply = co_await server->GetInternalVideoAd();
        if (!page) {
            // Nothing is left to play it or to go on with: the waiting dialog must not stay.
            dismissWaiting();
            co_return;
        }
        if (reply && reply->response == Codes::RESPONSE_OK && reply->ad && !reply->ad->link.isEmpty()) {
            // Kept outside the page until report() takes it, because playback lies between the
            // two.
            g_internalAdId = reply->ad->id;
            // The source and the handler flags have to be in place before playRequested, or the
            // player's first signals would find them unset.
            page->SetVideoPlayer(reply->ad->link);
            dismissWaiting();
            emit page->playRequested();
            co_return;
        }
        // No usable video: the chain continues with what is left. Internal is last by default,
        // which leads to the notice; preferred by the server it comes first, and AdMob and Tapsell
        // still follow.
        page->ShowVideoAd(rest);
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

// AdMob views are reported without a waiting dialog or any use of the reply. Other providers go
// through report(), which shows progress and tells the player the outcome.
void StoreListController::ReportShownVideoAd(const QString &provider)
{
    if (provider == kAdMob) {
        if (EconomyRequests *server = Service<EconomyRequests>::get())
            server->reportVideoAd(provider, kNoAdId);
        return;
    }
    report(provider);
}

QCoro::Task<> StoreListController::report(QString provider)
{
    try {
        EconomyRequests *server = Service<EconomyRequests>::get();
        if (!server)
            co_return;
        // Unlike the dialog during the provider search, this one can be cancelled; the report
        // continues either way.
        showWaiting(true);
        // Computed before the co_await: GCC 12 loses a conditional's temporary inside one.
        QString adId = kNoAdId;
        // The exchange empties the stored id while reading it, so an id goes out with one report
        // only. A further in-house report before the next video would carry kNoAdId.
        if (provider == kInternal && !g_internalAdId.isEmpty())
            adId = std::exchange(g_internalAdId, QString());
        const EconomyRequests::Reply reply = co_await server->reportVideoAd(provider, adId);
        if (!reply) {
            // Each way on from the reply closes the dialog opened above, starting with this one.
            dismissWaiting();
            toast(L::GetLocalizedValue(QStringLiteral("NoConnectionPleaseTryAgain")));
            co_return;
        }
        if (reply->response == Codes::RESPONSE_OK) {
            // The dialog stays up during this refresh and closes only after it.
            co_await server->RefreshAccountInfo();
            // A reply without ad details is recorded with a reward of 0.
            resourceEvent(ResourceFlow::Source, QStringLiteral("Coin"), reply->ad ? reply->ad->reward : 0,
                QStringLiteral("Reward"), QStringLiteral("VideoAd"));
        }
        dismissWaiting();
        // The server's words take precedence over the app's own; the coin notice appears only for
        // an OK with a reward above 0.
        if (!reply->message.isEmpty()) {
            toast(reply->message);
        } else if (reply->response == Codes::RESPONSE_OK && reply->ad && reply->ad->reward > 0) {
            // The player hears what the video gave.
            toast(Utilities::Fulfill(L::GetLocalizedValue(QStringLiteral("YouWonCoin")),
                L::GetLocalizedNumber(reply->ad->reward)));
        }
    } catch (const std::exception &error) {
        Events::Error(error);
    }
}

void StoreListController::SetVideoPlayer(const QString &link)
{
    m_videoSource = videoUrl(link);
    m_videoActive = true;
    // One-shot switches, set again for each video. Each handler clears its own on first use, so a
    // player that signals the same event twice has it handled once.
    m_onStarted = m_onEnded = m_onError = true;
    emit videoChanged();
}

void StoreListController::setInterfaceVisible(bool visible)
{
    m_interfaceVisible = visible;
    // The page's flag changes and is announced even when no layers service is installed.
    if (InterfaceLayers *layers = Service<InterfaceLayers>::get())
        layers->setVisible(visible);
    emit videoChanged();
}

void StoreListController::endVideo()
{
    m_videoActive = false;
    // Clearing this as well keeps a late start signal from hiding the interface after the video is
    // over.
    m_onStarted = false;
    emit videoChanged();
}

void StoreListController::VideoPlayerStarted()
{
    if (!m_onStarted)
        return;
    // Playback may report its start again, for example after a pause; only the first one hides the
    // interface.
    m_onStarted = false;
    setInterfaceVisible(false);
}

void StoreListController::VideoPlayerFinished()
{
    if (!m_onEnded)
        return;
    m_onEnded = false;
    Audio::PlayBackGroundMainMenuMusic();
    // Reported as Internal because only in-house videos use this player. The report takes the id
    // stored by tryInternal.
    ReportShownVideoAd(kInternal);
    setInterfaceVisible(true);
    endVideo();
}

void StoreListController::VideoPlayerError()
{
    if (!m_onError)
        return;
    m_onError = false;
    // A finish signal that follows the error must not count as a watched video, so the finish
    // handler is switched off too and no report is sent.
    m_onEnded = false;
    setInterfaceVisible(true);
    // The waterfall paused the music for the video; with no video it comes back.
    Audio::PlayBackGroundMainMenuMusic();
    endVideo();
}

} // namespace lumeno
