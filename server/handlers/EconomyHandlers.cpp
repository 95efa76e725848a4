// The store and the coin economy: the product catalogue, purchases with coins (cup packs and
// the premium pass) and the rewarded videos with their daily cap.

#include "handlers/Router.h"

#include "protocol/Codes.h"

namespace lumeno::server {

namespace {

// Builds the product list from constants and server options, sells cups and the premium pass for
// coins, and credits coins for watched videos. A purchase takes only the sku from the request and
// looks up the price in the catalogue. Whatever changes a balance runs in one store transaction:
// check, spend or credit, then commit, with a rollback on each failure. The video handlers share a
// per-day view count in the store, which capReached compares with the configured cap.
const QString kTicket = QStringLiteral("ticket");
const QString kSubscription = QStringLiteral("subscription");
const QString kVideoAd = QStringLiteral("video_ad");
const QString kCoinPack = QStringLiteral("product");
const QString kInternal = QStringLiteral("Internal");

// The meaning of coins and price depends on the category. For a ticket, coins is the number of
// cups and price their cost in coins; for the subscription, purchaseWithCoins takes coins as the
// cost; for a coin pack, coins is what the pack holds.
Product product(int id, const QString &sku, const QString &name, const QString &category, int tier, int coins,
    float price)
{
    Product p;
    p.id = id;
    p.sku = sku;
    p.name = name;
    p.category = category;
    p.tier = tier;
    p.coins = coins;
    p.price = price;
    p.consumable = category != kSubscription;
    return p;
}

// Every kind of row the store shows: the free-coins video, the three cup packs, the premium
// pass and the ten coin packs, in the order of the grid.
QList<Product> catalogue(const ServerOptions &o)
{
    // The video row shows the same adReward option that reportVideo credits, so the two agree.
    QList<Product> products {
        product(
            1, QStringLiteral("video_coins"), QStringLiteral("Free coins"), kVideoAd, 1, o.adReward, 0.0f),
        product(2, QStringLiteral("cups_3"), QStringLiteral("3 cups"), kTicket, 1, 3, 30.0f),
        product(3, QStringLiteral("cups_10"), QStringLiteral("10 cups"), kTicket, 2, 10, 90.0f),
        product(4, QStringLiteral("cups_25"), QStringLiteral("25 cups"), kTicket, 3, 25, 200.0f),
        product(
            5, QStringLiteral("premium_pass"), QStringLiteral("Premium pass"), kSubscription, 1, 500, 500.0f),
    };
    struct Pack
    {
        int coins;
        float price;
    };
    static constexpr Pack packs[]
        = { { 500, 0.99f }, { 1200, 1.99f }, { 2000, 2.99f }, { 3500, 4.99f }, { 6000, 7.99f },
              { 8000, 9.99f }, { 12000, 14.99f }, { 17000, 19.99f }, { 45000, 49.99f }, { 100000, 99.99f } };
    int tier = 0;
    for (const Pack &pack : packs) {
        ++tier;
        // Ids follow on from the five fixed rows: tier 1 gets id 6 and sku coins_500, tier 10 gets
        // id 15. A sixth fixed row would need this offset raised, or ids would collide.
        products.append(product(5 + tier, QStringLiteral("coins_%1").arg(pack.coins),
            QStringLiteral("%1 coins").arg(pack.coins), kCoinPack, tier, pack.coins, pack.price));
    }
    return products;
}

void storeProducts(RequestContext &ctx, DataClass &r)
{
    reply::ok(r);
    r.products = catalogue(ctx.options());
}

void purchaseWithCoins(RequestContext &ctx, DataClass &r)
{
    const QString sku = ctx.request.product ? ctx.request.product->sku : QString();
    std::optional<Product> found;
    for (const Product &p : catalogue(ctx.options())) {
        if (p.sku == sku)
            found = p;
    }
    // The catalogue also holds the video and the coin packs; neither can be bought with coins, so
    // they are refused like an unknown sku.
    if (!found || (found->category != kTicket && found->category != kSubscription)) {
        reply::fail(r, ctx.text(Text::NotForCoins));
        return;
    }
    const int id = ctx.me->id;
    // cups_10 costs its price of 90, cut to a whole number; the premium pass costs its coins
    // field, 500.
    const int price = found->category == kTicket ? int(found->price) : found->coins;
    if (!ctx.store.begin()) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    // Read again inside the transaction, so the premium check works on the stored row and not on
    // the copy in ctx.me.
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
    // The coins are already spent at this point, so a failed grant must roll back to return them.
    // Premium counts from now, with no time left to add, because a running pass was refused above.
    const bool ok = found->category == kTicket
        ? ctx.store.addCups(id, found->coins)
        : ctx.store.setPremiumUntil(id, ctx.now + ctx.options().premiumDurationMs);
    if (!ok || !ctx.store.commit()) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
    // Read after the commit so that the reply shows the new balance. If this read fails the
    // purchase still stands, and the reply is OK without an account.
    if (const auto after = ctx.store.account(id))
        r.account = reply::ownAccount(*after, ctx.server, ctx.request.language);
}

// Whole days of a millisecond clock: 1,000,000,000,000 / 86,400,000 gives day 11574. The daily cap
// therefore starts afresh at the same instant for everyone, whatever their time zone.
qint64 dayOf(qint64 now)
{
    return now / (24LL * 3600 * 1000);
}

bool capReached(RequestContext &ctx)
{
    // With a cap of 5, the fifth video still passes because 4 views are stored, and the sixth is
    // refused. A cap of 0 refuses every video.
    return ctx.store.adViews(ctx.me->id, dayOf(ctx.now)) >= ctx.options().adDailyCap;
}

// Only tells the client whether to offer a video. Nothing is reserved, so reportVideo checks the
// cap again.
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
    reply::ok(r);
    AdData &ad = r.ad.emplace();
    ad.provider = kInternal;
    ad.id = QStringLiteral("internal-1");
    ad.link = ctx.options().adVideoLink;
}

void reportVideo(RequestContext &ctx, DataClass &r)
{
    static const QStringList providers = { QStringLiteral("AdMob"), QStringLiteral("Tapsell"), kInternal };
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
    // Checked inside the transaction, so that the count and the view added below belong together.
    if (capReached(ctx)) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::VideosDoneToday));
        return;
    }
    // The view and the coins are committed as one: neither a counted view without its reward nor a
    // reward that escapes the cap can remain.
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
    // The catalogue does not depend on the account, so the same handler serves requests with and
    // without a session.
    t.plain.insert(Codes::REQUEST_GET_STORE_PRODUCTS, storeProducts);
    t.session.insert(Codes::REQUEST_GET_STORE_PRODUCTS, storeProducts);
    t.session.insert(Codes::REQUEST_PURCHASE_WITH_COINS, purchaseWithCoins);
    t.session.insert(Codes::REQUEST_GET_VIDEO_AD_AVAILABILITY, videoAvailability);
    t.session.insert(Codes::REQUEST_GET_INTERNAL_VIDEO_AD, internalVideo);
    t.session.insert(Codes::REQUEST_ADD_VIDEO_AD, reportVideo);
}

} // namespace lumeno::server
