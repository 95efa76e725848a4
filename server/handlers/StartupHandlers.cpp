// Start-up requests: entrance, update information, entry fees, active players, the asset
// catalogue and downloads, and the chat-room customizations (the avatar list).

#include "handlers/RequestContext.h"
#include "protocol/Codes.h"

namespace lumeno::server {

namespace {

// Answers the requests a client makes around start-up by filling a DataClass reply from the server
// options and from live server state. A handler settles the outcome first, through reply::ok,
// reply::fail or an explicit code, and then adds its payload; a refusal returns before any payload
// is set. The handlers keep nothing between calls. They are private to this unit, and
// registerStartupHandlers at the end binds them to request codes in the plain and session tables.
void entrance(RequestContext &ctx, DataClass &r)
{
    const ServerOptions &o = ctx.options();
    const QString appId = ctx.request.client ? ctx.request.client->packageName : QString();
    // A missing client record counts as an empty package name, and an empty admitted list turns
    // every client away. This comes before the maintenance check, so an application that is not
    // admitted gets this answer even during maintenance.
    if (appId.isEmpty() || !o.admittedApplicationIds.contains(appId)) {
        r.response = Codes::RESPONSE_NOK_INVALID_APPLICATION_ID;
        r.message = ctx.text(Text::VersionNotSupported);
        return;
    }
    // The message doubles as the switch: while it is set, every admitted application is refused
    // with it.
    if (!o.maintenanceMessage.isEmpty()) {
        r.response = Codes::RESPONSE_NOK_SERVER_IS_DOWN;
        r.message = o.maintenanceMessage.in(ctx.request.language);
        return;
    }
    reply::ok(r);
    CoinChargeSettings &charge = r.coinChargeSettings.emplace();
    // Whole minutes, rounded down: 90000 ms gives 1, and less than 60000 ms gives 0.
    // normalInterval keeps the milliseconds.
    charge.ticketChargeTime = int(o.cupIntervalMs() / 60000);
    charge.normalInterval = o.cupIntervalMs();
    charge.normalSpeed = 1.0f;
    QList<QString> games;
    for (const QString &key : ServerContext::gameKeys()) {
        if (ctx.server.gameOffered(key))
            games.append(key);
    }
    r.gameSettings.emplace().availableGames = games;
}

void updateInfo(RequestContext &ctx, DataClass &r)
{
    reply::ok(r);
    UpdateInfoClass &u = r.updateInfo.emplace();
    u.version = ctx.options().updateVersion;
    const QString changes = ctx.options().updateChanges.in(ctx.request.language);
    // An empty text leaves as a null QString, whichever kind of empty it was.
    u.changes = changes.isEmpty() ? QString() : changes;
    u.isForce = ctx.options().updateForced;
}

void entryFee(RequestContext &ctx, DataClass &r)
{
    const int fee = ServerContext::entryFee(ctx.options(), ctx.request.gameName);
    // Only a negative fee means an unknown game; a fee of 0 is a valid answer.
    if (fee < 0) {
        reply::fail(r, ctx.text(Text::UnknownGame));
        return;
    }
    reply::ok(r);
    r.entryFee = fee;
    r.gameName = ctx.request.gameName;
}

void activePlayers(RequestContext &ctx, DataClass &r)
{
    reply::ok(r);
    QMap<QString, int> counts;
    const QMap<QString, int> live = ctx.server.presence.playersPerGame();
    // Each known game gets an entry, 0 when nobody plays it; a live key outside gameKeys() is left
    // out.
    for (const QString &key : ServerContext::gameKeys())
        counts.insert(key, live.value(key));
    // Signed in and connected, the asking player included.
    const int asker = ctx.request.account ? ctx.request.account->id : 0;
    int total = ctx.server.active.total(ctx.server.presence, ctx.now, asker);
    // On a hub of several nodes, every node's players as the shared count last said; this
    // node's own view until that count has caught up with it.
    if (ctx.server.cluster)
        total = qMax(total, ctx.server.hubActive.load(std::memory_order_relaxed));
    // Counted separately from the games, so it need not equal their sum.
    counts.insert(QStringLiteral("Total"), total);
    r.onlinePlayers = counts;
}

// Describes the picture without its data. The size counts raw PNG bytes, not base64 text: 300
// bytes become 400 characters in a download.
Asset catalogueEntry(const AvatarAsset &a)
{
    Asset e;
    e.type = QStringLiteral("Avatar");
    e.name = a.name;
    e.format = QStringLiteral("png");
    e.md5 = a.md5;
    e.size = a.png.size();
    return e;
}

void assetsCatalogue(RequestContext &ctx, DataClass &r)
{
    reply::ok(r);
    QList<Asset> list;
    for (const AvatarAsset &a : ctx.server.avatarsOf(ctx.options()).all())
        list.append(catalogueEntry(a));
    r.assets = list;
}

void downloadAsset(RequestContext &ctx, DataClass &r)
{
    // The name is only ever compared with the catalogue; it never reaches the file system.
    const QString name = ctx.request.asset ? ctx.request.asset->name : QString();
    const AvatarAsset *a = ctx.server.avatarsOf(ctx.options()).byFileName(name);
    if (!a) {
        reply::fail(r, ctx.text(Text::NoSuchAsset));
        return;
    }
    reply::ok(r);
    r.asset = catalogueEntry(*a);
    Asset &e = *r.asset;
    // The catalogue entry carries a->name; a download answers with the file name, the form it was
    // looked up by.
    e.name = a->fileName();
    e.base64 = QString::fromLatin1(a->png.toBase64());
}

void chatRoomCustomizations(RequestContext &ctx, DataClass &r)
{
    assetsCatalogue(ctx, r);
}

// Repeats the charge values that entrance sends, so a change to one belongs in both.
void coinChargeSettings(RequestContext &ctx, DataClass &r)
{
    reply::ok(r);
    CoinChargeSettings &charge = r.coinChargeSettings.emplace();
    charge.ticketChargeTime = int(ctx.options().cupIntervalMs() / 60000);
    charge.normalInterval = ctx.options().cupIntervalMs();
    charge.normalSpeed = 1.0f;
}

void notOffered(RequestContext &ctx, DataClass &r)
{
    reply::fail(r, ctx.text(Text::FeatureNotAvailable));
}

} // namespace

void registerStartupHandlers(HandlerTable &t)
{
    t.plain.insert(Codes::REQUEST_GET_ENTRANCE_PERMISSION, entrance);
    t.plain.insert(Codes::REQUEST_GET_LATEST_UPDATE_INFO, updateInfo);
    t.plain.insert(Codes::REQUEST_GET_GAME_ENTRY_FEE, entryFee);
    t.plain.insert(Codes::REQUEST_GET_ACTIVE_PLAYERS, activePlayers);
    // Both codes get the same reply, the counts per game together with the total.
    t.plain.insert(Codes::REQUEST_GET_TOTAL_ACTIVE_PLAYERS, activePlayers);
    t.plain.insert(Codes::REQUEST_GET_ASSETS_DATA, assetsCatalogue);
    t.plain.insert(Codes::REQUEST_DOWNLOAD_ASSET, downloadAsset);
    t.plain.insert(Codes::REQUEST_GET_COIN_CHARGE_SETTINGS, coinChargeSettings);
    t.plain.insert(Codes::REQUEST_GET_GAME_STATISTICS, notOffered);
    t.session.insert(Codes::REQUEST_GET_CHATROOM_CUSTOMIZATIONS, chatRoomCustomizations);
    // Leagues are not run by this server.
    t.plain.insert(Codes::REQUEST_GET_LEAGUE_PRIZES, notOffered);
    t.session.insert(Codes::REQUEST_PURCHASE_LEAGUE_TICKET, notOffered);
}

} // namespace lumeno::server
