#pragma once
// The reference game server as an object: start() brings it up on its own threads (one core
// thread with the hub and the listeners, and the I/O threads) and returns once it listens, so
// it can be embedded in the app (`lumeno --local`), the tests and the benchmarks without
// blocking the caller's thread. Ports given as 0 are chosen by the system; port() and
// httpPort() report the ones taken.

#include "ServerOptions.h"
#include "settings/SettingsFile.h"

#include <QHostAddress>
#include <QString>

#include <memory>

namespace lumeno::server {

class CoreThread;

class GameServer
{
public:
    GameServer();
    ~GameServer();
    GameServer(const GameServer &) = delete;
    GameServer &operator=(const GameServer &) = delete;

    bool start(const ServerOptions &options);
    // start() in two halves, so the caller's thread can do other work while the server opens
    // its database and binds its ports: begin() returns at once, finishStart() waits until the
    // server listens or failed (the result start() gives).
    void begin(const ServerOptions &options);
    bool finishStart();
    void stop();
    bool running() const;

    QHostAddress address() const;
    quint16 port() const;
    quint16 httpPort() const;
    // The operator's listener (console and metrics); 0 when there is none.
    quint16 operatorPort() const;
    QString errorString() const;
    // Open connections across the I/O threads (request connections, pipelines, HTTP).
    int connectionCount() const;
    // Bytes the I/O threads hold in unfinished incoming frames and request bodies.
    qint64 pendingInputBytes() const;
    // The settings in force (nothing while stopped).
    std::shared_ptr<const ServerOptions> settings() const;
    // Reads the settings file again and puts it in force without dropping a connection or a
    // match (a running match keeps the settings it began with); a wrong file changes nothing.
    // Thread-safe.
    ReloadOutcome reloadSettings();

private:
    std::unique_ptr<CoreThread> m_core;
    bool m_starting = false;
    QString m_error;
};

} // namespace lumeno::server
