#pragma once
// What a request handler gets: the decoded request, this thread's store, the shared server
// state, the current time and, for requests made under a credential, the signed-in account.

#include "ServerContext.h"
#include "ServerTexts.h"
#include "protocol/DataClass.h"
#include "store/Store.h"

#include <QHash>

#include <functional>
#include <optional>

namespace lumeno::server {

struct RequestContext
{
    ServerContext &server;
    Store &store;
    const DataClass &request;
    qint64 now = 0;
    std::optional<AccountRow> me; // set for requests made under a valid credential
    bool http = false;
    // The settings in force when the request came, for the whole of it.
    std::shared_ptr<const ServerOptions> settings;
    // A handler whose work includes password hashing leaves that part here instead of doing
    // it: `slowWork` runs on the hashing pool and touches only what it captured; `slowFinish`
    // then completes the reply on the request's own thread, with a fresh context (same
    // request, account and time) and this thread's store.
    std::function<void()> slowWork;
    std::function<void(RequestContext &ctx, DataClass &reply)> slowFinish;

    const ServerOptions &options() const { return settings ? *settings : server.options; }
    CupRule cupRule() const { return CupRule { options().cupCap, options().cupIntervalMs() }; }
    // A text for the player, in the language of the request.
    QString text(Text id, std::initializer_list<qint64> numbers = {}) const
    {
        return ServerTexts::text(id, request.language, numbers);
    }
};

using Handler = void (*)(RequestContext &ctx, DataClass &reply);

// The request code → handler table. `plain` handlers answer request = code; `session` handlers
// answer request 1009 with subRequest = code and run only after the credential was checked.
struct HandlerTable
{
    QHash<int, Handler> plain;
    QHash<int, Handler> session;
};

void registerStartupHandlers(HandlerTable &table);
void registerAccountHandlers(HandlerTable &table);
void registerProfileHandlers(HandlerTable &table);
void registerSocialHandlers(HandlerTable &table);
void registerModerationHandlers(HandlerTable &table);
void registerEconomyHandlers(HandlerTable &table);
void registerLotteryHandlers(HandlerTable &table);

// Shared reply helpers.
namespace reply {
void fail(DataClass &reply, const QString &message);
void ok(DataClass &reply);
// The signed-in player's own account as the session answer carries it.
AccountData ownAccount(const AccountRow &row, const ServerContext &server, QStringView language);
// Another player's public record; its activity line is written in `language`.
AccountData publicAccount(const AccountRow &row, const ServerContext &server, QStringView language);
} // namespace reply

// The friendship state between two players as `me` sees it (WireNames::FRIENDSHIP_STATE_*).
int friendshipState(Store &store, int me, int other);

// Where the leaderboards' day and week begin: midnight in the settings' time zone, the week on
// its first day. Score events older than kKeptMs are pruned (the longest board is a week; a
// day more covers a change of time zone or first day).
struct BoardPeriods
{
    static qint64 dayStart(qint64 now, const ServerOptions &o);
    static qint64 weekStart(qint64 now, const ServerOptions &o);
    static constexpr qint64 kKeptMs = 8LL * 24 * 3600 * 1000;
};

// Levels: level L begins at 50·L·(L−1) points.
struct Levels
{
    static int levelOf(int score);
    static int levelStart(int level);
};

} // namespace lumeno::server
