#pragma once
// Failed password sign-ins slow down what comes after them: per gamer tag from one address, per
// address over every tag, and per gamer tag over every address. A delay grows with the failures
// and is capped; it never refuses: an attempt that comes early waits for its turn and is then
// checked like any other, so the owner with the right password still gets in.
//
// A gamer tag is guessed no faster from many addresses than from one: its attempts are checked
// one at a time, with the delays of one address. The attempts waiting at a tag take their turns
// by the record of their address, cleanest first (fewest failures at this tag, then fewest over
// every tag), then in arrival order, so the owner from an address that has not been guessing
// is next once the current turn is over, however many guesses wait. Thread-safe; the time is
// always passed in (monotonic milliseconds).
//
// An address is its raw bytes: 4 for IPv4, 16 for IPv6. One IPv6 host is usually handed a whole
// /64 network, so every address of a /64 counts as one address; an IPv4 address written as IPv6
// (::ffff:a.b.c.d) counts as that IPv4 address.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <array>
#include <map>
#include <mutex>
#include <tuple>

namespace lumeno::server {

class SignInThrottle
{
public:
    struct Policy
    {
        int freeFailures = 3; // this many failures cost nothing
        qint64 firstDelayMs = 1000; // the delay after them, doubled with every further failure
        qint64 maxDelayMs = 8000; // and never longer than this
        bool oneAtATime = true; // attempts under the key are checked one after another
    };
    struct Policies
    {
        Policy tagFromAddress;
        Policy address { 10, 1000, 8000, true };
        Policy tag { 3, 1000, 8000, true };
        qint64 forgetAfterMs = 15 * 60 * 1000; // failures this old no longer count
    };
    // Every delay of the default policies scaled to a first delay of `firstDelayMs`.
    static Policies scaled(qint64 firstDelayMs);

    SignInThrottle();
    explicit SignInThrottle(Policies policies);

    // The delay after `failures` failures under a policy.
    static qint64 delayAfter(const Policy &policy, int failures);

    // When an attempt for `tag` from `address` may be checked (at or before `now`: at once).
    qint64 readyAt(const QString &tag, const QByteArray &address, qint64 now) const;
    // The attempt is being checked now / its outcome is known.
    void begin(const QString &tag, const QByteArray &address, qint64 now);
    void end(const QString &tag, const QByteArray &address, bool signedIn, qint64 now);
    // The outcome of an attempt checked by another node of the hub: counted as if checked here.
    void learn(const QString &tag, const QByteArray &address, bool signedIn, qint64 now);

    // Waiting for a turn: an attempt takes a ticket, then asks tryBegin() until it is checked.
    // tryBegin() begins the attempt and returns `now` when its turn has come, and otherwise
    // returns when to ask again. An attempt that will not be checked after all (its connection
    // went) gives its ticket back.
    quint64 enqueue(const QString &tag, const QByteArray &address, qint64 now);
    qint64 tryBegin(quint64 ticket, const QString &tag, const QByteArray &address, qint64 now);
    void cancel(quint64 ticket, const QString &tag);
    int waiting(const QString &tag) const;

    int trackedKeys() const;
    // The address the throttle counts for `address`: the /64 of an IPv6 address.
    static QByteArray group(const QByteArray &address);

private:
    struct Entry
    {
        int failures = 0;
        int inFlight = 0;
        qint64 lastFailure = 0;
        qint64 lastStart = 0;
    };
    struct Key
    {
        QByteArray name;
        const Policy *policy;
    };
    // A waiting attempt's place: its address's failures at the tag, over every tag, its arrival.
    using Place = std::tuple<int, int, quint64>;
    struct Queue
    {
        std::map<Place, quint64> order; // place -> ticket
        QHash<quint64, Place> places; // ticket -> place
    };
    std::array<Key, 3> keys(const QString &tag, const QByteArray &address) const;
    qint64 readyAtLocked(const Key &key, qint64 now) const;
    int failuresLocked(const QByteArray &key, qint64 now) const;
    void beginLocked(const QString &tag, const QByteArray &address, qint64 now);
    void prune(qint64 now);

    const Policies m_policies;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    QHash<QByteArray, Queue> m_queues; // by the tag's key
    quint64 m_nextTicket = 1;
    int m_sincePrune = 0;
};

} // namespace lumeno::server
