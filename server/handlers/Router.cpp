/*
 * Carries a request from bytes to reply: decode, pick the handler by code, check the credential
 * for session requests, run the handler, encode. handle() does this within the call, while
 * handleAsync() keeps the request in a shared Pending that moves through signIn(), start(),
 * finishSlow() and complete(). Both paths use run(), whose false result means the handler left
 * slowWork and slowFinish, to be run in that order. The store and the cached settings are used on
 * the Router's own thread; only slowWork runs on the hashing pool. A sign-in the throttle has let
 * begin must reach complete(), which reports its outcome.
 */
#include "handlers/Router.h"

#include "IoWorker.h"
#include "Logging.h"
#include "Secrets.h"
#include "cluster/ClusterLink.h"
#include "protocol/Clock.h"
#include "protocol/Codes.h"
#include "protocol/JsonHelper.h"
#include "protocol/WireNames.h"

#include <QTimer>

#include <chrono>

namespace lumeno::server {

namespace {
constexpr int kMaxCredentialLength = 128;
}

namespace {
// The row `read` gives, with any due cup recharge applied (read again inside the transaction).
template <typename Read>
std::optional<AccountRow> readCharged(Store &store, const Read &read, const CupRule &rule, qint64 now)
{
    auto row = read();
    // Leaves without a transaction when nothing is due: no account, cups at the cap, an interval
    // of 0 or less, or one not over yet. With an interval of 600000 ms, a last charge 599999 ms
    // ago still returns here.
    if (!row || row->cups >= rule.cap || rule.intervalMs <= 0 || now - row->cupsChargedAt < rule.intervalMs)
        return row;
    if (!store.begin())
        return row;
    // Another thread's store may have changed the row since the first read, so the recharge has to
    // start from what this transaction sees; otherwise the same cups could be added twice.
    row = read();
    if (!row || !store.rechargeCups(*row, rule, now)) {
        store.rollback();
        return read();
    }
    store.commit();
    return row;
}

// Checked before anything is hashed or looked up: the id must be positive and the credential not
// empty and at most 128 long, so 128 passes and 129 does not.
bool credentialGiven(const DataClass &request)
{
    return request.account && request.account->id > 0 && !request.account->credential.isEmpty()
        && request.account->credential.size() <= kMaxCredentialLength;
}
} // namespace

std::optional<AccountRow> loadAccountCharged(Store &store, int id, const CupRule &rule, qint64 now)
{
    return readCharged(store, [&store, id] { return store.account(id); }, rule, now);
}

std::optional<AccountRow> authenticatePipeline(
    ServerContext &server, Store &store, const ServerOptions &o, const DataClass &request, qint64 now)
{
    if (!credentialGiven(request))
        return std::nullopt;
    const int id = request.account->id;
    const QByteArray digest = Secrets::tokenDigest(request.account->credential);
    // Account and credential are looked up in one read. The lambda may run up to three times in
    // this call (first read, inside the transaction, after a rollback), so it must do nothing but
    // read.
    auto row = readCharged(
        store, [&] { return store.pipelineAccount(id, digest, now); }, CupRule { o.cupCap, o.cupIntervalMs() },
        now);
    if (!row)
        return std::nullopt;
    server.active.seen(id, now);
    if (row->bannedUntil > now)
        return std::nullopt;
    return row;
}

// Fills the tables once; run() only reads them. QHash::insert replaces an existing entry, so of
// two registrations for one code in the same table the later wins.
Router::Router(ServerContext &server, Store &store)
    : m_server(server)
    , m_store(store)
{
    registerStartupHandlers(m_table);
    registerAccountHandlers(m_table);
    registerProfileHandlers(m_table);
    registerSocialHandlers(m_table);
    registerModerationHandlers(m_table);
    registerEconomyHandlers(m_table);
    registerLotteryHandlers(m_table);
}

DataClass Router::newReply()
{
    DataClass r;
    r.account.reset();
    r.platform.clear();
    return r;
}

QByteArray Router::encode(const DataClass &reply)
{
    return JsonHelper::GetUtf8(reply).value_or(QByteArrayLiteral("{\"response\":-100,\"apiVersion\":1}"));
}

std::optional<DataClass> Router::decodeRequest(const QByteArray &body)
{
    try {
        return JsonHelper::GetObject<DataClass>(body.isNull() ? QByteArray("") : body);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

DataClass Router::unreadableReply()
{
    DataClass r = newReply();
    reply::fail(r, ServerTexts::text(Text::RequestUnreadable, {}));
    return r;
}

QByteArray Router::handleBody(const QByteArray &body, bool http)
{
    const std::optional<DataClass> request = decodeRequest(body);
    if (!request)
        return encode(unreadableReply());
    return encode(handle(*request, http));
}

void Router::handleBodyAsync(const QByteArray &body, bool http, const QByteArray &peer,
    std::weak_ptr<void> alive, std::function<void(const QByteArray &reply)> done)
{
    const std::optional<DataClass> request = decodeRequest(body);
    if (!request) {
        done(encode(unreadableReply()));
        return;
    }
    handleAsync(*request, http, peer, std::move(alive),
        [done = std::move(done)](const DataClass &reply) { done(encode(reply)); });
}

std::optional<AccountRow> Router::authenticate(const DataClass &request, qint64 now)
{
    return authenticateAccount(m_server, m_store, *currentSettings(), request, now);
}

std::optional<AccountRow> authenticateAccount(
    ServerContext &server, Store &store, const ServerOptions &o, const DataClass &request, qint64 now)
{
    if (!credentialGiven(request))
        return std::nullopt;
    // The digest decides who the owner is, and the id the request claims must then agree; 0 means
    // no owner was found.
    const int owner = store.credentialOwner(Secrets::tokenDigest(request.account->credential), now);
    if (owner == 0 || owner != request.account->id)
        return std::nullopt;
    server.active.seen(owner, now);
    auto row = loadAccountCharged(store, owner, CupRule { o.cupCap, o.cupIntervalMs() }, now);
    // A banned account's credentials were revoked with the ban; one that slipped through
    // counts as expired all the same.
    if (row && row->bannedUntil > now)
        return std::nullopt;
    if (row) {
        // Rights the settings give, by account id (a tag was bound to its holder's id when the
        // settings were read).
        const auto grant = [&row](const QSet<int> &ids, const QString &permission) {
            // The right is added to this copy of the row and not stored here, so it lasts only
            // while the settings name the id. The contains() check keeps a permission the account
            // already has from appearing twice.
            if (ids.contains(row->id) && !row->permissions.contains(permission))
                row->permissions.append(permission);
        };
        grant(o.adminIds, QLatin1StringView(WireNames::PERMISSION_ADMIN));
        grant(o.moderatorIds, QLatin1StringView(WireNames::PERMISSION_MODERATOR));
    }
    return row;
}

const std::shared_ptr<const ServerOptions> &Router::currentSettings()
{
    // The generation is read before the settings. If a reload falls between the two, the newer
    // settings are kept under the older number and the next call simply fetches again; the other
    // order could keep old settings under the new number.
    const quint64 generation = m_server.settingsGeneration();
    if (!m_settings || generation != m_settingsGeneration) {
        m_settings = m_server.settings();
        m_settingsGeneration = generation;
    }
    return m_settings;
}

namespace {
// The code a request counts under in the metrics: a session request's sub-code.
int metricCode(const DataClass &request)
{
    return request.request == Codes::REQUEST_AUTHENTICATE_SESSION && request.subRequest != 0
        ? request.subRequest
        : request.request;
}
qint64 microsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
        .count();
}
} // namespace

// What a request needs to survive its waits. The timer callback, the hashing job and the posted
// finish share it, so it lives until the last of them is done. `alive` is weak, so a waiting
// request does not keep its connection open.
struct Router::Pending
{
    std::chrono::steady_clock::time_point arrived = std::chrono::steady_clock::now();
    bool held = false; // counted once as throttled
    DataClass request;
    bool http = false;
    QByteArray peer;
    std::weak_ptr<void> alive;
    Done done;
    qint64 now = 0;
    std::optional<AccountRow> me;
    std::shared_ptr<const ServerOptions> settings;
    std::function<void(RequestContext &, DataClass &)> finish;
    QString throttledTag; // set once the sign-in throttle counts this attempt
    bool throttled = false;
    quint64 ticket = 0; // the attempt's place while it waits for its turn
};

bool Router::run(RequestContext &ctx, DataClass &r)
{
    const DataClass &request = ctx.request;
    Handler handler = nullptr;
    if (request.request == Codes::REQUEST_AUTHENTICATE_SESSION) {
        if (ServerContext::prepareCodes().contains(request.subRequest)
            || request.subRequest == Codes::REQUEST_PREPARE_CHAT_ROOM_PLAYER
            || request.subRequest == Codes::REQUEST_PLAY_IN_LEAGUE) {
            reply::fail(r, ctx.text(Text::LobbiesOverPipeline));
            return true;
        }
        ctx.me = authenticate(request, ctx.now);
        if (!ctx.me) {
            r.response = Codes::RESPONSE_CREDENTIAL_EXPIRED;
            return true;
        }
        handler = m_table.session.value(request.subRequest);
    } else {
        handler = m_table.plain.value(request.request);
    }
    if (!handler) {
        reply::fail(r, ctx.text(Text::UnknownRequest));
        return true;
    }
    try {
        handler(ctx, r);
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "handler failed:" << e.what();
        // The handler may have filled part of the reply or left slow work before it threw. Both
        // are dropped, so the failure reply counts as complete and run() returns true.
        r = newReply();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        ctx.slowWork = nullptr;
    }
    m_store.finishAll();
    return !ctx.slowWork;
}

namespace {
void runFinish(Store &store, const std::function<void(RequestContext &, DataClass &)> &finish,
    RequestContext &ctx, DataClass &r)
{
    try {
        finish(ctx, r);
    } catch (const std::exception &e) {
        qCWarning(lcServer) << "handler failed:" << e.what();
        r = Router::newReply();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
    }
    store.finishAll();
}
} // namespace

DataClass Router::handle(const DataClass &request, bool http)
{
    const auto arrived = std::chrono::steady_clock::now();
    DataClass r = newReply();
    RequestContext ctx { m_server, m_store, request, Clock::instance().epochMs(), std::nullopt, http,
        currentSettings() };
    if (!run(ctx, r)) {
        ctx.slowWork();
        // A second context with the first one's time, account and settings, so slowFinish decides
        // on the same facts as the handler did, even if the settings were reloaded during the
        // hashing.
        RequestContext again { m_server, m_store, request, ctx.now, ctx.me, http, ctx.settings };
        runFinish(m_store, ctx.slowFinish, again, r);
    }
    m_server.metrics.request(metricCode(request), microsSince(arrived));
    return r;
}

void Router::handleAsync(
    const DataClass &request, bool http, const QByteArray &peer, std::weak_ptr<void> alive, Done done)
{
    if (!m_worker) {
        done(handle(request, http));
        return;
    }
    // The request is copied because the caller's reference may be gone by the time a timer or the
    // hashing pool comes back to it.
    auto p = std::make_shared<Pending>();
    p->request = request;
    p->http = http;
    p->peer = peer;
    p->alive = std::move(alive);
    p->done = std::move(done);
    if (request.request == Codes::REQUEST_AUTHENTICATE_USER) {
        signIn(p);
        return;
    }
    start(p);
}

// A sign-in waits on this thread's loop until the throttle lets it be checked; the check
// itself is like any other, so the right password gets in once the wait is over.
void Router::signIn(const std::shared_ptr<Pending> &p)
{
    // At most 64 characters of the tag serve as the throttle's key. The cut is the same on each
    // retry, so enqueue, tryBegin, cancel and end agree on it.
    const QString tag = p->request.account ? p->request.account->gamerTag.left(64) : QString();
    if (p->alive.expired()) {
        if (p->ticket)
            m_server.signIns.cancel(p->ticket, tag);
        return;
    }
    // Waits are measured on the monotonic clock, so a change of the system time neither shortens
    // nor lengthens them.
    const qint64 now = Clock::instance().monotonicMs();
    if (!p->ticket)
        p->ticket = m_server.signIns.enqueue(tag, p->peer, now);
    const qint64 at = m_server.signIns.tryBegin(p->ticket, tag, p->peer, now);
    // A later time means: ask again then. With now at 3500 and an answer of 5000, the timer fires
    // after 1500 ms and this method runs again with the same ticket. Any other answer means the
    // attempt has begun.
    if (at > now) {
        if (!std::exchange(p->held, true))
            m_server.metrics.signInThrottled();
        QTimer::singleShot(std::chrono::milliseconds(at - now), m_worker, [this, p] { signIn(p); });
        return;
    }
    // The attempt has left the queue and is under way, so there is no ticket to cancel any more;
    // `throttled` makes complete() call end() for it instead.
    p->ticket = 0;
    p->throttled = true;
    p->throttledTag = tag;
    start(p);
}

void Router::start(const std::shared_ptr<Pending> &p)
{
    // Taken after any throttle wait, so the handler works with the time and settings of its start,
    // not of the request's arrival.
    p->now = Clock::instance().epochMs();
    p->settings = currentSettings();
    DataClass r = newReply();
    RequestContext ctx { m_server, m_store, p->request, p->now, std::nullopt, p->http, p->settings };
    if (run(ctx, r)) {
        complete(p, r);
        return;
    }
    // Must be in place before submit(): the pool may run the job, and post finishSlow(), before
    // this method returns.
    p->me = ctx.me;
    p->finish = std::move(ctx.slowFinish);
    IoWorker *worker = m_worker;
    // The pool thread only runs `work` and posts; the store is used again in finishSlow(), on the
    // worker's loop. The job holds `p`, which keeps the request alive, but only a bare `this`, so
    // the Router must outlive it.
    const bool queued = m_server.hashing.submit([this, p, worker, work = std::move(ctx.slowWork)] {
        work();
        worker->post([this, p] { finishSlow(p); });
    });
    if (!queued) {
        qCInfo(lcServer) << "password hashing queue full: a request is refused";
        DataClass busy = newReply();
        reply::fail(busy, ServerTexts::text(Text::SomethingWentWrong, p->request.language));
        complete(p, busy);
    }
}

void Router::finishSlow(const std::shared_ptr<Pending> &p)
{
    DataClass r = newReply();
    RequestContext ctx { m_server, m_store, p->request, p->now, p->me, p->http, p->settings };
    runFinish(m_store, p->finish, ctx, r);
    complete(p, r);
}

void Router::complete(const std::shared_ptr<Pending> &p, const DataClass &r)
{
    // The throttle learns the outcome even when the connection has gone meanwhile.
    if (p->throttled) {
        const bool signedIn = r.response == Codes::RESPONSE_OK;
        m_server.signIns.end(p->throttledTag, p->peer, signedIn, Clock::instance().monotonicMs());
        m_server.metrics.signIn(signedIn);
        // The other nodes of a hub count it too: a guesser gains nothing by changing node.
        if (m_server.cluster)
            m_server.cluster->signInOutcome(p->throttledTag, p->peer, signedIn);
    }
    m_server.metrics.request(metricCode(p->request), microsSince(p->arrived));
    if (!p->alive.expired())
        p->done(r);
}

namespace reply {

void fail(DataClass &reply, const QString &message)
{
    reply.response = Codes::RESPONSE_NOK;
    reply.message = message;
}

void ok(DataClass &reply)
{
    reply.response = Codes::RESPONSE_OK;
}

AccountData ownAccount(const AccountRow &row, const ServerContext &server, QStringView language)
{
    AccountData a = publicAccount(row, server, language);
    a.name = row.name.isEmpty() ? QString() : row.name;
    a.email = row.email.isEmpty() ? QString() : row.email;
    a.phoneNumber = row.phone;
    a.coins = row.coins;
    a.tickets = row.cups;
    a.lastTicketChargeAmount = row.cupsChargedTotal;
    a.lastCoinChargeAmount = row.coinsChargedTotal;
    a.lastCoinSpentAmount = row.coinsSpentTotal;
    StringSet perms;
    for (const QString &p : row.permissions)
        perms.insert(p);
    a.permissions = perms;
    return a;
}

AccountData publicAccount(const AccountRow &row, const ServerContext &server, QStringView language)
{
    AccountData a;
    a.id = row.id;
    a.gamerTag = row.gamerTag;
    a.title = row.title.isEmpty() ? QString() : row.title;
    a.bio = row.bio.isEmpty() ? QString() : row.bio;
    a.score = row.score;
    // A score of 250 gives level 2, with 100 and 300 as the bounds between which the player's
    // progress lies.
    a.level = Levels::levelOf(row.score);
    a.currentLevelScore = Levels::levelStart(a.level);
    a.nextLevelScore = Levels::levelStart(a.level + 1);
    // Online: in the chat room or a match (a pipeline), or signed in and using the app lately;
    // the activity line says which.
    const Presence::Status presence = server.presence.status(row.id);
    const bool online
        = presence.online || server.active.recent(row.id, Clock::instance().epochMs());
    a.onlineStatus = online ? 1 : 0;
    if (online) {
        const QString activity = presence.online ? ServerTexts::activity(presence.activity, language)
                                                 : ServerTexts::text(Text::ActivityInHub, language);
        if (!activity.isEmpty())
            a.activity = activity;
    }
    return a;
}

} // namespace reply

// Climbs until the next level would begin above the score. A score of 99 is level 1, exactly 100
// is level 2, and 0 or less stays at level 1.
int Levels::levelOf(int score)
{
    int level = 1;
    while (levelStart(level + 1) <= score)
        ++level;
    return level;
}

int Levels::levelStart(int level)
{
    return 50 * level * (level - 1);
}

} // namespace lumeno::server
