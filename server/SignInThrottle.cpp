/*
 * Turns failed sign-ins into waiting times: an attempt is counted under three keys, and the
 * strictest of them decides when it may be checked. A waiting attempt takes a ticket from
 * enqueue(), asks tryBegin() until its time and its turn have come, and reports through end() with
 * the same tag and address, or leaves through cancel(). learn() adds outcomes reported from
 * elsewhere. Counts and queues share one mutex; the helpers ending in Locked, and prune(), expect
 * it to be held already.
 */
#include "SignInThrottle.h"

#include <array>

namespace lumeno::server {

namespace {
constexpr int kPruneEvery = 1024;
}

// The ratio is taken against 1000 ms: scaled(100) turns 1000 and 8000 into 100 and 800. The free
// failures and the forgetting time stay as they are.
SignInThrottle::Policies SignInThrottle::scaled(qint64 firstDelayMs)
{
    Policies p;
    const auto scale = [firstDelayMs](Policy &policy) {
        policy.maxDelayMs = policy.maxDelayMs * firstDelayMs / 1000;
        policy.firstDelayMs = policy.firstDelayMs * firstDelayMs / 1000;
    };
    scale(p.tagFromAddress);
    scale(p.address);
    scale(p.tag);
    return p;
}

SignInThrottle::SignInThrottle()
    : SignInThrottle(Policies {})
{
}

SignInThrottle::SignInThrottle(Policies policies)
    : m_policies(policies)
{
}

// With 3 free failures, 1000 ms and 8000 ms: 2 failures give 0, 3 give 1000, 4 give 2000, 6 give
// 8000, and further ones stay there.
qint64 SignInThrottle::delayAfter(const Policy &policy, int failures)
{
    if (failures < policy.freeFailures)
        return 0;
    const int doublings = qMin(failures - policy.freeFailures, 40);
    qint64 delay = policy.firstDelayMs;
    for (int i = 0; i < doublings && delay < policy.maxDelayMs; ++i)
        delay *= 2;
    return qMin(delay, policy.maxDelayMs);
}

QByteArray SignInThrottle::group(const QByteArray &address)
{
    if (address.size() != 16)
        return address;
    // This test has to come before the cut to 8 bytes: the first 8 bytes of a mapped address are
    // all zero, so all IPv4 clients written this way would share one count.
    static const char mapped[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, '\xff', '\xff' };
    if (address.startsWith(QByteArrayView(mapped, sizeof mapped)))
        return address.mid(12); // an IPv4 address written as IPv6 is that IPv4 address
    return address.left(8);
}

// The order is fixed, as callers pick keys by index: 0 is the tag from this address, 1 the
// address, 2 the tag. The leading letter keeps the three kinds apart in one map, and case folding
// gives "Ali" and "ALI" the same count.
std::array<SignInThrottle::Key, 3> SignInThrottle::keys(const QString &tag, const QByteArray &raw) const
{
    const QByteArray folded = tag.toCaseFolded().toUtf8();
    const QByteArray address = group(raw);
    return { Key { "p" + folded + '\0' + address, &m_policies.tagFromAddress },
        Key { "a" + address, &m_policies.address }, Key { "t" + folded, &m_policies.tag } };
}

qint64 SignInThrottle::readyAtLocked(const Key &key, qint64 now) const
{
    const auto it = m_entries.constFind(key.name);
    if (it == m_entries.cend())
        return now;
    const Entry &e = *it;
    const bool forgotten
        = e.inFlight == 0 && now - qMax(e.lastFailure, e.lastStart) > m_policies.forgetAfterMs;
    if (forgotten)
        return now;
    if (key.policy->oneAtATime) {
        // An attempt being checked counts as a failure until it is known not to be one, so a
        // burst sent at once is taken one by one.
        const qint64 delay = delayAfter(*key.policy, e.failures + e.inFlight);
        // With 2 failures and 1 attempt in flight, 3 are counted, so under the default tag policy
        // the next waits 1000 ms from the later of the last failure and the last start.
        return delay == 0 ? now : qMax(e.lastFailure, e.lastStart) + delay;
    }
    const qint64 delay = delayAfter(*key.policy, e.failures);
    return delay == 0 ? now : e.lastFailure + delay;
}

qint64 SignInThrottle::readyAt(const QString &tag, const QByteArray &address, qint64 now) const
{
    std::lock_guard lock(m_mutex);
    qint64 at = now;
    for (const Key &key : keys(tag, address))
        at = qMax(at, readyAtLocked(key, now));
    return at;
}

void SignInThrottle::begin(const QString &tag, const QByteArray &address, qint64 now)
{
    std::lock_guard lock(m_mutex);
    beginLocked(tag, address, now);
}

int SignInThrottle::failuresLocked(const QByteArray &key, qint64 now) const
{
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()
        || (it->inFlight == 0 && now - qMax(it->lastFailure, it->lastStart) > m_policies.forgetAfterMs))
        return 0;
    return it->failures;
}

// The place is fixed on arrival, so later failures do not move a ticket. Places compare field by
// field: (0, 0, 9) goes before (0, 4, 2), and the unique ticket settles ties.
quint64 SignInThrottle::enqueue(const QString &tag, const QByteArray &address, qint64 now)
{
    std::lock_guard lock(m_mutex);
    const auto k = keys(tag, address);
    const quint64 ticket = m_nextTicket++;
    const Place place { failuresLocked(k[0].name, now), failuresLocked(k[1].name, now), ticket };
    Queue &q = m_queues[k[2].name];
    q.order.emplace(place, ticket);
    q.places.insert(ticket, place);
    return ticket;
}

qint64 SignInThrottle::tryBegin(quint64 ticket, const QString &tag, const QByteArray &address, qint64 now)
{
    std::lock_guard lock(m_mutex);
    const auto k = keys(tag, address);
    auto q = m_queues.find(k[2].name);
    if (q == m_queues.end() || !q->places.contains(ticket))
        return now; // not waiting (given back already): nothing to begin
    qint64 at = now;
    for (const Key &key : k)
        at = qMax(at, readyAtLocked(key, now));
    if (at > now)
        return at;
    // An attempt whose time has come but not its turn is told to ask again after a quarter of the
    // tag's first delay: 250 ms by default, and at least 1 ms so that the answer is later than
    // `now`.
    if (q->order.begin()->second != ticket) {
        // Another attempt's turn comes first; ask again in a while (it may never take it: its
        // connection may have gone, and it gives the turn back when it next asks).
        return now + qMax<qint64>(1, m_policies.tag.firstDelayMs / 4);
    }
    q->order.erase(q->order.begin());
    q->places.remove(ticket);
    if (q->places.isEmpty())
        m_queues.erase(q);
    beginLocked(tag, address, now);
    return now;
}

void SignInThrottle::cancel(quint64 ticket, const QString &tag)
{
    std::lock_guard lock(m_mutex);
    auto q = m_queues.find(keys(tag, QByteArray())[2].name);
    if (q == m_queues.end())
        return;
    const auto place = q->places.constFind(ticket);
    if (place == q->places.cend())
        return;
    // order goes first, because `place` points at the value inside places.
    q->order.erase(*place);
    q->places.erase(place);
    if (q->places.isEmpty())
        m_queues.erase(q);
}

int SignInThrottle::waiting(const QString &tag) const
{
    std::lock_guard lock(m_mutex);
    const auto q = m_queues.constFind(keys(tag, QByteArray())[2].name);
    return q == m_queues.cend() ? 0 : int(q->places.size());
}

void SignInThrottle::beginLocked(const QString &tag, const QByteArray &address, qint64 now)
{
    if (++m_sincePrune >= kPruneEvery)
        prune(now);
    for (const Key &key : keys(tag, address)) {
        Entry &e = m_entries[key.name];
        // Old failures are cleared before the two lines below, which would make the entry look
        // recent.
        if (e.inFlight == 0 && now - qMax(e.lastFailure, e.lastStart) > m_policies.forgetAfterMs)
            e.failures = 0;
        ++e.inFlight;
        e.lastStart = now;
    }
}

void SignInThrottle::end(const QString &tag, const QByteArray &address, bool signedIn, qint64 now)
{
    std::lock_guard lock(m_mutex);
    const auto all = keys(tag, address);
    for (const Key &key : all) {
        auto it = m_entries.find(key.name);
        if (it == m_entries.end())
            continue;
        it->inFlight = qMax(0, it->inFlight - 1);
        if (!signedIn) {
            ++it->failures;
            it->lastFailure = now;
        } else if (key.policy != &m_policies.address) {
            // The right password clears its tag. An address's count only fades with time, so a
            // guesser cannot wipe it by signing in to an account of its own between guesses.
            it->failures = 0;
        }
        if (it->failures == 0 && it->inFlight == 0)
            m_entries.erase(it);
    }
}

// The attempt never began here, so inFlight and lastStart are left alone; a failure makes the
// entry when there is none.
void SignInThrottle::learn(const QString &tag, const QByteArray &address, bool signedIn, qint64 now)
{
    std::lock_guard lock(m_mutex);
    for (const Key &key : keys(tag, address)) {
        if (signedIn) {
            auto it = m_entries.find(key.name);
            if (it != m_entries.end() && key.policy != &m_policies.address) {
                it->failures = 0;
                if (it->inFlight == 0)
                    m_entries.erase(it);
            }
            continue;
        }
        Entry &e = m_entries[key.name];
        if (e.inFlight == 0 && now - qMax(e.lastFailure, e.lastStart) > m_policies.forgetAfterMs)
            e.failures = 0;
        ++e.failures;
        e.lastFailure = now;
    }
}

int SignInThrottle::trackedKeys() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

// Reached once in 1024 begins, so entries whose time ran out without another attempt do not pile
// up. Those in flight are kept for end().
void SignInThrottle::prune(qint64 now)
{
    m_sincePrune = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->inFlight == 0 && now - qMax(it->lastFailure, it->lastStart) > m_policies.forgetAfterMs)
            it = m_entries.erase(it);
        else
            ++it;
    }
}

} // namespace lumeno::server
