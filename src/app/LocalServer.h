#pragma once
// The reference game server started inside the app (lumeno --local): loopback, ephemeral
// ports, its database in the app's data directory. The app's deployment settings are pointed
// at it.

#include <QString>
#include <QStringList>

#include <memory>

namespace lumeno {

namespace server {
class GameServer;
}

class LocalServer
{
public:
    LocalServer();
    ~LocalServer();

    // Starts the server and points Config at it; an error text, or an empty string. The players
    // with the gamer tags in `moderators` get the moderator's permission there, those in
    // `admins` the administrator's.
    QString start(
        const QString &dataDirectory, const QStringList &moderators = {}, const QStringList &admins = {});
    // start() in two halves: begin() sets the server going on its own threads and returns at
    // once; finish() waits until it listens, points Config at it and gives what start() gives.
    // Nothing may talk to the server between the two.
    // `botStrength` fixes every bot's dial (0 .. 1); negative leaves it to the table's ratings.
    void begin(const QString &dataDirectory, const QStringList &moderators = {}, const QStringList &admins = {},
        double botStrength = -1.0);
    QString finish();
    quint16 port() const;
    quint16 httpPort() const;

private:
    std::unique_ptr<server::GameServer> m_server;
};

} // namespace lumeno
