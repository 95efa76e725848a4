#pragma once
// The operator's listener, on a thread of its own: /metrics for monitoring and the web console
// (operator/Console.h). Off by default for embedded servers; on loopback by default for the
// server on its own. Its few connections never touch the I/O threads.

#include <QHostAddress>
#include <QString>

#include <memory>

namespace lumeno::server {

struct ServerContext;
class OperatorThread;

class OperatorServer
{
public:
    explicit OperatorServer(ServerContext &server);
    ~OperatorServer();
    // Listens on `address`:`port` (0: any free port); false with `why` when it cannot.
    bool start(const QHostAddress &address, quint16 port, QString *why);
    void stop();
    quint16 port() const { return m_port; }

private:
    ServerContext &m_server;
    std::unique_ptr<OperatorThread> m_thread;
    quint16 m_port = 0;
};

} // namespace lumeno::server
