// Moderation: warn, kick and mute. ADMIN may do all three, MODERATOR may warn and mute; anyone
// else is refused. The effect reaches the target's pipelines through the hub.

#include "handlers/RequestContext.h"

#include "hub/Hub.h"
#include "protocol/Codes.h"
#include "protocol/WireNames.h"

namespace lumeno::server {

namespace {

// Carries out the three moderation actions through one function, moderate, which the small
// handlers at the end call with their Action. It checks the permission and then the target, logs
// the action in a store transaction and, for a mute, saves its end there too. Only after the
// commit is the effect posted to the hub.
enum class Action { Warn, Kick, Mute };

bool permitted(const AccountRow &actor, Action action)
{
    if (actor.permissions.contains(QLatin1StringView(WireNames::PERMISSION_ADMIN)))
        return true;
    return action != Action::Kick
        && actor.permissions.contains(QLatin1StringView(WireNames::PERMISSION_MODERATOR));
}

void moderate(RequestContext &ctx, DataClass &r, Action action)
{
    if (!permitted(*ctx.me, action)) {
        reply::fail(r, ctx.text(Text::NotAllowed));
        return;
    }
    // A missing report gives 0, which the test below refuses together with the moderator's own id
    // and unknown accounts.
    const int target = ctx.request.report ? ctx.request.report->userID : 0;
    const QString payload = ctx.request.report ? ctx.request.report->payload.left(200) : QString();
    if (target <= 0 || target == ctx.me->id || !ctx.store.account(target)) {
        reply::fail(r, ctx.text(Text::NoSuchPlayer));
        return;
    }
    // Indexed by the value of Action, so the order must follow the enumerators; a new action needs
    // its name at the same position.
    static const char *const names[] = { "warn", "kick", "mute" };
    const qint64 until = ctx.now + ctx.options().muteDurationMs;
    bool ok = ctx.store.begin()
        && ctx.store.logModeration(
            ctx.me->id, target, QString::fromLatin1(names[int(action)]), payload, ctx.now);
    if (ok && action == Action::Mute)
        ok = ctx.store.setMutedUntil(target, until);
    if (!ok || !ctx.store.commit()) {
        ctx.store.rollback();
        reply::fail(r, ctx.text(Text::SomethingWentWrong));
        return;
    }
    Hub *hub = ctx.server.hub;
    if (hub) {
        // Queued, so the call runs in the hub's own thread and the reply does not wait for it.
        // Everything is captured by value because the request may be over by then.
        QMetaObject::invokeMethod(
            hub,
            [hub, action, target, payload, until] {
                switch (action) {
                case Action::Warn:
                    hub->warn(target, payload);
                    break;
                case Action::Kick:
                    hub->kick(target);
                    break;
                case Action::Mute:
                    hub->mute(target, until);
                    break;
                }
            },
            Qt::QueuedConnection);
    }
    reply::ok(r);
}

// The handler table takes functions of a context and a reply only, so each action needs its own
// wrapper.
void warn(RequestContext &c, DataClass &r)
{
    moderate(c, r, Action::Warn);
}
void kick(RequestContext &c, DataClass &r)
{
    moderate(c, r, Action::Kick);
}
void mute(RequestContext &c, DataClass &r)
{
    moderate(c, r, Action::Mute);
}

} // namespace

void registerModerationHandlers(HandlerTable &t)
{
    t.session.insert(Codes::REQUEST_WARN_PLAYER, warn);
    t.session.insert(Codes::REQUEST_REMOVE_PLAYER, kick);
    t.session.insert(Codes::REQUEST_MUTE_PLAYER, mute);
}

} // namespace lumeno::server
