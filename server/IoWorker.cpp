#include "IoWorker.h"

#include "FrameConnection.h"
#include "HttpConnection.h"
#include "Logging.h"
#include "handlers/Router.h"
#include "store/Store.h"

namespace lumeno::server {

IoWorker::IoWorker(ServerContext &server, int index)
    : m_server(server)
{
    m_clock.start();
    const int id = server.connectionCounter.fetch_add(1);
    m_store = std::make_unique<Store>(
        server.options.db, QStringLiteral("lumeno-server-%1-io%2").arg(id).arg(index));
    m_ready = m_store->isOpen();
    if (!m_ready)
        qCWarning(lcServer) << "store could not be opened:" << m_store->lastError();
    m_router = std::make_unique<Router>(server, *m_store);
    const ServerOptions &o = server.options;
    const int shortest
        = qMin(qMin(o.keepAliveMs, o.requestTimeoutMs), qMin(o.pipelineIdleMs, o.httpTimeoutMs));
    m_sweep.setInterval(qBound(5, shortest / 4, 1000));
    connect(&m_sweep, &QTimer::timeout, this, &IoWorker::sweep);
    m_sweep.start();
}

IoWorker::~IoWorker()
{
    m_sweep.stop();
    const auto frames = m_frames;
    for (FrameConnection *c : frames)
        delete c;
    const auto http = m_http;
    for (HttpConnection *c : http)
        delete c;
    m_router.reset();
    m_store.reset();
}

void IoWorker::adopt(qintptr descriptor, bool http)
{
    QMetaObject::invokeMethod(
        this,
        [this, descriptor, http] {
            if (http) {
                auto *c = new HttpConnection(*this, descriptor);
                if (!c->valid()) {
                    delete c;
                    return;
                }
                m_http.insert(c);
            } else {
                auto *c = new FrameConnection(*this, descriptor);
                if (!c->valid()) {
                    delete c;
                    return;
                }
                m_frames.insert(c);
            }
            m_count.fetch_add(1);
        },
        Qt::QueuedConnection);
}

void IoWorker::adoptPipe(qintptr descriptor, const QByteArray &pending, const PipeInfo &info)
{
    QMetaObject::invokeMethod(
        this,
        [this, descriptor, pending, info] {
            auto *c = new FrameConnection(*this, descriptor);
            if (!c->valid()) {
                delete c;
                return;
            }
            m_frames.insert(c);
            m_count.fetch_add(1);
            PipeInfo mine = info;
            mine.worker = this;
            c->becomePipe(mine, pending);
        },
        Qt::QueuedConnection);
}

void IoWorker::postSend(quint64 pipe, const QByteArray &body)
{
    QMetaObject::invokeMethod(
        this,
        [this, pipe, body] {
            if (FrameConnection *c = m_pipes.value(pipe))
                c->send(body);
        },
        Qt::QueuedConnection);
}

void IoWorker::postKeepAlive(quint64 pipe, const QByteArray &body)
{
    QMetaObject::invokeMethod(
        this,
        [this, pipe, body] {
            if (FrameConnection *c = m_pipes.value(pipe))
                c->setKeepAlive(body);
        },
        Qt::QueuedConnection);
}

void IoWorker::postClose(quint64 pipe)
{
    QMetaObject::invokeMethod(
        this,
        [this, pipe] {
            if (FrameConnection *c = m_pipes.value(pipe))
                c->closeGracefully();
        },
        Qt::QueuedConnection);
}

void IoWorker::registerPipe(quint64 id, FrameConnection *conn)
{
    m_pipes.insert(id, conn);
}

void IoWorker::forget(FrameConnection *conn, quint64 pipe)
{
    if (m_frames.remove(conn))
        m_count.fetch_sub(1);
    if (pipe != 0)
        m_pipes.remove(pipe);
}

void IoWorker::forget(HttpConnection *conn)
{
    if (m_http.remove(conn))
        m_count.fetch_sub(1);
}

void IoWorker::sweep()
{
    const qint64 t = now();
    const auto frames = m_frames;
    for (FrameConnection *c : frames)
        c->sweep(t);
    const auto http = m_http;
    for (HttpConnection *c : http)
        c->sweep(t);
}

} // namespace lumeno::server
