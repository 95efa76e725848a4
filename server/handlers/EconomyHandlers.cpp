// The store and the coin economy: the product catalogue, purchases with coins (cup packs and
// the premium pass) and the rewarded videos with their daily cap.

#include "handlers/Router.h"

#include "Secrets.h"
#include "protocol/Codes.h"

namespace lumeno::server {

namespace {

// Offers in the settings are matched to these categories by exact text, so a different spelling
// there would change how a product is priced or whether it can be bought.
const QString kTicket = QStringLiteral("ticket");
const QString kSubscription = QStringLiteral("subscription");
const QString kVideoAd = QStringLiteral("video_ad");
const QString kInternal = QStringLiteral("Internal");

// The catalogue of the settings, in the order of the grid, with the names in the request's
// language; the video row grants the rewarded-video reward.
QList<Product> catalogue(const ServerOptions &o, QStringView language)
{
    QList<Product> products;
    // Ids are positions counted from 1 and shift when the settings are reordered. Purchases
    // therefore go by sku.
    int id = 0;
    for (const ProductOffer &offer : o.products) {
        Product p;
        p.id = ++id;
        p.sku = offer.sku;
        p.name = offer.name.in(language);
        p.category = offer.category;
        p.tier = offer.tier;
        p.coins = offer.category == kVideoAd ? o.adReward : offer.coins;
        p.price = float(offer.price);
        // Only a subscription can be held; everything else may be bought again.
        p.consumable = offer.category != kSubscription;
        products.append(p);
    }
    return products;
}

// Serves both handler tables, so ctx.me may be null here, unlike in the other handlers of this
// group.
void storeProducts(RequestContext &ctx, DataClass &r)
{
    reply::ok(r);
    QList<Product> products = catalogue(ctx.options(), ctx.request.language);
    // Asked under a credential, the catalogue marks the pass the player holds.
    const bool premium = ctx.me && ctx.me->premiumUntil > ctx.now;
    for (Product &p : products) {
        if (p.category == kSubscription)
            p.isActive = premium;
    }
    r.products = products;
}

void purchaseWithCoins(RequestContext &ctx, DataClass &r)
{
    const QString sku = ctx.request.product ? ctx.request.product->sku : QString();
    std::optional<Product> found;
    // The request names only the sku; price and contents come from the server's own catalogue. If
    // two offers share a sku, the later one is taken.
    for (const Product &p : catalogue(ctx.options(), ctx.request.language)) {
        if (p.sku == sku)
            found = p;
    }
    if (!found || (found->category != kTicket && found->category != kSubscription)) {
        reply::fail(r, ctx.text(Text::NotForCoins));
        return;
    }
    const int id = ctx.me->id;
    // The fields change their meaning with the category. For a cup pack `price` is the cost in
    // coins and `coins` the number of cups given; for the pass `coins` is the cost. A pack with
    // price 150 and coins 20 takes 150 coins and adds 20 cups.
    const int price = found->category == kTicket ? int(found->price) : found->coins;
    if (!ctx.store.begin()) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    // Read again inside the transaction, so that the premium check sees a purchase made since
    // ctx.me was loaded.
    const auto row = ctx.store.account(id);
    if (found->category == kSubscription && row && row->premiumUntil > ctx.now) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::AlreadyPremium));
        return;
    }
    if (!row || !ctx.store.spendCoins(id, price)) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::NotEnoughCoins));
        return;
    }
    // The pass runs from now. Nothing is added to an earlier end, because a pass still running was
    // refused above.
    const bool ok = found->category == kTicket
        ? ctx.store.addCups(id, found->coins)
        : ctx.store.setPremiumUntil(id, ctx.now + ctx.options().premiumDurationMs);
    if (!ok || !ctx.store.commit()) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
    // Read after the commit, so the reply shows the new balance. If the read fails, the purchase
    // still stands and the reply goes out without the account.
    if (const auto after = ctx.store.account(id))
        r.account = reply::ownAccount(*after, ctx.server, ctx.request.language);
}

// Counts whole days of 86400000 ms: 172799999 gives 1 and 172800000 gives 2. The cap thus starts
// over at the same moment for everyone, not 24 hours after a player's first video.
qint64 dayOf(qint64 now)
{
    return now / (24LL * 3600 * 1000);
}

bool capReached(RequestContext &ctx)
{
    // With a cap of 5, the fifth recorded view closes the day.
    return ctx.store.adViews(ctx.me->id, dayOf(ctx.now)) >= ctx.options().adDailyCap;
}

// Only tells the client whether asking for a video is worthwhile. Nothing is reserved, and
// reportVideo checks the cap again before it pays.
void videoAvailability(RequestContext &ctx, DataClass &r)
{
    if (capReached(ctx)) {
        reply::fail(r, ctx.text(Text::VideosDoneToday));
        return;
    }
    reply::ok(r);
    r.ad.emplace().provider = kInternal;
}

void internalVideo(RequestContext &ctx, DataClass &r)
{
    if (ctx.options().adVideoLink.isEmpty()) {
        reply::fail(r, ctx.text(Text::NoVideoNow));
        return;
    }
    // The id proves the video was served: its report is paid once, to this player.
    const QString id = Secrets::newToken();
    // The id is stored before it is sent, because the later report is looked up by it.
    if (!ctx.store.addServedVideo(id, ctx.me->id, ctx.now)) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
    AdData &ad = r.ad.emplace();
    ad.provider = kInternal;
    ad.id = id;
    ad.link = ctx.options().adVideoLink;
}

void reportVideo(RequestContext &ctx, DataClass &r)
{
    static const QStringList providers = { QStringLiteral("AdMob"), QStringLiteral("Tapsell"), kInternal };
    // A provider from the list can only come from an `ad` that is present, so passing this check
    // is what allows request.ad to be dereferenced below.
    const QString provider = ctx.request.ad ? ctx.request.ad->provider : QString();
    if (!providers.contains(provider)) {
        reply::fail(r, ctx.text(Text::UnknownVideoProvider));
        return;
    }
    const int reward = ctx.options().adReward;
    if (!ctx.store.begin()) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    // Checked inside the transaction that also records the view, so the count and the new view
    // belong together.
    if (capReached(ctx)) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::VideosDoneToday));
        return;
    }
    // Other providers' videos cannot be checked here and stay bounded by the daily cap alone.
    if (provider == kInternal && !ctx.store.creditServedVideo(ctx.request.ad->id.left(128), ctx.me->id)) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::VideoNotServed));
        return;
    }
    // The view, the coins and the crediting of the served video stand or fall together. After a
    // rollback the same video can be reported again.
    if (!ctx.store.addAdView(ctx.me->id, dayOf(ctx.now)) || !ctx.store.creditCoins(ctx.me->id, reward)
        || !ctx.store.commit()) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
    AdData &ad = r.ad.emplace();
    ad.provider = provider;
    ad.reward = reward;
}

} // namespace

void registerEconomyHandlers(HandlerTable &t)
{
    // Entered in both tables so that the store can be browsed before signing in; only a session
    // shows the pass as active.
    t.plain.insert(Codes::REQUEST_GET_STORE_PRODUCTS, storeProducts);
    t.session.insert(Codes::REQUEST_GET_STORE_PRODUCTS, storeProducts);
    t.session.insert(Codes::REQUEST_PURCHASE_WITH_COINS, purchaseWithCoins);
    t.session.insert(Codes::REQUEST_GET_VIDEO_AD_AVAILABILITY, videoAvailability);
    t.session.insert(Codes::REQUEST_GET_INTERNAL_VIDEO_AD, internalVideo);
    t.session.insert(Codes::REQUEST_ADD_VIDEO_AD, reportVideo);
}

} // namespace lumeno::server
