#pragma once
// The event loop of every server thread: a Qt event dispatcher on Linux epoll with a timer
// queue ordered by deadline, so neither a socket event nor a timer costs more as the number of
// open sockets or running timers grows. Qt's own machinery (QTimer, queued calls, deleteLater,
// QSocketNotifier, QThread::quit) works on it unchanged; the server's connections register
// their descriptors directly (watch()) and get the ready events without a notifier object.
//
// Install it on a thread before the thread starts: thread->setEventDispatcher(new EpollDispatcher).

#include <QAbstractEventDispatcher>
#include <QAtomicInt>
#include <QHash>

#include <cstdint>
#include <map>
#include <vector>

namespace lumeno::server {

// Something that owns a descriptor and wants its ready events.
class IoWatcher
{
public:
    virtual ~IoWatcher() = default;
    // `events` is a mask of EPOLLIN, EPOLLOUT, EPOLLERR, EPOLLHUP, EPOLLRDHUP.
    virtual void ioReady(std::uint32_t events) = 0;
};

class EpollDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT
public:
    explicit EpollDispatcher(QObject *parent = nullptr);
    ~EpollDispatcher() override;

    // The dispatcher of the calling thread when it is one of these, else null.
    static EpollDispatcher *current();

    // Direct registration (level-triggered). A descriptor has one watcher; watch() on a
    // descriptor that is watched already replaces its mask and watcher. Call unwatch() before
    // closing the descriptor.
    bool watch(int fd, std::uint32_t events, IoWatcher *watcher);
    void unwatch(int fd);

    // Statistics for the benchmarks.
    quint64 wakeUps() const { return m_loops; }

    // QAbstractEventDispatcher
    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    struct Entry
    {
        IoWatcher *watcher = nullptr;
        QSocketNotifier *notifiers[3] = { nullptr, nullptr, nullptr }; // read, write, exception
        std::uint32_t events = 0;
        std::uint32_t generation = 0;
    };
    struct Timer
    {
        qint64 interval = 0;
        Qt::TimerType type = Qt::CoarseTimer;
        QObject *object = nullptr;
        qint64 deadlineNs = 0;
        std::multimap<qint64, int>::iterator slot;
    };

    Entry &entry(int fd);
    void apply(int fd, Entry &e, std::uint32_t events);
    std::uint32_t notifierMask(const Entry &e) const;
    void dispatchSocket(int fd, std::uint32_t generation, std::uint32_t events, bool notifiers);
    bool fireTimers();
    int waitTimeoutMs() const;
    static qint64 nowNs();

    int m_epoll = -1;
    int m_wake = -1;
    QAtomicInt m_wakePending { 0 };
    QAtomicInt m_interrupted { 0 };
    std::vector<Entry> m_entries;
    QHash<int, Timer> m_timers;
    std::multimap<qint64, int> m_deadlines;
    QMultiHash<QObject *, int> m_timersPerObject;
    quint64 m_loops = 0;
};

} // namespace lumeno::server
