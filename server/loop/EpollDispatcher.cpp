#include "loop/EpollDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QVarLengthArray>

#include <cerrno>
#include <ctime>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace lumeno::server {

namespace {
constexpr std::uint64_t kWakeTag = ~std::uint64_t(0);
constexpr int kBatch = 256;
// What wakes each kind of notifier, as poll() would report it.
constexpr std::uint32_t kReadLike = EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR;
constexpr std::uint32_t kWriteLike = EPOLLOUT | EPOLLHUP | EPOLLERR;
} // namespace

EpollDispatcher::EpollDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev {};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeTag;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
}

EpollDispatcher::~EpollDispatcher()
{
    ::close(m_wake);
    ::close(m_epoll);
}

EpollDispatcher *EpollDispatcher::current()
{
    return qobject_cast<EpollDispatcher *>(QAbstractEventDispatcher::instance());
}

qint64 EpollDispatcher::nowNs()
{
    timespec ts {};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

EpollDispatcher::Entry &EpollDispatcher::entry(int fd)
{
    if (size_t(fd) >= m_entries.size())
        m_entries.resize(size_t(fd) + 1024);
    return m_entries[size_t(fd)];
}

void EpollDispatcher::apply(int fd, Entry &e, std::uint32_t events)
{
    if (events == e.events)
        return;
    epoll_event ev {};
    ev.events = events;
    ev.data.u64 = std::uint64_t(std::uint32_t(fd)) | (std::uint64_t(e.generation) << 32);
    if (events == 0) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
        ++e.generation; // events already fetched for the old registration are dropped
    } else if (e.events == 0) {
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0 && errno == EEXIST)
            ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev);
    } else if (::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &ev) != 0 && errno == ENOENT) {
        // The descriptor was closed and its number reused without an unwatch.
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    e.events = events;
}

std::uint32_t EpollDispatcher::notifierMask(const Entry &e) const
{
    std::uint32_t mask = 0;
    if (e.notifiers[0])
        mask |= EPOLLIN;
    if (e.notifiers[1])
        mask |= EPOLLOUT;
    if (e.notifiers[2])
        mask |= EPOLLPRI;
    return mask;
}

bool EpollDispatcher::watch(int fd, std::uint32_t events, IoWatcher *watcher)
{
    if (fd < 0 || !watcher)
        return false;
    Entry &e = entry(fd);
    e.watcher = watcher;
    apply(fd, e, events | notifierMask(e));
    return true;
}

void EpollDispatcher::unwatch(int fd)
{
    if (fd < 0 || size_t(fd) >= m_entries.size())
        return;
    Entry &e = m_entries[size_t(fd)];
    e.watcher = nullptr;
    apply(fd, e, notifierMask(e));
}

void EpollDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    if (fd < 0)
        return;
    Entry &e = entry(fd);
    e.notifiers[int(notifier->type())] = notifier;
    apply(
        fd, e, (e.events & ~(EPOLLIN | EPOLLOUT | EPOLLPRI)) | notifierMask(e) | (e.watcher ? e.events : 0));
}

void EpollDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    if (fd < 0 || size_t(fd) >= m_entries.size())
        return;
    Entry &e = m_entries[size_t(fd)];
    if (e.notifiers[int(notifier->type())] != notifier)
        return;
    e.notifiers[int(notifier->type())] = nullptr;
    apply(fd, e, notifierMask(e) | (e.watcher ? e.events : 0));
}

void EpollDispatcher::dispatchSocket(int fd, std::uint32_t generation, std::uint32_t events, bool notifiers)
{
    // Each handler may close, re-register or reuse the descriptor, so the entry is looked up
    // again before every call.
    auto live = [&]() -> Entry * {
        if (size_t(fd) >= m_entries.size())
            return nullptr;
        Entry &e = m_entries[size_t(fd)];
        return e.generation == generation && e.events != 0 ? &e : nullptr;
    };
    Entry *e = live();
    if (!e)
        return;
    if (e->watcher) {
        e->watcher->ioReady(events);
        return;
    }
    if (!notifiers)
        return;
    static constexpr std::uint32_t wakes[3] = { kReadLike, kWriteLike, EPOLLPRI };
    for (int kind = 0; kind < 3; ++kind) {
        e = live();
        if (!e)
            return;
        if (QSocketNotifier *n = e->notifiers[kind]; n && (events & wakes[kind])) {
            QEvent activate(QEvent::SockAct);
            QCoreApplication::sendEvent(n, &activate);
        }
    }
}

bool EpollDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    m_interrupted.storeRelaxed(0);
    emit awake();
    // Cleared before the posted events run: a post after this point wakes the wait below.
    m_wakePending.storeRelease(0);
    QCoreApplication::sendPostedEvents();

    // A wake-up that arrived while the posted events ran means more are waiting.
    const bool wait = flags.testFlag(QEventLoop::WaitForMoreEvents) && m_interrupted.loadRelaxed() == 0
        && m_wakePending.loadAcquire() == 0;
    if (wait)
        emit aboutToBlock();
    epoll_event events[kBatch];
    int n = ::epoll_wait(m_epoll, events, kBatch, wait ? waitTimeoutMs() : 0);
    if (wait)
        emit awake();
    ++m_loops;
    bool handled = false;
    const bool sockets = !flags.testFlag(QEventLoop::ExcludeSocketNotifiers);
    for (int i = 0; i < n; ++i) {
        const std::uint64_t tag = events[i].data.u64;
        if (tag == kWakeTag) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto r = ::read(m_wake, &count, sizeof count);
            continue; // the posted events run at the start of the next pass
        }
        if (!sockets)
            continue; // level-triggered: they come again
        dispatchSocket(int(std::uint32_t(tag)), std::uint32_t(tag >> 32), events[i].events, true);
        handled = true;
    }
    if (!flags.testFlag(QEventLoop::X11ExcludeTimers))
        handled = fireTimers() || handled;
    return handled;
}

int EpollDispatcher::waitTimeoutMs() const
{
    if (m_deadlines.empty())
        return -1;
    const qint64 left = m_deadlines.begin()->first - nowNs();
    if (left <= 0)
        return 0;
    return int(qMin<qint64>((left + 999999) / 1000000, 24 * 3600 * 1000));
}

bool EpollDispatcher::fireTimers()
{
    if (m_deadlines.empty())
        return false;
    const qint64 now = nowNs();
    // The timers due now fire once each in this pass, whatever their handlers register.
    QVarLengthArray<int, 32> due;
    for (auto it = m_deadlines.begin(); it != m_deadlines.end() && it->first <= now; ++it)
        due.append(it->second);
    for (int id : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end() || it->deadlineNs > now)
            continue;
        Timer &t = *it;
        const qint64 step = t.interval * 1000000;
        qint64 next = t.deadlineNs + step;
        if (next < now)
            next = now + step;
        m_deadlines.erase(t.slot);
        t.deadlineNs = next;
        t.slot = m_deadlines.emplace(next, id);
        QObject *target = t.object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(target, &event);
    }
    return !due.isEmpty();
}

void EpollDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    unregisterTimer(timerId);
    Timer t;
    t.interval = qMax<qint64>(0, interval);
    t.type = timerType;
    t.object = object;
    t.deadlineNs = nowNs() + t.interval * 1000000;
    t.slot = m_deadlines.emplace(t.deadlineNs, timerId);
    m_timers.insert(timerId, t);
    m_timersPerObject.insert(object, timerId);
}

bool EpollDispatcher::unregisterTimer(int timerId)
{
    auto it = m_timers.find(timerId);
    if (it == m_timers.end())
        return false;
    m_deadlines.erase(it->slot);
    m_timersPerObject.remove(it->object, timerId);
    m_timers.erase(it);
    return true;
}

bool EpollDispatcher::unregisterTimers(QObject *object)
{
    const QList<int> ids = m_timersPerObject.values(object);
    for (int id : ids) {
        auto it = m_timers.find(id);
        if (it != m_timers.end()) {
            m_deadlines.erase(it->slot);
            m_timers.erase(it);
        }
    }
    m_timersPerObject.remove(object);
    return !ids.isEmpty();
}

QList<QAbstractEventDispatcher::TimerInfo> EpollDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> out;
    for (auto it = m_timersPerObject.constFind(object); it != m_timersPerObject.cend() && it.key() == object;
         ++it) {
        const Timer &t = m_timers[it.value()];
        out.append(TimerInfo(it.value(), int(t.interval), t.type));
    }
    return out;
}

int EpollDispatcher::remainingTime(int timerId)
{
    auto it = m_timers.constFind(timerId);
    if (it == m_timers.cend())
        return -1;
    return int(qMax<qint64>(0, (it->deadlineNs - nowNs()) / 1000000));
}

void EpollDispatcher::wakeUp()
{
    if (m_wakePending.testAndSetRelease(0, 1)) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_wake, &one, sizeof one);
    }
}

void EpollDispatcher::interrupt()
{
    m_interrupted.storeRelaxed(1);
    // Even with a wake-up pending, the loop must leave its wait now.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_wake, &one, sizeof one);
}

} // namespace lumeno::server
