#pragma once
// The keys of the settings file: one row per key, each knowing how to read its value into the
// options (with the checks that make a value wrong), whether two options agree on it, and
// whether it takes effect only at the next start (listeners, threads, the database, limits
// fixed when the server comes up). A new setting is one row in SettingsKeys.cpp, its member
// in ServerOptions and its lines in docs/lumeno-server.example.toml.

#include "ServerOptions.h"
#include "settings/SettingsFile.h"

#include <toml++/toml.h>

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace lumeno::server {

class SettingsProblems
{
public:
    explicit SettingsProblems(QString file)
        : m_file(std::move(file))
    {
    }
    void add(const toml::node &at, const QString &key, const QString &reason)
    {
        add(int(at.source().begin.line), key, reason);
    }
    void add(int line, const QString &key, const QString &reason)
    {
        m_list.append({ m_file, line, key, reason });
    }
    const QList<SettingsProblem> &list() const { return m_list; }
    bool empty() const { return m_list.isEmpty(); }

private:
    QString m_file;
    QList<SettingsProblem> m_list;
};

struct SettingKey
{
    QString path; // "section.key"
    bool restart = false; // a change waits for the next start
    std::function<void(const toml::node &, ServerOptions &, SettingsProblems &, const QString &path)> read;
    std::function<bool(const ServerOptions &, const ServerOptions &)> same;
    std::function<void(const ServerOptions &from, ServerOptions &to)> keep;
};

// Every key, in the order of the example file.
const std::vector<SettingKey> &settingKeys();

// Reading helpers shared by the rows: each reports a wrong value and leaves the options as
// they were.
std::optional<qint64> readInteger(
    const toml::node &n, SettingsProblems &p, const QString &path, qint64 min, qint64 max);
std::optional<QString> readString(const toml::node &n, SettingsProblems &p, const QString &path);
std::optional<LocalizedText> readLocalized(const toml::node &n, SettingsProblems &p, const QString &path);

} // namespace lumeno::server
