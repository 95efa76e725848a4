/*
 * Finds the passwords in a database URL, both in the user info and in the query, and masks them.
 * databasePasswords() lists them, redactDatabaseUrl() masks them in place, and
 * scrubDatabaseSecret() uses both to clean other text that may quote the URL or a password. A
 * setting without "://" counts as no URL: it yields no passwords and is returned unchanged.
 * chooseDatabase() stands apart and decides which setting applies.
 */
#include "DatabaseUrl.h"

#include <QStringList>
#include <QUrl>

namespace lumeno::server {

namespace {
const QString kMask = QStringLiteral("***");

bool isUrl(const QString &database)
{
    return database.contains(QLatin1String("://"));
}

} // namespace

QStringList databasePasswords(const QString &database)
{
    QStringList out;
    if (!isUrl(database))
        return out;
    const qsizetype start = database.indexOf(QLatin1String("://")) + 3;
    qsizetype end = database.size();
    // The authority ends at whichever of these comes first, so an '@' in the path or query is not
    // mistaken for the end of the user info.
    for (const QChar stop : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
        const qsizetype at = database.indexOf(stop, start);
        if (at >= 0)
            end = qMin(end, at);
    }
    const QString authority = database.mid(start, end - start);
    // The last '@' splits off the host, so a password may hold one itself: u:p@ss@host gives p@ss.
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at > 0) {
        const QString userInfo = authority.left(at);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        // Empty passwords are left out, because scrubDatabaseSecret() would search for them and
        // QString::replace matches an empty string at every position.
        if (colon >= 0 && colon + 1 < userInfo.size())
            out << userInfo.mid(colon + 1);
    }
    const qsizetype query = database.indexOf(QLatin1Char('?'), start);
    if (query >= 0) {
        const QString rest = database.mid(query + 1).section(QLatin1Char('#'), 0, 0);
        for (const QString &pair : rest.split(QLatin1Char('&'))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            // Matching part of the key also covers names such as sslpassword.
            if (eq > 0 && pair.left(eq).contains(QLatin1String("password"), Qt::CaseInsensitive)
                && eq + 1 < pair.size())
                out << pair.mid(eq + 1);
        }
    }
    // The loop appends to `out`, so it walks a copy. A password written p%40ss is listed as p@ss
    // too, as a message may show either form.
    const QStringList raw = out;
    for (const QString &p : raw) {
        const QString decoded = QUrl::fromPercentEncoding(p.toUtf8());
        if (decoded != p)
            out << decoded;
    }
    return out;
}

QString redactDatabaseUrl(const QString &database)
{
    if (!isUrl(database))
        return database;
    const qsizetype start = database.indexOf(QLatin1String("://")) + 3;
    QString out = database;
    // The user-info password: between the first ':' after the scheme and the last '@' of the
    // authority.
    qsizetype end = out.size();
    for (const QChar stop : { QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#') }) {
        const qsizetype at = out.indexOf(stop, start);
        if (at >= 0)
            end = qMin(end, at);
    }
    const qsizetype at = out.mid(start, end - start).lastIndexOf(QLatin1Char('@'));
    if (at > 0) {
        const qsizetype colon = out.mid(start, at).indexOf(QLatin1Char(':'));
        if (colon >= 0 && colon + 1 < at)
            out.replace(start + colon + 1, at - colon - 1, kMask);
    }
    // password=... (and sslpassword=...) in the query.
    const qsizetype query = out.indexOf(QLatin1Char('?'), start);
    if (query >= 0) {
        // Searched in `out` after the first mask, which may have shifted the query. The fragment
        // stays outside the part that is split and rejoined.
        const qsizetype hash = out.indexOf(QLatin1Char('#'), query);
        const qsizetype queryEnd = hash < 0 ? out.size() : hash;
        QStringList pairs = out.mid(query + 1, queryEnd - query - 1).split(QLatin1Char('&'));
        for (QString &pair : pairs) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq > 0 && pair.left(eq).contains(QLatin1String("password"), Qt::CaseInsensitive)
                && eq + 1 < pair.size())
                pair = pair.left(eq + 1) + kMask;
        }
        out.replace(query + 1, queryEnd - query - 1, pairs.join(QLatin1Char('&')));
    }
    return out;
}

QString scrubDatabaseSecret(const QString &text, const QString &database)
{
    QString out = text;
    // The whole URL goes first, since it would no longer match once a password inside it had been
    // replaced.
    if (!database.isEmpty() && isUrl(database))
        out.replace(database, redactDatabaseUrl(database));
    for (const QString &password : databasePasswords(database))
        out.replace(password, kMask);
    return out;
}

// The first setting that is not blank wins, in the order of the parameters, and is returned
// trimmed. The fallback is returned exactly as given.
QString chooseDatabase(const QString &commandLine, const QString &environment, const QString &settingsFile,
    const QString &fallback)
{
    for (const QString *v : { &commandLine, &environment, &settingsFile })
        if (!v->trimmed().isEmpty())
            return v->trimmed();
    return fallback;
}

} // namespace lumeno::server
