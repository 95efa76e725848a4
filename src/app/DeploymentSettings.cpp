/*
 * Gathers the start-up settings and copies them into the global configuration. The data directory
 * is settled first, because the ini file is found through it; the ini values then replace the
 * defaults, and the command line replaces both. Parsing returns an empty text on success and an
 * error message otherwise. Fields set before an error keep their new values, so the settings
 * should be applied only after a successful parse.
 */
#include "DeploymentSettings.h"

#include "startup/Config.h"
#include "startup/SharedData.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace lumeno {

namespace {
const QString kIniName = QStringLiteral("lumeno.ini");

// The data directory /srv/app/data gives /srv/app/lumeno.ini. Going through QDir first drops a
// trailing slash, which would otherwise make QFileInfo return the data directory itself.
void readIni(DeploymentSettings &s, const QString &dataDir)
{
    // lumeno.ini lives beside the data directory: <parent of data dir>/lumeno.ini.
    const QString path = QFileInfo(QDir(dataDir).absolutePath()).absolutePath() + QLatin1Char('/') + kIniName;
    if (!QFileInfo::exists(path))
        return;
    QSettings ini(path, QSettings::IniFormat);
    // Each field is passed as its own fallback, so a key missing from the file leaves it
    // unchanged.
    s.server = ini.value(QStringLiteral("server/host"), s.server).toString();
    s.port = ini.value(QStringLiteral("server/port"), s.port).toInt();
    s.http = ini.value(QStringLiteral("server/http"), s.http).toString();
    s.geoip = ini.value(QStringLiteral("server/geoip"), s.geoip).toString();
    s.debug = ini.value(QStringLiteral("app/debug"), s.debug).toBool();
}
} // namespace

// This text also names --help, --version and -platform, which parse() does not define: they must
// be dealt with before the arguments reach it, or it returns an error.
QString DeploymentSettings::usage()
{
    return QStringLiteral(
        "Usage: lumeno [options]\n"
        "  --local             start the reference game server inside the app and play on it\n"
        "  --local-moderator TAG  with --local: the account holding this gamer tag when the app\n"
        "                      starts is a moderator on the inside server (may be given more than once)\n"
        "  --local-admin TAG   with --local: the account holding this gamer tag when the app\n"
        "                      starts is an administrator on the inside server, who may also\n"
        "                      remove players from matches\n"
        "  --local-bot-strength DIAL  with --local: every bot on the inside server plays at this\n"
        "                      strength, from 0 (a beginner) to 1 (a strong player), instead of\n"
        "                      the level of the players at its table\n"
        "  --server HOST       game server host (default 127.0.0.1)\n"
        "  --port N            game server port (default 2345)\n"
        "  --http URL          HTTP API base address ending in /v1/\n"
        "  --geoip URL         geo-IP lookup address\n"
        "  --data-dir DIR      where the app keeps its data\n"
        "  --debug             debug behaviour and logging\n"
        "  --automation PORT   end-to-end test bridge on 127.0.0.1:PORT (0: any free port)\n"
        "  --help, --version   this text, the version\n"
        "  -platform NAME      Qt platform plugin (offscreen, xcb, wayland…)\n");
}

QString DeploymentSettings::parse(const QStringList &arguments)
{
    QCommandLineParser p;
    // Makes -port mean the same as --port instead of a row of one-letter options.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption local(QStringLiteral("local"));
    const QCommandLineOption localModerator(QStringLiteral("local-moderator"), {}, QStringLiteral("tag"));
    const QCommandLineOption localAdmin(QStringLiteral("local-admin"), {}, QStringLiteral("tag"));
    const QCommandLineOption localBots(QStringLiteral("local-bot-strength"), {}, QStringLiteral("dial"));
    const QCommandLineOption server(QStringLiteral("server"), {}, QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("n"));
    const QCommandLineOption http(QStringLiteral("http"), {}, QStringLiteral("url"));
    const QCommandLineOption geoip(QStringLiteral("geoip"), {}, QStringLiteral("url"));
    const QCommandLineOption dataDirOpt(QStringLiteral("data-dir"), {}, QStringLiteral("dir"));
    const QCommandLineOption debugOpt(QStringLiteral("debug"));
    const QCommandLineOption automation(QStringLiteral("automation"), {}, QStringLiteral("port"));
    p.addOptions(
        { local, localModerator, localAdmin, localBots, server, port, http, geoip, dataDirOpt, debugOpt, automation });
    // The first argument is taken as the program name. QCommandLineParser::parse() reports an
    // error by returning false and does not end the process, so the caller decides what to show.
    if (!p.parse(arguments))
        return p.errorText();
    if (!p.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument: ") + p.positionalArguments().first();

    dataDir = p.isSet(dataDirOpt) ? p.value(dataDirOpt)
                                  : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    readIni(*this, dataDir);
    // The option objects share names with the fields and hide them, hence this-> here and below;
    // without it the assignment would target the option.
    if (p.isSet(server))
        this->server = p.value(server);
    if (p.isSet(port)) {
        bool ok = false;
        this->port = p.value(port).toInt(&ok);
        // Text that is no number clears ok. Zero is refused here, while --automation accepts it to
        // mean any free port.
        if (!ok || this->port <= 0 || this->port > 65535)
            return QStringLiteral("--port takes a port number");
    }
    if (p.isSet(http))
        this->http = p.value(http);
    if (p.isSet(geoip))
        this->geoip = p.value(geoip);
    if (p.isSet(automation)) {
        bool ok = false;
        automationPort = p.value(automation).toInt(&ok);
        if (!ok || automationPort < 0 || automationPort > 65535)
            return QStringLiteral("--automation takes a port number");
    }
    // The switch can turn debugging on but cannot turn off what the ini file has set.
    debug = debug || p.isSet(debugOpt);
    // Must be set before the checks below, which refuse the moderator, administrator and bot
    // options without it.
    this->local = p.isSet(local);
    // values() returns every use of the option, so repeated tags all count.
    localModerators = p.values(localModerator);
    for (const QString &tag : localModerators)
        if (tag.trimmed().isEmpty())
            return QStringLiteral("--local-moderator takes a gamer tag");
    if (!localModerators.isEmpty() && !this->local)
        return QStringLiteral("--local-moderator needs --local");
    localAdmins = p.values(localAdmin);
    // A blank tag is reported before a missing --local.
    for (const QString &tag : localAdmins)
        if (tag.trimmed().isEmpty())
            return QStringLiteral("--local-admin takes a gamer tag");
    if (!localAdmins.isEmpty() && !this->local)
        return QStringLiteral("--local-admin needs --local");
    if (p.isSet(localBots)) {
        bool ok = false;
        localBotStrength = p.value(localBots).toDouble(&ok);
        // Both ends of the range are allowed. Without the option the field keeps its earlier
        // value.
        if (!ok || localBotStrength < 0.0 || localBotStrength > 1.0)
            return QStringLiteral("--local-bot-strength takes a number from 0 to 1");
        if (!this->local)
            return QStringLiteral("--local-bot-strength needs --local");
    }
    return {};
}

void DeploymentSettings::apply() const
{
    // An empty text or a port of zero or less means "not set" and leaves the value already in
    // Config.
    if (!server.isEmpty())
        Config::SERVER_ADDRESS = server;
    if (port > 0)
        Config::SERVER_PORT = port;
    if (!http.isEmpty())
        Config::SERVER_LINK = http;
    if (!geoip.isEmpty())
        Config::GEO_IP_LINK = geoip;
    // These two are copied without such a test, so they replace whatever SharedData held.
    SharedData::DataDirectoryOverride = dataDir;
    SharedData::Debug = debug;
}

} // namespace lumeno
