// Friends, friendship requests and blocks, and the daily and weekly leaderboards.
//
// A friendship is one row per pair (who asked, accepted or not); a block is one row per blocker.
// The state each side sees follows from them: my block first, then theirs, then the friendship.

#include "handlers/RequestContext.h"

#include "protocol/Codes.h"
#include "protocol/WireNames.h"

#include <QDateTime>
#include <QTimeZone>

namespace lumeno::server {

// The order matters: when both sides have blocked, `me` sees the own block and so can lift it. Of
// a request not yet accepted, the asking side sees WAITING and the asked side PENDING.
int friendshipState(Store &store, int me, int other)
{
    if (store.blocked(me, other))
        return WireNames::FRIENDSHIP_STATE_I_BLOCKED;
    if (store.blocked(other, me))
        return WireNames::FRIENDSHIP_STATE_U_ARE_BLOCKED;
    const auto row = store.friendship(me, other);
    if (!row)
        return WireNames::FRIENDSHIP_STATE_STRANGER;
    if (row->accepted)
        return WireNames::FRIENDSHIP_STATE_FRIENDSHIP;
    return row->requester == me ? WireNames::FRIENDSHIP_STATE_WAITING : WireNames::FRIENDSHIP_STATE_PENDING;
}

namespace {

enum class Op { Add, Accept, Remove, Block, Unblock, Reject };

// Which states each operation starts from.
bool allowedFrom(Op op, int state)
{
    switch (op) {
    // PENDING is allowed because adding someone who has already asked accepts their request. A
    // second Add from WAITING is refused.
    case Op::Add:
        return state == WireNames::FRIENDSHIP_STATE_STRANGER || state == WireNames::FRIENDSHIP_STATE_PENDING;
    case Op::Accept:
    case Op::Reject:
        return state == WireNames::FRIENDSHIP_STATE_PENDING;
    case Op::Remove:
        return state == WireNames::FRIENDSHIP_STATE_WAITING
            || state == WireNames::FRIENDSHIP_STATE_FRIENDSHIP;
    case Op::Block:
        // Being blocked does not prevent blocking back; the pair then has one block row in each
        // direction.
        return state != WireNames::FRIENDSHIP_STATE_I_BLOCKED;
    case Op::Unblock:
        return state == WireNames::FRIENDSHIP_STATE_I_BLOCKED;
    }
    return false;
}

bool apply(Store &s, Op op, int me, int other, int state)
{
    switch (op) {
    case Op::Add:
        // Asking someone who already asked me makes us friends.
        return state == WireNames::FRIENDSHIP_STATE_PENDING ? s.putFriendship(me, other, other, true)
                                                            : s.putFriendship(me, other, me, false);
    case Op::Accept:
        return s.putFriendship(me, other, other, true);
    case Op::Remove:
    case Op::Reject:
        return s.deleteFriendship(me, other);
    case Op::Block:
        // The friendship row goes too, so lifting the block later does not make the two friends
        // again. Blocking a stranger needs deleteFriendship() to report success with no row to
        // delete, otherwise no block is written.
        return s.deleteFriendship(me, other) && s.putBlock(me, other);
    case Op::Unblock:
        return s.deleteBlock(me, other);
    }
    return false;
}

void friendshipOp(RequestContext &ctx, DataClass &r, Op op)
{
    const int me = ctx.me->id;
    const int other = ctx.request.friend_ ? ctx.request.friend_->id : 0;
    if (other <= 0 || other == me || !ctx.store.account(other)) {
        reply::fail(r, ctx.text(Text::NoSuchPlayer));
        return;
    }
    if (!ctx.store.begin()) {
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    // Read inside the transaction, so that the check and the write that follows belong together.
    const int state = friendshipState(ctx.store, me, other);
    if (!allowedFrom(op, state)) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::NotNow));
        return;
    }
    // commit() is tried only after the writes succeeded. A failure of either rolls back, so a
    // Block cannot delete the friendship without writing the block.
    if (!apply(ctx.store, op, me, other, state) || !ctx.store.commit()) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    reply::ok(r);
}

void addFriend(RequestContext &c, DataClass &r)
{
    friendshipOp(c, r, Op::Add);
}
void acceptFriend(RequestContext &c, DataClass &r)
{
    friendshipOp(c, r, Op::Accept);
}
void removeFriend(RequestContext &c, DataClass &r)
{
    friendshipOp(c, r, Op::Remove);
}
void blockFriend(RequestContext &c, DataClass &r)
{
    friendshipOp(c, r, Op::Block);
}
void unblockFriend(RequestContext &c, DataClass &r)
{
    friendshipOp(c, r, Op::Unblock);
}
void rejectFriend(RequestContext &c, DataClass &r)
{
    friendshipOp(c, r, Op::Reject);
}

void friendsList(RequestContext &ctx, DataClass &r)
{
    const int me = ctx.me->id;
    QList<Friend> list;
    // The status comes from the friendship row alone, without a look at blocks: blocking deletes
    // that row, and Add is refused while either side blocks the other.
    for (const Store::Relation &rel : ctx.store.relations(me)) {
        Friend f;
        static_cast<AccountData &>(f) = reply::publicAccount(rel.other, ctx.server, ctx.request.language);
        f.status = rel.row.accepted ? WireNames::FRIENDSHIP_STATE_FRIENDSHIP
                                    : (rel.row.requester == me ? WireNames::FRIENDSHIP_STATE_WAITING
                                                               : WireNames::FRIENDSHIP_STATE_PENDING);
        list.append(f);
    }
    reply::ok(r);
    r.friends = list;
}

// The top ten, then the requester's neighbourhood (two above, two below) when outside it.
void leaderboard(RequestContext &ctx, DataClass &r, qint64 since)
{
    const QList<RankRow> rows = ctx.store.ranking(since);
    // The boards are plain requests with no checked account, so this is the id the request names.
    // It only selects which extra rows are shown.
    const int me = ctx.request.account ? ctx.request.account->id : 0;
    QList<AccountData> top;
    auto entry = [](const RankRow &row, int position) {
        AccountData a;
        a.id = row.id;
        a.gamerTag = row.gamerTag;
        a.score = row.points;
        a.position = position;
        return a;
    };
    for (int i = 0; i < rows.size() && i < 10; ++i)
        top.append(entry(rows[i], i + 1));
    int mine = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].id == me) {
            mine = i;
            break;
        }
    }
    if (mine >= 10) {
        // Starting no lower than index 10 keeps the top ten from appearing twice. Index 10 (place
        // 11) adds places 11 to 13; the last of 30 adds places 28 to 30.
        for (int i = qMax(10, mine - 2); i <= qMin<int>(rows.size() - 1, mine + 2); ++i)
            top.append(entry(rows[i], i + 1));
    }
    reply::ok(r);
    r.topPlayers = top;
}

void dailyBoard(RequestContext &ctx, DataClass &r)
{
    leaderboard(ctx, r, BoardPeriods::dayStart(ctx.now, ctx.options()));
}

void weeklyBoard(RequestContext &ctx, DataClass &r)
{
    leaderboard(ctx, r, BoardPeriods::weekStart(ctx.now, ctx.options()));
}

} // namespace

namespace {
QDateTime boardClock(qint64 now, const ServerOptions &o)
{
    // A zone name Qt does not know falls back to UTC below.
    const QTimeZone zone(o.boardTimeZone.toLatin1());
    return QDateTime::fromMSecsSinceEpoch(now, zone.isValid() ? zone : QTimeZone::utc());
}

qint64 midnight(const QDate &day, const QTimeZone &zone)
{
    // A day whose midnight a clock change skips begins at its first moment that exists.
    QDateTime start(day, QTime(0, 0), zone);
    // Goes on in half-hour steps, up to 02:30. If the clock jumps from 00:00 to 01:00, 00:30 is
    // invalid as well and the day begins at 01:00.
    for (int minutes = 0; !start.isValid() && minutes < 180; minutes += 30)
        start = QDateTime(day, QTime(0, 0).addSecs(minutes * 60), zone);
    return start.toMSecsSinceEpoch();
}
} // namespace

qint64 BoardPeriods::dayStart(qint64 now, const ServerOptions &o)
{
    const QDateTime local = boardClock(now, o);
    return midnight(local.date(), local.timeZone());
}

qint64 BoardPeriods::weekStart(qint64 now, const ServerOptions &o)
{
    const QDateTime local = boardClock(now, o);
    // Qt numbers the days 1 (Monday) to 7 (Sunday), and the setting is forced into that range.
    // With a week starting on 6 and today 1, (1 - 6 + 7) % 7 goes back 2 days; on the first day
    // itself it is 0. Adding 7 keeps the remainder from being negative.
    const int back = (local.date().dayOfWeek() - qBound(1, o.boardWeekStart, 7) + 7) % 7;
    return midnight(local.date().addDays(-back), local.timeZone());
}

void registerSocialHandlers(HandlerTable &t)
{
    t.session.insert(Codes::REQUEST_GET_FRIENDS_LIST, friendsList);
    t.session.insert(Codes::REQUEST_ADD_FRIEND, addFriend);
    t.session.insert(Codes::REQUEST_ACCEPT_FRIEND, acceptFriend);
    t.session.insert(Codes::REQUEST_REMOVE_FRIEND, removeFriend);
    t.session.insert(Codes::REQUEST_BLOCK_FRIEND, blockFriend);
    t.session.insert(Codes::REQUEST_UNBLOCK_FRIEND, unblockFriend);
    t.session.insert(Codes::REQUEST_REJECT_FRIEND, rejectFriend);
    t.plain.insert(Codes::REQUEST_GET_DAILY_TOP_PLAYERS_2, dailyBoard);
    t.plain.insert(Codes::REQUEST_GET_WEEKLY_TOP_PLAYERS_2, weeklyBoard);
}

} // namespace lumeno::server
