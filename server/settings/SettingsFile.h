#pragma once
// The server's settings file (TOML): read over a set of options, refused whole when anything in
// it is wrong (each problem with the file, line, key and reason), and composed with the
// command line that wins over it. docs/lumeno-server.example.toml states every key.

#include "ServerOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumeno::server {

class Store;

// Something wrong in a settings file: where, which key and why.
struct SettingsProblem
{
    QString file;
    int line = 0;
    QString key;
    QString reason;
    QString text() const;
};

// What a reload of the settings did.
struct ReloadOutcome
{
    bool applied = false;
    QStringList problems; // why the file was refused (the settings in force stay)
    QStringList restartOnly; // keys whose change waits for the next start
    QStringList rights; // how the gamer tags named for rights were bound
    QString summary() const;
};

struct SettingsRead
{
    std::optional<ServerOptions> options; // empty when anything was wrong
    QList<SettingsProblem> problems;
    QStringList problemTexts() const;
};

class SettingsFile
{
public:
    // The file's values over `base`; `fileName` names the file in the problems.
    static SettingsRead read(const QByteArray &text, const QString &fileName, const ServerOptions &base);
    static SettingsRead readFile(const QString &path, const ServerOptions &base);

    // The options the server runs with: `base`, its settings file over it (if it names one),
    // and its command line over both.
    static SettingsRead compose(const ServerOptions &base);

    // Binds the gamer tags named for rights to the accounts that hold them now; a tag no
    // account holds gives no right. Returns a line per tag for the log.
    static QStringList bindRights(ServerOptions &options, Store &store);

    // The keys that only a restart changes and that differ between `running` and `next`;
    // `next` gets the running values of those.
    static QStringList keepRestartValues(const ServerOptions &running, ServerOptions &next);
};

} // namespace lumeno::server
