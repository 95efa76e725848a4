#pragma once
// Where the servers are and where the data lives: read from lumeno.ini beside the data
// directory, then overridden by the command line.

#include <QString>
#include <QStringList>

namespace lumeno {

struct DeploymentSettings
{
    QString server; // game server host (socket link and pipeline)
    int port = 0; // game server port
    QString http; // HTTP API base, a URL ending in /v1/
    QString geoip; // geo-IP JSON endpoint
    QString dataDir; // the application's data directory
    bool debug = false; // debug behaviour: socket link forced, assets checked every start
    bool local = false; // start the reference server inside the app and use it
    QStringList localModerators; // gamer tags the inside server treats as moderators
    QStringList localAdmins; // gamer tags the inside server treats as administrators
    double localBotStrength = -1.0; // the inside server's bots' dial; negative: from the ratings
    int automationPort = -1; // -1: no automation bridge; 0: any free port

    // Parses the command line (the ini file named by --data-dir, or the default data
    // directory, is read first). Returns an error text, or an empty string.
    QString parse(const QStringList &arguments);
    // Writes the settings into the build configuration and shared state.
    void apply() const;

    static QString usage();
};

} // namespace lumeno
