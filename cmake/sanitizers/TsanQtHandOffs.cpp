// Linked first into every program of a ThreadSanitizer build (LUMENO_SANITIZE=thread).
//
// Qt as the system ships it is not built with ThreadSanitizer, and its locks (QMutex,
// QSemaphore and the queues of QThreadPool and of the event loops) are futexes inside Qt Core
// that the sanitizer cannot see. Whatever one thread hands another through them looks
// unordered, so every correct hand-over of Lumeno's would be reported as a race.
//
// This library defines the Qt functions through which Lumeno's own code hands work or a signal
// to another thread. Each calls Qt's own function (the next definition, found with
// dlsym(RTLD_NEXT)) and tells the sanitizer about the ordering Qt guarantees: what the thread did
// before it released or posted happens before what the receiving thread does after it acquired
// or ran the work, and what a thread did in its event loop happens before the return of a
// QThread::wait() for it. Only calls from Lumeno's code come here; Qt binds its internal calls to itself.

#include <QMetaObject>
#include <QObject>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

extern "C" void __tsan_acquire(void *addr);
extern "C" void __tsan_release(void *addr);

namespace {

template <class F> F next(const char *symbol)
{
    void *address = ::dlsym(RTLD_NEXT, symbol);
    if (!address) {
        std::fprintf(stderr, "TsanQtHandOffs: %s not found in Qt\n", symbol);
        std::abort();
    }
    return reinterpret_cast<F>(address);
}

// A task for another thread that starts by acquiring what its poster released. Both sides name
// the task's own address: it is read on the receiving thread only after the acquire.
struct HandedOverTask
{
    std::function<void()> task;
    void operator()()
    {
        __tsan_acquire(this);
        task();
    }
};

std::function<void()> handedOver(std::function<void()> task)
{
    std::function<void()> wrapped = HandedOverTask { std::move(task) };
    // Qt moves the function into its runnable, which keeps the task where it was made.
    __tsan_release(wrapped.target<HandedOverTask>());
    return wrapped;
}

// A slot object posted to another thread's event loop: calling it acquires what the poster
// released before posting; everything else goes to the slot object it wraps.
struct HandedOverSlot : QtPrivate::QSlotObjectBase
{
    HandedOverSlot(QtPrivate::QSlotObjectBase *inner, void *finished)
        : QSlotObjectBase(&impl)
        , inner(inner)
        , finished(finished)
    {
        __tsan_release(this);
    }

    static void impl(int which, QSlotObjectBase *self, QObject *receiver, void **args, bool *ret)
    {
        auto *slot = static_cast<HandedOverSlot *>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(slot);
            slot->inner->destroyIfLastRef();
            delete slot;
            break;
        case Call:
            __tsan_acquire(slot);
            slot->inner->call(receiver, args);
            if (slot->finished)
                __tsan_release(slot->finished);
            break;
        case Compare:
            *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase *inner;
    // For a blocking call: what the slot did happens before the caller goes on.
    void *finished;
};

} // namespace

void QSemaphore::acquire(int n)
{
    static const auto real = next<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7acquireEi");
    real(this, n);
    __tsan_acquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    static const auto real = next<bool (*)(QSemaphore *, int)>("_ZN10QSemaphore10tryAcquireEi");
    const bool acquired = real(this, n);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    static const auto real = next<bool (*)(QSemaphore *, int, int)>("_ZN10QSemaphore10tryAcquireEii");
    const bool acquired = real(this, n, timeout);
    if (acquired)
        __tsan_acquire(this);
    return acquired;
}

void QSemaphore::release(int n)
{
    static const auto real = next<void (*)(QSemaphore *, int)>("_ZN10QSemaphore7releaseEi");
    __tsan_release(this);
    real(this, n);
}

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    static const auto real = next<void (*)(QThreadPool *, std::function<void()>, int)>(
        "_ZN11QThreadPool5startESt8functionIFvvEEi");
    real(this, handedOver(std::move(functionToRun)), priority);
}

bool QThreadPool::tryStart(std::function<void()> functionToRun)
{
    static const auto real
        = next<bool (*)(QThreadPool *, std::function<void()>)>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    return real(this, handedOver(std::move(functionToRun)));
}

bool QMetaObject::invokeMethodImpl(
    QObject *object, QtPrivate::QSlotObjectBase *slot, Qt::ConnectionType type, void *ret)
{
    static const auto real = next<bool (*)(
        QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    char finished = 0;
    const bool blocking = type == Qt::BlockingQueuedConnection;
    const bool invoked = real(object, new HandedOverSlot(slot, blocking ? &finished : nullptr), type, ret);
    if (blocking)
        __tsan_acquire(&finished);
    return invoked;
}

int QThread::exec()
{
    static const auto real = next<int (*)(QThread *)>("_ZN7QThread4execEv");
    const int code = real(this);
    __tsan_release(this);
    return code;
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto real = next<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = real(this, deadline);
    if (finished)
        __tsan_acquire(this);
    return finished;
}
