/*
 * Turns TOML text into a full set of server options by walking its tables and handing each value
 * to the key whose dotted path matches. The values go into a copy of the base options, and that
 * copy is given out only if the whole text raised no problem. compose puts the file over the base
 * and then the command line over both. bindRights needs options that were read already, since it
 * adds ids to the sets the reading filled. The key table from settingKeys decides which paths
 * exist and which of them wait for a restart.
 */
#include "settings/SettingsFile.h"

#include "settings/SettingsKeys.h"
#include "store/Store.h"

#include <QFile>

namespace lumeno::server {

QStringList SettingsRead::problemTexts() const
{
    QStringList out;
    for (const SettingsProblem &p : problems)
        out.append(p.text());
    return out;
}

namespace {

const SettingKey *keyFor(const QString &path)
{
    for (const SettingKey &k : settingKeys()) {
        if (k.path == path)
            return &k;
    }
    return nullptr;
}

bool isSection(const QString &path)
{
    // The dot keeps half a name from matching: "game" gives "game.", and no key under "games."
    // starts with that.
    const QString prefix = path + QLatin1Char('.');
    for (const SettingKey &k : settingKeys()) {
        if (k.path.startsWith(prefix))
            return true;
    }
    return false;
}

void walk(const toml::table &table, const QString &prefix, ServerOptions &o, SettingsProblems &p)
{
    for (auto &&[key, value] : table) {
        const QString name = QString::fromStdString(std::string(key.str()));
        const QString path = prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name;
        // Keys go first because some hold a table themselves: matches.entry_fee is read whole by
        // its key, not walked into.
        if (const SettingKey *k = keyFor(path)) {
            k->read(value, o, p, path);
        } else if (value.is_table() && isSection(path)) {
            walk(*value.as_table(), path, o, p);
        } else {
            p.add(int(key.source().begin.line), path, QStringLiteral("unknown key"));
        }
    }
}

} // namespace

SettingsRead SettingsFile::read(const QByteArray &text, const QString &fileName, const ServerOptions &base)
{
    SettingsRead out;
    SettingsProblems problems(fileName);
    // Values read before a fault land in this copy, which is then dropped.
    ServerOptions o = base;
    try {
        const toml::table table = toml::parse(std::string_view(text.constData(), size_t(text.size())),
            std::string_view(fileName.toStdString()));
        walk(table, QString(), o, problems);
    } catch (const toml::parse_error &e) {
        problems.add(int(e.source().begin.line), QStringLiteral("(file)"),
            QString::fromStdString(std::string(e.description())));
    }
    out.problems = problems.list();
    if (out.problems.isEmpty())
        out.options = std::move(o);
    return out;
}

SettingsRead SettingsFile::readFile(const QString &path, const ServerOptions &base)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        SettingsRead out;
        out.problems.append(
            { path, 0, QStringLiteral("(file)"), QStringLiteral("cannot be read: ") + f.errorString() });
        return out;
    }
    return read(f.readAll(), path, base);
}

SettingsRead SettingsFile::compose(const ServerOptions &base)
{
    SettingsRead out;
    if (base.settingsFile.isEmpty())
        out.options = base;
    else
        out = readFile(base.settingsFile, base);
    // Last, so that it overwrites what the file set; a refused file leaves no options to apply it
    // to.
    if (out.options && base.commandLine)
        base.commandLine(*out.options);
    return out;
}

QStringList SettingsFile::bindRights(ServerOptions &o, Store &store)
{
    QStringList log;
    const auto bind = [&](const QStringList &tags, QSet<int> &ids, const char *right) {
        for (const QString &tag : tags) {
            const auto holder = store.accountByTag(tag);
            // A bot that holds the tag counts as no holder. Ids are only added, so those the file
            // gave as numbers stay.
            if (holder && !holder->bot) {
                ids.insert(holder->id);
                log.append(QStringLiteral("%1 right for gamer tag %2: account %3")
                               .arg(QLatin1String(right), tag)
                               .arg(holder->id));
            } else {
                log.append(QStringLiteral("%1 right for gamer tag %2: no account holds it, so nobody gets it")
                               .arg(QLatin1String(right), tag));
            }
        }
    };
    bind(o.admins, o.adminIds, "administrator");
    bind(o.moderators, o.moderatorIds, "moderator");
    return log;
}

QStringList SettingsFile::keepRestartValues(const ServerOptions &running, ServerOptions &next)
{
    QStringList changed;
    for (const SettingKey &k : settingKeys()) {
        // With port 9000 running and 9001 in the file, server.port is listed and next goes back to
        // 9000.
        if (k.restart && !k.same(running, next)) {
            changed.append(k.path);
            k.keep(running, next);
        }
    }
    // What the embedding program gave and no file holds.
    next.engines = running.engines;
    next.keptData = running.keptData;
    next.fastPasswordHashing = running.fastPasswordHashing;
    next.tracePushes = running.tracePushes;
    return changed;
}

} // namespace lumeno::server
