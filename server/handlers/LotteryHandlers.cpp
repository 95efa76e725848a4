// Lotteries: the running lottery, prizes with their winners, the player's lotteries and
// tickets, buying a ticket with coins, and the prize owner's contact details.

#include "handlers/RequestContext.h"

#include "protocol/Codes.h"

namespace lumeno::server {

namespace {

// Builds the prize as the client sees it, with texts in the request's language. `forOwner` decides
// whether the contact details go along: lists of prizes pass false, so other players see the
// winner's tag but not the payload.
Prize prizeRecord(const RequestContext &ctx, const PrizeRow &p, bool forOwner)
{
    Prize out;
    out.id = p.id;
    out.name = LocalizedText::fromStored(p.name).in(ctx.request.language);
    out.description = p.description.isEmpty()
        ? QString()
        : LocalizedText::fromStored(p.description).in(ctx.request.language);
    // An owner id of 0 means nobody has won the prize yet; such a prize goes out without owner,
    // status or colour.
    if (p.ownerId > 0) {
        AccountData &owner = out.owner.emplace();
        owner.id = p.ownerId;
        owner.gamerTag = p.ownerTag;
        out.status = ctx.text(p.claimed ? Text::PrizeClaimed : Text::PrizeAwaitingContact);
        out.statusColor = p.claimed ? QStringLiteral("#3FCC00") : QStringLiteral("#C75900");
    }
    out.isClaimed = p.claimed;
    if (forOwner && !p.payload.isEmpty())
        out.payload = p.payload;
    return out;
}

Lottery lotteryRecord(RequestContext &ctx, const LotteryRow &l, bool withPrizes)
{
    Lottery out;
    out.id = l.id;
    out.title = LocalizedText::fromStored(l.title).in(ctx.request.language);
    out.startTime = l.startTime;
    out.finishTime = l.finishTime;
    out.soldTickets = l.soldTickets;
    out.participants = l.participants;
    // A lottery past its finish time counts as inactive even while its draw is still to come.
    out.isActive = !l.drawn && l.finishTime > ctx.now;
    // This is the price in the current settings, for past lotteries too, and not what was paid at
    // the time.
    out.ticketPrice = ctx.options().lotteryTicketPrice;
    // Callers that need no prize list pass false and save a store query per lottery.
    if (withPrizes) {
        QList<Prize> prizes;
        for (const PrizeRow &p : ctx.store.prizes(l.id))
            prizes.append(prizeRecord(ctx, p, false));
        out.prizes = prizes;
    }
    return out;
}

int requestedLottery(const DataClass &req)
{
    // A request that names no lottery gives 0, which the callers look up or compare like any other
    // id.
    return req.lottery ? req.lottery->id : 0;
}

void runningLottery(RequestContext &ctx, DataClass &r)
{
    const auto l = ctx.store.runningLottery();
    if (!l) {
        reply::fail(r, ctx.text(Text::NoLotteryRunning));
        return;
    }
    reply::ok(r);
    r.lottery = lotteryRecord(ctx, *l, true);
}

void lotteryPrizes(RequestContext &ctx, DataClass &r)
{
    const auto l = ctx.store.lottery(requestedLottery(ctx.request));
    if (!l) {
        reply::fail(r, ctx.text(Text::NoSuchLottery));
        return;
    }
    reply::ok(r);
    r.lottery = lotteryRecord(ctx, *l, true);
}

void myLotteries(RequestContext &ctx, DataClass &r)
{
    QList<Lottery> list;
    for (const LotteryRow &l : ctx.store.lotteriesOf(ctx.me->id)) {
        Lottery rec = lotteryRecord(ctx, l, false);
        rec.purchasedTickets = ctx.store.ticketsOf(l.id, ctx.me->id);
        // One prize owned by the player is enough, and later prizes cannot turn the flag off
        // again.
        for (const PrizeRow &p : ctx.store.prizes(l.id))
            rec.hasWon = rec.hasWon || p.ownerId == ctx.me->id;
        list.append(rec);
    }
    reply::ok(r);
    r.lotteries = list;
}

void myTickets(RequestContext &ctx, DataClass &r)
{
    const int id = requestedLottery(ctx.request);
    if (!ctx.store.lottery(id)) {
        reply::fail(r, ctx.text(Text::NoSuchLottery));
        return;
    }
    reply::ok(r);
    // Only the id and the tickets are filled in; the other fields keep their defaults.
    Lottery &l = r.lottery.emplace();
    l.id = id;
    l.purchasedTickets = ctx.store.ticketsOf(id, ctx.me->id);
}

void buyTicket(RequestContext &ctx, DataClass &r)
{
    const auto running = ctx.store.runningLottery();
    // The client must name the lottery that is running now, so a screen still showing the previous
    // one does not buy into the next. The time check uses the same boundary as isActive: at the
    // finish time itself, sales are closed.
    if (!running || running->id != requestedLottery(ctx.request) || running->finishTime <= ctx.now) {
        reply::fail(r, ctx.text(Text::LotteryNotRunning));
        return;
    }
    // Payment and ticket share one transaction, so a ticket that cannot be added gives the coins
    // back through the rollback.
    if (!ctx.store.begin()) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    if (!ctx.store.spendCoins(ctx.me->id, ctx.options().lotteryTicketPrice)) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::NotEnoughCoins));
        return;
    }
    if (!ctx.store.addTickets(running->id, ctx.me->id, 1) || !ctx.store.commit()) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
    Lottery &l = r.lottery.emplace();
    l.id = running->id;
    // Read after the commit, so the ticket just bought is included.
    l.purchasedTickets = ctx.store.ticketsOf(running->id, ctx.me->id);
}

// Finds the prize named in the request if it belongs to the player. A prize that does not exist
// and one that belongs to someone else give the same empty result, so the answer does not tell
// which ids exist.
std::optional<PrizeRow> ownPrize(RequestContext &ctx)
{
    const int id = ctx.request.lottery && ctx.request.lottery->prize ? ctx.request.lottery->prize->id : 0;
    auto p = ctx.store.prize(id);
    if (!p || p->ownerId != ctx.me->id)
        return std::nullopt;
    return p;
}

void myPrize(RequestContext &ctx, DataClass &r)
{
    const auto p = ownPrize(ctx);
    if (!p) {
        reply::fail(r, ctx.text(Text::PrizeNotYours));
        return;
    }
    reply::ok(r);
    Lottery &l = r.lottery.emplace();
    l.id = p->lotteryId;
    // The one call that passes true: ownPrize has just confirmed that the player is the owner, so
    // the payload may be included.
    l.prize = prizeRecord(ctx, *p, true);
}

void setPrizePayload(RequestContext &ctx, DataClass &r)
{
    const auto p = ownPrize(ctx);
    if (!p) {
        reply::fail(r, ctx.text(Text::PrizeNotYours));
        return;
    }
    // Counts on ownPrize having found the prize named in the request, so this must stay below that
    // check.
    const Prize &in = *ctx.request.lottery->prize;
    constexpr int kMaxContact = 500;
    // Trimming serves only the test for blank input; the text is stored as it was sent. 500
    // characters pass and 501 are refused, for each of the two fields.
    if (in.payload.trimmed().isEmpty() || in.payload.size() > kMaxContact
        || in.description.size() > kMaxContact) {
        reply::fail(r, ctx.text(Text::ContactDetails, { kMaxContact }));
        return;
    }
    // A null description means none was given and keeps the stored one, while one that is empty
    // but not null replaces it. Testing with isEmpty() would lose that difference.
    if (!ctx.store.setPrizePayload(
            p->id, in.payload, in.description.isNull() ? p->description : in.description)) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
}

} // namespace

// The first two handlers work without an account and never read ctx.me. The others use it
// unchecked and belong in the `session` table.
void registerLotteryHandlers(HandlerTable &t)
{
    t.plain.insert(Codes::REQUEST_GET_ACTIVE_LOTTERY, runningLottery);
    t.plain.insert(Codes::REQUEST_GET_LOTTERY_PRIZES, lotteryPrizes);
    t.session.insert(Codes::REQUEST_GET_MY_LOTTERIES, myLotteries);
    t.session.insert(Codes::REQUEST_GET_MY_PURCHASED_TICKETS, myTickets);
    t.session.insert(Codes::REQUEST_PURCHASE_TICKET, buyTicket);
    t.session.insert(Codes::REQUEST_GET_MY_PRIZE_INFO, myPrize);
    t.session.insert(Codes::REQUEST_SET_MY_PRIZE_PAYLOAD, setPrizePayload);
}

} // namespace lumeno::server
