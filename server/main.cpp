// lumeno-server: the reference game server on its own.

#include "BuiltInGames.h"
#include "DatabaseUrl.h"
#include "GameServer.h"
#include "ProxyHeader.h"
#include "Secrets.h"
#include "loop/EpollDispatcher.h"
#include "protocol/Logging.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

using lumeno::server::GameServer;
using lumeno::server::ServerOptions;

namespace {
int g_signalPipe[2] = { -1, -1 };

// Every option that takes a value says in --help what it is when not given.
QList<QCommandLineOption> withDefaults(QList<QCommandLineOption> options)
{
    for (QCommandLineOption &o : options) {
        if (o.valueName().isEmpty())
            continue;
        const QStringList values = o.defaultValues();
        o.setDescription(o.description()
            + QStringLiteral(" Default: %1.")
                  .arg(values.isEmpty() ? QStringLiteral("none") : values.join(QStringLiteral(", "))));
    }
    return options;
}

void onSignal(int signal)
{
    const char c = char(signal);
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &c, 1);
}

// The Argon2id hash of a password read from the terminal (or a pipe), for the settings file.
int hashPassword()
{
    std::fprintf(stderr, "Operator password (one line): ");
    char line[1024];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    QString password = QString::fromLocal8Bit(line);
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    std::memset(line, 0, sizeof line);
    if (password.size() < 8) {
        std::fprintf(stderr, "\nlumeno-server: an operator password has at least 8 characters\n");
        return 2;
    }
    if (!lumeno::server::Secrets::init())
        return 1;
    const QString hash = lumeno::server::Secrets::hashPassword(password, false);
    if (hash.isEmpty())
        return 1;
    std::printf("%s\n", qPrintable(hash));
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    // A frame or request body in progress is one large buffer per connection. A fixed mapping
    // threshold keeps every such buffer in a mapping of its own that goes back to the system
    // when it is freed (glibc would otherwise raise the threshold after the first large free
    // and keep later buffers in heaps it rarely gives back); the trim threshold returns the
    // heaps' free tops promptly.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // Every thread of the server runs on epoll, the main one included.
    QCoreApplication::setEventDispatcher(new lumeno::server::EpollDispatcher);
    QCoreApplication app(argc, argv);
    // Pipelines are descriptors: take all the process may have. A process allowed to raise its
    // hard limit (one with the resource capability) goes up to the system's per-process
    // maximum; any other takes its hard limit. The connection caps are set below the result.
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        QFile nrOpen(QStringLiteral("/proc/sys/fs/nr_open"));
        const rlim_t ceiling
            = nrOpen.open(QIODevice::ReadOnly) ? nrOpen.readAll().trimmed().toULongLong() : 0;
        rlimit wanted { qMax(files.rlim_max, ceiling), qMax(files.rlim_max, ceiling) };
        if (wanted.rlim_max <= files.rlim_max || ::setrlimit(RLIMIT_NOFILE, &wanted) != 0) {
            files.rlim_cur = files.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
    }
    QCoreApplication::setApplicationName(QStringLiteral("lumeno-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMENO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lumeno reference game server"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption debug(
        { QStringLiteral("debug") }, QStringLiteral("Log everything, debugging lines included."));
    parser.addOption(debug);
    const QCommandLineOption port({ QStringLiteral("port") }, QStringLiteral("Game port (0: any)."),
        QStringLiteral("N"), QStringLiteral("2345"));
    const QCommandLineOption httpPort({ QStringLiteral("http-port") }, QStringLiteral("HTTP port (0: any)."),
        QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption operatorPort({ QStringLiteral("operator-port") },
        QStringLiteral("Port of the operator's console and metrics (0: any, -1: none)."), QStringLiteral("N"),
        QStringLiteral("9464"));
    const QCommandLineOption listen({ QStringLiteral("listen") }, QStringLiteral("Address to listen on."),
        QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption db({ QStringLiteral("db") },
        QStringLiteral("SQLite file, or a postgresql://user:password@host/db URL. A URL with a password "
                       "is better given in the environment variable %1 or in the settings file, which keep "
                       "it out of the process list; the command line wins over the variable, and the "
                       "variable over the file. Default: lumeno-server.db.")
            .arg(QLatin1String(lumeno::server::kDatabaseEnvVar)),
        QStringLiteral("FILE"));
    const QCommandLineOption settings({ QStringLiteral("settings") },
        QStringLiteral("Older settings file (INI) with the database under [server] db=...; --config is read "
                       "over it. Default: none."),
        QStringLiteral("FILE"));
    const QCommandLineOption config({ QStringLiteral("config") },
        QStringLiteral("Settings file (TOML; docs/lumeno-server.example.toml names every key). Read at start "
                       "and again on SIGHUP; the options given here win over it. Keep it readable by the "
                       "server's user only when it holds a database password. Default: none."),
        QStringLiteral("FILE"));
    const QCommandLineOption hash({ QStringLiteral("hash-password") },
        QStringLiteral("Read an operator password from standard input, print its hash for "
                       "operator.password_hash, and exit."));
    const QCommandLineOption botWait({ QStringLiteral("bot-wait-ms") },
        QStringLiteral("How long a lobby waits for people before bots sit down."), QStringLiteral("MS"),
        QStringLiteral("8000"));
    const QCommandLineOption admin({ QStringLiteral("admin") },
        QStringLiteral("Give ADMIN to an account id, or to the account holding a gamer tag at start "
                       "(repeatable)."),
        QStringLiteral("ID|GAMERTAG"));
    const QCommandLineOption moderator({ QStringLiteral("moderator") },
        QStringLiteral("Give MODERATOR to an account id, or to the account holding a gamer tag at start "
                       "(repeatable)."),
        QStringLiteral("ID|GAMERTAG"));
    const QCommandLineOption country({ QStringLiteral("country") },
        QStringLiteral("Country the geo-IP lookup answers."), QStringLiteral("CODE"), QStringLiteral("IR"));
    const QCommandLineOption threads({ QStringLiteral("threads") },
        QStringLiteral("I/O threads (0: one per core the process may run on)."), QStringLiteral("N"),
        QStringLiteral("0"));
    const QCommandLineOption perAddress({ QStringLiteral("max-per-address") },
        QStringLiteral("Connections held at once from one address (0: no cap of its own)."),
        QStringLiteral("N"), QStringLiteral("4096"));
    const QCommandLineOption trustedProxies({ QStringLiteral("trusted-proxies") },
        QStringLiteral("Addresses or networks of the load balancers in front, separated by commas: their "
                       "connections begin with a PROXY protocol header (HAProxy's send-proxy-v2) naming the "
                       "player's address; one from anywhere else is refused. Not given: no header is read."),
        QStringLiteral("LIST"));
    const QCommandLineOption botMove({ QStringLiteral("bot-move-ms") },
        QStringLiteral("How long a bot thinks before its move."), QStringLiteral("MS"),
        QStringLiteral("800"));
    const QCommandLineOption botStrength({ QStringLiteral("bot-strength") },
        QStringLiteral("Every bot's strength, from 0 (a beginner) to 1 (a strong player); negative: set "
                       "per match from the ratings of the people at the table."),
        QStringLiteral("DIAL"), QStringLiteral("-1"));
    const QCommandLineOption cupRecharge({ QStringLiteral("cup-recharge-ms") },
        QStringLiteral("One cup comes back per this many milliseconds (0: every ten minutes)."),
        QStringLiteral("MS"), QStringLiteral("0"));
    const QCommandLineOption keepAlive({ QStringLiteral("keepalive-ms") },
        QStringLiteral("A pipeline that heard nothing this long gets an acknowledge request."),
        QStringLiteral("MS"), QStringLiteral("5000"));
    const QCommandLineOption resultShow({ QStringLiteral("result-show-ms") },
        QStringLiteral("How long a finished lobby stays open for its result."), QStringLiteral("MS"),
        QStringLiteral("8000"));
    const QCommandLineOption lastMovePause({ QStringLiteral("last-move-pause-percent") },
        QStringLiteral("How much of each game's pause after the deciding move is kept before the result, in "
                       "percent (0: the result at once, as a load test asks for)."),
        QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption maintenance({ QStringLiteral("maintenance") },
        QStringLiteral("Refuse entrance with this message."), QStringLiteral("TEXT"));
    const QCommandLineOption adVideo({ QStringLiteral("ad-video") },
        QStringLiteral("Web address of the in-house rewarded video; a path is served on the HTTP port."),
        QStringLiteral("URL"), QStringLiteral("/media/store-ad.webm"));
    const QCommandLineOption chatLimit({ QStringLiteral("chat-lines") },
        QStringLiteral("Chat lines one player may say per chat interval, in the chat room and in matches "
                       "together (0: no limit)."),
        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption chatInterval({ QStringLiteral("chat-interval-ms") },
        QStringLiteral("The chat interval."), QStringLiteral("MS"), QStringLiteral("10000"));
    const QCommandLineOption nodeId({ QStringLiteral("node-id") },
        QStringLiteral("This server's name in the database's records of entry fees; at start it gives back "
                       "the fees its previous run under the same name left unsettled. Each server sharing a "
                       "database needs its own; in a hub of several nodes it is the node's name in the hub."),
        QStringLiteral("NAME"), QStringLiteral("local"));
    const QCommandLineOption redis({ QStringLiteral("redis") },
        QStringLiteral("host:port of the Redis the nodes of a hub share; given, this server is one node of a "
                       "hub whose store is the PostgreSQL database of --db (see docs/cluster.md)."),
        QStringLiteral("ADDR"));
    const QCommandLineOption nodeLease({ QStringLiteral("node-lease-ms") },
        QStringLiteral("A node of a hub whose lease is this old is taken for dead by the others."),
        QStringLiteral("MS"), QStringLiteral("3000"));
    const QCommandLineOption lotteryCheck({ QStringLiteral("lottery-check-ms") },
        QStringLiteral("The running lottery is drawn at its finish time; this is the longest its "
                       "timer waits before it reads that time from the store again."),
        QStringLiteral("MS"), QStringLiteral("60000"));
    parser.addOptions(withDefaults({ port, httpPort, operatorPort, listen, botWait, admin, moderator, country,
        threads, maintenance, adVideo, perAddress, botMove, botStrength, resultShow, lastMovePause, cupRecharge,
        keepAlive, nodeId, chatLimit, chatInterval, redis, nodeLease, lotteryCheck, trustedProxies }));
    parser.addOption(db);
    parser.addOption(settings);
    parser.addOption(config);
    parser.addOption(hash);
    const QCommandLineOption tracePushes({ QStringLiteral("trace-pushes") },
        QStringLiteral("Follow every frame a pipeline is sent with a trace frame (its lobby, game, phase and "
                       "the server's moments of receipt, queueing and writing), for the load generator; "
                       "never for players."));
    parser.addOption(tracePushes);
    parser.process(app);
    lumeno::setLogVerbosity(parser.isSet(debug));
    if (parser.isSet(hash))
        return hashPassword();

    ServerOptions o;
    QHostAddress listenAddress;
    if (parser.isSet(listen) && !listenAddress.setAddress(parser.value(listen))) {
        std::fprintf(stderr, "lumeno-server: not an address: %s\n", qPrintable(parser.value(listen)));
        return 2;
    }
    QString fromSettings;
    if (parser.isSet(settings)) {
        const QString path = parser.value(settings);
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "lumeno-server: no settings file %s\n", qPrintable(path));
            return 2;
        }
        fromSettings = QSettings(path, QSettings::IniFormat).value(QStringLiteral("server/db")).toString();
        const QFile::Permissions open = QFile::ReadGroup | QFile::ReadOther;
        if (lumeno::server::redactDatabaseUrl(fromSettings) != fromSettings
            && (QFileInfo(path).permissions() & open))
            std::fprintf(stderr, "lumeno-server: warning: %s can be read by other users\n", qPrintable(path));
    }
    if (!fromSettings.isEmpty())
        o.db = fromSettings;
    const QString dbFromCommandLine = lumeno::server::chooseDatabase(parser.value(db),
        QString::fromLocal8Bit(qgetenv(lumeno::server::kDatabaseEnvVar)), QString(), QString());
    if (parser.isSet(db)) {
        // The process list shows the command line: a password given there is masked in it as
        // soon as it has been read (it was visible until now; the variable or the settings
        // file never show it).
        for (const QString &password : lumeno::server::databasePasswords(parser.value(db))) {
            const QByteArray raw = password.toLocal8Bit();
            for (int i = 1; i < argc && !raw.isEmpty(); ++i)
                for (char *at = std::strstr(argv[i], raw.constData()); at;
                     at = std::strstr(at, raw.constData()))
                    std::memset(at, '*', size_t(raw.size()));
        }
    }
    if (parser.isSet(config)) {
        o.settingsFile = parser.value(config);
        if (!QFileInfo::exists(o.settingsFile)) {
            std::fprintf(stderr, "lumeno-server: no settings file %s\n", qPrintable(o.settingsFile));
            return 2;
        }
        if (QFileInfo(o.settingsFile).permissions() & (QFile::ReadGroup | QFile::ReadOther)) {
            const auto read = lumeno::server::SettingsFile::readFile(o.settingsFile, o);
            if (read.options && lumeno::server::redactDatabaseUrl(read.options->db) != read.options->db)
                std::fprintf(stderr, "lumeno-server: warning: %s can be read by other users\n",
                    qPrintable(o.settingsFile));
        }
    }
    // What the command line says wins over the settings file, at start and on every reload:
    // each option given adds the change it makes.
    QList<std::function<void(ServerOptions &)>> given;
    const auto whenSet = [&](const QCommandLineOption &option, auto apply) {
        if (parser.isSet(option))
            given.append([apply, value = parser.value(option)](ServerOptions &s) { apply(s, value); });
    };
    using Value = const QString &;
    whenSet(listen, [listenAddress](ServerOptions &s, Value) { s.listen = listenAddress; });
    whenSet(port, [](ServerOptions &s, Value v) { s.port = quint16(v.toUInt()); });
    whenSet(httpPort, [](ServerOptions &s, Value v) { s.httpPort = quint16(v.toUInt()); });
    whenSet(operatorPort, [](ServerOptions &s, Value v) { s.operatorPort = qBound(-1, v.toInt(), 65535); });
    whenSet(botWait, [](ServerOptions &s, Value v) { s.botWaitMs = v.toInt(); });
    whenSet(threads, [](ServerOptions &s, Value v) { s.ioThreads = v.toInt(); });
    whenSet(perAddress, [](ServerOptions &s, Value v) { s.maxConnectionsPerAddress = v.toInt(); });
    whenSet(trustedProxies, [](ServerOptions &s, Value v) {
        s.trustedProxies.clear();
        for (const QString &entry : v.split(QLatin1Char(','), Qt::SkipEmptyParts))
            s.trustedProxies.append(entry.trimmed());
    });
    whenSet(botMove, [](ServerOptions &s, Value v) { s.botMoveDelayMs = v.toInt(); });
    whenSet(botStrength, [](ServerOptions &s, Value v) { s.botStrength = v.toDouble(); });
    whenSet(resultShow, [](ServerOptions &s, Value v) { s.resultShowMs = v.toInt(); });
    whenSet(lastMovePause, [](ServerOptions &s, Value v) { s.lastMovePausePercent = qBound(0, v.toInt(), 100); });
    whenSet(cupRecharge, [](ServerOptions &s, Value v) { s.cupRechargeIntervalMs = v.toLongLong(); });
    whenSet(keepAlive, [](ServerOptions &s, Value v) { s.keepAliveMs = qBound(100, v.toInt(), 10000); });
    whenSet(country, [](ServerOptions &s, Value v) { s.country = v.toUpper(); });
    whenSet(maintenance, [](ServerOptions &s, Value v) { s.maintenanceMessage = v; });
    whenSet(adVideo, [](ServerOptions &s, Value v) { s.adVideoLink = v; });
    whenSet(nodeId, [](ServerOptions &s, Value v) { s.nodeId = v; });
    whenSet(chatLimit, [](ServerOptions &s, Value v) { s.chatLines = qMax(0, v.toInt()); });
    whenSet(chatInterval, [](ServerOptions &s, Value v) { s.chatIntervalMs = qMax(1, v.toInt()); });
    whenSet(redis, [](ServerOptions &s, Value v) { s.redis = v; });
    whenSet(nodeLease, [](ServerOptions &s, Value v) { s.nodeLeaseMs = qMax(300, v.toInt()); });
    whenSet(lotteryCheck, [](ServerOptions &s, Value v) { s.lotteryCheckMs = qMax(10, v.toInt()); });
    if (parser.isSet(trustedProxies)) {
        const QStringList wrong = lumeno::server::ProxyTrust::invalidEntries(
            parser.value(trustedProxies).split(QLatin1Char(','), Qt::SkipEmptyParts));
        if (!wrong.isEmpty()) {
            std::fprintf(stderr, "lumeno-server: --trusted-proxies: neither an address nor a network: %s\n",
                qPrintable(wrong.join(QLatin1Char(','))));
            return 2;
        }
    }
    if (parser.isSet(nodeId) && parser.value(nodeId).isEmpty()) {
        std::fprintf(stderr, "lumeno-server: the node name must not be empty\n");
        return 2;
    }
    if (parser.isSet(tracePushes))
        given.append([](ServerOptions &s) { s.tracePushes = true; });
    if (!dbFromCommandLine.isEmpty())
        given.append([dbFromCommandLine](ServerOptions &s) { s.db = dbFromCommandLine; });
    // Rights from the command line add to those of the file.
    const auto addRights = [](const QStringList &values, QStringList &tags, QSet<int> &ids) {
        for (const QString &v : values) {
            bool isId = false;
            const int id = v.toInt(&isId);
            if (isId && id > 0)
                ids.insert(id);
            else if (!v.trimmed().isEmpty())
                tags.append(v.trimmed());
        }
    };
    given.append(
        [addRights, admins = parser.values(admin), moderators = parser.values(moderator)](ServerOptions &s) {
            addRights(admins, s.admins, s.adminIds);
            addRights(moderators, s.moderators, s.moderatorIds);
        });
    o.commandLine = [given](ServerOptions &s) {
        for (const auto &apply : given)
            apply(s);
    };
    {
        const lumeno::server::SettingsRead composed = lumeno::server::SettingsFile::compose(o);
        if (composed.options && composed.options->clustered()
            && !composed.options->db.startsWith(QLatin1String("postgres"))) {
            std::fprintf(stderr,
                "lumeno-server: a node of a hub (--redis) needs the hub's PostgreSQL database in --db\n");
            return 2;
        }
    }
    registerBuiltInGames(o);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier notifier(g_signalPipe[1], QSocketNotifier::Read);
    GameServer server;
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &c, 1);
        if (c != SIGHUP) {
            QCoreApplication::quit();
            return;
        }
        // Connections and matches go on; a wrong file leaves the settings as they were.
        const lumeno::server::ReloadOutcome outcome = server.reloadSettings();
        std::fprintf(outcome.applied ? stdout : stderr, "lumeno-server: %s\n", qPrintable(outcome.summary()));
        std::fflush(outcome.applied ? stdout : stderr);
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    if (!server.start(o)) {
        std::fprintf(stderr, "lumeno-server: %s\n",
            qPrintable(lumeno::server::scrubDatabaseSecret(server.errorString(), o.db)));
        return 1;
    }
    std::printf("lumeno-server listening on %s: game port %u, HTTP port %u, database %s\n",
        qPrintable(server.address().toString()), server.port(), server.httpPort(),
        qPrintable(lumeno::server::redactDatabaseUrl(server.settings()->db)));
    if (server.operatorPort() != 0)
        std::printf("lumeno-server operator console and metrics on %s port %u\n",
            qPrintable(server.settings()->operatorListen.toString()), server.operatorPort());
    std::fflush(stdout);
    const int rc = app.exec();
    server.stop();
    std::printf("lumeno-server stopped\n");
    return rc;
}
