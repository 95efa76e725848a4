#include "LocalServer.h"

#include "BuiltInGames.h"
#include "GameServer.h"
#include "ServerOptions.h"
#include "startup/Config.h"

#include <QDir>

namespace lumeno {

LocalServer::LocalServer() = default;
LocalServer::~LocalServer()
{
    if (m_server)
        m_server->stop();
}

QString LocalServer::start(
    const QString &dataDirectory, const QStringList &moderators, const QStringList &admins)
{
    begin(dataDirectory, moderators, admins);
    return finish();
}

void LocalServer::begin(
    const QString &dataDirectory, const QStringList &moderators, const QStringList &admins, double botStrength)
{
    QDir().mkpath(dataDirectory);
    server::ServerOptions options;
    options.listen = QHostAddress::LocalHost;
    options.port = 0;
    options.httpPort = 0;
    options.db = QDir(dataDirectory).filePath(QStringLiteral("local-server.db"));
    options.botWaitMs = 3000;
    options.botStrength = botStrength;
    // LUMENO_LOBBY_PACE (a percentage) shortens the bots' arrival and the full lobby's moment,
    // for end-to-end runs that play many matches.
    bool paced = false;
    const int pace = qBound(0, qEnvironmentVariableIntValue("LUMENO_LOBBY_PACE", &paced), 100);
    if (paced) {
        for (int *pause : { &options.botArrivalMs, &options.botArrivalSpreadMs, &options.fullLobbyMs })
            *pause = *pause * pace / 100;
    }
    // Rights go to the accounts that hold these tags when the server starts.
    options.moderators = moderators;
    options.admins = admins;
    // No operator listener for the server inside the app.
    options.operatorPort = -1;
    // The server's own rewarded video, on its HTTP port.
    options.adVideoLink = QStringLiteral("/media/store-ad.webm");
    // A draw every few hours, so the lotteries page shows its countdown ticking.
    options.lotteryDurationMs = 6LL * 3600 * 1000;
    server::registerBuiltInGames(options);
    m_server = std::make_unique<server::GameServer>();
    m_server->begin(options);
}

QString LocalServer::finish()
{
    if (!m_server)
        return QStringLiteral("the server was not started");
    if (!m_server->finishStart())
        return m_server->errorString();

    const QString http = QStringLiteral("http://127.0.0.1:%1").arg(m_server->httpPort());
    Config::SERVER_ADDRESS = QStringLiteral("127.0.0.1");
    Config::SERVER_PORT = m_server->port();
    Config::SERVER_LINK = http + QStringLiteral("/v1/");
    Config::GEO_IP_LINK = http + QStringLiteral("/geoip");
    Config::EULA_LINK = http + QStringLiteral("/eula/");
    return {};
}

quint16 LocalServer::port() const
{
    return m_server ? m_server->port() : 0;
}

quint16 LocalServer::httpPort() const
{
    return m_server ? m_server->httpPort() : 0;
}

} // namespace lumeno
