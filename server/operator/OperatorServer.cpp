/*
 * Runs the operator's HTTP listener on its own thread, where the store, the console, the listener
 * and its sockets all live in one event loop. start() launches the thread and waits on a semaphore
 * until it either listens or has failed. Each accepted connection gathers bytes until the parser
 * yields a request or a refusal, gets one answer and is closed. Metrics are answered here, other
 * paths by the console. stop() ends the loop and joins the thread; start() calls it first, so a
 * restart replaces the old listener.
 */
#include "operator/OperatorServer.h"

#include "IoWorker.h"
#include "Logging.h"
#include "ServerContext.h"
#include "StoreWriter.h"
#include "operator/Console.h"
#include "operator/OperatorHttp.h"
#include "protocol/EnvelopeDefaults.h"
#include "store/Store.h"

#include <QPointer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace lumeno::server {

namespace {
// Covers the whole connection, from accepting it to closing it. Arriving bytes do not restart it,
// so a client sending one byte a second is still cut after ten.
constexpr int kDeadlineMs = 10000;
constexpr int kMaxConnections = 64;
} // namespace

class OperatorThread : public QThread
{
public:
    OperatorThread(ServerContext &server, const QHostAddress &address, quint16 port)
        : m_server(server)
        , m_address(address)
        , m_port(port)
    {
    }
    // Released once by run(), after ok, error and port are set. The starter reads those only after
    // acquiring it, so they need no lock.
    QSemaphore started;
    bool ok = false;
    QString error;
    quint16 port = 0;

protected:
    void run() override
    {
        EnvelopeDefaultsScope zero { EnvelopeDefaults {} };
        // Each run takes the next number (lumeno-operator-0, then -1), so no two stores opened
        // here share a name within the process.
        static std::atomic<int> serial { 0 };
        Store store(m_server.options.db, QStringLiteral("lumeno-operator-%1").arg(serial.fetch_add(1)));
        // A local of run(), because Qt delivers a socket's events through the loop of the thread
        // that created it.
        QTcpServer listener;
        if (!store.isOpen()) {
            error = QStringLiteral("the operator's listener cannot open the database");
        } else if (!listener.listen(m_address, m_port)) {
            error = QStringLiteral("cannot listen for the operator on %1 port %2: %3")
                        .arg(m_address.toString())
                        .arg(m_port)
                        .arg(listener.errorString());
        } else {
            ok = true;
            // Read back from the listener, since a requested port of 0 lets the system choose.
            port = listener.serverPort();
        }
        if (!ok) {
            started.release();
            return;
        }
        Console console(m_server, store);
        int open = 0;
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [&] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = listener.nextPendingConnection()) {
                // A connection over the limit is dropped without an HTTP answer. It is never
                // counted and gets no handlers, so it does not lower the count either.
                if (open >= kMaxConnections) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                ++open;
                serve(socket, console, [&open] { --open; });
            }
        });
        // Released only once the handler is in place; a client that connects before exec() waits
        // in the queue until the loop runs.
        started.release();
        exec();
    }

private:
    // What one connection has received; it goes with its socket.
    struct Exchange : QObject
    {
        using QObject::QObject;
        QByteArray received;
        bool answered = false;
    };

    // The exchange and the timer are children of the socket and go with it. The caller has already
    // counted the connection; `gone` gives that place back on disconnection.
    void serve(QTcpSocket *socket, Console &console, std::function<void()> gone)
    {
        auto *exchange = new Exchange(socket);
        auto *deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        // Aborting a connected socket also emits disconnected, so a timeout cleans up through the
        // same handler as a normal close.
        QObject::connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
        deadline->start(kDeadlineMs);
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, gone] {
            gone();
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, exchange, &console] {
            // One request per connection: whatever arrives after the answer is read and dropped.
            if (exchange->answered) {
                socket->readAll();
                return;
            }
            exchange->received.append(socket->readAll());
            // The whole buffer is parsed from its start at each arrival, so a request that comes
            // in three pieces is parsed three times.
            const HttpParse parsed = parseHttpRequest(exchange->received);
            if (!parsed.request && !parsed.refusal)
                return;
            HttpResponse answer;
            if (parsed.refusal) {
                answer = *parsed.refusal;
            } else {
                HttpRequest request = *parsed.request;
                // The parser sees only bytes, so the peer's address has to be added from the
                // socket.
                request.peer = socket->peerAddress();
                answer = respond(request, console);
            }
            exchange->answered = true;
            exchange->received.clear();
            socket->write(answer.encode());
            // Closes only after the queued answer has been written; if the client does not read
            // it, the deadline ends the wait.
            socket->disconnectFromHost();
        });
    }

    HttpResponse respond(const HttpRequest &request, Console &console)
    {
        // The path carries no query, so /metrics?x=1 matches too.
        if (request.path == "/metrics") {
            if (request.method != "GET")
                return HttpResponse::text(405, "GET only\n");
            Metrics::Live live;
            for (IoWorker *w : m_server.workers)
                live.connections += w->connections();
            live.writerQueue = m_server.writer ? m_server.writer->backlog() : 0;
            live.playersOnline = m_server.presence.total();
            HttpResponse r;
            r.type = "text/plain; version=0.0.4; charset=utf-8";
            r.body = m_server.metrics.page(live);
            return r;
        }
        return console.handle(request);
    }

    ServerContext &m_server;
    QHostAddress m_address;
    quint16 m_port;
};

OperatorServer::OperatorServer(ServerContext &server)
    : m_server(server)
{
}

OperatorServer::~OperatorServer()
{
    stop();
}

bool OperatorServer::start(const QHostAddress &address, quint16 port, QString *why)
{
    stop();
    m_thread = std::make_unique<OperatorThread>(m_server, address, port);
    m_thread->start();
    m_thread->started.acquire();
    if (!m_thread->ok) {
        *why = m_thread->error;
        // run() returns right after reporting a failure, so this wait is short. It is needed
        // because a QThread must not be destroyed while it runs.
        m_thread->wait();
        m_thread.reset();
        return false;
    }
    m_port = m_thread->port;
    qCInfo(lcServer) << "operator console and metrics on" << address.toString() << "port" << m_port;
    return true;
}

void OperatorServer::stop()
{
    if (!m_thread)
        return;
    // start() can return before run() has entered exec(), so a single quit() might come before
    // there is a loop to end. It is repeated every 20 ms until the thread has finished.
    do
        m_thread->quit();
    while (!m_thread->wait(20));
    m_thread.reset();
    m_port = 0;
}

} // namespace lumeno::server
